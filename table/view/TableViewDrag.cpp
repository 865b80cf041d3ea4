#include "engine/core/EngineRect.h"
#include "engine/core/ImagePlacement.h"
#include "engine/core/RotatedGeometry.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/ObjectVisibility.h"
#include "net/GameAppServices.h"
#include "shell/frame/GameFrame.h"
#include "table/boards/CMahjongPlayerBoard.h"
#include "table/view/CMahjongTableView.h"
#include "table/sprites/CMahjongTileSprite.h"

namespace table {

// The family view's hand dragging, seat centres, auto-play notices and waiting image; the family's
// wall and river geometry that the two-player game never reaches and the turn arrow still wait.

namespace {

constexpr double DRAG_RAISE = 2900.0;
constexpr int32_t DRAG_LIFT = 10;
constexpr int32_t SEAT_CENTRE_GAP = 35;
constexpr double WAIT_SOLO_DEPTH = 52000.0;
constexpr int32_t WAIT_SOLO_LIFT = 35;

// The chat notices of the own chair's auto-play.
constexpr const char* AUTO_PLAY_ON_LINE = " <m=kv系统通知> #r游戏托管已启动,单击鼠标解除!\r\n";
constexpr const char* AUTO_PLAY_OFF_LINE = " <z=kv系统通知> #b游戏托管已解除!\r\n";


}  // namespace

// --- dragging the own hand with the right button

bool CMahjongTableView::CanDragHandTile(const CMahjongTileSprite* sprite) const {
  return !IsLookerOn() && GetPendingClaim() == CLAIM_NONE && sprite != nullptr && !sprite->m_bDisabled &&
         sprite->m_bMovable;
}

void CMahjongTableView::BeginHandTileDrag(CMahjongTileSprite* sprite) {
  if (!CanDragHandTile(sprite)) return;
  m_pDraggedTile = sprite;
  sprite->MoveZ(DRAG_RAISE);
  sprite->Invalidate();
}

void CMahjongTableView::DragHandTile(CMahjongTileSprite* sprite, int32_t x, int32_t y) {
  // Only the tile whose drag runs follows the mouse: once it has dropped, the rest of the gesture is spent.
  if (!CanDragHandTile(sprite) || sprite != m_pDraggedTile) return;
  EngineRect row{};
  GetHandRowRect(OWN_SEAT, row);
  if (!PointInRect(row, x, y)) {
    EndHandTileDrag(sprite);
    return;
  }
  sprite->SetPosition(x, row.bottom - m_nHandTileHeight / 2 - DRAG_LIFT);
  sprite->Invalidate();
}

void CMahjongTableView::EndHandTileDrag(CMahjongTileSprite* sprite) {
  if (!CanDragHandTile(sprite) || sprite != m_pDraggedTile) return;
  m_pDraggedTile = nullptr;
  EngineRect row{};
  GetHandRowRect(OWN_SEAT, row);
  const auto x = static_cast<int32_t>(sprite->GetLeft());
  const auto y = static_cast<int32_t>(sprite->GetTop()) - row.top;
  const int from = sprite->m_nIndex;
  MoveHandTile(from, HitTestOwnHand(from, x, y));
  PlayTableSound("SndDe");
}

// --- the point in front of a seat

void CMahjongTableView::GetSeatCentre(int seat, EnginePoint& out) {
  const EngineRect main = GetMainGameRect();
  const int32_t w = RectWidth(main);
  const int32_t h = RectHeight(main);
  const int32_t hh = m_nHandTileHeight;
  switch (seat) {
    case 0:
      out = {main.left + m_aTileMetrics[19] + hh + hh / 3 + SEAT_CENTRE_GAP, main.top + h / 2};
      break;
    case 1:
      out = {main.left + w / 2, main.top + m_aTileMetrics[21] + hh / 2 + SEAT_CENTRE_GAP};
      break;
    case 2:
      out = {main.left + w - m_aTileMetrics[25] - hh - hh / 3 - SEAT_CENTRE_GAP, main.top + h / 2};
      break;
    case 3:
      out = {main.left + w / 2, main.bottom - hh - SEAT_CENTRE_GAP};
      break;
    default:
      out = {0, 0};
      break;
  }
}

// --- auto-play

void CMahjongTableView::SetAutoPlayState(int on) {
  m_bAutoPlay = on;
  m_bAutoPlayOffAsked = false;
  if (shell::CGameFrame* frame = GetGameFrame()) frame->ShowAutoPlayAnimation(on != 0);
}

bool CMahjongTableView::IsOwnPlayingChair(int chair) const { return chair == OwnChair() && !IsLookerOn(); }

void CMahjongTableView::MarkAutoPlay(int chair, int on) {
  const int seat = ChairToSeat(chair);
  if (seat < 0 || seat >= SEATS || m_apPlayerBoards[size_t(seat)] == nullptr) return;
  m_apPlayerBoards[size_t(seat)]->ShowAutoPlay(on);
}

void CMahjongTableView::ShowAutoPlayOn(int chair) {
  if (IsOwnPlayingChair(chair)) {
    SetAutoPlayState(1);
    if (links_.services != nullptr) links_.services->AddChatLine(AUTO_PLAY_ON_LINE);
  }
  // The notice names one chair: only its board takes the mark.
  MarkAutoPlay(chair, 1);
}

void CMahjongTableView::ShowAutoPlayOff(int chair) {
  if (IsOwnPlayingChair(chair)) {
    m_nAutoPlayOffTime = static_cast<int32_t>(GetTime());
    SetAutoPlayState(0);
    if (links_.services != nullptr) links_.services->AddChatLine(AUTO_PLAY_OFF_LINE);
  }
  MarkAutoPlay(chair, 0);
}

// --- the waiting image at the table's centre before a game

void CMahjongTableView::ShowWaitSolo() {
  // A hand under way waits for no opponent, whether its start came or a table record restored it.
  const IGameData* store = GetGameDataStore();
  if ((links_.services != nullptr && links_.services->IsGameRunning()) || (store != nullptr && store->IsGamePlaying()))
    return;
  if (m_pWaitSoloImage == nullptr) {
    ImagePlacement placement;
    m_pWaitSoloImage = CreateImage(GetImage(&placement, "waitsolo", 0));
    if (m_pWaitSoloImage == nullptr) return;
    m_pWaitSoloImage->SetZ(WAIT_SOLO_DEPTH);
    EngineRect area{};
    GetAreaRect(&area);
    m_pWaitSoloImage->SetPosition(area.left + RectWidth(area) / 2, area.top + RectHeight(area) / 2 - WAIT_SOLO_LIFT);
  }
  // Each table record shows the image again: one looping animation at a time,
  // or every record would leave one more running for as long as the table waits.
  CancelObjectTasks(m_pWaitSoloImage->GetId());
  StartFrameAnimation(m_pWaitSoloImage, FRAME_ANIM_LOOP, -1, 0, 0, nullptr);
  ShowOrHide(m_pWaitSoloImage, true);
}

void CMahjongTableView::HideWaitSolo() {
  if (m_pWaitSoloImage == nullptr) return;
  CancelObjectTasks(m_pWaitSoloImage->GetId());
  m_pWaitSoloImage->Hide();
  m_pWaitSoloImage->Invalidate();
}

// --- the turn arrow

CEngineImage* CMahjongTableView::TurnArrow() {
  if (m_pTurnArrow != nullptr) return m_pTurnArrow;
  ImagePlacement arrow;
  if (GetImage(&arrow, "arrow_ani2", 0) != nullptr && arrow.width > 0) {
    m_pTurnArrow = CreateImage(&arrow);
    if (m_pTurnArrow != nullptr) {
      m_pTurnArrow->SetZ(TURN_ARROW_DEPTH);
      m_pTurnArrow->Hide();
    }
  }
  return m_pTurnArrow;
}

void CMahjongTableView::ShowTurnArrow(int seat, int32_t tile) {
  if (TurnArrow() == nullptr) return;
  const CMahjongTileSprite* marked = FindMeldTile(seat, tile);
  if (marked == nullptr) return;
  // The arrow stands beside the meld's marked tile on the side towards the table's centre.
  const double x = marked->GetX(), y = marked->GetY();
  const double w = marked->GetWidth(), h = marked->GetHeight();
  switch (seat) {
    case 0: PlaceTurnArrow(x + 0.75 * w, y - 5, 270); break;
    case 1: PlaceTurnArrow(x, y + 0.75 * h, 180); break;
    case 2: PlaceTurnArrow(x - 0.75 * w, y - 5, 90); break;
    default: PlaceTurnArrow(x, y - 0.75 * h, 0); break;
  }
}

void CMahjongTableView::PlaceTurnArrow(double x, double y, double angle) {
  m_pTurnArrow->SetAngle(angle);
  m_pTurnArrow->SetPosition(x, y);
  // The arrow moves only while it shows: its endless animation would
  // otherwise wake the client at every frame while the table waits.
  if (m_pTurnArrow->IsShown() == 0) StartFrameAnimation(m_pTurnArrow, FRAME_ANIM_LOOP, -1, 0, 0, nullptr);
  m_pTurnArrow->Show();
  m_pTurnArrow->Invalidate();
}

void CMahjongTableView::HideTurnArrow() {
  if (m_pTurnArrow == nullptr) return;
  CancelObjectTasks(m_pTurnArrow->GetId());
  m_pTurnArrow->Hide();
  m_pTurnArrow->Invalidate();
}

}  // namespace table
