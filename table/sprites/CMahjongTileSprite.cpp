/*
 * Builds a tile's picture, shadow and backing, sends its mouse events to the view, and works out
 * where thrown and shown tiles and meld rows stand. OnCreate must come first, since sizes, picture
 * changes and click bindings all work on m_pTileImage. The position methods turn the table
 * rectangle and the view's metrics into a centre point, which ShowAt or ShowThrownAt applies.
 * While a LayoutPass is held, GetView and GetLayoutMetrics answer from one stored reading;
 * otherwise they look the view up anew.
 */
#include "table/sprites/CMahjongTileSprite.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/ImagePlacement.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "rules/TileModel.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrame.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "table/sprites/TileShadowCanvases.h"
#include "table/view/CMahjongTableView.h"

namespace table {

namespace {

constexpr const char* SKIN_SHADOW = "shadow";
constexpr const char* SKIN_THROW_BACK = "throw_cardbk";
// The picture a sprite starts with.
constexpr const char* SKIN_FIRST_PICTURE = "1366_largecard";

// A value computed from the picture's size, truncated once at the end.
int32_t Px(double value) { return static_cast<int32_t>(value); }

}  // namespace

CMahjongTileSprite::CMahjongTileSprite() = default;
CMahjongTileSprite::~CMahjongTileSprite() = default;

void CMahjongTileSprite::OnCreate() {
  ImagePlacement placement;
  GetImage(&placement, SKIN_FIRST_PICTURE, 0);
  m_pTileImage = CreateImage(&placement);
  if (m_pTileImage == nullptr) return;
  SetBody(m_pTileImage, CHILD_LINK_FOLLOW_ALL);
  // The picture takes the block's depth, so the depth given to the sprite is the picture's.
  m_pTileImage->SetZ(CEngineObject::GetZ());

  // A model must have been through OnCreate by now: its store and shadow are taken as they stand,
  // and with a null store ResampleShadow does nothing.
  m_pShadowCanvases = m_pPictureModel != nullptr ? m_pPictureModel->m_pShadowCanvases
                                                 : std::make_shared<TileShadowCanvases>();
  m_pShadow = CreatePictureCanvas(SKIN_SHADOW, m_pPictureModel != nullptr ? m_pPictureModel->m_pShadow : nullptr);
  if (m_pShadow != nullptr) {
    m_pShadow->SetZ(m_pTileImage->GetZ() - 1.0);
    m_pTileImage->AddChild(m_pShadow, CHILD_LINK_FOLLOW_ALL);
  }

  if (!m_viewId) {
    const CEngineObject* view = FindObjectByName(shell::MAIN_GAME_NAME);
    m_viewId = view != nullptr ? view->GetId() : 0;
  }
  const uint32_t viewId = *m_viewId;
  // The sprite's address travels as param1 of each event, so the sprite must not go before the
  // bindings do.
  const auto self = reinterpret_cast<uintptr_t>(this);
  if (IsLookerOn()) {
    m_pTileImage->BindEventTo(EVENT_MOUSE_ENTER, viewId, EVENT_TILE_LOOKER_ENTER, self, 0);
    m_pTileImage->BindEventTo(EVENT_MOUSE_LEAVE, viewId, EVENT_TILE_LOOKER_LEAVE, self, 0);
    return;
  }
  m_pTileImage->BindEventTo(EVENT_MOUSE_ENTER, viewId, EVENT_TILE_ENTER, self, 0);
  m_pTileImage->BindEventTo(EVENT_MOUSE_LEAVE, viewId, EVENT_TILE_LEAVE, self, 0);
  m_pTileImage->BindEventTo(EVENT_RBUTTON_DOWN, viewId, EVENT_TILE_RBUTTON_DOWN, self, 0);
  m_pTileImage->BindEventTo(EVENT_RBUTTON_UP, viewId, EVENT_TILE_RBUTTON_UP, self, 0);
  m_pTileImage->BindEventTo(EVENT_RBUTTON_DRAG, viewId, EVENT_TILE_RBUTTON_DRAG, self, 0);
}

int32_t CMahjongTileSprite::HandleEvent(EngineEvent* ev) {
  if (ev != nullptr && ev->eventId == EVENT_TILE_RELAYOUT) {
    Relayout();
    return 1;
  }
  return CEngineBlock::HandleEvent(ev);
}

void CMahjongTileSprite::Reset() {
  m_nTileId = TILE_NO_TILE;
  m_bFaceUp = m_nFaceSeat = m_bMovable = m_bSelected = m_bPlaced = m_bDisabled = 0;
  m_nMeldLayout = m_nMeldType = 0;
  // Seat and place go to -1 because 0 is a real seat and a real place.
  m_nSeat = -1;
  m_bJoker = 0;
  m_nIndex = -1;
  m_nRowSize = m_bHovered = m_nDepth = 0;
  m_nRowKind = ROW_FREE;
}

void CMahjongTileSprite::ShowJokerImage() {
  char name[32];
  std::snprintf(name, sizeof name, "%d_largecard", GetScreenBucket());
  SetTileImage(name, FRAME_JOKER);
}

TilePoint CMahjongTileSprite::GetThrownPosition() {
  const EngineRect r = GetTableRect();
  const int32_t width = r.right - r.left;
  const int32_t height = r.bottom - r.top;
  const TileLayoutMetrics m = GetLayoutMetrics();
  // The picture's present size enters the result, so the picture must be set first. With e[19] =
  // 40 and w = 60, seat 0 stands at left + 40 + 35 + 80 = left + 155.
  const double w = TileWidth();
  const double h = TileHeight();
  switch (m_nSeat) {
    case 0:
      return {Px(r.left + m.e[19] + EDGE_DISTANCE + w * 4 / 3), r.top + height / 2 - EDGE_DISTANCE};
    case 1:
      return {r.left + width / 2, Px(r.top + m.e[21] + EDGE_DISTANCE + h * 2 / 3)};
    case 2:
      return {Px(r.left + width - m.e[25] - EDGE_DISTANCE - w * 4 / 3), r.top + height / 2 - EDGE_DISTANCE};
    case 3:
      return {r.left + width / 2, Px(r.bottom - m.handTileHeight - EDGE_DISTANCE - h)};
    default:
      return {};
  }
}

TilePoint CMahjongTileSprite::GetShownPosition() {
  // Place 0 stands this far apart from the rest of the row.
  constexpr int32_t gap = 8;
  const EngineRect r = GetTableRect();
  const int32_t width = r.right - r.left;
  const int32_t height = r.bottom - r.top;
  const TileLayoutMetrics m = GetLayoutMetrics();
  const double w = TileWidth();
  const double h = TileHeight();
  const int32_t i = m_nIndex;
  const int32_t n = m_nRowSize;
  const int32_t apart = i != 0 ? gap : 0;
  switch (m_nSeat) {
    case 0: {
      // The side rows overlap by d pixels a tile.
      const int32_t d = m.e[7];
      // The column takes n * (h - d) + d pixels plus the gap. With height 600, n = 14, h = 40 and
      // d = 10 that is 438, so it starts 81 above the bottom; place 0 is centred 20 above that
      // start, place 1 58 above it.
      const int32_t y0 = Px(r.bottom - (height - n * (h - d) - d - gap) / 2);
      // This row climbs, so its depth falls with the place; seat 2's row runs down and its depth
      // rises. On both sides the lower tile covers the edge of the one above.
      m_nDepth = CONSTRUCTED_DEPTH - i;
      return {Px(r.left + EDGE_DISTANCE + m_nMarginX + w / 2), Px(y0 - i * (h - d) - h / 2 - apart)};
    }
    case 1: {
      const int32_t x0 = Px(r.left + (width - n * w - gap) / 2);
      m_nDepth = CONSTRUCTED_DEPTH + i;
      return {Px(x0 + i * w + w / 2 + apart), Px(r.top + m_nMarginY + EDGE_DISTANCE + h / 2)};
    }
    case 2: {
      const int32_t d = m.e[13];
      const int32_t y0 = Px(r.top + (height - n * (h - d) - d - gap) / 2);
      m_nDepth = CONSTRUCTED_DEPTH + i;
      return {Px(r.left + width - m_nMarginX - EDGE_DISTANCE - w / 2), Px(y0 + i * (h - d) + h / 2 + apart)};
    }
    // Seat 3, and any seat outside 0 to 2, takes the own row, laid from the right: place 0 is the
    // rightmost tile.
    default: {
      const int32_t x0 = Px(r.right - (width - n * w - gap) / 2);
      m_nDepth = OWN_ROW_DEPTH - i;
      return {Px(x0 - i * w - w / 2 - apart), Px(r.bottom - m_nMarginY - EDGE_DISTANCE - h / 2)};
    }
  }
}

int32_t CMahjongTileSprite::GetMeldRowOrigin(int32_t seat) {
  const EngineRect r = GetTableRect();
  const int32_t width = r.right - r.left;
  const int32_t height = r.bottom - r.top;
  const TileLayoutMetrics m = GetLayoutMetrics();
  const int32_t n = m.handTileCount;
  const int32_t* e = m.e;
  switch (seat) {
    case 0:
      return r.top + height / 2 + (e[19] * n + e[18] + 12) / 2 - 2 * (e[19] + 2 * e[15] + 4 * e[5] + 31) - e[18];
    case 1:
      return r.left + width / 2 + 2 * (e[20] + 2 * e[6] + 4 * e[8]) + 50 - (e[20] * n + 10) / 2;
    case 2:
      return r.top + height / 2 + e[24] + 4 * (e[15] + 2 * e[11] + e[25]) - 8 - (e[25] * n + e[24] + 12) / 2;
    default:
      // The own row's tiles at the size they are drawn (smaller beside the open panel on small screens).
      return r.left + (width - int32_t(m.handTileWidth * m_dScale) * n - 12) / 2;
  }
}

// The colours follow one another in the strip: face 1 of colours 0 to 4 is frame 0, 9, 18, 27 and
// 34. An unknown colour gives 0, the same frame as colour 0 face 1.
int32_t CMahjongTileSprite::GetStripIndex(int32_t tile) const {
  const int face = rules::GetTileIdFace(tile);
  switch (rules::GetTileIdColour(tile, 0)) {
    case 0: return face - 1;
    case 1: return face + 8;
    case 2: return face + 17;
    case 3: return face + 26;
    case 4: return face + 33;
    default: return 0;
  }
}

void CMahjongTileSprite::BindEvents(uint32_t eventId) {
  if (m_pTileImage == nullptr) return;
  const CEngineObject* view = FindObjectByName(shell::MAIN_GAME_NAME);
  if (view != nullptr && ClickAlreadyGoesTo({view->GetId(), eventId, reinterpret_cast<uintptr_t>(this), 0})) return;
  // The old binding goes first so that one click is not delivered twice. This stands before the
  // null test, so without a view the old binding is gone too.
  m_pTileImage->UnbindEvent(EVENT_CLICK);
  if (view == nullptr) return;
  m_pTileImage->BindEventTo(EVENT_CLICK, view->GetId(), eventId, reinterpret_cast<uintptr_t>(this), 0);
}

// The own hand is bound again at every turn of the clock, mostly to what it
// already does: binding anew would only mark every hand tile changed.
bool CMahjongTileSprite::ClickAlreadyGoesTo(const EngineEvent& target) const {
  // pos carries the search on past the first binding, so null from the second call means there is
  // no other. A picture with its input off counts as not bound, and BindEvents then binds it anew.
  int32_t pos = 0;
  const EngineEvent* first = m_pTileImage->FindNextBinding(EVENT_CLICK, &pos);
  return first != nullptr && *first == target && m_pTileImage->FindNextBinding(EVENT_CLICK, &pos) == nullptr &&
         m_pTileImage->IsInputEnabled();
}

CMahjongTableView* CMahjongTileSprite::GetView() const { return m_LayoutReads ? m_LayoutReads->view : FindView(); }

CMahjongTableView* CMahjongTileSprite::FindView() const {
  return dynamic_cast<CMahjongTableView*>(FindObjectByName(shell::MAIN_GAME_NAME));
}

// Passes may nest: only the one that finds m_LayoutReads empty fills it, and its destructor alone
// clears it, so the end of an inner pass leaves the outer one its reading.
CMahjongTileSprite::LayoutPass::LayoutPass(CMahjongTileSprite& sprite)
    : sprite_(sprite), outer_(!sprite.m_LayoutReads) {
  if (!outer_) return;
  CMahjongTableView* view = sprite_.FindView();
  sprite_.m_LayoutReads = LayoutReads{view, ReadLayoutMetrics(view)};
}

CMahjongTileSprite::LayoutPass::~LayoutPass() {
  if (outer_) sprite_.m_LayoutReads.reset();
}

bool CMahjongTileSprite::ShownAcross(double left, double right) const {
  // Touching edges do not count: a tile ending at 100 does not meet columns 100 to 200. Height
  // plays no part.
  return IsShown() != 0 && GetLeft() < right && left < GetRight();
}

bool CMahjongTileSprite::IsLookerOn() const {
  const CMahjongTableView* view = GetView();
  return view != nullptr && view->GetApplication() != nullptr && view->GetApplication()->IsLookerOn();
}

TileLayoutMetrics CMahjongTileSprite::GetLayoutMetrics() const {
  return m_LayoutReads ? m_LayoutReads->metrics : ReadLayoutMetrics(FindView());
}

TileLayoutMetrics CMahjongTileSprite::ReadLayoutMetrics(const CMahjongTableView* view) {
  TileLayoutMetrics m;
  if (view == nullptr) return m;
  m.handTileWidth = view->m_nHandTileWidth;
  m.handTileHeight = view->m_nHandTileHeight;
  m.handTileCount = view->GetHandTileCount();
  std::copy(view->m_aTileMetrics.begin(), view->m_aTileMetrics.end(), m.e);
  return m;
}

EngineRect CMahjongTileSprite::GetTableRect() { return shell::CGameFrame::GetMainGameRect(); }

int32_t CMahjongTileSprite::GetScreenBucket() const {
  const EngineRect r = GetTableRect();
  const int32_t screenWidth = GetScreenWidth();
  // The table counts as well as the screen: on a screen 1920 wide, a table of 1200 x 600 still
  // takes 800, since a height of exactly 600 is too small while a width of exactly 800 passes.
  if (screenWidth < 1024 || r.right - r.left < 800 || r.bottom - r.top <= 600) return 800;
  if (screenWidth < 1366) return 1024;
  if (screenWidth < 1600) return 1366;
  return 1600;
}

double CMahjongTileSprite::TileWidth() const { return m_pTileImage != nullptr ? m_pTileImage->GetWidth() : 0.0; }
double CMahjongTileSprite::TileHeight() const { return m_pTileImage != nullptr ? m_pTileImage->GetHeight() : 0.0; }

void CMahjongTileSprite::SetTileImage(const char* name, int32_t frame, bool drawn) {
  if (m_pTileImage == nullptr) return;
  // A picture the skin lacks leaves the tile empty.
  ImagePlacement placement;
  GetImage(&placement, name, frame);
  if (drawn) {
    // Setting the picture draws the tile and what follows it again.
    m_pTileImage->SetImage(&placement, true);
    return;
  }
  m_pTileImage->GetGraphic()->SetPlacement(&placement);
  m_pTileImage->Resize(placement.width, placement.height);
}

CEngineSprite* CMahjongTileSprite::CreatePictureCanvas(const char* name, const CEngineSprite* model) {
  if (model != nullptr) return CreateSharingSprite(*model);
  ImagePlacement placement;
  GetImage(&placement, name, 0);
  CEngineSprite* canvas = CreateSprite(placement.width, placement.height, COLOUR_KEY);
  if (canvas != nullptr && placement.image != nullptr) {
    canvas->DrawImage(&placement, 0, 0, placement.width, placement.height, 0.0, 1.0);
  }
  return canvas;
}

CEngineSprite* CMahjongTileSprite::ThrowBack() {
  if (m_bThrowBackMade) return m_pThrowBack;
  // Set before the making, so a backing that could not be made is not tried again at every throw.
  // A sharing sprite has its model make one first, so the model must still exist at the first
  // throw.
  m_bThrowBackMade = true;
  m_pThrowBack = CreatePictureCanvas(SKIN_THROW_BACK, m_pPictureModel != nullptr ? m_pPictureModel->ThrowBack() : nullptr);
  if (m_pThrowBack != nullptr) {
    m_pThrowBack->SetZ(THROW_BACK_DEPTH);
    m_pThrowBack->Hide();
  }
  return m_pThrowBack;
}

void CMahjongTileSprite::ResampleShadow(const ImagePlacement& picture, int32_t width, int32_t height) {
  if (m_pShadow == nullptr || m_pShadowCanvases == nullptr || width <= 0 || height <= 0) return;
  // Every canvas the shadow shows is the picture resampled to its size:
  // one of the same size shows the same pixels already.
  if (m_pShadow->GetCanvasWidth() == width && m_pShadow->GetCanvasHeight() == height) return;
  // The canvas is exchanged, not redrawn, because other sprites of the same model may be showing
  // the present one.
  m_pShadow->ShareCanvas(m_pShadowCanvases->Of(picture, width, height));
}

void CMahjongTileSprite::ShowAt(TilePoint at, double depth) {
  SetPosition(at.x, at.y);
  SetZ(depth);
  Show();
  Invalidate();
}

void CMahjongTileSprite::ShowThrownAt(TilePoint at) {
  ShowAt(at, THROWN_DEPTH);
  CEngineSprite* plate = ThrowBack();
  if (plate == nullptr) return;
  // The size comes from the picture as it stands, so the picture must be set before. A 60 x 90
  // tile gets an 88 x 118 plate, 14 pixels out on each side.
  plate->SetSize(TileWidth() + THROW_BACK_GROWTH, TileHeight() + THROW_BACK_GROWTH);
  plate->SetPosition(at.x, at.y);
  plate->Show();
  plate->Invalidate();
}

void CMahjongTileSprite::HideThrowBack() {
  // One not made yet is not shown.
  if (m_pThrowBack == nullptr) return;
  m_pThrowBack->Hide();
  m_pThrowBack->Invalidate();
}

void CMahjongTileSprite::HideTile() {
  Hide();
  Invalidate();
  HideThrowBack();
}

}  // namespace table
