#pragma once
// The protection-password keypad ("NumKeyPadDlg"): ten digit keys whose
// digits are shuffled at every showing, backspace and confirm, and a display
// of one "*" a digit that takes no keyboard input. The password never leaves
// the client: on confirm the keypad computes the answer from the digits and
// the server's password factor, tells its receiver (the take dialog or the
// input bar) and hides. The digits are cleared when the keypad hides and the
// answer when its receiver has read it; neither is ever logged.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/controls/CFramedPanel.h"

class CImageButton;

namespace panels {

class CInputBox;
class SafeBoxApp;

constexpr uint32_t CMD_KEYPAD_SUBMIT = 80000015;
constexpr uint32_t CMD_KEYPAD_CLOSE = 80000016;
constexpr uint32_t CMD_KEYPAD_DIGIT = 80000017;  // param1: the key, 0-9
constexpr uint32_t CMD_KEYPAD_BACKSPACE = 80000018;
constexpr uint32_t CMD_KEYPAD_TAKE_ANSWER = 80000012;  // to "TakeDepositDlg"
constexpr uint32_t CMD_KEYPAD_ANSWER = 80000021;       // to "InputBar"
constexpr int32_t KEYPAD_RECEIVER_TAKE_DIALOG = 0;
constexpr int32_t KEYPAD_RECEIVER_INPUT_BAR = 1;
constexpr size_t KEYPAD_MIN_DIGITS = 8;
constexpr size_t KEYPAD_MAX_DIGITS = 16;
constexpr size_t KEYPAD_KEYS = 12;

// The answer to the server's password query: the digits read in groups of
// four from the left (the last group one to four digits), summed, plus the
// factor's two parts (factor / 10000 and factor % 10000). None for a
// password of fewer than 8 or more than 16 digits, or one with other characters.
std::optional<int32_t> ComputeKeyPadAnswer(std::string_view digits, int32_t factor);

class NumKeyPadDlg : public CFramedPanel {
 public:
  // Numbers for the shuffle; the keypad seeds its own from the system's
  // random source unless one is set.
  using RandomSource = std::function<uint32_t()>;

  explicit NumKeyPadDlg(SafeBoxApp& app);

  int32_t HandleEvent(EngineEvent* ev) override;
  void DrawTitle() override;
  // Shuffles the digit keys first.
  void Show() override;
  // Hides and forgets the typed digits.
  void Hide() override;

  // Register the keypad (AddObject) first.
  virtual void Create(int32_t factor);
  virtual void Submit();
  virtual void PressDigit(int32_t key);
  virtual void Backspace();
  virtual void ClearPassword();
  virtual void ShuffleKeys();

  void SetPasswordFactor(int32_t factor) { factor_ = factor; }
  void SetReceiver(int32_t receiver) { receiver_ = receiver; }
  int32_t GetReceiver() const { return receiver_; }
  // The last answer; read once, it is forgotten.
  int32_t TakeAnswer();
  void SetRandomSource(RandomSource random) { random_ = std::move(random); }

  int32_t GetKeyDigit(size_t key) const { return key < keyDigits_.size() ? keyDigits_[key] : -1; }
  size_t GetTypedCount() const { return typed_.size(); }
  CImageButton* GetKey(size_t key) const { return key < keys_.size() ? keys_[key] : nullptr; }
  CImageButton* GetCloseButton() const { return close_; }
  CInputBox* GetDisplay() const { return display_; }

 private:
  void BuildDisplay();
  void BuildKeys();
  void LabelKeys();
  void UpdateDisplay();
  void TellReceiver();

  SafeBoxApp& app_;
  int32_t receiver_ = KEYPAD_RECEIVER_TAKE_DIALOG;
  int32_t factor_ = 0;
  int32_t answer_ = 0;
  std::array<int32_t, 10> keyDigits_{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::string typed_;
  std::array<CImageButton*, KEYPAD_KEYS> keys_{};
  CImageButton* close_ = nullptr;
  CInputBox* display_ = nullptr;
  RandomSource random_;
};

}  // namespace panels
