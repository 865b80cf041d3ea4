#include "table/duo/CDuoTableView.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/controls/CImageButton.h"
#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/ObjectVisibility.h"
#include "net/GameAppServices.h"
#include "platform/LittleEndian.h"
#include "shell/app/GameApp.h"
#include "shell/app/ProgramPaths.h"
#include "table/data/CDuoGameData.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/sprites/CMahjongDigits.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "table/duo/CheckinUrl.h"

namespace table {

// The two-player view's wall and the hand sprites at the deal; its clock, information boxes and
// hand restarts come with later pieces of the table.

void CDuoTableView::GetWallStackCounts(int32_t counts[4]) {
  // Two-tile stacks split evenly over the sides that have a player.
  const int sides = std::clamp(int(m_nTableSides), 1, SEATS);
  const int32_t stacks = GetTileCount() / (2 * sides);
  for (int side = 0; side < SEATS; ++side) counts[side] = side < sides ? stacks : 0;
}

int CDuoTableView::GetSideStackCount(int side) {
  std::array<int32_t, SEATS> counts{};
  GetWallStackCounts(counts.data());
  return side >= 0 && side < SEATS ? counts[size_t(side)] : 0;
}

int CDuoTableView::GetSideWallStart(int side) {
  // The wall's first half always lies before chair 1, whichever chair is the own one.
  const int own = OwnChair();
  const int opponentsSide = own == 0 ? 1 : own == 1 ? 0 : -1;
  return side == opponentsSide ? 2 * GetSideStackCount(0) : 0;
}

namespace {

// Depths of a stack's upper and lower tile: the left and right sides overlap along their length.
std::pair<int32_t, int32_t> StackDepths(int seat, int place) {
  switch (seat) {
    case 0: return {1400 - place, 1200 - place};
    case 1: return {1200, 1000};
    case 2: return {place + 1400, place + 1200};
    default: return {1600, 1400};
  }
}

}  // namespace

void CDuoTableView::BuildWall() {
  // A sprite still standing in the wall goes back to the pool first, or it would be lost to it.
  for (CMahjongTileSprite*& place : m_apWallTiles) {
    if (place != nullptr) place->Reset();
    place = nullptr;
  }
  const int32_t rowKind = GetGameData() != nullptr && GetGameData()->IsDoublingPhase() ? ROW_GAME : ROW_WALL;
  const int sides = std::clamp(int(m_nTableSides), 1, SEATS);
  for (int side = 0; side < sides; ++side) {
    const int seat = sides == CHAIRS ? (side == 0 ? SEAT_OPPOSITE : SEAT_OWN) : side;
    const int stacks = GetSideStackCount(side);
    const int first = GetSideWallStart(side);
    for (int stack = 0; stack < stacks; ++stack) {
      const int place = first + 2 * stack;
      if (place < 0 || place + 1 >= std::min(GetTileCount(), POOL_SIZE)) break;
      const auto [upperDepth, lowerDepth] = StackDepths(seat, place);
      for (int layer = 0; layer < 2; ++layer) {
        CMahjongTileSprite* sprite = FindFreeTileSprite();
        if (sprite == nullptr) return;  // the pool is empty: the rest of the wall stays empty
        sprite->m_nRowKind = rowKind;
        sprite->m_nSeat = seat;
        sprite->m_nRowSize = 2 * stacks;
        sprite->m_nIndex = 2 * stack + layer;
        sprite->m_nDepth = layer == 0 ? upperDepth : lowerDepth;
        m_apWallTiles[size_t(place + layer)] = sprite;
        sprite->Relayout();
      }
    }
  }
}

void CDuoTableView::DealHands() {
  // A sprite still in a hand place goes back to the pool before the place is emptied.
  for (auto& row : m_apHandTiles) {
    for (CMahjongTileSprite*& place : row) {
      if (place != nullptr) place->Reset();
      place = nullptr;
    }
  }
  for (int chair = 0; chair < m_nChairCount; ++chair) {
    const int seat = ChairToSeat(chair);
    if (seat < 0 || seat >= SEATS) continue;
    for (int place = 1; place < GetHandTileCount(); ++place) {
      CMahjongTileSprite* sprite = FindFreeTileSprite();
      if (sprite == nullptr) return;  // the pool ran dry: the remaining places stay empty
      sprite->m_nRowKind = ROW_HAND;
      sprite->m_bMovable = 1;
      sprite->m_nSeat = seat;
      sprite->m_nIndex = place;
      sprite->m_nRowSize = GetHandTileCount();
      m_apHandTiles[size_t(seat)][size_t(place)] = sprite;
    }
  }
}

void CDuoTableView::GiveDrawnTilePlace(int chair) {
  const int seat = ChairToSeat(chair);
  if (seat < 0 || seat >= SEATS) {
    WriteRunLog("table: the drawn tile of chair %d has no seat", chair);
    return;
  }
  CMahjongTileSprite*& place = m_apHandTiles[size_t(seat)][0];
  if (place == nullptr) place = FindFreeTileSprite();
  if (place == nullptr) return;
  place->m_bPlaced = 1;
  place->m_bMovable = 1;
  place->m_nSeat = seat;
  place->m_nIndex = 0;
  place->m_nRowKind = ROW_HAND;
  place->m_nRowSize = GetHandTileCount();
}

void CDuoTableView::ResetHands() {
  CDuoGameData* store = GetGameData();
  if (store == nullptr) return;
  if ((store->GetGameFlags() & GAME_FLAG_DISCARD_PHASE) != 0) GiveDrawnTilePlace(store->GetCurrentChair());
  if (store->IsExchangeOpen()) {
    for (int chair = 0; chair < CHAIRS; ++chair) {
      if (store->GetChairTileCount(chair) == GetHandTileCount()) GiveDrawnTilePlace(chair);
    }
  }
  if (GetApplication() != nullptr && GetApplication()->IsReplayMode()) return;
  auto& own = m_apHandTiles[SEAT_OWN];
  const int first = own[0] != nullptr ? 0 : 1;
  std::array<int32_t, HAND_PLACES> tiles;
  tiles.fill(-1);
  const bool lookerOn = GetApplication() != nullptr && GetApplication()->IsLookerOn();
  // A player's own tiles are the ones the store lists; never more than the hand has places.
  const int count = std::min(store->GetChairTileCount(OwnChair()),
                             lookerOn ? GetHandTileCount() : store->GetOwnTiles(tiles.data()));
  for (int i = 0; i < count && first + i < GetHandTileCount(); ++i) {
    CMahjongTileSprite* sprite = own[size_t(first + i)];
    if (sprite == nullptr) continue;
    if (lookerOn) {
      sprite->m_bMovable = 1;
      sprite->m_nTileId = TILE_NO_TILE;
    } else {
      sprite->m_bPlaced = 1;
      sprite->m_bFaceUp = 1;
      sprite->m_nTileId = tiles[size_t(i)];
    }
  }
}

// --- the game start from the table record

namespace {

// Words of the table record the game start reads (one word per chair where a list).
constexpr size_t RECORD_SCORE_RING = 0x1388;
constexpr size_t RECORD_SCORE_RING_BYTES = 960;
constexpr size_t RECORD_SCORE_TOTALS = 0x1748;
constexpr size_t RECORD_SCORE_TOTALS_BYTES = 32;
constexpr size_t RECORD_CHAIR_STATES = 0x1770;
constexpr size_t RECORD_TING_FLAGS = 0x17A8;
constexpr size_t RECORD_TING_OPTION = 0x17B0;
constexpr size_t RECORD_EXCHANGE_FEES = 0x1834;
constexpr size_t RECORD_EXCHANGE_WORDS2 = 0x183C;
constexpr size_t RECORD_EXCHANGE_LEVELS = 0x1844;
constexpr size_t RECORD_EXCHANGE_WORDS4 = 0x184C;
// A chair state with either bit has lost its connection.
constexpr int32_t CHAIR_STATE_OFFLINE = 0x20 | 0x08;
// The server's cue that a player's client has the game on its table; three zero words.
constexpr uint32_t TABLE_MSG_GAME_SHOWN = 19840325;
// The clock of the phases before play.
constexpr int32_t ROUND_CLOCK_SECONDS = 15;
using platform::RecordWord;

}  // namespace

void CDuoTableView::OnGameStart() {
  CDuoGameData* store = GetGameData();
  if (store == nullptr) return;
  // The store keeps only whole records (the notification refuses a shorter one), so every word
  // read here lies inside it.
  static_assert(info::SIGN_IN_SWITCH + 4 <= CDuoGameData::TABLE_INFO_BYTES);
  const std::span<const uint8_t> record = store->GetTableInfo();
  ShowGameStartWidgets(record);
  // The icon's place depends on whether a hand is played, as at the round's end: placed now, a
  // toggle of the side panel during the hand does not move it.
  LayoutTicketIcon();
  CloseBoardDetailPanels();
  for (int chair = 0; chair < CHAIRS; ++chair) {
    m_anExchangeFee[size_t(chair)] = RecordWord(record, RECORD_EXCHANGE_FEES + 4 * size_t(chair));
    m_anExchangeWord2[size_t(chair)] = RecordWord(record, RECORD_EXCHANGE_WORDS2 + 4 * size_t(chair));
    m_anExchangeLevel[size_t(chair)] = RecordWord(record, RECORD_EXCHANGE_LEVELS + 4 * size_t(chair));
    m_anExchangeWord4[size_t(chair)] = RecordWord(record, RECORD_EXCHANGE_WORDS4 + 4 * size_t(chair));
  }
  // The notification emptied the places without freeing their sprites: the pool takes them all back.
  FreeAllTileSprites();
  ClearTableTiles();
  RebuildWall();
  if (!store->IsGamePlaying()) {
    WriteRunLog("table: the table record holds no game in play; the table stays idle");
    RestoreSeatsAndHistory(record);
    return;
  }
  // A hand under way has no start, and waits for no opponent: the button and the waiting image
  // would stand over the own hand and the rivers.
  SetStartButtonShown(false);
  HideWaitSolo();
  if (store->IsExchangeOpen() || !store->IsDoublingPhase()) {
    // The record is past the doubling (and in play past the exchange): its choice buttons and the
    // banners that wait for the opponent's choice go, as the exchange deal and the deal's end
    // take them away.
    ShowDoubleChoiceButtons(0);
    ShowDoublingBanner(1, 0);
    if (!store->IsExchangeOpen()) ShowExchangeBanner(1, 0);
  }
  if (store->IsExchangeOpen()) {
    // Both phase flags set: the exchange is the later phase, so it wins.
    StartRoundClock();
    PlaceWindLabels();
    ShowWindLabels(1);
    ShowExchangeControls(1);
  } else if (store->IsDoublingPhase()) {
    // Nothing is dealt before both players have chosen.
    StartRoundClock();
    ShowDoubleChoiceButtons(1);
    return;
  } else {
    PlaceWindLabels();
    ShowWindLabels(1);
    ShowExchangeControls(0);
    RestoreTableState();
    ShowClock();
    RestoreTurnState();
    HideDoubleMarks();
  }
  RestoreTableTiles();
  ArrangeRestoredHand();
  for (int chair = 0; chair < CHAIRS; ++chair) {
    m_bTingDeclared[size_t(chair)] = RecordWord(record, RECORD_TING_FLAGS + 4 * size_t(chair));
  }
  std::copy_n(record.begin() + RECORD_TING_OPTION, m_PendingActionOption.size(), m_PendingActionOption.begin());
  if (IsTingDeclared(OwnChair())) {
    LayoutWinningTilePanel();
    ShowWinningTiles(1, -1);
  }
  RelayoutHandRow(SEAT_OPPOSITE);
  RelayoutHandRow(SEAT_OWN);
  // The right edge's buttons keep below the opposite row the record has just put on the table, as
  // at a deal's end; the exchange's buttons stand on the own hand it has just laid, as a layout puts them.
  EngineRect area{};
  GetAreaRect(&area);
  PlaceRightColumn(area);
  if (store->IsExchangeOpen()) LayoutPhaseButtons();
  RestoreSeatsAndHistory(record);
}

void CDuoTableView::RestoreSeatsAndHistory(std::span<const uint8_t> record) {
  RestoreBoardMarks(record);
  RestoreRoundHistory(record);
}

void CDuoTableView::RestoreRoundHistory(std::span<const uint8_t> record) {
  shell::CGameApp* app = GetApplication();
  if (app == nullptr) return;
  static_assert(RECORD_SCORE_TOTALS + RECORD_SCORE_TOTALS_BYTES <= CDuoGameData::TABLE_INFO_BYTES);
  // The rounds played before this one: the record numbers the hand in play from 1.
  const int64_t played = int64_t(RecordWord(record, info::HAND_NUMBER)) - 1;
  app->RestoreRoundHistory(record.subspan(RECORD_SCORE_RING, RECORD_SCORE_RING_BYTES),
                           record.subspan(RECORD_SCORE_TOTALS, RECORD_SCORE_TOTALS_BYTES),
                           int32_t(std::max<int64_t>(played, 0)));
}

void CDuoTableView::ShowGameStartWidgets(std::span<const uint8_t> record) {
  if (IsLookerOn()) {
    for (CImageButton* button : {m_pBtnTenRoundLottery, m_pBtnTenRoundLotteryTip}) ShowOrHide(button, false);
    return;
  }
  const std::array<uint8_t, 12> noData{};
  SendTableMessage(TABLE_MSG_GAME_SHOWN, int32_t(noData.size()), noData.data(), false);
  if (m_pBtnRecharge != nullptr) {
    m_pBtnRecharge->Show();
    m_pBtnRecharge->Invalidate();
  }
  if (RecordWord(record, info::RANKING_SWITCH) != 0) ShowRankingButton(1);
  if (RecordWord(record, info::SIGN_IN_SWITCH) != 0) ShowSignInIcon(true);
  // The icon opens what the worker has fetched: it starts with every game start, whatever the
  // hand's phase (a record of the doubling or between hands has no later step to start it).
  CreateSoapThread();
}

void CDuoTableView::RestoreTableTiles() {
  SyncWallWithTable();
  RestoreRivers();
  PlaceWindLabels();
  RestoreLastDiscard();
  RestoreFlowers();
  DealHands();
  ResetHands();
  RestoreMelds();
  ResetToolbar();
  MarkHandStarted();
}

void CDuoTableView::ArrangeRestoredHand() {
  const CDuoGameData* store = GetGameData();
  if (store == nullptr || store->IsDoublingPhase()) return;
  ShowGameInfo(1);
  UpdateTasksBar(0);
  auto& own = m_apHandTiles[SEAT_OWN];
  const bool drawn = HasDrawnTile(SEAT_OWN) != 0;
  ArrangeHand(own, drawn ? 0 : 1, GetLastMovableHandIndex(SEAT_OWN));
  if ((store->GetGameFlags() & GAME_FLAG_DISCARD_PHASE) == 0 || !drawn || CountFlowersInHand() == 0) return;
  // A flower in the hand is the tile to replace first: it takes the drawn tile's place.
  const int flower = FindFlowerInHand();
  if (flower > 0 && own[size_t(flower)] != nullptr && own[0] != nullptr) {
    std::swap(own[0], own[size_t(flower)]);
    std::swap(own[0]->m_nIndex, own[size_t(flower)]->m_nIndex);
  }
  EnableOnlyFlowers();
}

void CDuoTableView::RestoreBoardMarks(std::span<const uint8_t> record) {
  for (int chair = 0; chair < CHAIRS; ++chair) {
    auto* board = dynamic_cast<CDuoPlayerBoard*>(BoardOfChair(chair));
    if (board == nullptr) continue;
    const bool other = chair != OwnChair() || IsLookerOn();
    if (other && (RecordWord(record, RECORD_CHAIR_STATES + 4 * size_t(chair)) & CHAIR_STATE_OFFLINE) != 0) {
      board->ShowOffline(1);
    }
    board->ShowFlowerTiles();
    board->ShowTingMark(m_bTingDeclared[size_t(chair)] != 0 ? 1 : 0);
  }
}

void CDuoTableView::FreeAllTileSprites() {
  for (CMahjongTileSprite* sprite : m_apTileSprites) {
    if (sprite == nullptr || sprite->m_nRowKind == ROW_FREE) continue;
    sprite->Reset();
    sprite->Relayout();
  }
  m_apWallTiles.fill(nullptr);
  for (auto& row : m_apHandTiles) row.fill(nullptr);
  m_apLastDiscard.fill(nullptr);
  for (auto& river : m_apDiscardRiver) river.fill(nullptr);
}

// --- the deal's end and the clock

void CDuoTableView::PlaceClock() {
  EngineRect area{};
  GetAreaRect(&area);
  const int32_t cx = area.left + (area.right - area.left) / 2;
  const int32_t cy = area.top + (area.bottom - area.top) / 2;
  const CDuoGameData* store = GetGameData();
  // The doubling bit stays set through the exchange: the exchange is the later phase, so it wins.
  const bool exchange = store != nullptr && store->IsExchangeOpen();
  const bool doubling = !exchange && store != nullptr && store->IsDoublingPhase();
  const double handWidth = m_pClockHand != nullptr ? m_pClockHand->GetWidth() : 0.0;
  const double startWidth = m_pClockHandStart != nullptr ? m_pClockHandStart->GetWidth() : 0.0;
  // The hand's right edge stands on the centre line: the information board begins there.
  if (m_pClockHand != nullptr) {
    m_pClockHand->SetPosition(cx - int32_t(handWidth) / 2, cy - 35);
    m_pClockHand->Invalidate();
  }
  if (m_pClockHandStart != nullptr && (doubling || exchange)) {
    m_pClockHandStart->SetPosition(doubling ? cx : cx - int32_t(startWidth) / 2, cy - 35);
    m_pClockHandStart->Invalidate();
  }
  if (m_pClockDigits != nullptr) {
    // The digits sit on the middle of the clock picture in use.
    const int32_t x = doubling   ? cx - 2
                      : exchange ? cx - int32_t(startWidth) / 2 - 1
                                 : cx - int32_t(handWidth) / 2 - 1;
    m_pClockDigits->SetPosition(x, cy - 34);
    m_pClockDigits->Invalidate();
  }
}

void CDuoTableView::StartRoundClock() {
  CancelTask(m_hClockTask);
  PlaceClock();
  if (m_pClockHandStart != nullptr) {
    m_pClockHandStart->Show();
    m_pClockHandStart->Invalidate();
  }
  const EngineEvent tick{GetId(), EVENT_CLOCK_TICK, 0, 0};
  m_hClockTask = StartEventTimer(CLOCK_TICK_MS, 0, &tick);
  if (m_pClockDigits != nullptr) m_pClockDigits->Show();
  if (m_pClockHand != nullptr) m_pClockHand->Hide();
  PlaceClock();
  SetClock(ROUND_CLOCK_SECONDS);
}

void CDuoTableView::OnDealDone() {
  FlashFrameWindow();
  ShowExchangeBanner(0, 0);
  PlaceClock();
  EngineRect area{};
  GetAreaRect(&area);
  PlaceRightColumn(area);
  RestoreTableState();
  for (int chair = 0; chair < CHAIRS; ++chair) {
    if (auto* board = dynamic_cast<CDuoPlayerBoard*>(BoardOfChair(chair))) board->ShowFlowerTiles();
  }
  ShowClock();
  RestoreTurnState();
  ResetToolbar();
  HideDoubleMarks();
}

void CDuoTableView::HideDoubleMarks() {
  // The doubling's words belong to the doubling and the exchange: play begins without them.
  for (int seat : {SEAT_OPPOSITE, SEAT_OWN}) {
    if (auto* board = dynamic_cast<CDuoPlayerBoard*>(m_apPlayerBoards[size_t(seat)])) board->ShowDoubleMark(0, 0);
  }
}

int32_t CDuoTableView::OnTableTaskEvent(EngineEvent* ev) {
  if (ev->eventId != EVENT_DEAL_DONE) return CMahjongTableView::OnTableTaskEvent(ev);
  OnExchangeDealShown();
  return 1;
}

void CDuoTableView::OnExchangeDealShown() {
  // The deal of the exchange phase is on the table: the tiles to give away are picked now; play
  // begins when both exchanges are in.
  ShowExchangeControls(1);
  if (m_pExchangeButton != nullptr) m_pExchangeButton->Enable(false);
  AnimateSortHand();
  RebindHandClicks();
  StartRoundClock();
  PlaceWindLabels();
  ShowWindLabels(1);
  ShowGameInfo(1);
  ShowExchangeBanner(0, 1);
  const CDuoGameData* store = GetGameData();
  for (int chair = 0; chair < CHAIRS && store != nullptr; ++chair) {
    auto* board = dynamic_cast<CDuoPlayerBoard*>(BoardOfChair(chair));
    if (board == nullptr) continue;
    std::array<int32_t, CDuoGameData::MAX_FLOWERS> flowers{};
    const int count = store->GetFlowers(chair, flowers);
    board->ShowFlowerTiles();
    for (int i = 0; i < count && i < int(flowers.size()); ++i) {
      const int32_t flower = flowers[size_t(i)];
      if (!IsFlowerTile(flower)) continue;
      const EngineEvent shown{GetId(), EVENT_FLOWER_SHOWN, uintptr_t(chair), uintptr_t(flower)};
      board->PlayFlowerMark(flower - FIRST_FLOWER_TILE, &shown);
    }
  }
}

// --- between hands

void CDuoTableView::PrepareNextHand() {
  const shell::CGameApp* app = GetApplication();
  if (app != nullptr && app->IsMatchMode()) return;
  ResetForNewRound();
  if (IsPlayer()) ShowStartButton();
}

void CDuoTableView::RestartHand() {
  const shell::CGameApp* app = GetApplication();
  if (IsGameRunning() || !IsPlayer() || (app != nullptr && app->IsReplayMode())) return;
  ResetForNewRound();
  ShowSeatedChairs(true);
  OnStartButton();
}

void CDuoTableView::ShowToolbarButtons() { ResetToolbar(); }

void CDuoTableView::ShowStartButton() {
  if (m_pBtnStart == nullptr) return;
  m_pBtnStart->Show();
  m_pBtnStart->Invalidate();
}

void CDuoTableView::CreateSoapThread() {
  if (duoLinks_.services == nullptr || IsLookerOn()) return;
  // Without the service's address there is nothing to ask.
  const std::string base = CheckinBaseUrl(shell::GetCheckinBase());
  if (base.empty()) return;
  const uint32_t userId = GetOwnUserId();
  const CheckinIdentity identity{base, int32_t(userId), duoLinks_.services->GetSeatDisplayName(OwnChair()),
                                 duoLinks_.services->GetMachineUniqueId() + std::to_string(int32_t(userId))};
  if (!GetActivities()->StartSignInWorker(identity, PosterForWorkers())) WriteDailyLog("Start SoapThread Failed.");
}

void CDuoTableView::ResetTable() {
  CloseBoardDetailPanels();
  ShowOrHide(m_pResultPanel, false);
  HideLotteryBoard();
  HideRankingBoard();
  ResetForNewRound();
  ClearRoundState();
  ClearTableTiles();
  ResetTurnState();
  MarkHandEnded();
  HideClock();
  HideWaitSolo();
  // A phase's banner still waiting on the opponent stops its animation too.
  ShowDoublingBanner(0, 0);
  ShowExchangeBanner(0, 0);
  SetStartButtonShown(false);
  SetAutoPlayState(0);
  m_nAutoPlayStepCount = 0;
  m_bActionPending = 0;
  m_nClockExpiredTicks = 0;
  m_nTingAutoTicks = 0;
  for (CMahjongPlayerBoard* board : m_apPlayerBoards) {
    if (board != nullptr) board->Clear();
  }
}

}  // namespace table
