/*
 * Routes the two-player view's events to their handlers and holds many of those handlers.
 * HandleEvent offers an event to the activities first, then to its own switch, and passes ids it
 * does not know to CMahjongTableView. Parameters often carry a chair, a tile or an address;
 * handlers for draw results and moved tiles look the address up among the view's own objects
 * before using it. A draw result travels by timer: PostDrawResult keeps a copy and OnDrawResult
 * takes it, adds the tile to the hand and then offers a kong or win or replaces a flower. The
 * option box handlers rely on m_ChowOptions and m_aKongOptionTiles being filled beforehand.
 */
#include <algorithm>
#include <functional>
#include <memory>

#include <cstdio>
#include <string>

#include "engine/controls/CImageButton.h"
#include "engine/controls/CImageFontText.h"
#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "net/GameAppServices.h"
#include "platform/LittleEndian.h"
#include "platform/WindowApi.h"
#include "rules/TileModel.h"
#include "shell/app/AppPrompts.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrame.h"
#include "table/data/CDuoGameData.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CDuoTileSprite.h"
#include "table/duo/SoapCommandQueue.h"

namespace table {

// The two-player view's events: its own widgets, timers and animations; every other id goes on
// to the family's router.

namespace {

// A flower record reaches the replacement's wall place at +24.
constexpr size_t FLOWER_RECORD_BYTES = 28;
// Flower tiles run from FIRST_FLOWER_TILE over eight ids, and a tile's distance from the first is
// its mark on the player board.
constexpr int FLOWER_MARKS = 8;
// Limits how many tiles can be raised at once for the exchange.
constexpr int EXCHANGE_MAX_TILES = 5;
constexpr int OPPONENT_SEAT = 1;
// The subsidy's message boxes: shown seconds, style and face.
constexpr int SUBSIDY_BOX_SECONDS = 5;
constexpr uint32_t SUBSIDY_BOX_STYLE = 52;
constexpr int SUBSIDY_GRANTED_SECONDS = 10;
constexpr uint32_t SUBSIDY_GRANTED_STYLE = 53;
constexpr const char* SUBSIDY_BOX_FACE = "jqf财神";
// The player record's word 17: non-zero for a female player.
constexpr size_t PLAYER_RECORD_SEX = 68;

}  // namespace

// Returns 1 for an event dealt with here; an exchange click and the family's router return their
// own result.
int32_t CDuoTableView::HandleEvent(EngineEvent* ev) {
  const int32_t own = OwnChair();
  // An event the activities take never reaches the switch, even if it has a case there.
  if (activities_ && activities_->OnActivityEvent(ev->eventId, ev->param1)) return 1;
  switch (ev->eventId) {
    case EVENT_LEVEL_INFO:
      levelRequestQueued_ = false;
      RequestLevelInfo();
      return 1;
    case CMD_MAKE_HIDDEN_PARTS:
      MakeHiddenParts();
      return 1;
    case EVENT_AUTO_REFILL:
      ShowAutoRefillBox();
      return 1;
    case CMD_CHECK_AUTO_REFILL:
      GetActivities()->CheckAutoRefill();
      return 1;
    case CMD_AUTO_REFILL_ANSWER:
      GetActivities()->TakeSilverForAutoRefill(int64_t(ev->param1), int32_t(uint32_t(ev->param2)));
      return 1;
    case EVENT_KONG_DRAW_RESULT:
    case EVENT_FLOWER_DRAW_RESULT:
      // For both ids param1 is the address of a block stored by PostDrawResult, not a tile.
      OnDrawResult(ev->param1);
      return 1;
    case EVENT_TILE_DRAWN:
      OnOwnTileDrawn();
      return 1;
    case EVENT_TING_BUTTON:
      // Falls through on purpose: after selection starts, the press is handled like a tile click,
      // with param1 as the sprite. A chair that has already declared gets no tile click.
      EnterTingSelection();
      [[fallthrough]];
    case EVENT_TING_TILE:
      if (!IsTingDeclared(own)) OnTingTileClicked(reinterpret_cast<CDuoTileSprite*>(ev->param1));
      return 1;
    case EVENT_KEEP_STAKE:
      SendDoubleChoice(0, own);
      return 1;
    case EVENT_DOUBLE_STAKE:
      SendDoubleChoice(1, own);
      return 1;
    case EVENT_EXCHANGE:
      SendTileExchange(1, own);
      return 1;
    case EVENT_KEEP_TILES:
      SendTileExchange(0, own);
      return 1;
    case EVENT_WIN_HINT_WIN:
      ShowWinHint(0);
      OnWinButton();
      return 1;
    case EVENT_WIN_HINT_DOUBLE:
      ShowWinHint(0);
      RequestDouble();
      return 1;
    case EVENT_WIN_TILES_UNFOLD:
      // The small unfold button and the full panel replace each other: this case hides the button
      // and shows the tiles, the fold case does the reverse.
      ShowOrHide(m_pBtnWinTilesShow, false);
      ShowWinningTiles(0, -1);
      return 1;
    case EVENT_WIN_TILES_FOLD:
      MakeHandParts();
      ShowOrHide(m_pBtnWinTilesShow, true);
      HideWinningTilePanel();
      return 1;
    case EVENT_EXCHANGE_SORTED:
      OnExchangeSorted(int32_t(ev->param1), int32_t(ev->param2));
      return 1;
    case EVENT_CHOW_OPTION_ENTER:
    case EVENT_CHOW_OPTION_LEAVE:
      // One handler serves both ids; the comparison yields true on entering the box and false on
      // leaving it.
      MarkChowOption(ev->param1, ev->eventId == EVENT_CHOW_OPTION_ENTER);
      return 1;
    case EVENT_KONG_OPTION:
      // The hints are closed before the choice is carried out, as in the chow case.
      HideTingHints(1);
      ChooseKongOption(int32_t(ev->param1));
      return 1;
    case EVENT_KONG_OPTION_ENTER:
    case EVENT_KONG_OPTION_LEAVE:
      MarkKongOption(ev->param1, ev->eventId == EVENT_KONG_OPTION_ENTER);
      return 1;
    case EVENT_FLOWER_SHOWN:
      ShowBoardFlower(int32_t(ev->param1), int32_t(ev->param2));
      return 1;
    case EVENT_CHOW_OPTION:
      HideTingHints(1);
      // The second tile was sent with one added, so it is taken off again: a box for tiles 22 and
      // 23 sends 22 and 24, and DoChow gets 22 and 23. The leading 0 tells it to use these tiles
      // and not the first candidates.
      DoChow(0, int32_t(ev->param1), int32_t(ev->param2) - 1);
      return 1;
    case EVENT_EXCHANGE_FEE:
      if (GetGameData() != nullptr && GetGameData()->IsExchangeOpen()) UpdateExchangeFee();
      return 1;
    case EVENT_TING_ANIMATION:
      PlayTingAnimation();
      PlayEffectSound(IsFemale(own) ? "female_ting" : "male_ting");
      return 1;
    case EVENT_DISCARDED:
      SetClock(0);
      return 1;
    case EVENT_TEN_ROUND_LOTTERY:
    case EVENT_TEN_ROUND_LOTTERY_TIP:
      ToggleLotteryBoard();
      return 1;
    case EVENT_OPEN_CHEST:
      OnOpenChestButton();
      return 1;
    case EVENT_GO_CLAIM:
      OpenShopPage();
      return 1;
    case EVENT_ACTIVITY_CLOSE:
      HideLotteryBoard();
      return 1;
    case EVENT_FAN_WARNINGS_OFF:
      ShowTingFanWarning(0);
      ShowWinFanWarning(0);
      ShowRoomFanRule(0);
      return 1;
    case shell::EVENT_SUBSIDY_BOX_CLOSED:
      return 1;
    case EVENT_RANKING:
      ToggleRankingBoard();
      return 1;
    case EVENT_RANKING_CLOSE:
      HideRankingBoard();
      return 1;
    case EVENT_SIGN_IN:
      ToggleSignInPanel();
      return 1;
    case EVENT_SIGN_IN_CLOSE:
      HideSignInPanel();
      return 1;
    case EVENT_SIGN_IN_POPUP:
      // The activities hide the sign-in failure panel before this; without them there is none.
      return 1;
    case EVENT_EXCHANGE_CLICK:
      // Hands on the handler's result, since a click on a tile that cannot be exchanged returns 0
      // and is not taken.
      return OnExchangeTileClicked(reinterpret_cast<CMahjongTileSprite*>(ev->param1));
    case EVENT_TING_HINTS_CLOSE:
      CloseTingHints();
      return 1;
    case EVENT_WIN_TILES_FOLDED:
      FoldWinningTilePanel();
      return 1;
    case EVENT_EXCHANGE_TILE_MOVED:
      OnExchangeTileMoved(ev->param1);
      return 1;
    case EVENT_EXCHANGE_DONE:
      OnExchangeAnimationDone();
      return 1;
    case EVENT_LOTTERY_PRIZE:
      ShowLotteryPrize(int32_t(ev->param1));
      return 1;
    case EVENT_LOTTERY_TIMER:
      OnIdleMinuteOver();
      return 1;
    case EVENT_RECHARGE:
      if (shell::CGameFrame* frame = shell::CGameFrame::Current()) frame->OpenRecharge();
      return 1;
    case EVENT_SUBSIDY:
      OnSubsidyButton();
      return 1;
    case shell::CMD_SUBSIDY_CLAIM:
      // While an automatic attempt runs it claims by itself.
      if (shell::SubsidyAutoFlag().load() == 0) RequestSubsidy(SubsidyActivityId(), 0);
      return 1;
    case EVENT_SUBSIDY_ATTEMPT:
      OnSubsidyAttempt();
      return 1;
    case EVENT_SUBSIDY_GRANTED:
      ShowSubsidyGranted(int32_t(ev->param1));
      return 1;
    case EVENT_SIGN_IN_CLAIM:
      // If the queue does not accept the command the claim is lost and only logged; the event
      // still counts as handled.
      if (!GetSoapCommandQueue().Push(SoapCommandQueue::COMMAND_CLAIM)) WriteRunLog("table: sign-in claim dropped");
      return 1;
    default:
      return CMahjongTableView::HandleEvent(ev);
  }
}

// --- replacement draws

uint64_t CDuoTableView::PostDrawResult(uint32_t eventId, uint32_t delayMs, const uint32_t result[DRAW_RESULT_WORDS]) {
  // Copies the words, so the caller's array need not live until the timer fires. The array must
  // hold at least DRAW_RESULT_WORDS entries.
  auto block = std::make_unique<DrawResult>();
  std::copy_n(result, DRAW_RESULT_WORDS, block->begin());
  // The address serves as the block's identity; OnDrawResult compares it with the kept blocks
  // before it reads anything.
  const EngineEvent done{GetId(), eventId, reinterpret_cast<uintptr_t>(block.get()), 0};
  // The view keeps the block until its event takes it, and frees it when the view goes first.
  m_PendingDrawResults.push_back(std::move(block));
  // Returns the timer's handle to the caller.
  return StartTimer(delayMs, &done);
}

// Frees the stored results. An event that still arrives for one of them then finds no matching
// block and is ignored.
void CDuoTableView::DropPendingDrawResults() { m_PendingDrawResults.clear(); }

// The words are, in order, the chair, the tile, the place in the wall and the flags for a
// self-drawn win.
void CDuoTableView::OnDrawResult(uintptr_t block) {
  // Only a block this view handed out is read; it is freed once copied.
  auto found = std::find_if(m_PendingDrawResults.begin(), m_PendingDrawResults.end(),
                            [block](const auto& kept) { return reinterpret_cast<uintptr_t>(kept.get()) == block; });
  if (found == m_PendingDrawResults.end()) {
    WriteRunLog("table: a draw result the view did not send ignored");
    return;
  }
  // Copied by value first, because the erase on the next line destroys the block.
  const DrawResult result = **found;
  m_PendingDrawResults.erase(found);
  const int32_t chair = int32_t(result[0]);
  const int32_t tile = int32_t(result[1]);
  if (IsJoker(tile) && CanPlayJoker()) ShowCaishenEffect();
  // The tile has to be in the hand before the clicks are bound again and before flowers, kongs and
  // wins are looked for, since those steps read the hand.
  TakeWallTileToHand(OWN_SEAT, int(int32_t(result[2])), tile);
  RebindHandClicks();
  // A zero here means there is no flower to replace, so the normal offers follow. With a flower in
  // the hand no kong or win is offered yet; the flower goes first, and only for the own chair.
  if (EnableOnlyFlowers() == 0) {
    FindConcealedKongTiles();
    OfferSelfDrawnWin(result[3]);
  } else if (chair == OwnChair()) {
    ReplaceFirstFlower();
  }
  RelayoutHandRow(OWN_SEAT);
}

// Place 0 of the row is where a drawn tile stands; if it is empty there is nothing more to do
// after the layout.
void CDuoTableView::OnOwnTileDrawn() {
  RelayoutHandRow(OWN_SEAT);
  const CMahjongTileSprite* drawn = m_apHandTiles[OWN_SEAT][0];
  if (drawn == nullptr) return;
  if (IsJoker(drawn->m_nTileId) && CanPlayJoker()) ShowCaishenEffect();
  // A flower is replaced only while the clock points to the own seat and a drawn tile is held.
  if (GetClockDirection() == CLOCK_OWN_SEAT && HasDrawnTile(OWN_SEAT)) ReplaceFirstFlower();
}

// Looks at the drawn tile only; flowers elsewhere in the hand are not its concern. A declared
// ready hand takes a separate route for the replacement.
void CDuoTableView::ReplaceFirstFlower() {
  const CMahjongTileSprite* drawn = m_apHandTiles[OWN_SEAT][0];
  if (drawn == nullptr || !IsFlower(drawn->m_nTileId)) return;
  if (IsTingDeclared(OwnChair())) {
    ReplaceFlowerAfterTing(0);
  } else {
    ReplaceFlower(0);
  }
}

// --- flowers

void CDuoTableView::OnFlower(net::Bytes data) {
  // The family handler refuses the same records: nothing is stored for them either.
  if (data.size() < FLOWER_RECORD_BYTES) return;
  // Both values are little-endian words; the size check above covers them, as the tile at 16 ends
  // at byte 20 of at least 28.
  const int32_t chair = int32_t(platform::ReadLe32(data.data() + 12));
  const int32_t tile = int32_t(platform::ReadLe32(data.data() + 16));
  // Only a flower of the set leaves a hand for the board: for any other tile the family would take a
  // standing tile out of the row and draw a replacement for it.
  if (tile < FIRST_FLOWER_TILE || tile >= FIRST_FLOWER_TILE + FLOWER_MARKS) {
    RefuseRecord("table: flower record of tile %d, which is no flower, ignored", int(tile));
    return;
  }
  // An unknown chair gives seat -1, which skips the store and the board mark but not the family's
  // handling below.
  const int seat = chair >= 0 && chair < m_nChairCount ? ChairToSeat(chair) : -1;
  if (seat >= 0 && seat < SEATS) {
    if (GetGameData() != nullptr) GetGameData()->AddFlower(chair, tile);
    if (auto* board = dynamic_cast<CDuoPlayerBoard*>(m_apPlayerBoards[size_t(seat)])) {
      // Sent back once the mark has played; HandleEvent then calls ShowBoardFlower with the same
      // chair and tile, which leaves the mark showing.
      const EngineEvent shown{GetId(), EVENT_FLOWER_SHOWN, uintptr_t(chair), uintptr_t(tile)};
      // The range check above keeps this index between 0 and 7.
      board->PlayFlowerMark(tile - FIRST_FLOWER_TILE, &shown);
    }
  }
  CMahjongTableView::OnFlower(data);
}

// --- the tile exchange

int32_t CDuoTableView::OnExchangeTileClicked(CMahjongTileSprite* sprite) {
  // A click is refused with 0 if the own chair has already exchanged or the tile is not a free one
  // in the own hand. Otherwise the result is 1, even when the limit keeps the tile down.
  const int32_t own = OwnChair();
  const bool exchanged = own >= 0 && own < CHAIRS && m_bExchanged[size_t(own)] != 0;
  const bool freeOwnTile = sprite != nullptr && sprite->m_nSeat == OWN_SEAT && sprite->m_nRowKind == ROW_HAND &&
                           sprite->m_nMeldType == 0 && FindHandTile(OWN_SEAT, sprite->m_nTileId) >= 0;
  if (exchanged || !freeOwnTile) return 0;
  // The limit applies only to raising a tile. With five already raised, a click on one of them
  // still lowers it.
  if (!sprite->m_bSelected) {
    int32_t raised[HAND_PLACES];
    ClearTileList(raised);
    // At most five tiles go: a sixth stays down.
    if (GetSelectedTileIds(raised) >= EXCHANGE_MAX_TILES) {
      ShowExchangeLimit();
      return 1;
    }
  }
  sprite->m_bSelected = !sprite->m_bSelected;
  sprite->Relayout();
  // Follows the toggle, so the fee is worked out from the new selection.
  UpdateExchangeFee();
  return 1;
}

// --- the exchange's end and the chow and kong option boxes

void CDuoTableView::OnExchangeSorted(int32_t exchanged, int32_t chair) {
  // The end of the other player's sorting changes nothing here, and m_bExchangeSorting stays as it
  // is.
  if (chair != OwnChair()) return;
  // With nothing exchanged the hand is not sorted again, but the sorting mark is still cleared
  // below.
  if (exchanged > 0) {
    for (CMahjongTileSprite* sprite : m_apHandTiles[OWN_SEAT]) {
      if (sprite != nullptr) sprite->m_bSelected = 0;
    }
    AnimateSortHand();
  }
  m_bExchangeSorting = 0;
}

// Raises or lowers each own hand tile the test accepts and leaves the others untouched. The test
// is only called with an existing sprite, so it need not check for null.
void CDuoTableView::MarkOwnTiles(const std::function<bool(const CMahjongTileSprite&)>& marked, bool on) {
  auto& row = m_apHandTiles[OWN_SEAT];
  for (int place = 0; place < GetHandTileCount(); ++place) {
    CMahjongTileSprite* sprite = row[size_t(place)];
    if (sprite == nullptr || !marked(*sprite)) continue;
    sprite->m_bSelected = on ? 1 : 0;
    sprite->Relayout();
  }
}

void CDuoTableView::MarkChowOption(uintptr_t index, bool on) {
  // The option index comes back from the box's own binding; one outside the strip is ignored.
  if (index >= m_apChowOptionBoxes.size()) return;
  if (CEngineImage* box = m_apChowOptionBoxes[index]) {
    box->SelectFrame(on ? 1 : 0);
    box->Invalidate();
  }
  // Each box owns two neighbouring entries: box 0 has 0 and 1, box 2 has 4 and 5. OnChowButton
  // fills them in the same order as it shows the boxes.
  const int32_t first = m_ChowOptions[2 * index];
  const int32_t second = m_ChowOptions[2 * index + 1];
  // Compares tile ids, not shapes, so just the two tiles that would be used rise, and not other
  // copies of them.
  MarkOwnTiles([&](const CMahjongTileSprite& s) { return s.m_nTileId == first || s.m_nTileId == second; }, on);
}

// Here tiles are matched by shape, because the option stores one tile of the quadruple while all
// its copies in the hand should rise.
void CDuoTableView::MarkKongOption(uintptr_t index, bool on) {
  if (index >= m_apKongOptionBoxes.size()) return;
  if (CEngineImage* box = m_apKongOptionBoxes[index]) {
    box->SelectFrame(on ? 1 : 0);
    box->Invalidate();
  }
  const uint32_t flags = GetTileSetFlags();
  const int32_t shape = rules::GetTileShape(m_aKongOptionTiles[index], flags);
  // Leaving a box lowers every tile of the hand.
  MarkOwnTiles([&](const CMahjongTileSprite& s) { return !on || rules::GetTileShape(s.m_nTileId, flags) == shape; },
               on);
}

// CollectConcealedKongs counts exposed pungs too, so a box may stand for either kind of kong. With
// three tiles of a shape in a pung and the fourth standing, the search finds the pung and the kong
// is added to it; with four standing tiles it finds none.
void CDuoTableView::ChooseKongOption(int32_t tile) {
  // A pung of the tile's shape in the row becomes an added kong; otherwise the kong is concealed.
  const uint32_t flags = GetTileSetFlags();
  const int32_t shape = rules::GetTileShape(tile, flags);
  const auto& row = m_apHandTiles[OWN_SEAT];
  // Covers the whole row and not just the standing tiles, because the pung lies among the melds;
  // meld type 1 marks it.
  const bool pung = std::any_of(row.begin(), row.begin() + std::min(GetHandRowSize(), HAND_PLACES), [&](auto* s) {
    return s != nullptr && s->m_nMeldType == 1 && rules::GetTileShape(s->m_nTileId, flags) == shape;
  });
  if (pung) {
    DeclareAddedKong(tile);
  } else {
    DeclareConcealedKong(tile);
  }
}

// --- the ready-hint board, the winning-tile panel and the exchange's end

void CDuoTableView::CloseTingHints() {
  // Both the hint board and the chow boxes may be covering the hand, so both are closed before the
  // claim row is restored.
  HideTingHints(1);
  HideChowOptions();
  // The claim row comes back as it was offered before the hints covered it.
  for (int kind : {CLAIM_KIND_PASS, CLAIM_KIND_PUNG, CLAIM_KIND_KONG, CLAIM_KIND_CHOW, CLAIM_KIND_WIN, CLAIM_KIND_TING}) {
    // The option records remember the offer while the row was covered. A claim cleared by
    // ClearClaimState has 0 here and so is switched off, not offered again.
    if (const ActionOption* option = ClaimOption(kind)) EnableClaimButton(kind, option->bEnabled);
  }
  // Tiles raised by hovering over a box are lowered before the row is laid out again.
  DeselectAll();
  RelayoutHandRow(OWN_SEAT);
  SetPendingClaim(CLAIM_NONE);
}

void CDuoTableView::FoldWinningTilePanel() {
  MakeHandParts();
  std::vector<CEngineObject*> folded{m_pBtnWinTilesHide, m_pWinTilesTop, m_pWinTilesBottom};
  // The cells join the button and the two panel parts in one list, so that all are hidden alike
  // and only the unfold button remains.
  folded.insert(folded.end(), m_apWinTileCells.begin(), m_apWinTileCells.end());
  for (CEngineObject* object : folded) ShowOrHide(object, false);
  ShowOrHide(m_pBtnWinTilesShow, true);
}

// The address is only compared with the pool at first, and the sprite is read only once it has
// been found there.
void CDuoTableView::OnExchangeTileMoved(uintptr_t sprite) {
  // Only a sprite of the view's own pool is touched.
  auto owned = std::find(m_apTileSprites.begin(), m_apTileSprites.end(), reinterpret_cast<CMahjongTileSprite*>(sprite));
  // Zero is checked separately, because an empty place in the pool would otherwise match it.
  if (sprite == 0 || owned == m_apTileSprites.end()) {
    WriteRunLog("table: an exchanged tile the view does not own ignored");
    return;
  }
  // A tile the exchange's flowers drew from the tail while it slid has left the wall: it stays free.
  if (std::find(std::begin(m_apWallTiles), std::end(m_apWallTiles), *owned) == std::end(m_apWallTiles)) return;
  (*owned)->m_nRowKind = ROW_WALL;
  (*owned)->Relayout();
}

// Shows the dice throw and updates the tasks bar on any table; the rest applies to narrow tables
// only.
void CDuoTableView::OnExchangeAnimationDone() {
  ShowDiceThrow();
  ShowTasksBar(0);
  UpdateTasksBar(0);
  EngineRect area{};
  GetAreaRect(&area);
  if (area.right - area.left > SMALL_WIDGETS_MAX_WIDTH) return;
  // On a narrow table the level panels would cover the exchanged hands: the boards rebuild their tips.
  for (int seat : {OWN_SEAT, OPPONENT_SEAT}) {
    // A seat with no board, or with one of another type, is passed over.
    if (auto* board = dynamic_cast<CDuoPlayerBoard*>(m_apPlayerBoards[size_t(seat)])) {
      board->HideLevelPanel();
      board->ShowDetailTip();
    }
  }
}

// --- the lottery prize, the idle minute and the subsidy

void CDuoTableView::ShowLotteryPrize(int32_t prize) {
  // The number is set before the bar appears, so the bar does not show an older prize.
  if (m_pPrizeDigits != nullptr) m_pPrizeDigits->SetValue(prize);
  ShowOrHide(m_pPrizeBar, true);
}

// Closes the window only if no hand is being played, the own board shows no state image and the
// room option does not keep it open. A missing game store, board or service counts as no for its
// condition.
void CDuoTableView::OnIdleMinuteOver() {
  const CDuoGameData* store = GetGameData();
  const auto* ownBoard = dynamic_cast<const CDuoPlayerBoard*>(m_apPlayerBoards[OWN_SEAT]);
  const bool playing = store != nullptr && store->IsGamePlaying();
  const bool ready = ownBoard != nullptr && ownBoard->IsStateImageShown();
  const bool stays = TableLinks().services != nullptr && TableLinks().services->IsRoomOption2();
  const shell::CGameApp* app = GetApp();
  // The log line is written even if there is no main window to close.
  if (!playing && !ready && !stays) {
    // The player would otherwise find the window gone without a word.
    WriteRunLog("table: a minute passed without a hand and without the start button: the window closes");
  }
  if (!playing && !ready && !stays && app != nullptr && app->GetMainWindow() != 0) {
    // The message is posted and not sent, so it is handled later and the timer below is still
    // cleaned up first.
    platform::PostMessage(reinterpret_cast<platform::HWND>(app->GetMainWindow()), platform::WM_CLOSE, 0, 0);
  }
  // Done whether or not the window closes; setting the handle to zero keeps it from being
  // cancelled a second time.
  if (m_hLotteryTimer != 0) {
    CancelTask(m_hLotteryTimer);
    m_hLotteryTimer = 0;
  }
}

// While a game runs the player only gets a message. Otherwise the subsidy's settings are
// requested, unless an automatic attempt is already under way.
void CDuoTableView::OnSubsidyButton() {
  const net::IGameApp* services = TableLinks().services;
  if (services != nullptr && services->IsGameRunning()) {
    if (shell::CGameFrame* frame = shell::CGameFrame::Current()) {
      frame->ShowMessageBox("游戏正在进行中，不能领取补助金", nullptr, nullptr, SUBSIDY_BOX_SECONDS,
                            SUBSIDY_BOX_STYLE, SUBSIDY_BOX_FACE);
    }
    return;
  }
  if (shell::SubsidyAutoFlag().load() == 0) RequestSubsidyConfig();
}

void CDuoTableView::ShowSubsidyGranted(int32_t silver) {
  shell::CGameFrame* frame = shell::CGameFrame::Current();
  // Without a frame there is nowhere to show the box, so the notice is dropped.
  if (frame == nullptr) return;
  char text[256];
  // The text names half the stored threshold: with 2000 stored it says fewer than 1000. A text too
  // long for the buffer is cut, not overrun.
  std::snprintf(text, sizeof text, "你的银两少于%d两，系统送你%d两，每天限送%d次。", int(m_nSubsidyThreshold / 2),
                int(silver), int(m_nSubsidyDailyLimit));
  frame->ShowRechargeMessageBox(text, nullptr, nullptr, SUBSIDY_GRANTED_SECONDS, SUBSIDY_GRANTED_STYLE,
                                SUBSIDY_BOX_FACE);
}

// --- boards and voices

void CDuoTableView::ShowBoardFlower(int32_t chair, int32_t tile) {
  // Chair and tile come back from an event, so both are checked again here before they are used as
  // indexes.
  const int seat = chair >= 0 && chair < m_nChairCount ? ChairToSeat(chair) : -1;
  if (seat < 0 || seat >= SEATS) return;
  const int index = tile - FIRST_FLOWER_TILE;
  auto* board = dynamic_cast<CDuoPlayerBoard*>(m_apPlayerBoards[size_t(seat)]);
  if (board != nullptr && index >= 0 && index < FLOWER_MARKS) board->ShowFlowerMark(index);
}

// A chair outside the table, such as -1, counts as not declared, so callers need not check it
// first.
bool CDuoTableView::IsTingDeclared(int32_t chair) const {
  return chair >= 0 && chair < CHAIRS && m_bTingDeclared[size_t(chair)] != 0;
}

// The word starts at byte 17 * 4 = 68. With no services or no record the player counts as male,
// which also decides the voice heard.
bool CDuoTableView::IsFemale(int32_t chair) const {
  net::IGameApp* services = TableLinks().services;
  const uint8_t* record = services != nullptr ? services->GetSeatRecord(chair) : nullptr;
  return record != nullptr && platform::ReadLe32(record + PLAYER_RECORD_SEX) != 0;
}

// Adds only the file ending; PlaySeatVoice puts the female or male prefix in front.
void CDuoTableView::PlayVoice(int seat, const char* name) {
  char sound[260];
  std::snprintf(sound, sizeof sound, "%s.wav", name);
  PlaySeatVoice(seat, sound);
}

// The same for numbered samples: 8 becomes 8.wav, and for a female player female_8.wav.
void CDuoTableView::PlayVoiceByNumber(int seat, int32_t number) {
  char sound[260];
  std::snprintf(sound, sizeof sound, "%d.wav", int(number));
  PlaySeatVoice(seat, sound);
}

// Plays nothing when sound effects are off or silence is set. The voice follows the player in the
// given seat, not the own player.
void CDuoTableView::PlaySeatVoice(int seat, const char* sound) {
  const shell::CGameApp* app = GetApplication();
  if (app == nullptr || !app->IsSoundEffectOn() || app->IsKeepSilence()) return;
  const bool female = IsFemale(SeatToChair(seat));
  std::string name = female ? "female_" : "male_";
  name += sound;
  // The channel number is needed to set the volume of this one voice. With m_fSoundVolume at 0.5 a
  // female voice gets 2.0 and a male one 1.0.
  const uint32_t channel = PlaySound(name.c_str(), 1, nullptr);
  // The female samples are recorded quieter. A voice that did not start leaves the music's channel 0 alone.
  if (channel != 0) SetChannelVolume(channel, (female ? 4.0 : 2.0) * m_fSoundVolume);
}

}  // namespace table
