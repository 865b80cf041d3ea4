/*
 * Builds and drives three floating boards around a possible win: the own player's hint with its
 * two buttons, the opponent's notice and the doubling counter. Each board is a parent with linked
 * children, so the layout methods move the parent alone. The show methods first call MakeHandParts
 * and then check for null, since a picture may be absent. RequestDouble closes the loop: once the
 * request succeeds it withdraws the win and ting claims, shows the new count and moves play on.
 * Boards that can run a fade or an animation have those tasks cancelled by object id before reuse
 * or on hiding.
 */
#include <algorithm>
#include <string>

#include "engine/controls/CImageButton.h"
#include "engine/controls/CImageFontText.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "net/GameAppServices.h"
#include "net/RequestRecord.h"
#include "table/data/CDuoRequestClient.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CMahjongDigits.h"
#include "table/sprites/CMahjongTileSprite.h"

namespace table {

// The win hint: a player who could win now may take the win or double the stakes and play on. The
// own player sees the hint with the fans and the silver; the opponent sees that silver waving; a
// doubling shows its count on a board that fades away.

namespace {

constexpr int32_t OPPONENT_BOARD_WIDTH = 405;
constexpr int32_t OPPONENT_BOARD_HEIGHT = 112;
constexpr uint32_t OPPONENT_TEXT_COLOUR = 0x353E45;
constexpr double HINT_BASE_DEPTH = 1000.0;
constexpr double OPPONENT_BOARD_BASE_DEPTH = 1000000.0;
constexpr double DEPTH_ABOVE = 100.0;
constexpr double DOUBLE_COUNT_DEPTH = 12000.0;
constexpr uint32_t DOUBLE_COUNT_HOLD_MS = 1000;
// The own doubling fades with a third of this step and without the hold, so its board is readable
// from the start of a slower fade.
constexpr double DOUBLE_COUNT_FADE_STEP = -0.06;
constexpr double OWN_DOUBLE_FADE_STEP = -0.02;
constexpr size_t DOUBLE_REQUEST_ON_DISCARD = 16;

// Places the child in table coordinates before attaching it, so the offset to the parent is
// settled when the link is made. A null on either side is skipped, which lets callers pass
// pictures that were not created.
void Link(CEngineObject* parent, CEngineObject* child, double x, double y, double z) {
  if (parent == nullptr || child == nullptr) return;
  child->SetPosition(x, y);
  child->SetZ(z);
  parent->AddChild(child, CHILD_LINK_FOLLOW_ALL);
}

void HideAll(std::initializer_list<CEngineObject*> objects) {
  for (CEngineObject* object : objects) {
    if (object != nullptr) object->Hide();
  }
}

}  // namespace

// Creates all three boards at once. Child positions are computed from where each parent stands at
// this moment; the layout methods bring the parents to their real places afterwards.
void CDuoTableView::CreateWinHintPanel() {
  ImagePlacement picture;
  const auto glyphDigits = [&](double z) {
    auto* digits = new CNumberDisplay;
    AddObject(digits);
    digits->CreateDigits("结算数字", IMAGE_TEXT_GLYPH_SIZE);
    digits->SetZ(z);
    return digits;
  };
  m_pWinHint = CreateImage(GetImage(&picture, "提示胡底", 0));
  if (m_pWinHint != nullptr) {
    m_pWinHint->SetTopmost();
    const double left = m_pWinHint->GetLeft(), top = m_pWinHint->GetTop();
    const double x = m_pWinHint->GetX(), z = m_pWinHint->GetZ();
    m_pWinHintFans = glyphDigits(z + 1);
    m_pWinHintFans->SetGlyph("番", GetImage(&picture, "text_结算番", 0));
    m_pWinHintSilver = glyphDigits(z + 1);
    m_pWinHintSilver->SetGlyph("两", GetImage(&picture, "text_结算两", 0));
    m_pWinHintSilver->SetGlyph("加", GetImage(&picture, "结算+", 0));
    Link(m_pWinHint, m_pWinHintFans, left + 210, top + 50, z + 1);
    Link(m_pWinHint, m_pWinHintSilver, left + 400, top + 50, z + 1);
    m_pWinHintDoubleButton = CreateViewButton("btn_提示加倍", EVENT_WIN_HINT_DOUBLE, true, 0);
    m_pWinHintWinButton = CreateViewButton("btn_提示胡", EVENT_WIN_HINT_WIN, true, 0);
    if (m_pWinHintDoubleButton != nullptr) {
      // The inner edges of the two buttons stand 50 to either side of the hint's centre. A button
      // 120 wide gets its centre at x - 110 here, so its right edge is at x - 50.
      Link(m_pWinHint, m_pWinHintDoubleButton, x - 50 - m_pWinHintDoubleButton->GetWidth() / 2, top + 110, z);
    }
    if (m_pWinHintWinButton != nullptr) {
      Link(m_pWinHint, m_pWinHintWinButton, x + m_pWinHintWinButton->GetWidth() / 2 + 50, top + 110, z);
    }
  }

  m_pOpponentBoard = CreateSprite(OPPONENT_BOARD_WIDTH, OPPONENT_BOARD_HEIGHT, SLOGAN_COLOUR_KEY);
  if (m_pOpponentBoard != nullptr) {
    // Left blank: showing the board draws it whole, with the amount.
    m_pOpponentBoardText = CreateImage(GetImage(&picture, "text_对方加倍", 0));
    Link(m_pOpponentBoard, m_pOpponentBoardText, m_pOpponentBoard->GetX() + 30, m_pOpponentBoard->GetY() - 3,
         m_pOpponentBoard->GetZ());
  }

  m_pDoubleCountBoard = CreateImage(GetImage(&picture, "加倍次数底", 0));
  if (m_pDoubleCountBoard != nullptr) {
    m_pDoubleCountBoard->SetZ(DOUBLE_COUNT_DEPTH);
    m_pDoubleCountLabel = CreateImage(GetImage(&picture, "text_加倍", 0));
    Link(m_pDoubleCountBoard, m_pDoubleCountLabel, m_pDoubleCountBoard->GetX() - 10, m_pDoubleCountBoard->GetY(),
         DOUBLE_COUNT_DEPTH + 1);
    m_pDoubleCountDigits = CreateDigits("加倍数字", DOUBLE_COUNT_DEPTH + 1);
    m_pDoubleCountDigits->SetGlyph("次", GetImage(&picture, "加倍次数_次", 0));
    // The suffix uses the glyph registered on the line above, so the display needs that glyph to
    // draw it after the number.
    m_pDoubleCountDigits->SetSuffix("次");
    Link(m_pDoubleCountBoard, m_pDoubleCountDigits, m_pDoubleCountBoard->GetX() + 140,
         m_pDoubleCountBoard->GetBottom() - 48, DOUBLE_COUNT_DEPTH + 1);
  }
  // Children are hidden along with their parents. Later calls show just the parent, so the
  // children depend on the link to reappear with it.
  HideAll({m_pWinHint, m_pWinHintFans, m_pWinHintSilver, m_pWinHintDoubleButton, m_pWinHintWinButton,
           m_pOpponentBoard, m_pOpponentBoardText, m_pDoubleCountBoard, m_pDoubleCountLabel, m_pDoubleCountDigits});
}

// Keeps the hint's bottom edge 200 above the area's bottom, or 180 when the area is lower than
// 600. With a height of 768 and a hint 100 high, the centre is at 768 - 200 - 50 = 518.
void CDuoTableView::LayoutWinHint() {
  if (m_pWinHint == nullptr) return;
  EngineRect area;
  GetAreaRect(&area);
  const int32_t w = area.right - area.left, h = area.bottom - area.top;
  const int32_t lift = h >= 600 ? 200 : 180;
  m_pWinHint->SetPosition(area.left + w / 2, area.top + h - lift - m_pWinHint->GetHeight() / 2);
  m_pWinHint->Invalidate();
  // The river tiles its edges cut hide at the layout's end, with the settlement's (the panel's layout):
  // what stands beside the rivers takes its place seeing them all.
}

void CDuoTableView::LayoutOpponentBoard() {
  if (m_pOpponentBoard == nullptr) return;
  EngineRect area;
  GetAreaRect(&area);
  const int32_t w = area.right - area.left, h = area.bottom - area.top;
  const int32_t lower = h < 600 ? 20 : 0;
  // The bottom edge stands 190 above the area's bottom, or 170 in an area lower than 600, where
  // there is less room above the hand.
  m_pOpponentBoard->SetPosition(area.left + w / 2, area.top + h - 190 - m_pOpponentBoard->GetHeight() / 2 + lower);
  m_pOpponentBoard->Invalidate();
}

void CDuoTableView::PlaceDoubleCountBoard(int chair) {
  if (m_pDoubleCountBoard == nullptr) return;
  EngineRect area;
  GetAreaRect(&area);
  const int32_t w = area.right - area.left, h = area.bottom - area.top;
  const double half = m_pDoubleCountBoard->GetHeight() / 2;
  const int32_t shift = h < 600 ? 20 : 0;
  // The own board sits above the own hand, the opponent's below the opposite hand.
  const double y = chair == OwnChair() ? area.top + h - 190 - half + shift : area.top + 190 - half - shift;
  m_pDoubleCountBoard->SetPosition(area.left + w / 2, int32_t(y));
  m_pDoubleCountBoard->Invalidate();
}

// The start value is a fallback for an empty second place, not a lower limit: a tile at 50 with
// the win button at 60 gives 60 even when start is 1000. Callers add DEPTH_ABOVE to the result.
double CDuoTableView::DepthAboveOwnHand(double start) const {
  // Above the own hand's tiles and whatever stands over them: the win button and the clock.
  const CMahjongTileSprite* second = m_apHandTiles[OWN_SEAT][1];
  if (second == nullptr) return start;
  double z = second->GetZ();
  if (m_pBtnWin != nullptr) z = std::max(z, m_pBtnWin->GetZ());
  if (m_pClockDigits != nullptr) z = std::max(z, m_pClockDigits->GetZ());
  return z;
}

void CDuoTableView::ShowWinHint(int show) {
  // Only showing needs the parts. Hiding, which DrawTile does before each draw, works without
  // creating them.
  if (show != 0) MakeHandParts();
  if (m_pWinHint == nullptr) return;
  if (show != 0 && !IsLookerOn()) {
    m_pWinHint->Show();
    m_pWinHint->SetZ(DepthAboveOwnHand(HINT_BASE_DEPTH) + DEPTH_ABOVE);
  } else {
    m_pWinHint->Hide();
  }
  m_pWinHint->Invalidate();
  // Runs after both branches, because the tiles to be hidden depend on whether the hint is now
  // visible.
  HideTilesCutByBoards();
}

// Fills in the numbers and opens the win claim, but does not show the panel; that is ShowWinHint's
// part. The characters in the formats must be among the glyphs registered in CreateWinHintPanel:
// an amount of 120 is drawn as 加120两.
void CDuoTableView::SetWinHintValues(int32_t fans, int32_t amount) {
  MakeHandParts();
  if (m_pWinHintSilver != nullptr) m_pWinHintSilver->DrawText(net::FormatText("加%d两", amount).c_str());
  if (m_pWinHintFans != nullptr) m_pWinHintFans->DrawText(net::FormatText("%d番", fans).c_str());
  ShowOfferedFansOnWinningTile(fans);
  // The option record and the button are enabled together, and RequestDouble disables them
  // together; changing one alone would let them disagree.
  m_WinOption.bEnabled = 1;
  EnableClaimButton(CLAIM_KIND_WIN, 1);
  if (m_pWinHint != nullptr) m_pWinHint->Invalidate();
  if (m_pWinHintSilver != nullptr) m_pWinHintSilver->Invalidate();
}

void CDuoTableView::ShowOpponentCanWin(int32_t amount) {
  MakeHandParts();
  if (IsLookerOn() || m_pOpponentBoard == nullptr) return;
  ImagePlacement picture;
  const int32_t w = m_pOpponentBoard->GetCanvasWidth(), h = m_pOpponentBoard->GetCanvasHeight();
  // The canvas keeps what was drawn before, so it is cleared and painted again with the background
  // first and the new amount over it.
  m_pOpponentBoard->Clear();
  m_pOpponentBoard->DrawImage(GetImage(&picture, "对方加倍底", 0), 0, 0, w, h, 0.0, 1.0);
  m_pOpponentBoard->SetFont(15, 600, "宋体");
  m_pOpponentBoard->SetTextColour(OPPONENT_TEXT_COLOUR, 1.0);
  m_pOpponentBoard->DrawTextCentred(w / 2, h - 25, net::FormatText("%d两银子在向你挥手!", amount).c_str());
  if (m_pOpponentBoardText != nullptr) StartFrameAnimation(m_pOpponentBoardText, FRAME_ANIM_LOOP, -1, 0, 0, nullptr);
  m_pOpponentBoard->SetZ(DepthAboveOwnHand(OPPONENT_BOARD_BASE_DEPTH) + DEPTH_ABOVE);
  m_pOpponentBoard->Show();
  m_pOpponentBoard->Invalidate();
}

void CDuoTableView::HideOpponentCanWin() {
  if (m_pOpponentBoard != nullptr) {
    m_pOpponentBoard->Hide();
    m_pOpponentBoard->Invalidate();
  }
  // The text's looping animation was started without an end, and it belongs to the child, so it is
  // cancelled by the child's own id.
  if (m_pOpponentBoardText != nullptr) CancelObjectTasks(m_pOpponentBoardText->GetId());
}

void CDuoTableView::ShowDoubleCount(int chair, int32_t count) {
  MakeHandParts();
  if (m_pDoubleCountBoard == nullptr) return;
  // A new count restarts the board: a fade still running from the last one would take it away at once.
  CancelObjectTasks(m_pDoubleCountBoard->GetId());
  // The display is given one less than the count: 3 passes 2, while 1, 0 and negative counts all
  // pass 0.
  if (m_pDoubleCountDigits != nullptr) m_pDoubleCountDigits->SetValue(count > 0 ? count - 1 : 0);
  m_pDoubleCountBoard->Show();
  // An earlier fade ends at alpha 0, so showing the board again without this would leave it
  // invisible.
  m_pDoubleCountBoard->SetAlpha(1.0);
  PlaceDoubleCountBoard(chair);
  m_pDoubleCountBoard->Invalidate();
}

void CDuoTableView::ShowDoublingOffer(int32_t chair, int32_t count) {
  PlayEffectSound("SND加倍");
  ShowDoubleCount(chair, count);
  if (m_pDoubleCountBoard != nullptr) {
    // The group makes the fade wait for the timer: the board stands for 1000 ms, then fades. The
    // timer carries no event and serves purely as the delay. ShowDoubleCount has to come first,
    // since it cancels the board's tasks.
    BeginTaskGroup();
    StartTimer(DOUBLE_COUNT_HOLD_MS, nullptr);
    NextTaskGroup();
    StartFade(m_pDoubleCountBoard, DOUBLE_COUNT_FADE_STEP, 0.0, 0, nullptr);
    EndTaskGroup();
  }
  HideOpponentCanWin();
}

// Returns 1 only after the request succeeded. Every 0 leaves before the claims are touched, so the
// player can still take the win.
int CDuoTableView::RequestDouble() {
  // A hint left standing after the offer went cannot double.
  if (IsLookerOn() || m_pBtnWin == nullptr || !m_pBtnWin->IsInputEnabled()) return 0;
  net::IGameApp* services = TableLinks().services;
  if (services == nullptr || duoLinks_.requests == nullptr) return 0;
  net::RequestRecord payload(CDuoRequestClient::kDoubleBytes);
  payload.PutHead(*services);
  // Tells the server which win is being doubled, one on a discard or one on the own draw; the same
  // flag picks the follow-up move below.
  payload.PutInt(DOUBLE_REQUEST_ON_DISCARD, m_bWinOnDiscard);
  std::string text;
  int32_t count = 0;
  if (!duoLinks_.requests->RequestDouble(text, {payload.data(), payload.data() + payload.size()}, &count)) return 0;
  if (ActionOption* ting = ClaimOption(CLAIM_KIND_TING)) ting->bEnabled = 0;
  m_WinOption.bEnabled = 0;
  EnableClaimButton(CLAIM_KIND_TING, 0);
  EnableClaimButton(CLAIM_KIND_WIN, 0);
  PlayEffectSound("SND加倍");
  // The count comes from the reply. It starts at 0, so the lower limit of 1 keeps the board from
  // announcing no doubling.
  ShowDoubleCount(OwnChair(), std::max(count, 1));
  if (m_pDoubleCountBoard != nullptr) StartFade(m_pDoubleCountBoard, OWN_DOUBLE_FADE_STEP, 0.0, 0, nullptr);
  // Doubling gives up this win: a discard is passed, a declared hand throws its drawn tile.
  if (m_bWinOnDiscard != 0) {
    OnPassButton();
  } else if (IsTingDeclared(OwnChair())) {
    // A self-drawn win without a declared hand matches neither branch: nothing is thrown here, and
    // the player still has to choose a discard.
    DiscardAfterTing(0);
  }
  ShowWinningTiles(1, -1);
  return 1;
}

}  // namespace table
