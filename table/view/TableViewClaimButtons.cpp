#include <algorithm>

#include "engine/controls/CImageButton.h"
#include "engine/core/EngineSystem.h"
#include "engine/scene/ObjectVisibility.h"
#include "table/view/CMahjongTableView.h"
#include "table/data/IGameData.h"
#include "table/sprites/CMahjongTileSprite.h"

namespace table {

// The family view's claim buttons: shown and hidden as a set, enabled one by one; an enabled button
// flashes the main window so that a player in another window sees the claim.

namespace {

void EnableButton(CImageButton* button, int enable) {
  if (button != nullptr) button->Enable(enable != 0);
}

}  // namespace

// The two-player view lays its own row out.
void CMahjongTableView::PlaceClaimButtons() {}

// The row's buttons share one line: the pass button, always made with the row, stands for it.
std::optional<int32_t> CMahjongTableView::ClaimRowTop() const {
  if (m_pBtnPass == nullptr) return std::nullopt;
  return static_cast<int32_t>(m_pBtnPass->GetTop());
}

std::optional<int32_t> CMahjongTableView::OwnSideTop(int32_t left, int32_t right) const {
  std::optional<int32_t> top = ClaimRowTop();
  for (const CMahjongTileSprite* tile : m_apWallTiles) {
    if (tile == nullptr || tile->m_nRowKind != ROW_WALL || tile->m_nSeat != OWN_SEAT || !tile->ShownAcross(left, right)) {
      continue;
    }
    const auto tileTop = static_cast<int32_t>(tile->GetTop());
    top = top.has_value() ? std::min(*top, tileTop) : tileTop;
  }
  return top;
}

std::optional<int32_t> CMahjongTableView::OwnHandTop(double left, double right) const {
  std::optional<int32_t> top;
  for (const CMahjongTileSprite* tile : m_apHandTiles[OWN_SEAT]) {
    if (tile == nullptr || tile->m_nRowKind != ROW_HAND || !tile->ShownAcross(left, right)) continue;
    const auto tileTop = static_cast<int32_t>(tile->GetTop());
    top = top.has_value() ? std::min(*top, tileTop) : tileTop;
  }
  return top;
}

void CMahjongTableView::ShowClaimButtonSet(int show) {
  if (!IsLookerOn() && show != 0) {
    for (CImageButton* button : {m_pBtnPass, m_pBtnWin, m_pBtnKong, m_pBtnPung}) ShowOrHide(button, true);
    // Without chows at this table the chow button keeps whatever state it has.
    const IGameData* store = GetGameDataStore();
    if (store != nullptr && store->GetInfoWord70() != 0) ShowOrHide(m_pBtnChow, true);
  } else {
    for (CImageButton* button : {m_pBtnPass, m_pBtnWin, m_pBtnKong, m_pBtnPung, m_pBtnChow}) ShowOrHide(button, false);
  }
}

void CMahjongTableView::EnableAllClaimButtons(int enable) {
  for (int kind = CLAIM_KIND_PUNG; kind <= CLAIM_KIND_PASS; ++kind) EnableClaimButton(kind, enable);
}

void CMahjongTableView::EnableClaimButton(int kind, int enable) {
  if (IsLookerOn()) return;
  // Every discard disables the row again: a button that is disabled and shows its own image stays
  // as it is.
  if (enable == 0 && IsClaimButtonEnabled(kind) == 0 && ShowsOwnClaimImage(kind)) return;
  if (enable != 0) FlashMainWindow();
  ImagePlacement image;
  switch (kind) {
    case CLAIM_KIND_PUNG: EnableButton(m_pBtnPung, enable); break;
    case CLAIM_KIND_KONG:
      // A disabled kong or chow button always shows its own image again, choice or not.
      if (enable == 0 && m_pBtnKong != nullptr) {
        m_bKongButtonNormal = 1;
        m_pBtnKong->SetImage(GetImage(&image, "btn_Gang_big", 0), true);
      }
      EnableButton(m_pBtnKong, enable);
      break;
    case CLAIM_KIND_CHOW:
      if (enable == 0 && m_pBtnChow != nullptr) {
        m_bChowButtonNormal = 1;
        m_pBtnChow->SetImage(GetImage(&image, "btn_Chi_big", 0), true);
      }
      EnableButton(m_pBtnChow, enable);
      break;
    case CLAIM_KIND_WIN: EnableButton(m_pBtnWin, enable); break;
    case CLAIM_KIND_PASS: EnableButton(m_pBtnPass, enable); break;
    default: break;
  }
}

void CMahjongTableView::CancelOwnClaimChoice() {
  if (IsLookerOn()) return;
  EnableAllClaimButtons(0);
  if (m_nPendingClaim == CLAIM_NONE) return;
  SetPendingClaim(CLAIM_NONE);
  DeselectAll();
  RelayoutHandRow(OWN_SEAT);
}

bool CMahjongTableView::ShowsOwnClaimImage(int kind) const {
  if (kind == CLAIM_KIND_KONG) return m_bKongButtonNormal != 0;
  if (kind == CLAIM_KIND_CHOW) return m_bChowButtonNormal != 0;
  return true;
}

int CMahjongTableView::IsClaimButtonEnabled(int kind) const {
  if (IsLookerOn()) return 0;
  const CImageButton* buttons[] = {m_pBtnPung, m_pBtnKong, m_pBtnChow, m_pBtnWin, m_pBtnPass};
  if (kind < CLAIM_KIND_PUNG || kind > CLAIM_KIND_PASS) return 0;
  const CImageButton* button = buttons[kind - CLAIM_KIND_PUNG];
  return button != nullptr && button->IsInputEnabled() ? 1 : 0;
}

void CMahjongTableView::OnPassButton() {
  if (IsLookerOn()) return;
  EnableAllClaimButtons(0);
  SendPassRequest();
}

void CMahjongTableView::OnPungButton() {
  if (IsLookerOn()) return;
  PlayVoice(OWN_SEAT, GetActionVoiceName(0));
  EnableAllClaimButtons(0);
  // The first request is not waited for: the second one carries the answer.
  SendPungRequest();
  CompletePungClaim();
}

// The two-player view has its own kong and chow choices.
void CMahjongTableView::OnKongButton() {}
void CMahjongTableView::OnChowButton() {}

void CMahjongTableView::OnWinButton() {
  if (m_bAutoPlay != 0) ToggleAutoPlay();
  RequestWin();
}

}  // namespace table
