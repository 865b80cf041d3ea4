#include "table/sprites/CDuoTileSprite.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "engine/core/ImagePlacement.h"
#include "engine/core/ObjectGeometry.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "shell/frame/GameFrame.h"
#include "shell/frame/SplitterBar.h"
#include "table/data/CDuoGameData.h"
#include "table/view/CMahjongTableView.h"

namespace table {

namespace {

// Tiles 0-143 have faces; any other id shows a back.
constexpr int32_t FACE_LIMIT = 144;
constexpr int32_t THROWN_RAISE = 5;
// The opposite seat's large discard keeps this far left of its river's first row.
constexpr double TOP_THROWN_GAP = 8;
// Wall tiles drawn near the table's centre, this far from the centre line.
constexpr int32_t CENTRE_WALL_DISTANCE = 38;
constexpr double SHADOW_HEIGHT = 20.0;
constexpr uint32_t COVER_LINKS = CHILD_LINK_ROTATE | CHILD_LINK_ALPHA | CHILD_LINK_INVALIDATE | CHILD_LINK_SCALE |
                                 CHILD_LINK_SIZE | CHILD_LINK_Z | CHILD_LINK_MOVE;

int32_t Px(double value) { return static_cast<int32_t>(value); }

bool HasFace(int32_t tile) { return tile >= 0 && tile < FACE_LIMIT; }

// The orientation digit of a seat's pictures.
int32_t SeatDigit(int32_t seat) { return seat == 3 || seat == 1 || seat == 0 ? seat : 2; }

// Backs lying across the table serve seats 0 and 2, those along it 1 and 3.
const char* BackPair(int32_t seat) { return seat == 0 || seat == 2 ? "02" : "13"; }

// "<bucket>_<kind><tail>" written into name as snprintf would (cut to size),
// without its format machinery: every layout names its picture.
void PictureName(char* name, size_t size, int32_t bucket, std::string_view kind, std::string_view tail = {}) {
  if (size == 0) return;
  char number[12];
  const std::string_view digits(number, size_t(std::to_chars(number, number + sizeof number, bucket).ptr - number));
  size_t at = 0;
  for (const std::string_view part : {digits, std::string_view("_"), kind, tail}) {
    const size_t n = std::min(part.size(), size - 1 - at);
    std::copy_n(part.begin(), n, name + at);
    at += n;
  }
  name[at] = '\0';
}

// ... with a number as the tail.
void PictureName(char* name, size_t size, int32_t bucket, std::string_view kind, int32_t tail) {
  char number[12];
  PictureName(name, size, bucket, kind,
              std::string_view(number, size_t(std::to_chars(number, number + sizeof number, tail).ptr - number)));
}

}  // namespace

void CDuoTileSprite::OnCreate() {
  CMahjongTileSprite::OnCreate();
  if (m_pTileImage == nullptr || IsLookerOn()) return;
  const auto w = static_cast<int32_t>(TileWidth());
  const auto h = static_cast<int32_t>(TileHeight());
  // Blank until a joker is covered: the model's blank cover serves while it is one of the same size.
  const auto* model = dynamic_cast<const CDuoTileSprite*>(m_pPictureModel);
  const CEngineSprite* blank = model != nullptr ? model->m_pCover : nullptr;
  const bool shared = blank != nullptr && blank->GetCanvasWidth() == w && blank->GetCanvasHeight() == h;
  m_pCover = shared ? CreateSharingSprite(*blank) : CreateSprite(w, h, COLOUR_KEY);
  if (m_pCover == nullptr) return;
  m_pCover->SetSize(w, h);
  m_pCover->SetZ(m_pTileImage->GetZ() + 1.0);
  m_pTileImage->AddChild(m_pCover, COVER_LINKS);
}

void CDuoTileSprite::Reset() {
  m_bKeepZ = 0;
  m_bDimmed = 0;
  CMahjongTileSprite::Reset();
}

void CDuoTileSprite::Relayout() {
  const LayoutPass pass(*this);
  SetMargins();
  SetAlpha(1.0);
  if (m_pTileImage != nullptr) m_pTileImage->SetColourKeyWord(COLOUR_KEY);
  TilePoint at;
  switch (m_nRowKind) {
    case ROW_WALL:
      UpdateImage();
      at = GetWallPosition();
      break;
    case ROW_GAME:
      UpdateImage();
      at = GetCentreWallPosition();
      break;
    case ROW_HAND:
      if (m_bPlaced == 0) return HideTile();
      UpdateImage();
      at = GetHandPosition();
      break;
    case ROW_RIVER:
      UpdateImage();
      at = GetRiverPosition();
      break;
    case ROW_THROWN:
      if (m_bPlaced == 0) return HideTile();
      UpdateImage();
      at = m_nSeat == 1 ? GetTopThrownPosition() : GetThrownPosition();
      if (m_nSeat != 1) at.y -= THROWN_RAISE;
      return ShowThrownAt(at);
    case ROW_SHOWN:
      UpdateImage();
      at = GetShownPosition();
      break;
    default:
      return HideTile();
  }
  ShowAt(at, m_nDepth);
  HideThrowBack();
}

void CDuoTileSprite::SetMargins() {
  const int32_t screenHeight = GetScreenHeight();
  m_nMarginX = 15;
  m_nGapX = 3;
  m_nGapY = 3;
  m_nMarginY = screenHeight < 768 ? 5 : screenHeight < 900 ? 7 : 9;
  m_nRiverInset = screenHeight <= 600 ? 50 : 65;
}

void CDuoTileSprite::UpdateImage() {
  char name[40];
  int32_t frame = 0;
  const bool chosen = ChoosePicture(name, sizeof name, frame);
  SetOwnTileAlpha();
  // Relayout places the tile next, which draws it again.
  if (chosen) SetTileImage(name, frame, false);
  PlaceShadow();
  if (m_nRowKind == ROW_HAND && m_nSeat == 3 && m_nMeldType == 0 && m_bJoker != 0 && m_pTileImage != nullptr) {
    m_pTileImage->SetColourKeyWord(JOKER_COLOUR_KEY);
  }
  UpdateJokerCover();
  ApplySmallScreenScale();
  if (m_pTileImage != nullptr) m_pTileImage->AddFlags(OBJECT_FLAG_SMOOTH_SCALE);
}

bool CDuoTileSprite::ChoosePicture(char* name, size_t size, int32_t& frame) const {
  const int32_t bucket = GetScreenBucket();
  const bool small = bucket == 800;
  const bool wide = GetScreenWidth() >= 1600;
  const int32_t lyingBucket = LyingBucket();
  const bool faceKnown = m_bFaceUp != 0 && HasFace(m_nTileId);
  const int32_t strip = GetStripIndex(m_nTileId);
  frame = 0;
  switch (m_nRowKind) {
    case ROW_WALL:
    case ROW_GAME:
      // Wall tiles are one size smaller than discards and follow the screen width alone.
      if (faceKnown) {
        PictureName(name, size, wide ? 1366 : 800, "middle", SeatDigit(m_nSeat));
        frame = strip;
      } else {
        PictureName(name, size, 1366, wide ? "back" : "deal", BackPair(m_nSeat));
      }
      return true;
    case ROW_HAND:
      if (m_nMeldType != 0) {
        if (faceKnown) {
          PictureName(name, size, lyingBucket, "middle", (m_nFaceSeat + 2) % 4);
          frame = strip;
        } else if (small) {
          PictureName(name, size, 1366, "deal", BackPair(m_nSeat));
        } else {
          PictureName(name, size, lyingBucket, "back", BackPair(m_nSeat));
        }
      } else if (m_nSeat == 3) {
        PictureName(name, size, bucket, "largecard");
        frame = faceKnown ? strip : FRAME_BACK;
      } else {
        PictureName(name, size, bucket, "side", SeatDigit(m_nSeat));
      }
      return true;
    case ROW_RIVER:
    case ROW_SHOWN:
      // Without a face the tile keeps the picture it had.
      if (!HasFace(m_nTileId)) return false;
      PictureName(name, size, lyingBucket, "middle", SeatDigit(m_nSeat));
      frame = strip;
      return true;
    case ROW_THROWN:
      PictureName(name, size, bucket, "largecard");
      frame = HasFace(m_nTileId) ? strip : FRAME_BACK;
      return true;
    default:
      return false;
  }
}

void CDuoTileSprite::SetOwnTileAlpha() {
  const bool ownStanding = m_nRowKind == ROW_HAND && m_nSeat == 3 && m_nMeldType == 0;
  if (!ownStanding || m_bFaceUp == 0 || !HasFace(m_nTileId)) return;
  // The last state that applies wins.
  if (m_bDimmed != 0) SetAlpha(0.9);
  if (m_bDisabled != 0) SetAlpha(0.6);
  if (m_bJoker != 0) SetAlpha(0.7);
}

void CDuoTileSprite::PlaceShadow() {
  if (m_pShadow == nullptr || m_pTileImage == nullptr) return;
  ImagePlacement shadow;
  GetImage(&shadow, "shadow", 0);
  const int32_t width = static_cast<int32_t>(TileWidth()) + 4;
  ResampleShadow(shadow, width, static_cast<int32_t>(SHADOW_HEIGHT));
  m_pShadow->SetSize(width, SHADOW_HEIGHT);
  m_pShadow->SetPosition(m_pTileImage->GetX(), m_pTileImage->GetBottom() - shadow.height / 2 + 3);
}

void CDuoTileSprite::UpdateJokerCover() {
  if (m_nRowKind != ROW_HAND || m_bSelected == 0) return ShowJokerCover(false);
  // Outside the exchange a picked tile keeps the cover as it was.
  if (IsExchangeOpen()) ShowJokerCover(true);
}

void CDuoTileSprite::ApplySmallScreenScale() {
  if (m_pTileImage == nullptr) return;
  const int32_t screenWidth = GetScreenWidth();
  const auto w = static_cast<int32_t>(TileWidth());
  const auto h = static_cast<int32_t>(TileHeight());
  // Whole size on a wide screen too: a tile shrunk beside the open panel keeps no scale of that size
  // when the window grows (the own melds would stand where the smaller row began).
  if (screenWidth >= 1024 || !IsSidePanelOpen()) {
    m_dScale = 1.0;
    m_pTileImage->Resize(w, h);
  } else if (screenWidth <= 800) {
    m_dScale = 0.75;
    m_pTileImage->Resize(3 * w / 4, 3 * h / 4);
  } else {
    m_dScale = 0.83;
    m_pTileImage->Resize(5 * w / 6, 5 * h / 6);
  }
}

bool CDuoTileSprite::IsSidePanelOpen() const {
  const shell::CGameFrame* frame = shell::CGameFrame::Current();
  const shell::SplitterBar* splitter = frame != nullptr ? frame->GetSplitter() : nullptr;
  // Without a splitter nothing folds the panel away.
  return splitter == nullptr || splitter->IsFoldStateClear();
}

bool CDuoTileSprite::IsExchangeOpen() const {
  const CMahjongTableView* view = GetView();
  const auto* store = view != nullptr ? dynamic_cast<const CDuoGameData*>(view->GetGameData()) : nullptr;
  return store != nullptr && store->IsExchangeOpen();
}

void CDuoTileSprite::ShowJokerCover(bool show) {
  if (m_pCover == nullptr) return;
  if (!show) {
    m_pCover->Hide();
    m_pCover->Invalidate();
    return;
  }
  char name[40];
  std::snprintf(name, sizeof name, "%d_largecard_jokerCover", GetScreenBucket());
  ImagePlacement cover;
  GetImage(&cover, name, 0);
  const auto w = static_cast<int32_t>(TileWidth());
  const auto h = static_cast<int32_t>(TileHeight());
  m_pCover->ResizeCanvas(w, h);
  m_pCover->SetSize(w, h);
  m_pCover->Clear();
  m_pCover->DrawImage(&cover, 0, 0, w, h, 0.0, 1.0);
  m_pCover->SetPosition(m_pTileImage->GetLeft() + w * 0.5, m_pTileImage->GetTop() + h * 0.5);
  m_pCover->Show();
  m_pCover->Invalidate();
}

TilePoint CDuoTileSprite::GetWallPosition() {
  const EngineRect r = GetTableRect();
  const int32_t width = r.right - r.left;
  const TileLayoutMetrics m = GetLayoutMetrics();
  const double w = TileWidth();
  const double h = TileHeight();
  const int32_t n = m_nRowSize;
  const int32_t stack = m_nIndex / 2;
  // The lower layer of a stack is drawn this much lower.
  const int32_t layer = m_nIndex % 2 != 0 ? m.e[4] : 0;
  switch (m_nSeat) {
    case 3:
      return {Px(r.left + width / 2 + w * n / 4 - w / 2 - w * stack),
              Px(r.bottom - h / 2 - EDGE_DISTANCE - m_nMarginY - (m.handTileHeight + 20) - m_nRiverInset) + layer};
    case 1:
      return {Px(r.left + (width - w * n / 2 + w) / 2 + w * stack),
              Px(r.top + EDGE_DISTANCE + m_nGapY + m_nMarginY + m.e[21] + m.e[22] + h / 2) + layer};
    default:
      return {};
  }
}

TilePoint CDuoTileSprite::GetCentreWallPosition() {
  const EngineRect r = GetTableRect();
  const int32_t centreY = r.top + (r.bottom - r.top) / 2;
  const double h = TileHeight();
  const int32_t layer = m_nIndex % 2 != 0 ? GetLayoutMetrics().e[4] : 0;
  TilePoint at = CDuoTileSprite::GetWallPosition();
  switch (m_nSeat) {
    case 3:
      at.y = Px(centreY + CENTRE_WALL_DISTANCE + h - EDGE_DISTANCE) + layer;
      return at;
    case 1:
      at.y = Px(centreY - CENTRE_WALL_DISTANCE - h - EDGE_DISTANCE) + layer;
      return at;
    default:
      return {};
  }
}

TilePoint CDuoTileSprite::GetHandPosition() { return m_nMeldType == 0 ? GetStandingPosition() : GetMeldPosition(); }

TilePoint CDuoTileSprite::GetStandingPosition() {
  const EngineRect r = GetTableRect();
  const int32_t centreX = r.left + (r.right - r.left) / 2;
  const double w = TileWidth();
  const double h = TileHeight();
  const int32_t i = m_nIndex;
  const int32_t n = m_nRowSize;
  switch (m_nSeat) {
    case 3: {
      const int32_t x = Px(centreX + (w * n + OWN_HAND_GAP) / 2 - w * i - w / 2) - (i != 0 ? OWN_HAND_GAP : 0);
      // Picked or hovered, the tile rises once (a disabled tile only when picked).
      const bool lifted = m_bSelected != 0 || (m_bHovered != 0 && m_bDisabled == 0);
      const int32_t y = Px(r.bottom - m_nMarginY - EDGE_DISTANCE - h / 2) - (lifted ? LIFT : 0);
      if (m_bKeepZ == 0) m_nDepth = OWN_ROW_DEPTH - i;
      return {x, y};
    }
    case 1:
      m_nDepth = CONSTRUCTED_DEPTH + i;
      return {Px(centreX - (w * n + TOP_HAND_GAP) / 2 + w * i + w / 2) + (i != 0 ? TOP_HAND_GAP : 0),
              Px(r.top + m_nMarginY + EDGE_DISTANCE + h / 2)};
    default:
      return {};
  }
}

TilePoint CDuoTileSprite::GetMeldPosition() {
  const EngineRect r = GetTableRect();
  const TileLayoutMetrics m = GetLayoutMetrics();
  const double w = TileWidth();
  const double h = TileHeight();
  const int32_t i = m_nIndex;
  const int32_t n = m_nRowSize;
  const bool own = m_nSeat == 3;
  if (!own && m_nSeat != 1) return {};
  // Offsets of the tiles in a meld; the fourth of a kong lies on the second.
  const int32_t first = own ? m.e[12] : m.e[6];
  const int32_t step = own ? m.e[14] : m.e[8];
  const int32_t offsets[2][4] = {{0, first, first + step, first}, {0, step, 2 * step, step}};
  const bool inMeld = i >= 0 && i <= 3;
  const int32_t offset = inMeld ? offsets[m_nMeldLayout != 0][i] : 0;
  if (own) {
    const int32_t meldWidth = m.e[12] + 2 * m.e[14];
    const int32_t x = inMeld ? Px(GetMeldRowOrigin(3) + OWN_MELD_INDENT + n * meldWidth + offset + w / 2) : 0;
    int32_t y = Px(r.bottom - m_nMarginY - EDGE_DISTANCE - h / 2);
    if (i == 3) {
      y -= m.e[13];
      m_nDepth = OWN_ROW_DEPTH;
    } else if (m_bKeepZ == 0) {
      m_nDepth = OWN_ROW_DEPTH - i;
    }
    return {x, y};
  }
  const int32_t meldWidth = m.e[6] + 2 * m.e[8];
  const int32_t x = inMeld ? Px(GetMeldRowOrigin(1) - n * meldWidth - offset - w / 2) : 0;
  const int32_t y = Px(r.top + m_nMarginY + EDGE_DISTANCE + h / 2) - (i == 3 ? m.e[7] : 0);
  m_nDepth = CONSTRUCTED_DEPTH + i;
  return {x, y};
}

int32_t CDuoTileSprite::LyingBucket() const {
  // Lying tiles have no 1024 pictures: that bucket takes the 1366 ones.
  const int32_t bucket = GetScreenBucket();
  return bucket == 800 || bucket == 1600 ? bucket : 1366;
}

double CDuoTileSprite::RiverTileWidth() {
  char name[32];
  PictureName(name, sizeof name, LyingBucket(), "middle", SeatDigit(m_nSeat));
  ImagePlacement image;
  GetImage(&image, name, 0);
  return image.width * m_dScale;
}

// Over the middle of the table's top the large tile on its plate lay on the opponent's hand, and
// lower on the start of its river: it stands left of the river's first row (12 places centred), the
// plate's top on the row's top, below the wall and the hand.
TilePoint CDuoTileSprite::GetTopThrownPosition() {
  const EngineRect r = GetTableRect();
  const int32_t centreX = r.left + (r.right - r.left) / 2;
  const double plateWidth = TileWidth() + THROW_BACK_GROWTH;
  const double plateHeight = TileHeight() + THROW_BACK_GROWTH;
  const double riverLeft = centreX - 6 * RiverTileWidth();
  return {Px(riverLeft - TOP_THROWN_GAP - plateWidth / 2), Px(TopRiverTop() + plateHeight / 2)};
}

int32_t CDuoTileSprite::TopRiverTop() {
  const TileLayoutMetrics m = GetLayoutMetrics();
  const int32_t wallBand = m.e[3] + m.e[4] + 3;
  return GetTableRect().top + EDGE_DISTANCE + wallBand + m.e[4] + m.e[21] + m.e[22] + m_nMarginY + m_nGapY;
}

TilePoint CDuoTileSprite::GetRiverPosition() {
  const EngineRect r = GetTableRect();
  const int32_t width = r.right - r.left;
  const int32_t centreX = r.left + width / 2;
  const TileLayoutMetrics m = GetLayoutMetrics();
  const double w = TileWidth();
  const double h = TileHeight();
  const int32_t i = m_nIndex;
  const int32_t wallBand = m.e[3] + m.e[4] + 3;
  const int32_t overlap = m.e[13];
  // Rows of 12, 10 and then the rest, each further from the player; the
  // third lies half a row beyond the first, over the other two.
  const int32_t row = i < 12 ? 0 : i < 22 ? 1 : 2;
  switch (m_nSeat) {
    case 3: {
      const int32_t y3 = r.bottom - m_nRiverInset - m_nMarginY - (m.handTileHeight + 20) - wallBand - EDGE_DISTANCE;
      m_nDepth = OWN_RIVER_DEPTHS[row];
      if (row == 0) return {Px(r.left + (width - 12 * w) / 2 + w * i + w / 2), Px(y3 - h / 2)};
      if (row == 1) return {Px(r.left + (width - 10 * w) / 2 + w * (i - 12) + w / 2), Px(y3 - h / 2 - h + overlap)};
      return {Px(r.left + (width - 9 * w) / 2 + w * (i - 22) + w / 2), Px(y3 - h)};
    }
    case 1: {
      const int32_t y1 = TopRiverTop();
      m_nDepth = TOP_RIVER_DEPTHS[row];
      if (row == 0) return {Px(centreX + 6 * w - w * i - w / 2), Px(y1 + h / 2)};
      if (row == 1) return {Px(centreX + 5 * w - w * (i - 12) - w / 2), Px(y1 + h / 2 + h - overlap)};
      return {Px(centreX + 4.5 * w - w * (i - 22) - w / 2), Px(y1 + h)};
    }
    default:
      return {};
  }
}

void CDuoTileSprite::SlideFromCentre(const EngineEvent& done) {
  if (m_pTileImage == nullptr) return;
  const TilePoint from = GetCentreWallPosition();
  SetPosition(from.x, from.y);
  Invalidate();
  const TilePoint to = GetWallPosition();
  StartMoveTo(this, to.x, to.y, 2.0, 1.0, 10.0, &done);
}

}  // namespace table
