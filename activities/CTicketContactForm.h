#pragma once
// The contact form of an exchange: a phone number and two more contact
// texts, each taking no more than the exchange request carries. Committing
// checks the phone number's length and hands the prize and the texts to the
// prize panel; closing returns to the prize panel.

#include <cstdint>

#include "activities/CTicketDealingPanel.h"
#include "engine/scene/CEngineBlock.h"

class CFramedEditBox;

namespace panels {
class CInputBox;
}

namespace activities {

class CTicketContactForm : public CEngineBlock {
 public:
  static constexpr int32_t INPUT_WIDTH = 210;
  static constexpr int32_t PHONE_DIGITS = 11;

  void OnCreate() override;
  int32_t HandleEvent(EngineEvent* ev) override;

  // For the prize: the inputs filled with the stored texts, the form centred on the screen.
  void Open(const ContactFields& stored, int32_t prizeIndex);
  ContactFields ReadFields() const;

  int32_t GetPrizeIndex() const { return prizeIndex_; }
  panels::CInputBox* GetPhoneInput() const { return phone_; }
  panels::CInputBox* GetSecondInput() const { return second_; }
  CFramedEditBox* GetThirdInput() const { return third_; }

 private:
  panels::CInputBox* MakeInput(CEngineImage& background, int32_t maxBytes, double left, double top);
  void Commit();
  void Close();

  int32_t prizeIndex_ = -1;
  panels::CInputBox* phone_ = nullptr;
  panels::CInputBox* second_ = nullptr;
  CFramedEditBox* third_ = nullptr;
};

}  // namespace activities
