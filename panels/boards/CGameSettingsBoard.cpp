#include "panels/boards/CGameSettingsBoard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "engine/controls/CCheckBox.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/DialogKeys.h"
#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/boards/TableBoardParts.h"
#include "shell/app/GameSettings.h"

namespace panels {

namespace {

struct RowLook {
  uint32_t pressEvent;
  const char* text;
  int32_t labelWidth;
};

constexpr RowLook kRows[CGameSettingsBoard::ROWS] = {
    {CMD_SETTINGS_QUICK_CATCH, "快速抓牌（可能会泄漏牌张信息，高手之间打牌慎用）", 310},
    {CMD_SETTINGS_BK_MUSIC, "打开背景音乐", 100},
    {CMD_SETTINGS_SOUND_EFFECT, "打开游戏音效", 100},
    {CMD_SETTINGS_KEEP_SILENCE, "打牌时保持安静", 105},
    {CMD_SETTINGS_REJECT_SEE_CARDS, "不接受看牌请求", 105},
};
constexpr int32_t kLeftInset = 35, kTopInset = 55, kRowStep = 28, kTextY = 2;
// The first label is wide and centred left of the middle; the others start near the boxes.
constexpr double kWideLabelShift = 40, kLabelCentre = 80;
// Every label's text starts this far right of the board's left edge, in one
// column beside the boxes whatever its sprite's width and place (a fixed
// offset in each sprite would start the wide first label's text elsewhere
// on any board not exactly as wide as it was drawn for).
constexpr double kTextLeft = 48;
constexpr double kButtonRow = 205;
// The scale's row: below the boxes, left of the buttons.
constexpr int32_t kScaleLabelWidth = 230;
constexpr int kScaleChoices[] = {0, 100, 125, 150, 200, 300};

// The scale that follows `percent` on the label (one that is not a choice,
// set in the ini by hand, goes on to the desktop's).
int NextScale(int percent) {
  const int* at = std::find(std::begin(kScaleChoices), std::end(kScaleChoices), percent);
  return at == std::end(kScaleChoices) || at + 1 == std::end(kScaleChoices) ? kScaleChoices[0] : *(at + 1);
}

}  // namespace

CGameSettingsBoard::CGameSettingsBoard(shell::GameSettings& settings, SaveSettings save)
    : settings_(settings), save_(std::move(save)) {}

int& CGameSettingsBoard::Setting(Row row) const {
  switch (row) {
    case QUICK_CATCH:
      return settings_.quickCatch;
    case BK_MUSIC:
      return settings_.bkMusic;
    case SOUND_EFFECT:
      return settings_.soundEffect;
    case KEEP_SILENCE:
      return settings_.keepSilence;
    default:
      return settings_.rejectKanPaiAsk;
  }
}

void CGameSettingsBoard::OnCreate() {
  CEngineImage* background = MakeBoardBackground(*this, SETTINGS_BOARD_IMAGE);
  if (background == nullptr) return;
  const double left = background->GetLeft(), top = background->GetTop(), right = background->GetRight();
  const double centreX = background->GetX();
  const int32_t h = BoardLineHeight(*this);
  const auto l = static_cast<int32_t>(left + kLeftInset), t = static_cast<int32_t>(top + kTopInset);
  for (int r = 0; r < ROWS; ++r) {
    const auto row = static_cast<Row>(r);
    const double y = t + kRowStep * r;
    boxes_[row] = MakeBoardCheckBox(*this, *background, Setting(row), l, y);
    const double labelX = row == QUICK_CATCH ? centreX - kWideLabelShift : left + kLabelCentre;
    const int32_t width = kRows[r].labelWidth;
    // The sprite's left edge lands on a whole pixel the way its placing rounds it.
    const double spriteLeft = std::floor(labelX - width / 2.0);
    const auto textX = static_cast<int32_t>(std::lround(left + kTextLeft - spriteLeft));
    labels_[row] =
        MakeBoardText(*this, *background, width, h, labelX, y, kRows[r].text, textX, kTextY, kRows[r].pressEvent);
  }
  const double scaleY = t + kRowStep * ROWS;
  const double scaleX = std::floor(left + kTextLeft + kScaleLabelWidth / 2.0);
  scaleLabel_ = MakeBoardText(*this, *background, kScaleLabelWidth, h, scaleX, scaleY, "", 0, kTextY,
                              CMD_SETTINGS_WINDOW_SCALE);
  ShowScale(settings_.windowScale);
  CImageButton* ok = MakeBoardButton(*this, *background, BOX_OK_IMAGE, EVENT_BOX_OK);
  CImageButton* cancel = MakeBoardButton(*this, *background, BOX_CANCEL_IMAGE, EVENT_BOX_CANCEL);
  CImageButton* close = MakeBoardButton(*this, *background, BOX_CLOSE_IMAGE, EVENT_BOX_CANCEL);
  if (ok != nullptr) ok->SetPosition(right - 1.5 * ok->GetWidth() - 35, top + kButtonRow);
  if (ok != nullptr && cancel != nullptr) cancel->SetPosition(right - ok->GetWidth() / 2 - 25, top + kButtonRow);
  if (close != nullptr) close->SetPosition(right - close->GetWidth() / 2 - 5, top + close->GetHeight() / 2 + 8);
  background->SetZ(BOARD_DEPTH);
  // A press on any of its parts keeps the keyboard with the board.
  SetFocusable(true);
  DialogKeys::AnswerWith(*this, ok, cancel);
  HideBoard();
}

void CGameSettingsBoard::Show() {
  CEngineBlock::Show();
  SetFocus(GetId());
}

void CGameSettingsBoard::Hide() {
  if (HasFocus()) SetFocus(0);
  CEngineBlock::Hide();
}

void CGameSettingsBoard::Cancel() {
  RestoreBoxes();
  HideBoard();
}

int32_t CGameSettingsBoard::State(Row row) const { return boxes_[row] != nullptr ? boxes_[row]->GetState() : 0; }

void CGameSettingsBoard::Set(Row row, int32_t state) {
  if (boxes_[row] != nullptr) boxes_[row]->SetState(state);
}

void CGameSettingsBoard::PressLabel(Row row) {
  if (boxes_[row] == nullptr) return;
  ToggleCheckBox(*boxes_[row]);
  // Quiet means neither music nor effects; either sound turned on ends the quiet,
  // and both turned off are quiet.
  switch (row) {
    case BK_MUSIC:
    case SOUND_EFFECT: {
      const Row other = row == BK_MUSIC ? SOUND_EFFECT : BK_MUSIC;
      if (State(row) != 0) {
        Set(KEEP_SILENCE, 0);
      } else if (State(other) == 0) {
        Set(KEEP_SILENCE, 1);
      }
      break;
    }
    case KEEP_SILENCE: {
      const int32_t sound = State(KEEP_SILENCE) != 0 ? 0 : 1;
      Set(BK_MUSIC, sound);
      Set(SOUND_EFFECT, sound);
      break;
    }
    default:
      break;
  }
}

void CGameSettingsBoard::ShowScale(int percent) {
  shownScale_ = percent;
  if (scaleLabel_ == nullptr) return;
  char text[64];
  if (percent == 0) {
    std::snprintf(text, sizeof text, "画面缩放：自动（下次启动时生效）");
  } else {
    std::snprintf(text, sizeof text, "画面缩放：%d %%（下次启动时生效）", percent);
  }
  scaleLabel_->Clear();
  scaleLabel_->DrawText(0, kTextY, text);
  scaleLabel_->Invalidate();
}

void CGameSettingsBoard::RestoreBoxes() {
  for (int r = 0; r < ROWS; ++r) Set(static_cast<Row>(r), Setting(static_cast<Row>(r)));
  ShowScale(settings_.windowScale);
}

void CGameSettingsBoard::HideBoard() {
  Hide();
  Invalidate();
}

void CGameSettingsBoard::ApplySettings() {
  for (int r = 0; r < ROWS; ++r) {
    if (boxes_[r] != nullptr) Setting(static_cast<Row>(r)) = boxes_[r]->GetState();
  }
  settings_.windowScale = shownScale_;
  if (CEngineObject* view = FindObjectByName("MainGame")) {
    EngineEvent applied{0, EVENT_SETTINGS_APPLIED, 0, 0};
    view->HandleEvent(&applied);
  }
  if (save_ && !save_()) WriteRunLog("game settings: could not write the program ini");
}

int32_t CGameSettingsBoard::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_BOX_OK:
      ApplySettings();
      HideBoard();
      return 1;
    case EVENT_BOX_CANCEL:
      Cancel();
      return 1;
    case CMD_SETTINGS_WINDOW_SCALE:
      ShowScale(NextScale(shownScale_));
      return 1;
    default:
      break;
  }
  for (int r = 0; r < ROWS; ++r) {
    if (ev->eventId == kRows[r].pressEvent) {
      PressLabel(static_cast<Row>(r));
      return 1;
    }
  }
  return CEngineBlock::HandleEvent(ev);
}

}  // namespace panels
