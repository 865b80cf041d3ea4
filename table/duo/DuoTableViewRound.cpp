#include <algorithm>
#include <array>
#include <string>

#include "engine/controls/CImageButton.h"
#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/ObjectVisibility.h"
#include "net/GameAppServices.h"
#include "net/MahjongRequestClient.h"
#include "net/RequestRecord.h"
#include "platform/LittleEndian.h"
#include "shell/app/AppPrompts.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "shell/frame/GameView.h"
#include "table/data/CDuoGameData.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/duo/CDuoTableView.h"
#include "table/boards/CGameResultPanel.h"

namespace table {

// The two-player view's round: its start (header line, reset, doubling choice and clock), its end
// (hands laid open, voices, settlement, activity widgets, timers) and the start button between.

namespace {

// Words of the hand result.
constexpr size_t RESULT_WINNERS = 0x204;
constexpr size_t RESULT_THROWING_CHAIR = 0x214;
constexpr size_t RESULT_WINNING_CHAIR = 0x218;
constexpr size_t RESULT_WINNING_TILE = 0x21C;
constexpr size_t RESULT_SILENT_END = 0x22C;
// The settlement panel marks a winner's seat with this state while its level-up shows; it shows
// the start button itself afterwards.
constexpr int32_t SEAT_STATUS_LEVEL_UP = 4;
constexpr int32_t VOICE_WIN_ON_DISCARD = 11;
// The advert page's link that reloads its ranking.
constexpr const char* ADVERT_RANKING_REFRESH = "刷新排名";

using platform::RecordWord;

}  // namespace

// --- the round start

void CDuoTableView::ShowRoundHeader() {
  m_bExchangeSorting = 0;
  FlashFrameWindow();
  CloseBoardDetailPanels();
  // A ten-round board opened between hands would lie over both rivers of the new hand.
  HideLotteryBoard();
  AddRoundHeaderLine();
  LeaveEndedHand();
  // A looker-on's see-cards buttons by phase; a player's tool strip, slid in during the last hand, slides
  // out: on a narrow table it reaches the own hand's first tile and the big winners' tab.
  if (IsLookerOn() || (m_pSkillPanel != nullptr && m_pSkillPanel->IsShown() != 0)) ResetToolbar();
  ShowWindLabels(0);
  // Whatever the last hand left on the table goes back to the pool before the new wall takes it.
  FreeAllTileSprites();
  ClearTableTiles();
  RebuildWall();
  HideWaitSolo();
  MarkHandStarted();
  ShowDoublingBanner(0, 1);
  RefreshAdvertRanking();
  ShowDoubleChoiceButtons(1);
  StartRoundClock();
  ClearRoundState();
}

void CDuoTableView::CloseBoardDetailPanels() {
  for (CMahjongPlayerBoard* board : m_apPlayerBoards) {
    if (auto* duo = dynamic_cast<CDuoPlayerBoard*>(board)) duo->HideLevelPanel();
  }
}

void CDuoTableView::RefreshPlayerBoards() {
  for (int seat : {SEAT_OWN, SEAT_OPPOSITE}) {
    if (m_apPlayerBoards[size_t(seat)] != nullptr) m_apPlayerBoards[size_t(seat)]->ShowDetailTip();
  }
}

void CDuoTableView::AddRoundHeaderLine() {
  const shell::CGameApp* app = GetApplication();
  net::IGameApp* services = TableLinks().services;
  const CDuoGameData* store = GetGameData();
  if (services == nullptr || store == nullptr || (app != nullptr && app->IsReplayMode())) return;
  if (app != nullptr && app->IsMatchMode() && app->GetEliminationRound() > 0) {
    services->AddChatLine(
        net::FormatText(" <c=%d><size=16>淘汰赛第%s轮\r\n", 255, GetChineseNumeral(app->GetEliminationRound()).c_str()));
  } else if (store->IsSilverGame()) {
    services->AddChatLine(net::FormatText("\r\n<size=12>【第%d局】基础银：<c=255>%d<>两\r\n", store->GetHandNumber(),
                                          store->GetBaseSilver()));
  } else {
    services->AddChatLine(net::FormatText("\r\n<size=12>【第%d局】基础分：<c=255>%d<>分\r\n", store->GetHandNumber(),
                                          store->GetBaseScore()));
  }
}

// The side panel's advert page shows a ranking only once the game server named its address.
void CDuoTableView::RefreshAdvertRanking() {
  const shell::CGameApp* app = GetApplication();
  if (app == nullptr || app->GetNoticeText().empty()) return;
  if (auto* advert = dynamic_cast<shell::AdvertBarView*>(FindObjectByName(shell::ADVERT_BAR_NAME))) {
    advert->ClickPageElement(ADVERT_RANKING_REFRESH);
  }
}

void CDuoTableView::LeaveEndedHand() {
  SetStartButtonShown(false);
  // The last hand's settlement goes with it, also when the player has not closed it.
  if (m_pResultPanel != nullptr && m_pResultPanel->IsShown() != 0) ResetForNewRound();
}

void CDuoTableView::SayStartRefused(const std::string& why) {
  net::IGameApp* services = TableLinks().services;
  // A refusal with its own box (too little or too much silver) leaves no text.
  if (why.empty() || startRefusalSaid_ || services == nullptr) return;
  startRefusalSaid_ = true;
  services->AddChatLine(net::FormatText(" <z=kv系统通知><c=255>%s\r\n", why.c_str()));
}

void CDuoTableView::ClearRoundState() {
  m_bExchangeSorting = 0;
  startRefusalSaid_ = false;
  // A win offered on a discard of the last hand is no offer of this one.
  m_bWinOnDiscard = 0;
  m_bExchanged.fill(0);
  m_abDoubleChosen.fill(0);
  m_bTingDeclared.fill(0);
  for (auto& option : m_ActionOptions) option.fill(0);
  m_nActionOptionCount = 0;
  m_PendingActionOption.fill(0);
  m_nOfferedWinningShape = -1;
  m_anExchangeFee.fill(0);
  m_anExchangeWord2.fill(0);
  m_anExchangeLevel.fill(0);
  m_anExchangeWord4.fill(0);
}

// --- the round end

void CDuoTableView::OnRoundEnd(net::Bytes) {
  const CDuoGameData* store = GetGameData();
  if (store == nullptr) return;
  const std::span<const uint8_t> result = store->GetHandResult();
  // No hand is played now: the boards show their players' level panels before the settlement's boards
  // take their places beside them.
  RefreshPlayerBoards();
  ShowResultPanel();
  FlashFrameWindow();
  if (RecordWord(result, RESULT_SILENT_END) == 0) PlayTableSound("SndTanPai");
  HideClock();
  ShowClaimButtonSet(0);
  ShowGameInfo(0);
  // A hand may end while the ready-hand board is up (the opponent leaves during the own turn).
  EndTingSelection();
  DeselectAll();
  LayOpenHands(result);
  SettleLastDiscards(result);
  // The boards shown above took their places beside the standing hands and the rivers as they were.
  if (m_pResultPanel != nullptr) m_pResultPanel->Layout();
  PlayWinVoice(result);
  // The icon's place depends on whether a hand is played.
  LayoutTicketIcon();
  UpdateTasksBar(0);
  ShowWinHint(0);
  HideOpponentCanWin();
  ShowExchangeControls(0);
  ShowDoubleChoiceButtons(0);
  HideWinningTilePanel();
  ShowOrHide(m_pBtnWinTilesShow, false);
  OfferNextRound(RecordWord(result, RESULT_WINNING_CHAIR));
  RefreshAdvertRanking();
  for (int seat : {SEAT_OPPOSITE, SEAT_OWN}) {
    if (auto* board = dynamic_cast<CDuoPlayerBoard*>(m_apPlayerBoards[size_t(seat)])) board->ShowTingMark(0);
  }
  MarkHandEnded();
  RestartLotteryTimer();
  ShowRoundEndWidgets(store->GetTableInfo());
  if (activities_) activities_->OnHandEnd();
  ScheduleAutoRefillCheck();
}

void CDuoTableView::LayOpenHands(std::span<const uint8_t> result) {
  const CDuoGameData* store = GetGameData();
  const int32_t winningTile = RecordWord(result, RESULT_WINNING_TILE);
  for (int chair = 0; chair < std::min(int(m_nChairCount), CHAIRS); ++chair) {
    const int seat = ChairToSeat(chair);
    if (seat < 0 || seat >= SEATS) continue;
    std::array<int32_t, HAND_PLACES> tiles;
    tiles.fill(-1);
    store->GetChairTiles(chair, tiles.data());
    if (RecordWord(result, RESULT_WINNERS + 4 * size_t(chair)) > 0) {
      if (store->TestResultFlag2000000()) {
        // The winning tile lies beside the hand, not in it.
        auto found = std::find(tiles.begin(), tiles.end(), winningTile);
        if (found != tiles.end()) {
          std::copy(found + 1, tiles.end(), found);
          tiles.back() = -1;
        }
      }
      ShowRowFaceUp(seat, tiles.data());
      ShowSingleTile(seat, winningTile);
    } else if (HasDrawnTile(seat)) {
      ShowRowFaceUpFromZero(seat, tiles.data());
    } else {
      ShowRowFaceUp(seat, tiles.data());
    }
    RelayoutHandRow(seat);
  }
}

// A hand ends on a discard that no draw follows to settle: it would lie
// large over the hands laid open. One rule for every end: the discard won
// on leaves the middle (it lies beside the winner's hand), any other joins
// its river.
void CDuoTableView::SettleLastDiscards(std::span<const uint8_t> result) {
  const bool wonOnDiscard = RecordWord(result, RESULT_WINNING_CHAIR) != -1 &&
                            RecordWord(result, RESULT_THROWING_CHAIR) != -1;
  const int32_t winningTile = RecordWord(result, RESULT_WINNING_TILE);
  for (int seat = 0; seat < SEATS; ++seat) {
    CMahjongTileSprite* last = m_apLastDiscard[size_t(seat)];
    if (wonOnDiscard && last != nullptr && last->m_nTileId == winningTile) {
      m_apLastDiscard[size_t(seat)] = nullptr;
      ReturnToPool({last});
    } else {
      MoveLastDiscardToRiver(seat);
    }
  }
}

void CDuoTableView::PlayWinVoice(std::span<const uint8_t> result) {
  const int32_t winner = RecordWord(result, RESULT_WINNING_CHAIR);
  if (winner == -1) return;  // a drawn hand
  const int seat = SeatOfChair(winner, "winning");
  if (seat < 0) return;
  const bool selfDrawn = RecordWord(result, RESULT_THROWING_CHAIR) == -1;
  PlayVoice(seat, selfDrawn ? "zimo" : GetActionVoiceName(VOICE_WIN_ON_DISCARD));
}

void CDuoTableView::OfferNextRound(int32_t winner) {
  shell::CGameApp* app = GetApplication();
  if (app == nullptr || app->IsMatchMode()) return;
  // A hand without a winner has no seat whose level-up could hold the button back.
  if (winner < 0 || winner >= CHAIRS) {
    if (IsPlayer()) ShowStartButton();
    return;
  }
  shell::PlayerRecord& seat = app->Seat(winner);
  if (IsPlayer() && seat.status != SEAT_STATUS_LEVEL_UP) ShowStartButton();
  seat.status = 0;
}

void CDuoTableView::RestartLotteryTimer() {
  if (m_hLotteryTimer == 0) return;
  CancelTask(m_hLotteryTimer);
  m_hLotteryTimer = 0;
  const net::IGameApp* services = TableLinks().services;
  if (services != nullptr && services->IsRoomOption2()) return;
  const EngineEvent due{GetId(), EVENT_LOTTERY_TIMER, 0, 0};
  m_hLotteryTimer = StartTimer(LOTTERY_TIMER_MS, &due);
}

void CDuoTableView::ShowRoundEndWidgets(std::span<const uint8_t> record) {
  if (RecordWord(record, info::SUBSIDY_SWITCH) != 0 && RecordWord(record, info::SUBSIDY_ACTIVITY) > 0) {
    ShowSubsidyButton(1);
    if (IsPlayer()) RaiseSubsidyFlag();
  }
  if (RecordWord(record, info::RANKING_SWITCH) != 0) ShowRankingButton(1);
  if (RecordWord(record, info::SIGN_IN_SWITCH) != 0) ShowSignInIcon(true);
}

// --- the start button

void CDuoTableView::OnStartButton() {
  m_nAutoPlayStepCount = 0;
  const CDuoGameData* store = GetGameData();
  if (IsLookerOn() || (store != nullptr && store->IsGamePlaying())) return;
  // The subsidy offer is answered first.
  if (shell::SubsidyAutoFlag() == 1) return;
  net::CMahjongRequestClient* requests = TableLinks().requests;
  if (requests == nullptr) return;
  std::string error;
  if (requests->Request201165(error) != 1) {
    SayStartRefused(error);
    return;
  }
  startRefusalSaid_ = false;
  ShowSubsidyButton(0);
  SetStartButtonShown(false);
  ResetForNewRound();
  ShowSeatedChairs(true);
  const net::IGameApp* services = TableLinks().services;
  if (services != nullptr && services->IsRoomOption40() && services->IsRoomOption80()) {
    // These rooms start by the check alone.
    const shell::CGameApp* app = GetApplication();
    if (requests->Request201165(error) == 1 || (app != nullptr && app->IsOffline())) m_nAutoPlayStepCount = 0;
    return;
  }
  RequestStartOrQuit();
}

}  // namespace table
