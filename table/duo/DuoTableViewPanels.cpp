/*
 * Builds and drives the two panels the player opens over the two-player table, the settings board
 * and the auto-refill box, and passes refill settings and checks on to the activities. One maker
 * supplies both panels and they are created together, when the hidden parts are made or when
 * either is first opened. Opening one closes the other boards and centres it on the current area.
 * The pictures a hand needs are made once and laid out at once, so callers may ask for them again
 * at no cost.
 */
#include "table/duo/CDuoTableView.h"

#include "engine/scene/ObjectVisibility.h"
#include "platform/PathName.h"
#include "shell/app/ClientUtils.h"
#include "shell/app/GameApp.h"
#include "shell/app/ProgramPaths.h"
#include "table/data/CDuoGameData.h"

namespace table {

// The view's panels that the side panels' library makes.

namespace {
constexpr double PANEL_DEPTH = 80000;
// The refill box lies whole above the settings board when both are open.
constexpr double REFILL_BOX_DEPTH = PANEL_DEPTH + 1000;
}  // namespace

// Returns early once m_pSettingsBoard is set, so each opener can call this first. That one pointer
// stands for both panels.
void CDuoTableView::CreateTablePanels() {
  ITablePanels* maker = GetTablePanelMaker();
  if (maker == nullptr || m_pSettingsBoard != nullptr) return;
  m_pSettingsBoard = maker->MakeSettingsBoard();
  AddObject(m_pSettingsBoard);
  m_pSettingsBoard->Hide();
  // Both are opened by the player: in the dialogs' layer, above every board of the table and above the
  // side panel where that lies over the table.
  if (m_pSettingsBoard != nullptr) m_pSettingsBoard->RaiseToDialogLayer();
  m_pAutoRefillBox = maker->MakeAutoRefillBox(*this);
  AddObject(m_pAutoRefillBox);
  if (m_pAutoRefillBox != nullptr) m_pAutoRefillBox->RaiseToDialogLayer();
}

// Posts an event to the view instead of building here, which leaves the creation to the view's
// event handling.
void CDuoTableView::MakeHiddenPartsLater() {
  EngineEvent make{GetId(), CMD_MAKE_HIDDEN_PARTS, 0, 0};
  PostEvent(&make);
}

void CDuoTableView::MakeHiddenParts() {
  CreateTablePanels();
  MakeHandParts();
}

void CDuoTableView::MakeHandParts() {
  if (handPartsMade_) return;
  // Set before the parts are made, so a call that returns here during their creation does not make
  // them twice.
  handPartsMade_ = true;
  CreateWinHintPanel();
  CreateTingBoard();
  CreateWinningTilePanel();
  CreateClaimAnimations();
  // What Layout does for these parts; before the first layout it is done again there.
  LayoutWinHint();
  LayoutOpponentBoard();
  LayoutWinningTilePanel();
  PlaceTingBoard();
  PlaceClaimAnimations();
}

void CDuoTableView::ShowAutoRefillBox() {
  CreateTablePanels();
  if (m_pAutoRefillBox == nullptr || m_pAutoRefillBox->IsShown() != 0) return;
  CloseBoardsBut(TableBoard::kRefillBox);
  EngineRect area{};
  GetAreaRect(&area);
  m_pAutoRefillBox->SetPosition((area.left + area.right) / 2.0, (area.top + area.bottom) / 2.0);
  m_pAutoRefillBox->SetZ(REFILL_BOX_DEPTH);
  m_pAutoRefillBox->Show();
  m_pAutoRefillBox->Invalidate();
}

std::string CDuoTableView::GetUserDataPath() const {
  if (duoLinks_.app == nullptr) return {};
  return platform::ToDiskPath(shell::GetUserDataPath(duoLinks_.app->GetMyUserId()));
}

void CDuoTableView::SetAutoRefill(int64_t threshold, bool on) {
  if (activities_) activities_->SetAutoRefill(threshold, on);
}

bool CDuoTableView::IsGamePlaying() const { return GetGameData() != nullptr && GetGameData()->IsGamePlaying(); }

bool CDuoTableView::IsOwnChairStarted() const {
  return GetGameData() != nullptr && duoLinks_.app != nullptr &&
         GetGameData()->IsChairStarted(duoLinks_.app->GetMyChair());
}

// The chair's range is tested before the seat is looked up. Without an app, a valid chair or a
// taken seat the amount is 0.
int64_t CDuoTableView::GetCarriedSilver() const {
  const shell::CGameApp* app = duoLinks_.app;
  if (app == nullptr) return 0;
  const int chair = app->GetMyChair();
  if (chair < 0 || chair >= shell::SEAT_COUNT || !app->IsSeatTaken(chair)) return 0;
  return app->Seat(chair).silver;
}

void CDuoTableView::AutoRefillFromSafeBox(int64_t threshold) {
  if (activities_) activities_->AutoRefillFromSafeBox(threshold);
}

void CDuoTableView::ScheduleAutoRefillCheck() {
  if (IsLookerOn()) return;
  const EngineEvent check{GetId(), CMD_CHECK_AUTO_REFILL, 0, 0};
  StartTimer(AUTO_REFILL_CHECK_DELAY_MS, &check);
}

AutoRefillLinks CDuoTableView::GetAutoRefillLinks() { return {this, this, duoLinks_.app, duoLinks_.services}; }

void CDuoTableView::ToggleSettingsBoard() {
  CreateTablePanels();
  if (m_pSettingsBoard == nullptr) return;
  // Only opening closes the other boards and recentres this one; closing leaves its position alone
  // until the next opening, which takes the area as it is then.
  const bool show = m_pSettingsBoard->IsShown() == 0;
  if (show) {
    CloseBoardsBut(TableBoard::kSettings);
    EngineRect area{};
    GetAreaRect(&area);
    m_pSettingsBoard->SetPosition((area.left + area.right) / 2.0, (area.top + area.bottom) / 2.0);
    m_pSettingsBoard->SetZ(PANEL_DEPTH);
  }
  ShowOrHide(m_pSettingsBoard, show);
}

}  // namespace table
