#include <algorithm>
#include <string>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "net/RequestRecord.h"
#include "platform/LittleEndian.h"
#include "table/duo/CDuoTableView.h"
#include "table/data/DeclaredHandRecord.h"

namespace table {

// The winning-tile panel at the table's right edge: once the own ready hand is declared it lists the
// tiles the hand waits on, with the fans a win on each scores and how many are still unseen. Cells
// 2k and 2k + 1 make row k; a win offered on a listed tile is highlighted.

namespace {

constexpr double PANEL_DEPTH = 11000.0;
constexpr double BUTTON_DEPTH = 10000.0;
constexpr int32_t PANEL_LIFT = 200;
constexpr uint32_t CELL_TEXT_COLOUR = 0xC3C5;
constexpr int32_t TILE_WIDTH = 26;
constexpr int32_t TILE_HEIGHT = 38;
constexpr int32_t STAMP_WIDTH = 57;
constexpr int32_t STAMP_HEIGHT = 56;

// Where a row's left (even) and right (odd) entry draws its parts.
struct CellOffsets {
  int32_t highlightX;
  int32_t tileX;
  int32_t textX;
};
constexpr CellOffsets LEFT_ENTRY{16, 20, 50};
constexpr CellOffsets RIGHT_ENTRY{100, 102, 132};

const char* CellBackground(int cell) { return cell % 2 == 0 ? "胡牌番数底_02" : "胡牌番数底_05"; }

// Shown fully opaque, whatever alpha a fade left.
void Reveal(CEngineObject* object) {
  if (object != nullptr) object->SetAlpha(1.0);
  ShowOrHide(object, true);
}

}  // namespace

int32_t CDuoTableView::DeclaredWord(size_t offset) const {
  return int32_t(platform::ReadLe32(m_PendingActionOption.data() + offset));
}

int CDuoTableView::DeclaredWinningTileCount() const {
  return std::clamp(DeclaredWord(DECLARED_COUNT), 0, TING_CELLS);
}

void CDuoTableView::CreateWinningTilePanel() {
  m_pBtnWinTilesHide = CreateViewButton("btn_胡牌番数1", EVENT_WIN_TILES_FOLD, true, 0);
  m_pBtnWinTilesShow = CreateViewButton("btn_胡牌番数2", EVENT_WIN_TILES_UNFOLD, true, 0);
  for (CImageButton* button : {m_pBtnWinTilesHide, m_pBtnWinTilesShow}) {
    if (button == nullptr) continue;
    button->SetZ(BUTTON_DEPTH);
    button->Hide();
  }
  ImagePlacement picture;
  m_pWinTilesTop = CreateImage(GetImage(&picture, "胡牌番数底_01", 0));
  m_pWinTilesBottom = CreateImage(GetImage(&picture, "胡牌番数底_03", 0));
  for (CEngineImage* image : {m_pWinTilesTop, m_pWinTilesBottom}) {
    if (image == nullptr) continue;
    image->SetZ(PANEL_DEPTH);
    image->Hide();
  }
  for (int cell = 0; cell < TING_CELLS; ++cell) {
    GetImage(&picture, CellBackground(cell), 0);
    CEngineSprite* sprite = CreateSprite(picture.width, picture.height, SLOGAN_COLOUR_KEY);
    m_apWinTileCells[size_t(cell)] = sprite;
    if (sprite == nullptr) continue;
    sprite->SetZ(PANEL_DEPTH);
    sprite->SetFont(15, 400, "宋体");
    sprite->SetTextColour(CELL_TEXT_COLOUR, 1.0);
    sprite->Hide();
  }
}

void CDuoTableView::DrawWinningTileCell(int cell, int highlight) {
  CEngineSprite* sprite = m_apWinTileCells[size_t(cell)];
  if (sprite == nullptr) return;
  const int32_t shape = DeclaredWord(DECLARED_SHAPES + 4 * size_t(cell));
  const int32_t unseen = DeclaredWord(DECLARED_UNSEEN + 4 * size_t(cell));
  const int32_t fans = DeclaredWord(DECLARED_FANS + 4 * size_t(cell));
  const bool forbidden = fans < DeclaredWord(DECLARED_MINIMUM);
  const CellOffsets& at = cell % 2 == 0 ? LEFT_ENTRY : RIGHT_ENTRY;
  const int32_t w = sprite->GetCanvasWidth(), h = sprite->GetCanvasHeight();
  ImagePlacement picture;
  sprite->Clear();
  GetImage(&picture, CellBackground(cell), 0);
  const bool live = fans != 0 && unseen != 0;
  if (live) sprite->DrawImage(&picture, 0, 0, w, h, 0.0, 1.0);
  if (highlight >= 0 && shape == highlight) {
    GetImage(&picture, "胡牌番数_选中高亮", 0);
    sprite->DrawImage(&picture, at.highlightX, 0, picture.width, picture.height, 0.0, 1.0);
  }
  GetImage(&picture, "800_middle3", ShapeToStripFrame(shape));
  sprite->DrawImage(&picture, at.tileX, 5, TILE_WIDTH, TILE_HEIGHT, 0.0, 1.0);
  if (forbidden) {
    GetImage(&picture, "禁止听牌", 0);
    sprite->DrawImage(&picture, 0, 0, STAMP_WIDTH, STAMP_HEIGHT, 0.0, 1.0);
  }
  sprite->DrawText(at.textX, 10, net::FormatText("%d番", fans).c_str());
  sprite->DrawText(at.textX, 28, net::FormatText("%d张", unseen).c_str());
  // A tile that cannot win leaves the plain cell: cleared first, since a background may leave part
  // of the cell clear (the right entry's its row's left half) and would not cover the stamp there.
  if (!live || forbidden) {
    sprite->Clear();
    GetImage(&picture, CellBackground(cell), 0);
    sprite->DrawImage(&picture, 0, 0, w, h, 0.0, 1.0);
  }
  sprite->Invalidate();
}

// The declaration's figure of a tile is the hand's: how and when the win comes (self-drawn, the first
// round after the declaration) adds fans it cannot know. A win offered on a listed tile comes with what
// the settlement will pay; its cell shows that figure from then on, as the win hint does.
void CDuoTableView::ShowOfferedFansOnWinningTile(int32_t fans) {
  if (m_nOfferedWinningShape < 0 || !IsTingDeclared(OwnChair())) return;
  for (int cell = 0; cell < DeclaredWinningTileCount(); ++cell) {
    if (DeclaredWord(DECLARED_SHAPES + 4 * size_t(cell)) != m_nOfferedWinningShape) continue;
    platform::WriteLe32(m_PendingActionOption.data() + DECLARED_FANS + 4 * size_t(cell), uint32_t(fans));
    DrawWinningTileCell(cell, m_nOfferedWinningShape);
  }
}

void CDuoTableView::ShowWinningTiles(int redraw, int highlight) {
  const int count = DeclaredWinningTileCount();
  if (!IsTingDeclared(OwnChair()) || IsLookerOn() || count <= 0) return;
  MakeHandParts();
  const bool filler = count % 2 != 0 && count < TING_CELLS;
  if (redraw != 0) {
    m_nOfferedWinningShape = highlight;
    for (int cell = 0; cell < count; ++cell) DrawWinningTileCell(cell, highlight);
    // The last row's empty right half.
    if (CEngineSprite* empty = filler ? m_apWinTileCells[size_t(count)] : nullptr) {
      ImagePlacement picture;
      empty->Clear();
      GetImage(&picture, CellBackground(count), 0);
      empty->DrawImage(&picture, 0, 0, empty->GetCanvasWidth(), empty->GetCanvasHeight(), 0.0, 1.0);
      empty->Invalidate();
    }
  }
  for (int cell = 0; cell < TING_CELLS; ++cell) {
    if (cell < count) {
      Reveal(m_apWinTileCells[size_t(cell)]);
    } else {
      ShowOrHide(m_apWinTileCells[size_t(cell)], false);
    }
  }
  // A single tile stands alone; more fill their last row.
  if (filler && count > 1) Reveal(m_apWinTileCells[size_t(count)]);
  Reveal(m_pWinTilesBottom);
  Reveal(m_pWinTilesTop);
  Reveal(m_pBtnWinTilesHide);
}

void CDuoTableView::LayoutWinningTilePanel() {
  const int count = DeclaredWinningTileCount();
  if (!IsTingDeclared(OwnChair()) || count <= 0 || m_pWinTilesTop == nullptr || m_pWinTilesBottom == nullptr) return;
  ImagePlacement picture;
  GetImage(&picture, "胡牌番数底_01", 0);
  const int32_t topWidth = picture.width, topHeight = picture.height;
  GetImage(&picture, "胡牌番数底_03", 0);
  const int32_t bottomHeight = picture.height;
  GetImage(&picture, "胡牌番数底_02", 0);
  const int32_t cellWidth = picture.width, cellHeight = picture.height;
  EngineRect area;
  GetAreaRect(&area);
  const int32_t width = area.right - area.left, height = area.bottom - area.top;
  const int32_t panelHeight = (count + 1) / 2 * cellHeight + topHeight + bottomHeight;
  const int32_t right = area.left + width;
  const int32_t panelTop = area.top + height - panelHeight - PANEL_LIFT;
  m_pWinTilesTop->SetPosition(int32_t(right - topWidth / 2.0), int32_t(panelTop + topHeight / 2.0));
  const double rowsTop = m_pWinTilesTop->GetBottom();
  const int cells = count == 1 ? 1 : count + count % 2;
  for (int cell = 0; cell < cells; ++cell) {
    CEngineSprite* sprite = m_apWinTileCells[size_t(cell)];
    if (sprite == nullptr) continue;
    const double w = sprite->GetWidth(), h = sprite->GetHeight();
    sprite->SetPosition(int32_t(right - w / 2), int32_t(rowsTop + h * (cell / 2 + 1) - h / 2));
    sprite->Invalidate();
  }
  const CEngineSprite* last = m_apWinTileCells[size_t(cells - 1)];
  const double lastBottom = last != nullptr ? last->GetBottom() : rowsTop;
  const double bottomW = m_pWinTilesBottom->GetWidth(), bottomH = m_pWinTilesBottom->GetHeight();
  // The bottom closes under one tile; with more rows it overlaps the last a little more the longer the list.
  const int32_t steps = count == 2 ? 1 : count <= 4 ? 2 : count;
  const double y = count == 1 ? lastBottom + (int32_t(bottomH) + 1) / 2 : lastBottom - (5 * (steps / 2) - 5);
  m_pWinTilesBottom->SetPosition(int32_t(right - bottomW / 2), int32_t(y));
  const int32_t buttonY = area.top + height - panelHeight / 2 - PANEL_LIFT;
  if (m_pBtnWinTilesHide != nullptr) m_pBtnWinTilesHide->SetPosition(right - cellWidth - 2, buttonY);
  if (m_pBtnWinTilesShow != nullptr) {
    m_pBtnWinTilesShow->SetPosition(int32_t(area.right - m_pBtnWinTilesShow->GetWidth() / 2), buttonY);
  }
  for (CEngineObject* object : std::initializer_list<CEngineObject*>{m_pWinTilesTop, m_pWinTilesBottom,
                                                                     m_pBtnWinTilesHide, m_pBtnWinTilesShow}) {
    if (object != nullptr) object->Invalidate();
  }
}

void CDuoTableView::HideWinningTilePanel() {
  ShowOrHide(m_pBtnWinTilesHide, false);
  for (CEngineSprite* cell : m_apWinTileCells) ShowOrHide(cell, false);
  ShowOrHide(m_pWinTilesBottom, false);
  ShowOrHide(m_pWinTilesTop, false);
}

}  // namespace table
