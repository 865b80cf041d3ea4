/*
 * Lays out the refill box on a background image, starts it hidden, and keeps three places in step:
 * the controls, the settings file and the host. On creation the values flow from the file to the
 * host and the controls; on OK they flow from the controls to the file and the host, and a refill
 * may start at once. Cancel and the close button only hide the box, so the object and its controls
 * stay in existence between uses.
 */
#include "panels/safebox/CAutoRefillBox.h"

#include <memory>
#include <string>

#include "engine/controls/CCheckBox.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/DialogKeys.h"
#include "engine/controls/CRichTextBox.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/safebox/AutoRefillSettings.h"
#include "panels/safebox/CDigitEdits.h"
#include "panels/boards/TableBoardParts.h"
#include "platform/IniFile.h"
#include "table/boards/TablePanels.h"

namespace panels {

namespace {
constexpr int32_t kLeftInset = 35, kTopInset = 60, kTextY = 2;
constexpr int32_t kExplanationWidth = 200, kEditWidth = 100, kUnitWidth = 100, kLabelWidth = 105;
constexpr double kEditRow = 50, kSwitchRow = 70, kSwitchX = 50, kLabelX = 95, kButtonRow = 180;
}  // namespace

void CAutoRefillBox::OnCreate() {
  // Without a background no controls are built, which is why edit_ and switch_ are tested before
  // each later use.
  CEngineImage* background = MakeBoardBackground(*this, REFILL_BOX_IMAGE);
  if (background != nullptr) {
    const double centreX = background->GetX();
    const int32_t h = BoardLineHeight(*this);
    const auto l = static_cast<int32_t>(background->GetLeft() + kLeftInset);
    const auto t = static_cast<int32_t>(background->GetTop() + kTopInset);
    BuildExplanation(*background, centreX, t, h);
    edit_ = new CDigitTextEdit;
    AddObject(edit_);
    edit_->Create(kEditWidth, h, RTB_FLAG_SINGLE_LINE);
    edit_->SetMaxLength(REFILL_THRESHOLD_DIGITS);
    edit_->SetDigitsOnly(true);
    edit_->SetZ(background->GetZ() + BOARD_PART_Z);
    edit_->SetPosition(centreX, t + kEditRow);
    background->AddChild(edit_, CHILD_LINK_FOLLOW_ALL);
    MakeBoardText(*this, *background, kUnitWidth, h, centreX + kEditWidth - 10, t + kEditRow, "两", 18, kTextY, 0);
    switch_ = MakeBoardCheckBox(*this, *background, 0, l + kSwitchX, t + kSwitchRow);
    // The label is a separate part with its own command, so that a click on the words toggles the
    // box as well.
    MakeBoardText(*this, *background, kLabelWidth, h, l + kLabelX, t + kSwitchRow, "开启自动补银", 18, kTextY,
                  CMD_REFILL_SWITCH_LABEL);
    BuildButtons(*background);
    background->SetZ(BOARD_DEPTH);
  }
  HideBox();
  // Runs even without a background: the host needs the saved settings whether or not the box can
  // be displayed.
  LoadSettings();
}

void CAutoRefillBox::BuildExplanation(CEngineImage& background, double centreX, double t, int32_t h) {
  CEngineSprite* text = MakeBoardText(*this, background, kExplanationWidth, 2 * h, centreX, t,
                                      "当银两小于下面所示银两值时，系", 10, kTextY, 0);
  if (text != nullptr) {
    // The sentence is split by hand over a sprite two lines high; this second half goes one line
    // height lower.
    text->DrawText(10, h + kTextY, "统将自动为您从保险箱中取银补足");
    text->Invalidate();
  }
}

void CAutoRefillBox::BuildButtons(CEngineImage& background) {
  const double top = background.GetTop(), right = background.GetRight();
  CImageButton* close = MakeBoardButton(*this, background, BOX_CLOSE_IMAGE, EVENT_BOX_CANCEL);
  CImageButton* ok = MakeBoardButton(*this, background, BOX_OK_IMAGE, EVENT_BOX_OK);
  CImageButton* cancel = MakeBoardButton(*this, background, BOX_CANCEL_IMAGE, EVENT_BOX_CANCEL);
  if (close != nullptr) close->SetPosition(right - close->GetWidth() / 2 - 5, top + close->GetHeight() / 2 + 4);
  // With the right edge at 500 and both buttons 60 wide, OK is centred at 375 and Cancel at 445,
  // leaving 10 between them. Cancel is placed by OK's width, so it needs both buttons.
  if (ok != nullptr) ok->SetPosition(right - 1.5 * ok->GetWidth() - 35, top + kButtonRow);
  if (ok != nullptr && cancel != nullptr) cancel->SetPosition(right - ok->GetWidth() / 2 - 25, top + kButtonRow);
  DialogKeys::AnswerWith(*this, ok, cancel);
}

void CAutoRefillBox::LoadSettings() {
  const AutoRefillSettings settings = ReadAutoRefillSettings(host_.GetUserDataPath());
  host_.SetAutoRefill(settings.threshold, settings.on);
  // The text is appended, not replaced, so this relies on the edit still being empty, as it is
  // when OnCreate calls it.
  if (edit_ != nullptr) edit_->AppendText(std::to_string(settings.threshold).c_str());
  if (switch_ != nullptr) switch_->SetState(settings.on ? 1 : 0);
}

bool CAutoRefillBox::RefillIsDue(int64_t threshold) const {
  // Due only between games, for a seated player who has not started yet. The comparison is strict:
  // with a threshold of 5000, 4999 is due and 5000 is not.
  return !host_.IsGamePlaying() && !host_.IsOwnChairStarted() && !host_.IsOnlyWatching() &&
         host_.GetCarriedSilver() < threshold;
}

void CAutoRefillBox::ApplySettings() {
  std::string text;
  if (edit_ != nullptr) {
    // GetText hands over an array that the caller must free; the array form of unique_ptr does it
    // on every path.
    std::unique_ptr<char[]> typed(edit_->GetText());
    if (typed != nullptr) text = typed.get();
  }
  const bool on = switch_ != nullptr && switch_->GetState() != 0;
  WriteAutoRefillSettings(host_.GetUserDataPath(), text, on);
  // The table follows the new settings even when they could not be saved.
  const int64_t threshold = platform::IniFile::ParseInt(text);
  host_.SetAutoRefill(threshold, on);
  // Acts at once on the values just entered; with the switch off the new threshold is only passed
  // on.
  if (on && RefillIsDue(threshold)) host_.AutoRefillFromSafeBox(threshold);
  HideBox();
}

void CAutoRefillBox::HideBox() {
  Hide();
  Invalidate();
}

int32_t CAutoRefillBox::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case CMD_REFILL_SWITCH_LABEL:
      if (switch_ != nullptr) ToggleCheckBox(*switch_);
      return 1;
    case EVENT_BOX_OK:
      ApplySettings();
      return 1;
    case EVENT_BOX_CANCEL:
      // What was typed stays in the controls, since nothing here puts the saved values back.
      HideBox();
      return 1;
    default:
      return CEngineBlock::HandleEvent(ev);
  }
}

}  // namespace panels
