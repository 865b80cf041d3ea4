#pragma once
// The digit variants of the numeric entry field: CDigitKeyEdit takes digit
// keys whatever its input flags say and tells an owner after every change;
// CDigitInputBox is an input box with such an edit on a replaceable skin
// stretched only sideways; CDigitTextEdit refuses any text that is not all
// digits while its digits-only flag is set.

#include <cstdint>
#include <string>

#include "engine/controls/CEditBox.h"
#include "panels/safebox/CInputBox.h"

namespace panels {

// Called with the edit's text (borrowed for the call) and the owner's pointer.
using DigitChangeFunction = void (*)(const char* text, void* owner);

class CDigitKeyEdit : public CInputEdit {
 public:
  void Backspace() override;
  void OnChar(const InputState* state) override;
  void Paste() override;

  void SetOwner(DigitChangeFunction change, void* owner) {
    change_ = change;
    owner_ = owner;
  }

 private:
  void NotifyChange();

  DigitChangeFunction change_ = nullptr;
  void* owner_ = nullptr;
};

class CDigitInputBox : public CInputBox {
 public:
  void OnCreate() override;
  // The height always follows the skin image.
  void Relayout() override;
  // Only an image that exists replaces the skin (the edit's text grows to 35).
  void SetSkin(const char* name);
  CDigitKeyEdit* GetDigitEdit() const { return digitEdit_; }
  const std::string& GetSkin() const { return skin_; }

 private:
  std::string skin_ = INPUT_BOX_SKIN;
  CDigitKeyEdit* digitEdit_ = nullptr;
};

class CDigitTextEdit : public CEditBox {
 public:
  void AppendText(const char* text) override;
  void AppendPlainText(const char* text) override;

  void SetDigitsOnly(bool on) { digitsOnly_ = on; }

 private:
  bool Refuses(const char* text) const;

  bool digitsOnly_ = false;
};

}  // namespace panels
