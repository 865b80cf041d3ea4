#include "activities/CBigWinnerPanel.h"

#include "activities/ActivityButtons.h"
#include "activities/CBigWinnerList.h"
#include "activities/CBigWinnerRow.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/DialogKeys.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/ObjectVisibility.h"
#include "panels/dialogs/SkinPieces.h"
#include "table/duo/DuoActivitiesLink.h"

namespace activities {

namespace {

constexpr const char* FOREGROUND_IMAGE = "大赢家面板前景";
constexpr const char* BUTTON_IMAGE = "btn_大赢家排行榜";
constexpr const char* BANNER_ROW_IMAGE = "活动说明2_01";
constexpr const char* OWN_ROW_IMAGE = "活动说明2_02";
constexpr const char* RANK_ROW_IMAGE = "活动说明2_03";
// Bit 0 gives the list its scroll bar.
constexpr uint32_t LIST_FLAGS = 0x100001;
constexpr int32_t LIST_WORD = 512;
constexpr int32_t LIST_LINES = 100;
// What the own row reads until the server tells the real rank.
constexpr int32_t OWN_AMOUNT_AT_FIRST = 10000;
constexpr int32_t OWN_INDEX_AT_FIRST = 10;
// Opened by the player, the list stands over the players' marks (a ready mark is topmost at
// 10000) and the settlement's boards (60001), like the ten-round board.
constexpr double PANEL_DEPTH = 65000.0;

}  // namespace

void CBigWinnerPanel::OnCreate() {
  SetZ(PANEL_DEPTH);
  const ImagePlacement frame = panels::SkinImage(*this, FOREGROUND_IMAGE);
  foreground_ = CreateImage(&frame);
  if (foreground_ != nullptr) {
    foreground_->SetZ(GetZ() + 2);
    foreground_->SetTopmost();
    foreground_->Hide();
  }
  // The button is the view's: its click goes to the view, which hands it back here.
  CEngineActor* view = host_.GetActivityCreator();
  if (view == nullptr) return;
  rankingButton_ = MakeTableButton(*view, BUTTON_IMAGE, {view->GetId(), CMD_BIG_WINNER_TOGGLE, 0, 0},
                                   TABLE_BUTTON_Z, true);
  if (rankingButton_ == nullptr) return;
  rankingButton_->Hide();
  // Unfolded, the list closes with Escape as with its button; it has nothing Enter could confirm.
  if (foreground_ != nullptr) DialogKeys::AnswerWith(*foreground_, nullptr, rankingButton_);
}

void CBigWinnerPanel::UpdateLayout() {
  const EngineRect area = host_.GetActivityArea();
  if (foreground_ != nullptr) {
    foreground_->SetPosition(area.left + foreground_->GetWidth() * 0.5,
                             area.top + clearTop_ + foreground_->GetHeight() * 0.5);
    foreground_->Invalidate();
  }
  if (rankingButton_ == nullptr) return;
  if (unfolded_ && foreground_ != nullptr && !ButtonBelowMeetsOwnLevelPanel()) {
    rankingButton_->SetPosition(foreground_->GetX(), foreground_->GetBottom() + BUTTON_BELOW_FRAME);
  } else {
    // Folded, or unfolded where its place under the list would lie over the own player's name
    // frame (the 600-high tables between hands): in the area's top-left corner, above the list.
    rankingButton_->SetPosition(area.left + rankingButton_->GetWidth() * 0.5,
                                area.top + rankingButton_->GetHeight() * 0.5);
  }
  rankingButton_->Invalidate();
}

bool CBigWinnerPanel::ButtonBelowMeetsOwnLevelPanel() const {
  const EngineRect panel = host_.GetOwnLevelPanelRect();
  if (panel.right <= panel.left || panel.bottom <= panel.top) return false;
  const double halfW = rankingButton_->GetWidth() / 2, halfH = rankingButton_->GetHeight() / 2;
  const double x = foreground_->GetX(), y = foreground_->GetBottom() + BUTTON_BELOW_FRAME;
  return x - halfW < panel.right && x + halfW > panel.left && y - halfH < panel.bottom && y + halfH > panel.top;
}

void CBigWinnerPanel::AddRow(const BigWinnerOwnRank& own) {
  if (list_ == nullptr) return;
  CBigWinnerRow* row = list_->GetRow(OWN_ROW);
  if (row == nullptr) return;
  row->SetValues(own.amount, own.rankIndex);
  row->SetIndex(OWN_ROW);
}

bool CBigWinnerPanel::BuildList(const BigWinnerRanking& ranking) {
  if (!ranking.enabled) {
    ShowOrHide(foreground_, false);
    ShowOrHide(rankingButton_, false);
    return false;
  }
  if (list_ == nullptr) CreateList();
  if (list_ != nullptr) {
    for (int32_t i = 0; i < int32_t(BigWinnerRanking::RANKS); ++i) {
      CBigWinnerRow* row = list_->GetRow(FIRST_RANK_ROW + i);
      if (row == nullptr) continue;
      row->SetValues(i, ranking.amounts[size_t(i)]);
      row->SetIndex(FIRST_RANK_ROW + i);
    }
  }
  AddRow(ranking.own);
  UpdateLayout();
  ShowOrHide(foreground_, unfolded_);
  if (unfolded_ && list_ != nullptr) list_->UpdateScrollBar();
  ShowOrHide(rankingButton_, true);
  return true;
}

void CBigWinnerPanel::CreateList() {
  if (foreground_ == nullptr) return;
  list_ = new CBigWinnerList;
  AddObject(list_);
  if (!list_->IsRegistered()) {
    delete list_;
    list_ = nullptr;
    return;
  }
  list_->Create(LIST_WIDTH, int32_t(foreground_->GetHeight()), LIST_FLAGS, LIST_WORD);
  list_->SetPosition(foreground_->GetX(), foreground_->GetY());
  list_->SetZ(GetZ() + 1);
  list_->SetLineSpacing(0);
  list_->SetMaxLines(LIST_LINES);
  AppendRow(BANNER_ROW_IMAGE, CBigWinnerRow::KIND_BANNER, 0, 0);
  AppendRow(OWN_ROW_IMAGE, CBigWinnerRow::KIND_OWN, OWN_AMOUNT_AT_FIRST, OWN_INDEX_AT_FIRST);
  for (int32_t i = 0; i < int32_t(BigWinnerRanking::RANKS); ++i) AppendRow(RANK_ROW_IMAGE, CBigWinnerRow::KIND_RANK, i, 0);
  // Shown, hidden and moved with the frame, under it.
  foreground_->AddChild(list_, CHILD_LINK_FOLLOW_ALL);
}

void CBigWinnerPanel::AppendRow(const char* image, int32_t kind, int32_t first, int32_t second) {
  auto* row = new CBigWinnerRow;
  list_->AddObject(row);
  if (!row->IsRegistered()) {
    delete row;
    return;
  }
  const ImagePlacement picture = panels::SkinImage(*this, image);
  row->Create(list_->GetId(), &picture, picture.width, picture.height);
  row->SetZ(GetZ() + 1);
  // In the frame's topmost layer also while the list keeps the row off its lines (scrolled away).
  row->SetTopmost();
  row->SetKind(kind);
  row->SetValues(first, second);
  row->SetIndex(list_->GetRowCount());
  list_->AppendObject(row);
}

void CBigWinnerPanel::Toggle() {
  unfolded_ = !unfolded_;
  ShowOrHide(foreground_, unfolded_);
  if (unfolded_ && list_ != nullptr) list_->UpdateScrollBar();
  UpdateLayout();
}

int32_t CBigWinnerPanel::HandleEvent(EngineEvent* ev) {
  if (ev->eventId == CMD_BIG_WINNER_TOGGLE) {
    Toggle();
    return 1;
  }
  return CEngineBlock::HandleEvent(ev);
}

}  // namespace activities
