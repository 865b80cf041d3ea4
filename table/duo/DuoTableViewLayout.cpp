#include <algorithm>
#include <cmath>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "shell/app/GameApp.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/duo/CDuoTableView.h"
#include "table/boards/CGameResultPanel.h"
#include "table/sprites/CMahjongTileSprite.h"

namespace table {

// The two-player view's layout: its own widgets along the area's edges, then
// the other layout routines of the view, the family's among them, and last
// the skill bar and the volume panel in the game's own places.

namespace {

void Place(CEngineObject* object, double x, double y) {
  if (object == nullptr) return;
  object->SetPosition(x, y);
  object->Invalidate();
}

// Invalidated after the change: the engine draws what was shown when it was last invalidated.
void ShowOneOf(CEngineObject* shown, CEngineObject* hidden) {
  ShowOrHide(shown, true);
  ShowOrHide(hidden, false);
}

}  // namespace

void CDuoTableView::Layout() {
  EngineRect area;
  GetAreaRect(&area);
  const int32_t left = area.left, top = area.top, right = area.right, bottom = area.bottom;
  const int32_t w = right - left;
  const int32_t h = bottom - top;
  const bool small = w <= SMALL_WIDGETS_MAX_WIDTH;
  const bool lookerOn = IsLookerOn();

  if (small) {
    for (int seat : {3, 1}) {
      if (auto* board = dynamic_cast<CDuoPlayerBoard*>(m_apPlayerBoards[size_t(seat)])) board->HideLevelPanel();
    }
  } else {
    RequestLevelInfo();
  }
  RefreshPlayerBoards();
  SetupTileMetrics();
  Place(m_pResultPanel, left + w / 2, top + h / 2);
  // Every sprite of the pool, not only as many as the game has tiles: the wall alone holds that many,
  // so the hands, melds and rivers dealt and drawn from the pool stand in the slots after them.
  for (CMahjongTileSprite* sprite : m_apTileSprites) {
    if (sprite != nullptr) sprite->Relayout();
  }
  for (int chair = 0; chair < m_nChairCount; ++chair) {
    const int seat = ChairToSeat(chair);
    // A board's own layout places the board and its marks, then its state image.
    if (seat >= 0 && seat < SEATS && m_apPlayerBoards[size_t(seat)] != nullptr) m_apPlayerBoards[size_t(seat)]->PlaceBoard();
  }
  LayoutPhaseButtons();
  if (m_pExchangeFeeText != nullptr) m_pExchangeFeeText->Invalidate();

  for (CImageButton* button : {m_pBtnTenRoundLottery, m_pBtnTenRoundLotteryTip}) {
    if (button != nullptr) Place(button, right - button->GetWidth() / 2, top + button->GetHeight() / 2);
  }
  Place(m_pLotteryInfo, left + w / 2, top + h / 2);
  PlaceRightColumn(area);
  PlaceRankingFrame(left + w / 2, top + h / 2);
  LayoutCornerButtons(area, small, lookerOn);
  if (activities_) activities_->LayoutActivityWidgets();
  RedrawAll();

  UpdateTasksBar(1);
  LayoutWinHint();
  LayoutOpponentBoard();
  LayoutWinningTilePanel();
  CMahjongTableView::Layout();
  PlaceTingBoard();
  PlaceGameInfo();
  PlaceWindLabels();
  // The settlement's boards keep off the rivers, the start button, the players' boards and the wind
  // labels placed above: they take their places from this layout's, not the last one's.
  if (m_pResultPanel != nullptr) m_pResultPanel->Layout();
  PlaceClaimAnimations();
  LayoutBanners();
  PlaceSkillBar(area);
}

// The buttons down the table's right edge. The subsidy button stands flush with the edge: 5 px further
// right it would reach past the table, under the splitter. The recharge and ranking buttons and the
// sign-in icon start below the opposite player's row where that row reaches the edge (beside the open
// side panel on a small screen; placed again when the deal has laid the row).
void CDuoTableView::PlaceRightColumn(const EngineRect& area) {
  const int32_t drop = RightColumnDrop(area);
  const struct {
    CImageButton* button;
    double dx;
    int32_t y;
  } edge[] = {{m_pBtnSubsidy, 0, area.bottom - 75},
              {m_pBtnRecharge, -5, area.top + 75 + drop},
              {m_pBtnRanking, -5, area.top + 140 + drop}};
  for (const auto& place : edge) {
    if (place.button != nullptr) Place(place.button, area.right - place.button->GetWidth() / 2 + place.dx, place.y);
  }
  GetActivities()->PlaceSignIn(area, drop);
  LayoutTicketIcon();
}

int32_t CDuoTableView::RightColumnDrop(const EngineRect& area) const {
  if (m_pBtnRecharge == nullptr) return 0;
  const double columnLeft = area.right - m_pBtnRecharge->GetWidth() - 5;
  const double columnTop = area.top + 75 - m_pBtnRecharge->GetHeight() / 2;
  double rowBottom = columnTop;
  for (const CMahjongTileSprite* tile : m_apTileSprites) {
    if (tile != nullptr && tile->m_nSeat == OppositeSeat(OWN_SEAT) &&
        (tile->m_nRowKind == ROW_HAND || tile->m_nRowKind == ROW_SHOWN) && tile->ShownAcross(columnLeft, area.right)) {
      rowBottom = std::max(rowBottom, tile->GetBottom() + 4);
    }
  }
  return int32_t(std::ceil(rowBottom - columnTop));
}

void CDuoTableView::ShowAutoRefillButton(bool small) {
  ShowOneOf(small ? m_pBtnAutoRefillSmall : m_pBtnAutoRefill, small ? m_pBtnAutoRefill : m_pBtnAutoRefillSmall);
}

void CDuoTableView::LayoutCornerButtons(const EngineRect& area, bool small, bool lookerOn) {
  if (!lookerOn) {
    CImageButton* shown = small ? m_pBtnAutoRefillSmall : m_pBtnAutoRefill;
    if (shown != nullptr) {
      const double w = shown->GetWidth(), h = shown->GetHeight();
      // Flush with the table's right edge (the splitter or the window's edge stands beside it), and
      // 2 pixels into the frame's bottom edge, as the own face: a pixel or two further put it under the
      // splitter and the small one past the window's bottom.
      Place(shown, area.right - w / 2, area.bottom - h / 2 + 2);
    }
    ShowAutoRefillButton(small);
  } else {
    CImageButton* shown = small ? m_pBtnAskCardViewSmall : m_pBtnAskCardView;
    if (shown != nullptr) {
      const double w = shown->GetWidth(), h = shown->GetHeight();
      Place(shown, area.right - w / 2 + (small ? 2 : -2), area.bottom - h / 2 + 2);
    }
    ShowOneOf(shown, small ? m_pBtnAskCardView : m_pBtnAskCardViewSmall);
  }
}

void CDuoTableView::PlaceSkillBar(const EngineRect& area) {
  if (m_pSkillPanel == nullptr) return;
  const double barW = m_pSkillPanel->GetWidth();
  const double barH = m_pSkillPanel->GetHeight();
  // Slid out, only 5 pixels of the bar stay on the table.
  const double x = m_pBtnHideSkill != nullptr && m_pBtnHideSkill->IsShown() != 0 ? area.left + barW / 2 + 2
                                                                               : area.left - barW / 2 + 5;
  Place(m_pSkillPanel, x, area.bottom - barH / 2 - 60);
  const int32_t a = int32_t(std::lround(m_pSkillPanel->GetLeft() + 3));
  const int32_t wa = m_pBtnAutoPlay != nullptr ? int32_t(std::lround(m_pBtnAutoPlay->GetWidth())) : 0;
  const int32_t ha = m_pBtnAutoPlay != nullptr ? int32_t(std::lround(m_pBtnAutoPlay->GetHeight())) : 0;
  const int32_t wb = int32_t(std::lround(barW));
  const double yb = m_pSkillPanel->GetY();
  Place(m_pBtnAutoPlay, a + wa / 2, yb + ha + 15);
  Place(m_pBtnVolume, a + wa / 2 + 1, yb + 3);
  Place(m_pBtnSort, a + wa / 2 + 1, yb - 10 - ha);
  Place(m_pBtnHideSkill, a + wb + 2, yb);
  Place(m_pBtnShowSkill, a + wb + 2, yb);
  if (m_pVolumePanel == nullptr) return;
  Place(m_pVolumePanel, area.left + wb + m_pVolumePanel->GetWidth() / 2,
        area.bottom - 13 - m_pVolumePanel->GetHeight() / 2);
  PlaceVolumeSwitches(43, 117, 235);
}

// The wall, not needed once the round is over, stays where the settlement's boards leave it whole; a
// stack a board's edge cuts would show a sliver of it beside the board, so its tiles are hidden while
// the board shows there. The boards keep their places: the walls run under them at the table's middle.
// A river tile a board still cuts is one no place of the board could keep whole or beside it (the
// drawn round's board over an own river of three rows on an 800-wide table, its rows wider than the
// board): it is hidden alike, rather than shown half. The level-up board stands at the table's middle
// for its three seconds, and the win hint a fixed height above the table's bottom: where the band
// between the rivers is shorter than the one (a 768-high screen), or the other's place reaches the own
// river (a 768- or 1000-high screen), the river tiles their edges cut hide while they show. The wall
// under the win hint stays: play still draws from it.
void CDuoTableView::HideTilesCutByBoards() {
  m_TilesCutByBoards.ShowAgain();
  if (m_pResultPanel != nullptr) {
    m_TilesCutByBoards.HideCut(m_apTileSprites, m_pResultPanel->ShownBoards(), {ROW_WALL, ROW_RIVER});
  }
  const CEngineObject* const hint[] = {m_pWinHint};
  m_TilesCutByBoards.HideCut(m_apTileSprites, hint, {ROW_RIVER});
}

}  // namespace table
