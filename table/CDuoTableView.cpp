/*
 * Adapts the family's table view to two chairs. It maps chairs to the two seats in use, keeps the
 * player's own action options, places the replay panel and carries level records from the network
 * into the seat's player record and then to its board. Chair numbers come from the game, while
 * boards are indexed by seat, so ChairToSeat() stands between them. The other operations pass
 * their name to NotBuiltYet(), and those with a result return a fixed value.
 */
#include "table/CDuoTableView.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/core/EngineLog.h"
#include "net/CReplayPanel.h"
#include "platform/LittleEndian.h"
#include "shell/GameApp.h"
#include "table/CDuoGameData.h"
#include "table/CDuoPlayerBoard.h"
#include "table/CDuoRequestClient.h"
#include "table/NotBuiltYet.h"

namespace table {

namespace {

// Picks the five links the family view takes, in the order its structure expects.
TableViewLinks FamilyLinks(const DuoTableLinks& links) {
  return {links.app, links.services, links.requests, links.store, links.replayHost};
}

}  // namespace

// The base is built before duoLinks_, so its links must come from the parameter. The chair count
// set here drives OppositeChair() and the range check in OnLevelUpdate().
CDuoTableView::CDuoTableView(const DuoTableLinks& links) : CMahjongTableView(FamilyLinks(links)), duoLinks_(links) {
  m_nChairCount = CHAIRS;
  m_nTableSides = CHAIRS;
}

CDuoTableView::~CDuoTableView() = default;

// --- two chairs

void CDuoTableView::GetOtherTwo(int index, int& first, int& second) const {
  static constexpr int kOthers[3][2] = {{2, 1}, {0, 2}, {0, 1}};
  if (index >= 0 && index <= 2) {
    first = kOthers[index][0];
    second = kOthers[index][1];
  }
  first = 1;
}

// Only seats 3 (the own one) and 1 are used, so a step either way from one leads to the other; a
// seat other than 3 gives 3.
int CDuoTableView::NextSeat(int seat) const { return seat == 3 ? 1 : 3; }

int CDuoTableView::PrevSeat(int seat) const { return seat == 3 ? 1 : 3; }

int CDuoTableView::OppositeSeat(int seat) const { return PrevSeat(seat); }

int CDuoTableView::ChairToSeat(int chair) const {
  // The own chair is tested first, so the player sits at seat 3 whichever chair the game gave.
  // With own chair 1, chair 1 gives 3, chair 0 gives 1 and chair 2 gives -1.
  if (chair == OwnChair()) return 3;
  return chair == 0 || chair == 1 ? 1 : -1;
}

// With two chairs, 0 gives 1 and 1 gives (1 + 1) % 2 = 0.
int CDuoTableView::OppositeChair(int chair) const { return (chair + 1) % m_nChairCount; }

// --- the game level's share of the sink and the client

int CDuoTableView::StoreActionOptions(int chair, int count, const uint8_t* records) {
  // Options of another chair leave the stored ones untouched. The answer is 1 on every path, so it
  // does not tell whether anything was stored.
  if (chair != OwnChair()) return 1;
  // An empty offer clears the count only; the old bytes stay in place, so readers must go by
  // m_nActionOptionCount.
  if (count <= 0 || records == nullptr) {
    m_nActionOptionCount = 0;
    return 1;
  }
  // Never more than the view has places for.
  m_nActionOptionCount = std::min(count, int(MAX_ACTION_OPTIONS));
  // Records lie back to back, record i starting at i * ACTION_OPTION_BYTES. No byte length is
  // passed in, so the caller must supply as many whole records as it counts.
  for (int i = 0; i < m_nActionOptionCount; ++i) {
    std::memcpy(m_ActionOptions[size_t(i)].data(), records + size_t(i) * ACTION_OPTION_BYTES, ACTION_OPTION_BYTES);
  }
  NotBuiltYet("CDuoTableView::StoreActionOptions (ready-hand button)");
  return 1;
}

void CDuoTableView::OnCreate() {
  NotBuiltYet("CDuoTableView::OnCreate");
  // Of the view's children only the replay panel is built so far (it
  // exists in replay mode only).
  CreateReplayPanel();
}

void CDuoTableView::CreateReplayPanel() {
  // The base makes the panel, so GetReplayPanel() is asked only afterwards; it may still be null.
  CMahjongTableView::CreateReplayPanel();
  net::CReplayPanel* panel = GetReplayPanel();
  // Outside replay mode, or without an application to ask, the panel is left just as the base made
  // it.
  if (panel == nullptr || duoLinks_.app == nullptr || !duoLinks_.app->IsReplayMode()) return;
  panel->SetPosition(REPLAY_PANEL_CENTRE, REPLAY_PANEL_CENTRE);
  panel->SetTopmost();
  panel->Show();
  // Set last, so that this depth stands whatever the calls before it chose.
  panel->SetZ(REPLAY_PANEL_TOP_DEPTH);
}
int32_t CDuoTableView::HandleEvent(EngineEvent* ev) {
  NotBuiltYet("CDuoTableView::HandleEvent");
  // Names CGameView explicitly, so the event does not pass through a handler of CMahjongTableView.
  return CGameView::HandleEvent(ev);
}
// From here to OnFlower() the bodies do not call a base-class version either, so nothing that one
// would set up takes place.
void CDuoTableView::Layout() { NotBuiltYet("CDuoTableView::Layout"); }
void CDuoTableView::OnInitDone() { NotBuiltYet("CDuoTableView::OnInitDone"); }
void CDuoTableView::ResetForNewRound() { NotBuiltYet("CDuoTableView::ResetForNewRound"); }
void CDuoTableView::OnGameStart() { NotBuiltYet("CDuoTableView::OnGameStart"); }
void CDuoTableView::RequestSubsidyConfig() { NotBuiltYet("CDuoTableView::RequestSubsidyConfig"); }
void CDuoTableView::RequestSubsidy(int, int) { NotBuiltYet("CDuoTableView::RequestSubsidy"); }
void CDuoTableView::CreateTileSprites() { NotBuiltYet("CDuoTableView::CreateTileSprites"); }
void CDuoTableView::CreatePlayerBoards(int) { NotBuiltYet("CDuoTableView::CreatePlayerBoards"); }
void CDuoTableView::CreateActionButtons() { NotBuiltYet("CDuoTableView::CreateActionButtons"); }
void CDuoTableView::CreateToolbar() { NotBuiltYet("CDuoTableView::CreateToolbar"); }
void CDuoTableView::CreatePanels() { NotBuiltYet("CDuoTableView::CreatePanels"); }
void CDuoTableView::CreateInputCatcher() { NotBuiltYet("CDuoTableView::CreateInputCatcher"); }
void CDuoTableView::LoadAiWeights() { NotBuiltYet("CDuoTableView::LoadAiWeights"); }
void CDuoTableView::ShowRoundHeader() { NotBuiltYet("CDuoTableView::ShowRoundHeader"); }
void CDuoTableView::OnRoundEnd(net::Bytes) { NotBuiltYet("CDuoTableView::OnRoundEnd"); }
void CDuoTableView::ClearTableTiles() { NotBuiltYet("CDuoTableView::ClearTableTiles"); }
void CDuoTableView::RefreshSeatBoards() { NotBuiltYet("CDuoTableView::RefreshSeatBoards"); }
void CDuoTableView::ShowWinningTiles(int, int) { NotBuiltYet("CDuoTableView::ShowWinningTiles"); }
void CDuoTableView::ShowWinHint(int) { NotBuiltYet("CDuoTableView::ShowWinHint"); }
void CDuoTableView::SetWinHintValues(int32_t, int32_t) { NotBuiltYet("CDuoTableView::SetWinHintValues"); }
void CDuoTableView::ShowOpponentCanWin(int32_t) { NotBuiltYet("CDuoTableView::ShowOpponentCanWin"); }
void CDuoTableView::OnTingDeclared(net::Bytes) { NotBuiltYet("CDuoTableView::OnTingDeclared"); }
void CDuoTableView::OnTingVoice(int32_t) { NotBuiltYet("CDuoTableView::OnTingVoice"); }
void CDuoTableView::OnDoubleChosen(net::Bytes) { NotBuiltYet("CDuoTableView::OnDoubleChosen"); }
void CDuoTableView::OnExchangePhaseDealt() { NotBuiltYet("CDuoTableView::OnExchangePhaseDealt"); }
void CDuoTableView::OnTilesExchanged(net::Bytes, int, const int32_t*) {
  NotBuiltYet("CDuoTableView::OnTilesExchanged");
}
void CDuoTableView::ShowDoublingOffer(int32_t, int32_t) { NotBuiltYet("CDuoTableView::ShowDoublingOffer"); }
void CDuoTableView::OnTileDiscarded(net::Bytes) { NotBuiltYet("CDuoTableView::OnTileDiscarded"); }
void CDuoTableView::OnFlower(net::Bytes) { NotBuiltYet("CDuoTableView::OnFlower"); }

// --- activities

void CDuoTableView::UpdateLotteryProgress(net::Bytes) { NotBuiltYet("CDuoTableView::UpdateLotteryProgress"); }
void CDuoTableView::OnBigWinnerRowsDone(net::Bytes) { NotBuiltYet("CDuoTableView::OnBigWinnerRowsDone"); }
void CDuoTableView::OnChestOpened(net::Bytes) { NotBuiltYet("CDuoTableView::OnChestOpened"); }
void CDuoTableView::ShowRankingBoard(net::Bytes) { NotBuiltYet("CDuoTableView::ShowRankingBoard"); }
// Works in three stages: read the record, store its figures in the seat, refresh the board. Each
// stage can end the call, so figures may be stored even when there is no board to show them.
void CDuoTableView::OnLevelUpdate(net::Bytes record) {
  // The level record as read: words 0 user id, 3 chair, 7 level, 8
  // experience; a short record reads as zeros.
  constexpr size_t LEVEL_INFO_BYTES = 68;
  std::array<uint8_t, LEVEL_INFO_BYTES> info{};
  // Copies at most 68 bytes. A record of 20 bytes fills words 0 to 4, so the user and chair are
  // real while level and experience read as 0; bytes beyond 68 are ignored.
  std::copy_n(record.begin(), std::min(record.size(), info.size()), info.begin());
  // Word 7 is read from bytes 28 to 31, low byte first. The signed result lets a chair of -1 show
  // as negative and fail the check below. An index must stay below 17, the words in the buffer.
  const auto word = [&info](size_t index) { return int32_t(platform::ReadLe32(info.data() + 4 * index)); };
  const int32_t userId = word(0);
  const int32_t chair = word(3);
  shell::CGameApp* app = duoLinks_.app;
  if (app == nullptr) return;
  // Must come before the chair is used to look up a user or a seat, since the number comes
  // straight from the record.
  if (chair < 0 || chair >= m_nChairCount) {
    WriteRunLog("table: level record of chair %d skipped: not a chair of the table", chair);
    return;
  }
  // Looking on changes two things: the record is taken without comparing users, and the level
  // title is not updated.
  const bool lookerOn = app->IsLookerOn();
  // A player takes figures only for the user now in the chair.
  if (!lookerOn && userId != app->GetSeatUserId(chair)) return;
  // A reference, so the figures land in the application's own record and outlast this view's
  // boards.
  shell::PlayerRecord& seat = app->Seat(chair);
  seat.level = word(7);
  seat.levelExperience = word(8);
  // Set even when the figures are 0, which a short record also gives, so the level alone does not
  // show whether a record has come.
  seat.levelKnown = 1;
  // The board is found by seat, not chair: with own chair 0, chair 0 leads to board 3 and chair 1
  // to board 1.
  const int seatIndex = ChairToSeat(chair);
  if (seatIndex < 0 || seatIndex >= SEATS) return;
  // Null both for an empty place and for a board of another type; either way the stored figures
  // remain.
  auto* board = dynamic_cast<CDuoPlayerBoard*>(m_apPlayerBoards[size_t(seatIndex)]);
  if (board == nullptr) return;
  // The title comes before the tip, and both after the seat's record is filled, so a board that
  // reads the record finds the new figures.
  if (!lookerOn) board->UpdateLevelTitle(chair, seat.level, seat.levelExperience);
  board->ShowDetailTip();
}
// From here to OnLotteryInfo() no argument is read and no member of the view changes.
void CDuoTableView::SetTicketCount(int32_t) { NotBuiltYet("CDuoTableView::SetTicketCount"); }
void CDuoTableView::OnTicketsGained(int32_t) { NotBuiltYet("CDuoTableView::OnTicketsGained"); }
void CDuoTableView::OnTicketExchangeReply(int32_t) { NotBuiltYet("CDuoTableView::OnTicketExchangeReply"); }
void CDuoTableView::OnPrizeList(net::Bytes) { NotBuiltYet("CDuoTableView::OnPrizeList"); }
void CDuoTableView::OnTicketsConverted(net::Bytes) { NotBuiltYet("CDuoTableView::OnTicketsConverted"); }
void CDuoTableView::OnRecentExchanges(net::Bytes) { NotBuiltYet("CDuoTableView::OnRecentExchanges"); }
void CDuoTableView::OnLotteryChances(int32_t) { NotBuiltYet("CDuoTableView::OnLotteryChances"); }
void CDuoTableView::OnLotteryResult(net::Bytes) { NotBuiltYet("CDuoTableView::OnLotteryResult"); }
void CDuoTableView::OnLotteryAvailability(net::Bytes) { NotBuiltYet("CDuoTableView::OnLotteryAvailability"); }
void CDuoTableView::OnLotteryInfo(net::Bytes) { NotBuiltYet("CDuoTableView::OnLotteryInfo"); }

// --- the game's own operations

void CDuoTableView::ShowResultPanel() { NotBuiltYet("CDuoTableView::ShowResultPanel"); }
int32_t CDuoTableView::PickAutoDiscard() {
  NotBuiltYet("CDuoTableView::PickAutoDiscard");
  // A fixed answer: the hand is not looked at.
  return -1;
}
int32_t CDuoTableView::ScoreHandWithout(int32_t) {
  NotBuiltYet("CDuoTableView::ScoreHandWithout");
  // The same 0 for each argument, so comparing the results of two calls ends in a tie.
  return 0;
}
void CDuoTableView::ToggleLotteryBoard() { NotBuiltYet("CDuoTableView::ToggleLotteryBoard"); }
void CDuoTableView::OnOpenChestButton() { NotBuiltYet("CDuoTableView::OnOpenChestButton"); }
void CDuoTableView::OpenShopPage() { NotBuiltYet("CDuoTableView::OpenShopPage"); }
void CDuoTableView::HideLotteryBoard() { NotBuiltYet("CDuoTableView::HideLotteryBoard"); }
void CDuoTableView::ToggleRankingBoard() { NotBuiltYet("CDuoTableView::ToggleRankingBoard"); }
void CDuoTableView::HideRankingBoard() { NotBuiltYet("CDuoTableView::HideRankingBoard"); }
// OnLevelUpdate() does not depend on this call: it keeps no note of a request and takes a record
// whenever one arrives.
void CDuoTableView::RequestLevelInfo() { NotBuiltYet("CDuoTableView::RequestLevelInfo"); }
void CDuoTableView::CreateSignInPanel() { NotBuiltYet("CDuoTableView::CreateSignInPanel"); }
void CDuoTableView::ToggleSignInPanel() { NotBuiltYet("CDuoTableView::ToggleSignInPanel"); }
void CDuoTableView::HideSignInPanel() { NotBuiltYet("CDuoTableView::HideSignInPanel"); }

}  // namespace table
