/*
 * Picks tile sizes from the screen size and puts the table's buttons, images, dice and toolbar in
 * place. Layout drives it: it loads the metrics first, because the start button's height on the
 * table depends on the hand tile height, then positions each object that exists and redraws at the
 * end. The toolbar hangs from the skill panel, and the volume switches from the volume panel, so
 * each panel moves before its buttons. The two rectangle queries move nothing and can leave their
 * output untouched.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/controls/CImageButton.h"
#include "engine/core/EngineRect.h"
#include "engine/core/RotatedGeometry.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "shell/frame/GameFrame.h"
#include "table/view/CMahjongTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "table/data/IGameData.h"

namespace table {

// The family view's tile metrics by screen size, its layout of the fixed
// objects and the rectangle of the own hand row.

namespace {

// Colours of the chat's names and texts, as COLORREF values in the core.
constexpr uint32_t CORE_CHAT_NAME_COLOUR = 50013;
// The player-back chat line reads its colour from this same core integer.
constexpr uint32_t CORE_CHAT_TEXT_COLOUR = 50014;
constexpr uint32_t CORE_CHAT_SYSTEM_COLOUR = 50015;

// One screen bucket's metrics.
struct WidthMetrics {
  int32_t handTileWidth;
  int32_t handTileHeight;
  std::array<int32_t, CMahjongTableView::TILE_METRICS> tiles;
};

// Groups A (0-4), B (5-10), C (11-16, B's values) and D (17-25).
constexpr WidthMetrics kWidthMetrics[] = {
    {50, 72, {36, 20, 26, 28, 10, 20, 36, 10, 26, 28, 10, 20, 36, 10, 26, 28, 10, 14, 27, 15, 26, 29, 9, 14, 27, 15}},
    {54, 78, {36, 20, 26, 28, 10, 25, 44, 11, 32, 35, 11, 25, 44, 11, 32, 35, 11, 18, 34, 18, 32, 36, 10, 18, 34, 18}},
    {58, 86, {36, 20, 26, 28, 10, 25, 44, 11, 32, 35, 11, 25, 44, 11, 32, 35, 11, 20, 39, 21, 36, 43, 11, 20, 39, 21}},
    {64, 94, {44, 24, 32, 34, 12, 29, 50, 13, 36, 41, 13, 29, 50, 13, 36, 41, 13, 24, 46, 24, 42, 49, 13, 24, 46, 24}},
};

// Wall tiles (0-4), then the rivers of seats 0-3, three words each.
constexpr std::array<int32_t, CMahjongTableView::TILE_METRICS_BY_HEIGHT> kHeightMetrics[] = {
    {11, 20, 14, 17, 5, 20, 36, 10, 26, 28, 10, 20, 36, 10, 26, 28, 10},
    {13, 23, 16, 18, 6, 20, 36, 10, 26, 28, 10, 20, 36, 10, 26, 28, 10},
    {14, 26, 20, 22, 7, 25, 44, 11, 32, 35, 11, 25, 44, 11, 32, 35, 11},
};


// A missing object counts as hidden.
bool Shown(const CEngineObject* object) { return object != nullptr && object->IsShown() != 0; }

}  // namespace

// The small bucket is tested first and wins over a wide screen: 1920 pixels with a main game 600
// high is still small, since the height must exceed 600. Otherwise 1024 to 1365 is medium, 1366 to
// 1599 large and 1600 upward huge.
int CMahjongTableView::GetWidthBucket(int32_t screenWidth, const EngineRect& mainGame) {
  if (screenWidth < 1024 || RectWidth(mainGame) < 800 || RectHeight(mainGame) <= 600) return BUCKET_SMALL;
  if (screenWidth >= 1600) return BUCKET_HUGE;
  return screenWidth < 1366 ? BUCKET_MEDIUM : BUCKET_LARGE;
}

// Both limits belong to the lower bucket: 600 gives 0, 900 gives 1, 901 gives 2. The result
// indexes kHeightMetrics directly, so a new bucket needs a new row there.
int CMahjongTableView::GetHeightBucket(int32_t screenHeight) {
  if (screenHeight <= 600) return 0;
  return screenHeight <= 900 ? 1 : 2;
}

EngineRect CMahjongTableView::GetMainGameRect() const {
  // The view is "MainGame"; without a scene root its own area stands in.
  if (shell::CGameFrame::Current() != nullptr) return shell::CGameFrame::GetMainGameRect();
  EngineRect rect;
  GetAreaRect(&rect);
  return rect;
}

void CMahjongTableView::SetupTileMetrics() {
  // COLORREF keeps red in the low byte: 0xE6641E is red 0x1E, green 0x64, blue 0xE6.
  SetCoreInt(CORE_CHAT_NAME_COLOUR, 0x787800);
  SetCoreInt(CORE_CHAT_TEXT_COLOUR, 0xE6641E);
  SetCoreInt(CORE_CHAT_SYSTEM_COLOUR, 0x404040);
  const WidthMetrics& byWidth = kWidthMetrics[GetWidthBucket(GetScreenWidth(), GetMainGameRect())];
  m_nHandTileWidth = byWidth.handTileWidth;
  m_nHandTileHeight = byWidth.handTileHeight;
  m_aTileMetrics = byWidth.tiles;
  m_aTileMetricsByHeight = kHeightMetrics[GetHeightBucket(GetScreenHeight())];
}

// Fills the rectangle for seat 3 alone; for another seat the caller's rectangle keeps its old
// contents. With 14 tiles of 54 by 78 in a 1024 by 768 main game and a screen 768 high, the row is
// 14 * 54 + 12 = 768 wide, from 128 to 896, and runs from 638 down to 726.
void CMahjongTableView::GetHandRowRect(int seat, EngineRect& out) {
  if (seat != 3) return;
  const EngineRect mainGame = GetMainGameRect();
  const int32_t screenHeight = GetScreenHeight();
  const int32_t margin = screenHeight < 768 ? 5 : screenHeight < 900 ? 7 : 9;
  const int32_t rowWidth = GetHandTileCount() * m_nHandTileWidth + 12;
  out.left = mainGame.left + RectWidth(mainGame) / 2 - rowWidth / 2;
  // Taken from the left edge, so the width stays exact when the halving above rounds.
  out.right = out.left + rowWidth;
  out.bottom = mainGame.bottom - margin - 35;
  out.top = out.bottom - (m_nHandTileHeight + 10);
}

// Joins the boxes of the shown tiles of one river. On false, out is unchanged and must not be read
// as a result.
bool CMahjongTableView::GetShownRiverRect(int seat, EngineRect& out) const {
  if (seat < 0 || seat >= SEATS) return false;
  bool any = false;
  for (const CMahjongTileSprite* tile : m_apDiscardRiver[size_t(seat)]) {
    if (tile == nullptr || tile->IsShown() == 0) continue;
    // Right and bottom round up so that a fractional edge stays inside: 10.5 to 46.5 becomes 10 to
    // 47.
    const EngineRect box{int32_t(tile->GetLeft()), int32_t(tile->GetTop()), int32_t(std::ceil(tile->GetRight())),
                         int32_t(std::ceil(tile->GetBottom()))};
    // The first box replaces out, which keeps the caller's old values out of the union.
    out = any ? EngineRect{std::min(out.left, box.left), std::min(out.top, box.top), std::max(out.right, box.right),
                           std::max(out.bottom, box.bottom)}
              : box;
    any = true;
  }
  return any;
}

void CMahjongTableView::Layout() {
  EngineRect area;
  GetAreaRect(&area);
  const int32_t w = RectWidth(area);
  const int32_t h = RectHeight(area);
  SetupTileMetrics();
  PlaceClock();
  PlaceClaimButtons();

  // The start button and the slogan centre on half the width without the
  // area's left edge: the frame places the view at x = 0.
  if (m_pBtnStart != nullptr) {
    // Positions are centres, hence the half height. The button's lower edge ends 25 pixels plus
    // one tile height above the area's bottom, or 10 pixels plus a tile height on screens up to
    // 600 high.
    double y = area.bottom - m_nHandTileHeight - 35 - m_pBtnStart->GetHeight() / 2 + 10;
    if (GetScreenHeight() <= 600) y += 15;
    m_pBtnStart->SetPosition(w / 2, y);
    m_pBtnStart->Invalidate();
    if (m_pSlogan != nullptr) {
      // The slogan's top lies 8 pixels under the button; its place derives from y, so without a
      // start button it is not moved.
      m_pSlogan->SetPosition(w / 2 + 5, y + m_pBtnStart->GetHeight() / 2 + m_pSlogan->GetHeight() / 2 + 8);
      m_pSlogan->Invalidate();
    }
  }
  if (m_pWaitSoloImage != nullptr) {
    m_pWaitSoloImage->SetPosition(area.left + w / 2, area.top + h / 2 - 35);
    m_pWaitSoloImage->Invalidate();
  }
  if (m_pBtnAskCardView != nullptr) {
    m_pBtnAskCardView->SetPosition(area.left + m_pBtnAskCardView->GetWidth() / 2,
                                   area.bottom - m_pBtnAskCardView->GetHeight() / 2);
    m_pBtnAskCardView->Invalidate();
  }
  const int32_t diceY = area.top + (h - 99) / 2 - 35;
  // Even dice go 53 pixels left of the middle, odd ones 53 right.
  for (size_t i = 0; i < m_apDice.size(); ++i) {
    if (m_apDice[i] != nullptr) m_apDice[i]->SetPosition(area.left + w / 2 + (i % 2 == 0 ? -53 : 53), diceY);
  }
  if (m_pGameInfoBig != nullptr) ShowGameInfoSmall();
  if (Shown(m_pWinEffect) && GetGameDataStore() != nullptr) {
    EnginePoint centre;
    GetSeatCentre(ChairToSeat(GetGameDataStore()->GetResultWord218()), centre);
    m_pWinEffect->SetPosition(centre.x, centre.y);
    m_pWinEffect->Invalidate();
  }
  PlaceToolbar(area);
  KeepSortImageOnTable();
  RedrawAll();
}

// Without the skill panel nothing here is placed, the volume panel included.
void CMahjongTableView::PlaceToolbar(const EngineRect& area) {
  if (m_pSkillPanel == nullptr) return;
  const double panelW = m_pSkillPanel->GetWidth();
  const double panelH = m_pSkillPanel->GetHeight();
  // The hide button being shown is what marks the panel as open.
  const bool open = Shown(m_pBtnHideSkill);
  // Closed, 40 pixels of the panel stay in at the left edge.
  m_pSkillPanel->SetPosition(open ? area.left + panelW / 2 : area.left - panelW / 2 + 40,
                             area.bottom - panelH / 2 + 2);
  m_pSkillPanel->Invalidate();
  // Read after the panel has moved, so the buttons follow it in both states.
  const int32_t left = int32_t(m_pSkillPanel->GetLeft() + 3);
  // The auto-play button's width sets the pitch of the whole row. With b = 30 and left = 3 the
  // centres are 18, 49, 79 and 115; hide and show share the last place.
  const double b = m_pBtnAutoPlay != nullptr ? m_pBtnAutoPlay->GetWidth() : 0;
  const double y = m_pSkillPanel->GetY();
  const struct {
    CImageButton* button;
    double x;
    double y;
  } row[] = {
      {m_pBtnAutoPlay, left + b / 2, y + 3},
      {m_pBtnVolume, left + b / 2 + b + 1, y + 3},
      {m_pBtnSort, left + b / 2 + 2 * b + 1, y + 3},
      {m_pBtnHideSkill, left + 3 * b + 22, y},
      {m_pBtnShowSkill, left + 3 * b + 22, y},
  };
  for (const auto& place : row) {
    if (place.button == nullptr) continue;
    place.button->SetPosition(place.x, place.y);
    place.button->Invalidate();
  }
  if (m_pVolumePanel == nullptr) return;
  m_pVolumePanel->SetPosition(area.left + m_pVolumePanel->GetWidth() / 2,
                              area.bottom - 13 - m_pVolumePanel->GetHeight() / 2);
  m_pVolumePanel->Invalidate();
  PlaceVolumeSwitches(57, 161, 265);
}

// Offsets count from the panel's top left corner, so the panel must already be in position.
void CMahjongTableView::PlaceVolumeSwitches(int32_t musicX, int32_t soundX, int32_t y) {
  if (m_pVolumePanel == nullptr) return;
  const double left = m_pVolumePanel->GetLeft();
  const double top = m_pVolumePanel->GetTop();
  for (auto [button, x] : {std::pair{m_pBtnMusicSwitch, musicX}, std::pair{m_pBtnSoundSwitch, soundX}}) {
    if (button == nullptr) continue;
    button->SetPosition(left + x, top + y);
    button->Invalidate();
  }
}

}  // namespace table
