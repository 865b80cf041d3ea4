#include <algorithm>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/ObjectVisibility.h"
#include "rules/TileModel.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CDuoTileSprite.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "table/data/IGameData.h"

namespace table {

// The two-player view's claim buttons and own actions: the family's bodies with the ready-hand button,
// the hints that a claim closes, and the claim animations.

namespace {

// The claim-button row: the buttons' gap, and the pass button's size when there is none.
constexpr int32_t CLAIM_BUTTON_GAP = 2;
constexpr int32_t DEFAULT_BUTTON_SIZE = 43;
constexpr int32_t SMALL_AREA_MAX_HEIGHT = 600;
constexpr uint32_t FLAG_SELF_DRAWN_WIN = 0x8;

void PlaceButton(CImageButton* button, int32_t x, int32_t y) {
  if (button == nullptr) return;
  button->SetPosition(x, y);
  button->Invalidate();
}

}  // namespace

int CDuoTableView::CompletePungClaim() {
  const int done = CMahjongTableView::CompletePungClaim();
  if (done != 0) PlayPungAnimation();
  return done;
}

int CDuoTableView::CompleteDiscardKong() {
  ClearClaimState();
  const int done = CMahjongTableView::CompleteDiscardKong();
  if (done != 0) PlayKongAnimation();
  return done;
}

int CDuoTableView::DeclareConcealedKong(int32_t tile) {
  ClearClaimState();
  const int done = CMahjongTableView::DeclareConcealedKong(tile);
  if (done != 0) PlayKongAnimation();
  return done;
}

int CDuoTableView::DeclareAddedKong(int32_t tile) {
  ClearClaimState();
  const int done = CMahjongTableView::DeclareAddedKong(tile);
  if (done != 0) PlayKongAnimation();
  return done;
}

void CDuoTableView::EnableAllClaimButtons(int enable) {
  EnableClaimButton(CLAIM_KIND_TING, enable);
  CMahjongTableView::EnableAllClaimButtons(enable);
}

void CDuoTableView::EnableClaimButton(int kind, int enable) {
  // As the family's buttons: disabled again, it stays as it is.
  if (kind == CLAIM_KIND_TING && m_pTingButton != nullptr && (enable != 0 || m_pTingButton->IsInputEnabled())) {
    if (enable == 0) {
      ImagePlacement image;
      m_pTingButton->SetImage(GetImage(&image, "btn_Ting_big", 0), true);
    }
    m_pTingButton->Enable(enable != 0);
  }
  CMahjongTableView::EnableClaimButton(kind, enable);
}

void CDuoTableView::OfferSelfDrawnWin(uint32_t flags) {
  CMahjongTableView::OfferSelfDrawnWin(flags);
  if ((flags & FLAG_SELF_DRAWN_WIN) != 0) m_bWinOnDiscard = 0;
}

void CDuoTableView::OnPassButton() {
  if (IsLookerOn()) return;
  ClearClaimState();
  SendPassRequest();
}

void CDuoTableView::OnPungButton() {
  ShowWinHint(0);
  HideOpponentCanWin();
  ClearClaimState();
  CMahjongTableView::OnPungButton();
}

int CDuoTableView::RequestWin() {
  ShowWinHint(0);
  HideOpponentCanWin();
  return CMahjongTableView::RequestWin();
}

void CDuoTableView::PlaceClaimButtons() {
  EngineRect area;
  GetAreaRect(&area);
  const int32_t width = area.right - area.left;
  const int32_t height = area.bottom - area.top;
  const int32_t w = m_pBtnPass != nullptr ? int32_t(m_pBtnPass->GetWidth()) : DEFAULT_BUTTON_SIZE;
  const int32_t h = m_pBtnPass != nullptr ? int32_t(m_pBtnPass->GetHeight()) : DEFAULT_BUTTON_SIZE;
  const IGameData* store = GetGameDataStore();
  const bool chows = store != nullptr && store->GetInfoWord70() != 0;
  const int32_t k = chows ? 5 : 4;
  int32_t gap = CLAIM_BUTTON_GAP;
  int32_t x0 = area.left + 10 + w / 2 + width / 2 + (width / 2 - k * w - 10) / 2;
  const int32_t y = area.bottom - 45 - h / 2 - m_nHandTileHeight;
  // On a low table the buttons touch and move right.
  if (height <= SMALL_AREA_MAX_HEIGHT) {
    gap = 0;
    x0 += 10;
  }
  // The centring counts one button fewer than the row holds (the ready-hand button), so on a narrow area the
  // last button would run past the right edge: the whole row moves left until it ends inside.
  // The last button's shadow, wider than the button, ends the row.
  const CEngineImage* lastShadow = m_apButtonShadows[size_t(k)];
  const int32_t lastHalf = std::max(w, lastShadow != nullptr ? int32_t(lastShadow->GetWidth()) : 0) / 2;
  const int32_t lastRight = x0 + k * w + (k - 1) * gap + lastHalf;
  if (lastRight > area.right) x0 -= lastRight - area.right;
  PlaceButton(m_pBtnPass, x0 - 10, y);
  PlaceButton(m_pBtnWin, x0 + w, y);
  PlaceButton(m_pTingButton, x0 + 2 * w + gap, y);
  PlaceButton(m_pBtnKong, x0 + 3 * w + 2 * gap, y);
  PlaceButton(m_pBtnPung, x0 + 4 * w + 3 * gap, y);
  if (chows) PlaceButton(m_pBtnChow, x0 + 5 * w + 4 * gap, y);
}

void CDuoTableView::ShowClaimButtonSet(int show) {
  ShowOrHide(m_pTingButton, show != 0);
  CMahjongTableView::ShowClaimButtonSet(show);
}

void CDuoTableView::OnKongButton() {
  if (IsLookerOn()) return;
  ShowWinHint(0);
  HideOpponentCanWin();
  const bool ownTurn = m_nClockDirection == CLOCK_OWN_SEAT && HasDrawnTile(OWN_SEAT) != 0 && m_pBtnKong != nullptr &&
                       m_pBtnKong->IsShown() != 0 && m_pBtnKong->IsInputEnabled();
  if (!ownTurn) {
    // The opponent's discard is claimed.
    PlayVoice(OWN_SEAT, GetActionVoiceName(VOICE_KONG_ON_DISCARD));
    ClearClaimState();
    uint32_t result[12] = {};
    if (SendKongRequest(result)) CompleteDiscardKong();
    return;
  }
  PlayVoice(OWN_SEAT, GetActionVoiceName(VOICE_OWN_KONG));
  const int count = CountKongCandidates();
  if (count <= 1) {
    int32_t selected[HAND_PLACES];
    ClearTileList(selected);
    if (GetSelectedTileIds(selected) == 1) DeclareOwnKong(selected[0]);
    return;
  }
  // Several quadruples: the player picks one of the boxes, its tiles stand above the backdrop.
  CollectConcealedKongs();
  RelayoutHandRow(OWN_SEAT);
  MakeHandParts();
  if (m_pTingBoard != nullptr) m_pTingBoard->Show();
  PlaceTingBoard();
  ShowKongOptions(count);
  const int options = std::min(count, int(m_aKongOptionTiles.size()));
  for (int i = 0; i < options; ++i) RaiseShapeAboveBoard(m_aKongOptionTiles[size_t(i)]);
}

void CDuoTableView::RaiseShapeAboveBoard(int32_t tile) {
  if (m_pTingBoard == nullptr || tile < 0) return;
  const rules::TileShape shape = rules::GetTileShape(tile, GetTileSetFlags());
  for (int place = 0; place < std::min(GetHandTileCount(), HAND_PLACES); ++place) {
    auto* sprite = dynamic_cast<CDuoTileSprite*>(m_apHandTiles[OWN_SEAT][size_t(place)]);
    if (sprite == nullptr || rules::GetTileShape(sprite->m_nTileId, GetTileSetFlags()) != shape) continue;
    sprite->m_nDepth = int32_t(m_pTingBoard->GetZ()) + 1;
    sprite->m_bKeepZ = 1;
    sprite->Relayout();
  }
}

}  // namespace table
