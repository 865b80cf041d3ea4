#pragma once
// The panels that answer an exchange in the prize panel's place: success,
// or failure with the reason. "Continue" brings the prize panel back; OK and
// close only hide the answer.

#include <cstdint>
#include <string>

#include "engine/scene/CEngineBlock.h"

class CEngineImage;
class CEngineSprite;

namespace activities {

class CExchangeResultPanel : public CEngineBlock {
 public:
  explicit CExchangeResultPanel(const char* background) : backgroundImage_(background) {}

  void OnCreate() override;
  int32_t HandleEvent(EngineEvent* ev) override;

 protected:
  CEngineImage* GetBackground() const { return background_; }

 private:
  const char* backgroundImage_;
  CEngineImage* background_ = nullptr;
};

class CExchangeSuccessPanel : public CExchangeResultPanel {
 public:
  CExchangeSuccessPanel() : CExchangeResultPanel("Act_FrmSucc") {}
};

class CExchangeFailurePanel : public CExchangeResultPanel {
 public:
  CExchangeFailurePanel() : CExchangeResultPanel("Act_FrmFailed") {}

  void OnCreate() override;
  // "原因：" and the reason, in place of the last one.
  void SetReason(const std::string& reason);
  CEngineSprite* GetReasonSprite() const { return reason_; }
  const std::string& GetReason() const { return reasonText_; }

 private:
  CEngineSprite* reason_ = nullptr;
  std::string reasonText_;
};

}  // namespace activities
