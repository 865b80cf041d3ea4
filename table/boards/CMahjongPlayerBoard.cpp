/*
 * Keeps the parts of a player's board that do not depend on the game: hover and highlight flags,
 * the state image, the banker's dice and the cut of long names. A change of flag is stored first
 * and then handed to ShowDetailTip, which the derived board supplies along with Layout. The state
 * image is made on first use and afterwards only reskinned, shown or hidden, while the dice need a
 * surface that already exists.
 */
#include "table/boards/CMahjongPlayerBoard.h"

#include "engine/core/ImagePlacement.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"

namespace table {

namespace {

// A GBK lead byte starts a two-byte character.
constexpr uint8_t FIRST_LEAD_BYTE = 0x81;
constexpr size_t CUT_NAME_BYTES = 8;

}  // namespace

int32_t CMahjongPlayerBoard::HandleEvent(EngineEvent* ev) {
  if (ev->eventId == EVENT_BOARD_HOVER_ON || ev->eventId == EVENT_BOARD_HOVER_OFF) {
    // Stored before the tip call so that ShowDetailTip can read the new state; the event still
    // goes on to the base class.
    m_bHover = ev->eventId == EVENT_BOARD_HOVER_ON ? 1 : 0;
    ShowDetailTip();
  }
  return CEngineBlock::HandleEvent(ev);
}

void CMahjongPlayerBoard::ShowReady() { ShowStateImage("animation_Ready"); }

void CMahjongPlayerBoard::ShowStateImage(const char* element) {
  ImagePlacement placement;
  GetImage(&placement, element, 0);
  if (m_pStateImage == nullptr) {
    m_pStateImage = CreateImage(&placement);
    if (m_pStateImage == nullptr) return;
    m_pStateImage->SetTopmost();
    m_pStateImage->SetZ(STATE_IMAGE_DEPTH);
  } else {
    m_pStateImage->SetImage(&placement, true);
  }
  // The picture may have changed, so the board is laid out before the image is shown.
  Layout();
  m_pStateImage->Show();
  m_pStateImage->Invalidate();
}

void CMahjongPlayerBoard::ShowBankerDice(const int32_t dice[2]) {
  if (m_pDiceSurface == nullptr) return;
  m_pDiceSurface->Clear();
  // A value of zero or less in either die leaves the surface cleared, with no die drawn.
  if (dice[0] <= 0 || dice[1] <= 0) return;
  ImagePlacement die;
  // Dice count from 1 and frames from 0, so a 6 takes frame 5.
  GetImage(&die, "banker_dice", dice[0] - 1);
  m_pDiceSurface->DrawImage(&die, 5, 3, die.width, die.height, 0.0, 1.0);
  // Kept now because the next GetImage overwrites the placement; the second die starts one
  // first-die width across.
  const int32_t step = die.width;
  GetImage(&die, "banker_dice", dice[1] - 1);
  m_pDiceSurface->DrawImage(&die, step, 6, die.width, die.height, 0.0, 1.0);
  m_pDiceSurface->Show();
  m_pDiceSurface->Invalidate();
}

void CMahjongPlayerBoard::HideBankerDice() { ShowOrHide(m_pDiceSurface, false); }
void CMahjongPlayerBoard::HideReady() { HideStateImage(); }
void CMahjongPlayerBoard::HideStateImage() { ShowOrHide(m_pStateImage, false); }
void CMahjongPlayerBoard::HideAutoPlay() { ShowOrHide(m_pMarkImage, false); }

void CMahjongPlayerBoard::SetHighlight(int on) {
  m_bHighlight = on;
  ShowDetailTip();
}

void CMahjongPlayerBoard::SetMatchInfo(int32_t, int32_t) { ShowDetailTip(); }

void CMahjongPlayerBoard::RefreshLayout() {
  // A hidden state image needs no placing here, as ShowStateImage lays out again before showing
  // it.
  if (m_pStateImage != nullptr && m_pStateImage->IsShown()) Layout();
}

std::string CMahjongPlayerBoard::ShortenName(const std::string& name) const {
  if (name.size() <= NAME_BYTES_KEPT) return name;
  // Count whole characters: a two-byte character across the cut goes.
  size_t kept = 0;
  while (kept < CUT_NAME_BYTES) {
    // One single-byte character and three two-byte ones fill 7 bytes; a fourth pair would reach 9,
    // so the loop stops at 7.
    const size_t step = uint8_t(name[kept]) >= FIRST_LEAD_BYTE ? 2 : 1;
    if (kept + step > CUT_NAME_BYTES) break;
    kept += step;
  }
  return name.substr(0, kept) + "..";
}


}  // namespace table
