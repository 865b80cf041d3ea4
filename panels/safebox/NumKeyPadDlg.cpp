/*
 * Runs a keypad on which a password is entered by clicking, and turns it into one number for
 * whoever asked. Create builds the display and keys. Show deals the digits to the keys, and each
 * key click comes back through HandleEvent as an event that adds or removes a digit in typed_,
 * with the display redrawn as stars. Submit computes answer_ from typed_ and factor_, sends the
 * receiver an event without the number, and hides the pad. The receiver must then fetch it with
 * TakeAnswer, so receiver and factor have to be set before the confirm key is pressed.
 */
#include "panels/safebox/NumKeyPadDlg.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/safebox/CInputBox.h"
#include "panels/safebox/SafeBoxApp.h"
#include "panels/safebox/SafeBoxDialogs.h"

namespace panels {

namespace {
constexpr int32_t kPadWidth = 190, kPadHeight = 180;
constexpr size_t kGroup = 4;
constexpr int32_t kFactorSplit = 10000;
// Keys 0 to 9 carry digits, key 10 is backspace and key 11 confirms. With four columns the last
// row holds keys 8 to 11.
constexpr size_t kBackspaceKey = 10, kConfirmKey = 11, kColumns = 4;
constexpr int32_t kKeyWidth = 34, kKeyHeight = 30, kKeyLeft = 29, kKeyTop = 71, kKeyStepX = 44, kKeyStepY = 41;
constexpr int32_t kDisplayLeft = 12, kDisplayTop = 12, kDisplayWidth = 166, kDisplayHeight = 32;
constexpr uint32_t kPadCaptionColour = 0x2D22;
constexpr int32_t kDigitSize = 18, kConfirmSize = 14;
constexpr uint32_t kNoInputFlags = 0x7;
}  // namespace

// Worked example: "123456789" with factor 120034 splits into 1234, 5678 and 9, which sum to 6921;
// the factor adds 12 and 34, giving 6967. At most four groups of up to 9999 are added, so the sum
// stays far inside int32_t.
std::optional<int32_t> ComputeKeyPadAnswer(std::string_view digits, int32_t factor) {
  if (digits.size() < KEYPAD_MIN_DIGITS || digits.size() > KEYPAD_MAX_DIGITS) return std::nullopt;
  int32_t sum = 0;
  // Four digits a group while more than four remain; the rest form the last.
  for (size_t at = 0; at < digits.size();) {
    // The last group may be shorter than four digits and is read as a plain number: a trailing "9"
    // counts 9, not 9000.
    const size_t length = std::min(kGroup, digits.size() - at);
    int32_t value = 0;
    for (char c : digits.substr(at, length)) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    sum += value;
    at += length;
  }
  return sum + factor / kFactorSplit + factor % kFactorSplit;
}

NumKeyPadDlg::NumKeyPadDlg(SafeBoxApp& app) : app_(app) {
  // The engine is held through a shared pointer so that copies of the function draw from one
  // sequence instead of each repeating the same numbers.
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  random_ = [engine] { return static_cast<uint32_t>((*engine)()); };
}

void NumKeyPadDlg::Create(int32_t factor) {
  SetName("NumKeyPadDlg");
  SetPasswordFactor(factor);
  CreateDialogFrame(*this, kPadWidth, kPadHeight, "请输入保护密码");
  BuildDisplay();
  BuildKeys();
}

void NumKeyPadDlg::DrawTitle() { DrawDialogTitle(titleSurface_, title_); }

// The display gets its place from the content surface, so nothing is built without one. display_
// then stays null, and PressDigit, Backspace and UpdateDisplay check for that.
void NumKeyPadDlg::BuildDisplay() {
  CEngineSprite* surface = GetContentSurface();
  if (surface == nullptr) return;
  display_ = new CInputBox;
  display_->SetZ(GetZ() + DIALOG_PART_Z);
  AddObject(display_);
  // Digits come from the keys only: no typing, no bold.
  display_->SetInputFlags(display_->GetInputFlags() & ~kNoInputFlags);
  display_->SetMaxLength(static_cast<int32_t>(KEYPAD_MAX_DIGITS));
  display_->SetBoxSize(kDisplayWidth, kDisplayHeight);
  display_->TakeFocus();
  display_->SetPosition(surface->GetLeft() + kDisplayLeft + kDisplayWidth / 2,
                        surface->GetTop() + kDisplayTop + kDisplayHeight / 2);
  display_->Show();
  display_->Invalidate();
  surface->AddChild(display_, INPUT_BOX_CHILD_LINK);
}

void NumKeyPadDlg::BuildKeys() {
  CEngineSprite* surface = GetContentSurface();
  if (surface == nullptr) return;
  close_ = MakeDialogCloseButton(*this, *surface, CMD_KEYPAD_CLOSE);
  for (size_t i = 0; i < KEYPAD_KEYS; ++i) {
    // A digit key sends its own index as param1, not the digit it shows, so a shuffle needs no
    // change to the click events.
    const uint32_t event = i < kBackspaceKey ? CMD_KEYPAD_DIGIT : i == kBackspaceKey ? CMD_KEYPAD_BACKSPACE
                                                                                      : CMD_KEYPAD_SUBMIT;
    CImageButton* key = MakeDialogButton(*this, *surface, DIALOG_BUTTON_IMAGE, event, i < kBackspaceKey ? i : 0);
    key->Resize(kKeyWidth, kKeyHeight);
    // Keys are laid out by row and column: key 5 is in column 1 of row 1, at 29 + 44 = 73 across
    // and 71 + 41 = 112 down from the surface's corner.
    key->SetPosition(surface->GetLeft() + kKeyLeft + kKeyStepX * static_cast<int32_t>(i % kColumns),
                     surface->GetTop() + kKeyTop + kKeyStepY * static_cast<int32_t>(i / kColumns));
    key->Invalidate();
    keys_[i] = key;
  }
  // Just the two fixed keys are captioned here. The digit keys stay blank until Show shuffles and
  // labels them.
  keys_[kBackspaceKey]->SetCaptionText("←", kPadCaptionColour, kDigitSize);
  keys_[kConfirmKey]->SetCaptionText("确定", kPadCaptionColour, kConfirmSize);
}

void NumKeyPadDlg::Show() {
  ShuffleKeys();
  CFramedPanel::Show();
}

// The typed digits go on every way of hiding, whether by confirm or by the close button, but
// answer_ is left for the receiver to read.
void NumKeyPadDlg::Hide() {
  ClearPassword();
  CFramedPanel::Hide();
}

void NumKeyPadDlg::ShuffleKeys() {
  // LabelKeys uses the key pointers unchecked, so nothing is shuffled until BuildKeys has filled
  // the whole array.
  if (std::any_of(keys_.begin(), keys_.end(), [](const CImageButton* key) { return key == nullptr; })) return;
  // Digits are only swapped, never written anew, so each of 0 to 9 stays on exactly one key. The
  // swaps start from the previous order, not from 0 to 9.
  for (size_t i = 0; i < keyDigits_.size(); ++i) std::swap(keyDigits_[i], keyDigits_[random_() % keyDigits_.size()]);
  LabelKeys();
}

void NumKeyPadDlg::LabelKeys() {
  for (size_t i = 0; i < keyDigits_.size(); ++i) {
    char label[4];
    std::snprintf(label, sizeof label, "%d", keyDigits_[i]);
    if (CEngineSprite* caption = keys_[i]->GetCaption()) caption->Clear();
    keys_[i]->SetCaptionText(label, kPadCaptionColour, kDigitSize);
  }
}

// Takes a key index and looks up its digit: if keyDigits_[3] is 7, key 3 appends '7'. A bad index
// or a seventeenth digit is ignored without a message.
void NumKeyPadDlg::PressDigit(int32_t key) {
  if (key < 0 || key > 9 || display_ == nullptr || typed_.size() >= KEYPAD_MAX_DIGITS) return;
  typed_ += static_cast<char>('0' + keyDigits_[static_cast<size_t>(key)]);
  UpdateDisplay();
}

void NumKeyPadDlg::Backspace() {
  if (display_ == nullptr || typed_.empty()) return;
  typed_.pop_back();
  UpdateDisplay();
}

void NumKeyPadDlg::ClearPassword() {
  // Overwritten before it is let go: the password is not left in memory.
  std::fill(typed_.begin(), typed_.end(), '\0');
  typed_.clear();
  UpdateDisplay();
}

void NumKeyPadDlg::UpdateDisplay() {
  if (display_ == nullptr) return;
  display_->ClearText();
  if (!typed_.empty()) display_->AppendText(std::string(typed_.size(), '*').c_str());
}

// typed_ holds nothing but digits and PressDigit caps its length, so a refusal here means fewer
// than eight digits. The pad then stays open with what was typed, so the player can go on.
void NumKeyPadDlg::Submit() {
  const std::optional<int32_t> answer = ComputeKeyPadAnswer(typed_, factor_);
  if (!answer) {
    char text[96];
    std::snprintf(text, sizeof text, "保护密码至少要有%d位,不能超过%d位。", static_cast<int>(KEYPAD_MIN_DIGITS),
                  static_cast<int>(KEYPAD_MAX_DIGITS));
    app_.ShowMessageBox(text, nullptr, nullptr, SAFE_BOX_MESSAGE_STYLE);
    return;
  }
  // Stored before the receiver is told, because its HandleEvent runs inside TellReceiver and may
  // read the answer at once.
  answer_ = *answer;
  TellReceiver();
  HideDialog(*this);
}

// The receiver is looked up by name at each confirm, and its kind also picks the event id. With an
// unknown kind or no such object nobody is told, yet Submit still hides the pad.
void NumKeyPadDlg::TellReceiver() {
  const char* name = receiver_ == KEYPAD_RECEIVER_TAKE_DIALOG ? "TakeDepositDlg"
                     : receiver_ == KEYPAD_RECEIVER_INPUT_BAR ? "InputBar"
                                                              : nullptr;
  if (name == nullptr) return;
  CEngineObject* receiver = FindObjectByName(name);
  if (receiver == nullptr) return;
  EngineEvent told{0, receiver_ == KEYPAD_RECEIVER_TAKE_DIALOG ? CMD_KEYPAD_TAKE_ANSWER : CMD_KEYPAD_ANSWER, 0, 0};
  receiver->HandleEvent(&told);
}

int32_t NumKeyPadDlg::TakeAnswer() {
  const int32_t answer = answer_;
  answer_ = 0;
  return answer;
}

int32_t NumKeyPadDlg::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case CMD_KEYPAD_SUBMIT:
      Submit();
      break;
    case CMD_KEYPAD_CLOSE:
      HideDialog(*this);
      break;
    case CMD_KEYPAD_DIGIT:
      // The range is checked before the cast, so a large param1 can't be cut down to a valid key;
      // PressDigit rejects the -1.
      PressDigit(ev->param1 <= 9 ? static_cast<int32_t>(ev->param1) : -1);
      break;
    case CMD_KEYPAD_BACKSPACE:
      Backspace();
      break;
    default:
      break;
  }
  return CFramedPanel::HandleEvent(ev);
}

}  // namespace panels
