/*
 * Takes the server's notifications for the two-player table and passes them to the store, the view
 * and the activities. Dispatch first asks whether the record suits the present hand position, then
 * resets the store if the notification starts a new count of hands, then calls the handler; an id
 * it does not know goes to the Mahjong level. False from a handler means an unfit record, which is
 * logged, while a record that is dropped or ignored counts as handled. Hand start, doubling choice
 * and exchange write the store before they call the view.
 */
#include "table/data/CDuoNotifySink.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/EngineLog.h"
#include "net/GameAppServices.h"
#include "rules/TileModel.h"
#include "shell/app/GameApp.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/DuoViewCalls.h"
#include "table/data/HandProgress.h"
#include "table/data/OpponentQuit.h"

namespace table {

namespace {

// The application's round result is the head of the hand result, word for word.
static_assert(std::endian::native == std::endian::little);
// OnRoundResult copies this many bytes after checking only the hand result's length, so the
// structure has to lie within it.
static_assert(sizeof(shell::RoundResult) <= CDuoGameData::HAND_RESULT_BYTES);

// Words each handler reads, so that it checks the record before reading any.
constexpr size_t kDiscardBytes = 27 * 4;  // up to the tile, word 26
// Five words stand before the part the Mahjong level is given. Words of that part are counted from
// here, so its word 1 is word 6 of the record.
constexpr size_t kDiscardForwardOffset = 5 * 4;
constexpr size_t kDrawBytes = 11 * 4;     // up to the amount, word 10
constexpr size_t kKongBytes = 19 * 4;     // word 18
constexpr size_t kFlowerBytes = 14 * 4;   // word 13
constexpr size_t kQuitBytes = 7 * 4;      // word 6
// The win offer's bit in the action words of a discard and a draw. Kong and flower records use a
// whole word for the offer instead.
constexpr uint32_t kOfferBit = 0x8;
constexpr size_t kSeatSilverOffset = 20 * 4;  // of a seat's player record
// The settlement's chair that threw the winning tile (-1 self-drawn), the winner (-1 none) and the tile.
constexpr size_t kResultThrower = 0x214;
constexpr size_t kResultWinner = 0x218;
constexpr size_t kResultWinningTile = 0x21C;

size_t WordAt(size_t word) { return 4 * word; }

// The silver of the chair's seated player as the table knows it; 0 when the
// seat has no record.
int32_t SeatSilver(net::IGameApp& app, int32_t chair) {
  const uint8_t* seat = app.GetSeatRecord(chair);
  return seat != nullptr ? net::PayloadReader(seat, net::kPlayerRecordBytes).Int(kSeatSilverOffset) : 0;
}

}  // namespace

// Null when there is no application or its game data is of another kind, so each caller tests it.
CDuoGameData* CDuoNotifySink::Store() const {
  return GetApp() ? dynamic_cast<CDuoGameData*>(GetApp()->GetGameData()) : nullptr;
}

// The cast gives null for a missing view and for one that is not a two-player view. The handlers
// test for that and still keep the store up to date without it.
IDuoTableView* CDuoNotifySink::DuoView() const { return dynamic_cast<IDuoTableView*>(TableView()); }

IDuoActivities* CDuoNotifySink::Activities() const {
  IDuoTableView* view = DuoView();
  return view ? view->GetActivities() : nullptr;
}

// Gathers what the record tells of its place and lets WhyDropped judge it against the store's
// position; a null reason means it is taken. Nothing is changed here, so a dropped record leaves
// the store and the view as they were. Without a store there is no position to compare with, and
// each record is taken.
bool CDuoNotifySink::TakesAtHandPosition(uint32_t notificationId, const Payload& data) const {
  const CDuoGameData* store = Store();
  if (store == nullptr) return true;
  RecordPlace place{notificationId, std::nullopt, false};
  const bool namesPlace = notificationId == NTF_TABLE_INFO || notificationId == NTF_ROUND_START ||
                          notificationId == NTF_ROUND_START_211202;
  // A record too short to name its place is refused by its handler.
  if (namesPlace && data.Has(info::GAME_FLAGS + 4)) {
    place.names = PositionOf(data.Int(info::HAND_NUMBER), data.Int(info::GAME_FLAGS));
  }
  // Word 0 is the chair. HasExchangeResult answers false for one outside 0-1, which leaves such a
  // record to the layout check of its handler.
  if (notificationId == NTF_GAME_229618 && data.Has(4)) place.exchangeAlreadyIn = store->HasExchangeResult(data.Int(0));
  place.contradictsTable = ContradictsTable(notificationId, data);
  const HandPosition at = store->GetHandPosition();
  const char* why = WhyDropped(at, place);
  if (why == nullptr) return true;
  WriteRunLog("table: notification %u %s at hand %d %s; dropped", notificationId, why, int(at.hand),
              DescribeHandPhase(at.phase));
  return false;
}

// Asks the view whether the record disagrees with what the table shows. A record too short to be
// compared gives false, so that its handler refuses it as unfit instead of its being dropped here
// as a contradiction.
bool CDuoNotifySink::ContradictsTable(uint32_t notificationId, const Payload& data) const {
  const IDuoTableView* view = DuoView();
  if (view == nullptr) return false;
  switch (notificationId) {
    case NTF_ROUND_RESULT: return SettlementContradictsTable(*view, data);
    case net::NTF_TILE_DISCARDED:
      // The chair is word 5 + 1 = 6 of the record, the same one OnTileDiscarded checks, and the
      // tile is word 26.
      return data.Has(kDiscardBytes) &&
             view->ShowsTileAwayFrom(data.Int(kDiscardForwardOffset + WordAt(1)), data.Int(WordAt(26)), true);
    case net::NTF_FLOWER: {
      if (!data.Has(kFlowerBytes)) return false;
      const int32_t chair = data.Int(WordAt(3));
      // Both the flower in word 4 and the tile in word 5 are compared; one of them lying elsewhere
      // is enough.
      return view->ShowsTileAwayFrom(chair, data.Int(WordAt(4)), false) ||
             view->ShowsTileAwayFrom(chair, data.Int(WordAt(5)), false);
    }
    // The record makes sense only for a chair whose ting the view already shows as declared.
    case NTF_TING: return data.Has(4) && !view->IsTingDeclared(data.Int(0));
    default: return false;
  }
}

bool CDuoNotifySink::SettlementContradictsTable(const IDuoTableView& view, const Payload& data) const {
  if (!CDuoGameData::FitsHandResult(data.Span())) return false;
  // A win on the other chair's discard takes the tile that chair's row shows
  // (its discard record told the table); the winning tile is no tile of a hand.
  const int32_t winning = data.Int(kResultWinningTile);
  const int32_t thrower = data.Int(kResultThrower), winner = data.Int(kResultWinner);
  // With own chair 0, thrower 1 and winner 0, chair 1's row has to show the tile. A self-drawn win
  // has thrower -1 and skips this test. For a spectator no chair is the own one, so either thrower
  // is tested.
  const bool onOthersDiscard = thrower >= 0 && thrower < CDuoGameData::HAND_CHAIRS && winner >= 0 &&
                               winner != thrower && !IsOwnChairPlaying(thrower);
  if (onOthersDiscard && !view.ShowsTileAt(thrower, winning)) return true;
  for (int32_t chair = 0; chair < CDuoGameData::HAND_CHAIRS; ++chair) {
    int32_t tiles[CDuoGameData::HAND_PLACES] = {};
    const int count = CDuoGameData::ShownHandTiles(data.Span(), chair, tiles);
    for (int place = 0; place < count; ++place) {
      // One listed tile that the view shows away from the chair is enough to reject the whole
      // settlement.
      if (tiles[place] != winning && view.ShowsTileAwayFrom(chair, tiles[place], false)) return true;
    }
  }
  return false;
}

void CDuoNotifySink::OpenNewOrigin() {
  CDuoGameData* store = Store();
  if (store == nullptr) return;
  // The position is read before the reset, because the log names the place being left and the
  // store's hand number is 0 afterwards.
  const HandPosition at = store->GetHandPosition();
  WriteRunLog("table: notification opens a new origin at hand %d %s", int(at.hand), DescribeHandPhase(at.phase));
  store->OpenNewOrigin();
  shellApp_.ClearGameRunning();
}

bool CDuoNotifySink::Dispatch(uint32_t notificationId, const uint8_t* data, uint32_t size) {
  // A null pointer gets length 0, so the length tests fail before anything is read through it.
  const Payload payload(data, data ? size : 0);
  // Handled as far as the server is concerned: only the table is spared it.
  if (!TakesAtHandPosition(notificationId, payload)) return true;
  // This comes after the position test, so that a dropped record cannot reset the store, and
  // before the handler, so that what the handler stores is not wiped again.
  if (OpensNewOrigin(notificationId)) OpenNewOrigin();
  bool fits = true;
  switch (notificationId) {
    case NTF_ROUND_START: fits = OnRoundStart(payload); break;
    case NTF_ROUND_RESULT: fits = OnRoundResult(payload); break;
    case NTF_TABLE_INFO: fits = OnTableInfo(payload); break;
    case NTF_GAME_229611:
    case NTF_GAME_229622: fits = OnTingDeclared(payload); break;
    case NTF_TING: fits = OnTing(payload); break;
    case NTF_DOUBLE_CHOSEN: fits = OnDoubleChosen(payload); break;
    case NTF_TILES_EXCHANGED: fits = OnTilesExchanged(payload); break;
    case NTF_GAME_229618: fits = OnPlayerExchange(payload); break;
    case NTF_DOUBLE_OFFER: fits = OnDoubleOffer(payload); break;
    case NTF_GAME_229623: fits = OnChestOpened(payload); break;
    case NTF_BIG_WINNER_ROWS: fits = OnBigWinnerRow(payload); break;
    case NTF_BIG_WINNER_DONE: fits = OnBigWinnerRowsDone(payload); break;
    case NTF_GAME_229700: fits = OnRoundLog(payload); break;
    case NTF_DIALOG_TEXT: shellApp_.SetRechargeUrl(payload.Text(0)); return true;
    case NTF_IGNORED_400012:
    case NTF_IGNORED_400013: return true;
    default: {
      bool handled = false;
      // Two answers come back: `handled` tells whether the id was dealt with there, `fits` whether
      // its record was long enough. An id not handled goes on with the original pointer and size.
      fits = DispatchActivity(notificationId, payload, handled);
      if (!handled) return CMahjongNotifySink::Dispatch(notificationId, data, size);
      // The tickets' conversion is the family's business too.
      if (fits && notificationId == NTF_TICKETS_401034) return CMahjongNotifySink::Dispatch(notificationId, data, size);
    }
  }
  if (!fits) LogUnfit(notificationId, size);
  return fits;
}

// Hands the record to the activities. Where a call takes a single word, a record under 4 bytes
// returns false; the others get the whole span and return true. Without activities a record that
// belongs here is let go and still counts as handled. The exception is 211600, which goes on to
// the Mahjong level unless the activities hold it back.
bool CDuoNotifySink::DispatchActivity(uint32_t notificationId, const Payload& data, bool& handled) {
  handled = true;
  IDuoActivities* activities = Activities();
  const bool hasWord = data.Has(4);
  const int32_t word = hasWord ? data.Int(0) : 0;
  switch (notificationId) {
    case NTF_RANKING_LIST: if (activities) activities->ShowRankingBoard(data.Span()); return true;
    case NTF_ACTIVITY_401020: if (activities) activities->OnLevelUpdate(data.Span()); return true;
    case NTF_TICKETS_401033: if (activities) activities->OnPrizeList(data.Span()); return true;
    case NTF_TICKETS_401034: if (activities) activities->OnTicketsConverted(data.Span()); return true;
    case NTF_TICKETS_401035: if (activities) activities->OnRecentExchanges(data.Span()); return true;
    case NTF_LOTTERY_RESULT: if (activities) activities->OnLotteryResult(data.Span()); return true;
    case NTF_LOTTERY_19840344: if (activities) activities->OnLotteryAvailability(data.Span()); return true;
    case NTF_LOTTERY_PROGRESS: if (activities) activities->OnLotteryInfo(data.Span()); return true;
    case NTF_TICKETS_401030: if (hasWord && activities) activities->SetTicketCount(word); return hasWord;
    case NTF_TICKETS_AWARDED: if (hasWord && activities) activities->OnTicketsGained(word); return hasWord;
    case NTF_TICKETS_401032: if (hasWord && activities) activities->OnTicketExchangeReply(word); return hasWord;
    case NTF_LOTTERY_19840342: if (hasWord && activities) activities->OnLotteryChances(word); return hasWord;
    // The family's own, unless the turning lottery ring keeps it for its stop.
    case net::NTF_MATCH_211600: handled = activities != nullptr && activities->HoldsSilverChange(data.Span()); return true;
    default: handled = false; return true;
  }
}

// This record has the hand start's layout too and needs the same 264 bytes.
bool CDuoNotifySink::On211202(const Payload& data) { return OnRoundStart(data); }

bool CDuoNotifySink::OnRoundStart(const Payload& data) {
  if (!data.Has(CDuoGameData::HAND_START_BYTES)) return false;
  shellApp_.SetGameRunning();
  // The header call below carries no data, so the store has to hold the new hand before it.
  if (CDuoGameData* store = Store()) store->StoreHandStart(data.Span());
  if (IDuoTableView* view = DuoView()) view->ShowRoundHeader();
  return true;
}

bool CDuoNotifySink::OnRoundResult(const Payload& data) {
  // The check comes before any change, so an unfit settlement leaves the game running and the last
  // result in place. It also covers the copy into `result` below.
  if (!CDuoGameData::FitsHandResult(data.Span())) return false;
  shellApp_.ClearGameRunning();
  if (CDuoGameData* store = Store()) store->StoreHandResult(data.Span());
  shell::RoundResult result;
  std::memcpy(&result, data.data(), sizeof result);
  shellApp_.OnRoundResult(result);
  if (IDuoTableView* view = DuoView()) view->OnRoundEnd(data.Span());
  return true;
}

bool CDuoNotifySink::OnTableInfo(const Payload& data) {
  if (!data.Has(CDuoGameData::TABLE_INFO_BYTES)) return false;
  IDuoTableView* view = DuoView();
  if (view) view->ClearTableTiles();
  if (CDuoGameData* store = Store()) {
    // The known hand has to be read before the record replaces it, as the comparison below needs
    // both. With hand 3 known, a record of hand 4 in play makes the view leave the ended hand;
    // another record of hand 3 does not.
    const int32_t hand = store->GetHandNumber();
    store->StoreTableInfo(data.Span());
    // The record names a hand in play when the client joins it, or when it came before the hand's start.
    const HandPosition at = store->GetHandPosition();
    if (at.phase != HandPhase::Ended) shellApp_.SetGameRunning();
    if (view && at.hand > hand && at.phase != HandPhase::Ended) view->LeaveEndedHand();
  }
  if (auto* panel = dynamic_cast<ITableInfoPanel*>(GetApp() ? GetApp()->GetSubSystem() : nullptr)) {
    if (shellApp_.IsMatchMode()) {
      panel->RefreshMatchList();
    } else {
      panel->RefreshTableInfo();
    }
  }
  if (view) view->RefreshSeatBoards();
  return true;
}

bool CDuoNotifySink::IsOwnChairPlaying(int32_t chair) const {
  // A spectator plays no chair, so for him each chair is treated as another player's and its
  // records go to the view.
  return GetApp() && chair == GetApp()->GetMyChair() && !GetApp()->IsLookerOn();
}

void CDuoNotifySink::OfferWin(int32_t chair, int32_t tile, bool offered, int32_t fans, int32_t amount,
                              bool onDiscard) {
  CDuoGameData* store = Store();
  // An offer below the hand's least fans is not shown: with a minimum of 8, an offer of 6 fans
  // ends here. Without a store the minimum is not known, so nothing is offered.
  if (!offered || !store || fans < store->GetMinWinFans()) return;
  IDuoTableView* view = DuoView();
  if (!view) return;
  if (GetApp() && chair == GetApp()->GetMyChair()) {
    // Draw, kong and flower offers pass false and leave the view's mark as it is; only a discard
    // sets it.
    if (onDiscard) view->SetWinOnDiscard(true);
    view->ShowWinningTiles(1, rules::GetTileShape(tile, 0));
    view->ShowWinHint(1);
    view->SetWinHintValues(fans, amount);
  } else {
    // For the other chair the view is told only the amount, without tile or fans.
    view->ShowOpponentCanWin(amount);
  }
}

// Guards the per-chair offsets and lists, which exist for chairs 0 and 1. Callers answer a false
// with true to the server side, so the record is logged here once and not again as unfit.
bool CDuoNotifySink::NamesHandChair(int32_t chair, const char* what) {
  if (chair >= 0 && chair < CDuoGameData::HAND_CHAIRS) return true;
  WriteRunLog("table: %s for chair %d, which has no seat, ignored", what, int(chair));
  return false;
}

// Tells whether the view accepted what `handOver` gave it, by comparing its count of refused
// records before and after. The hand-over has to do its work at once, since a refusal counted
// later would go unseen. Without a view nothing can refuse, and the answer is true.
bool CDuoNotifySink::ViewTakes(const std::function<void()>& handOver) const {
  const IDuoTableView* view = DuoView();
  const int refused = view ? view->CountRefusedRecords() : 0;
  handOver();
  return view == nullptr || view->CountRefusedRecords() == refused;
}

bool CDuoNotifySink::OnPlayerStarted(const Payload& data) {
  // The store marks only a chair the view shows.
  if (data.Has(16) && !NamesHandChair(data.Int(12), "start")) return true;
  // A record under 16 bytes also comes here, as its chair cannot be read; the Mahjong level judges
  // it.
  return CMahjongNotifySink::OnPlayerStarted(data);
}

bool CDuoNotifySink::OnTileDiscarded(const Payload& data) {
  if (!data.Has(kDiscardBytes)) return false;
  if (!NamesHandChair(data.Int(kDiscardForwardOffset + WordAt(1)), "discard")) return true;
  // The length check above keeps the subtraction from wrapping. The tile, word 26 of the record,
  // is word 21 of the forwarded part.
  const Payload forwarded(data.data() + kDiscardForwardOffset, data.size() - kDiscardForwardOffset);
  // If the view refuses the discard, no win is offered on a tile it did not take.
  if (!ViewTakes([&] { CMahjongNotifySink::OnTileDiscarded(forwarded); })) return true;
  for (int32_t chair = 0; chair < CDuoGameData::HAND_CHAIRS; ++chair) {
    // Chair 0 reads its action word at 11, fans at 0 and amount at 2; chair 1 reads them at 12, 1
    // and 3. Both chairs are offered the same tile.
    OfferWin(chair, data.Int(WordAt(26)), (data.Word(WordAt(11 + chair)) & kOfferBit) != 0, data.Int(WordAt(chair)),
             data.Int(WordAt(2 + chair)), true);
  }
  return true;
}

bool CDuoNotifySink::OnTileDrawn(const Payload& data) {
  if (!data.Has(kDrawBytes)) return false;
  const int32_t chair = data.Int(0);
  if (!NamesHandChair(chair, "draw")) return true;
  // The own ordinary draw came with the request's reply.
  const bool shown = IsOwnChairPlaying(chair) && data.Word(WordAt(8)) == 0;
  // A draw whose word 8 is not 0 goes to the view even for the own chair. The win offer below
  // follows in either case, so leaving out the view does not lose the hint.
  if (!shown && !ViewTakes([&] { CMahjongNotifySink::OnTileDrawn(data); })) return true;
  OfferWin(chair, data.Int(WordAt(1)), (data.Word(WordAt(3)) & kOfferBit) != 0, data.Int(WordAt(9)),
           data.Int(WordAt(10)), false);
  return true;
}

bool CDuoNotifySink::OnKong(uint32_t notificationId, const Payload& data) {
  if (!data.Has(kKongBytes)) return false;
  const int32_t chair = data.Int(WordAt(3));
  if (!NamesHandChair(chair, "kong")) return true;
  // The own kong is not handed on, but the win offer in words 16-18 is still read, for the tile in
  // word 10. For another chair the offer depends on the view taking the kong.
  if (!IsOwnChairPlaying(chair) && !ViewTakes([&] { CMahjongNotifySink::OnKong(notificationId, data); })) return true;
  OfferWin(chair, data.Int(WordAt(10)), data.Word(WordAt(16)) != 0, data.Int(WordAt(17)), data.Int(WordAt(18)),
           false);
  return true;
}

bool CDuoNotifySink::OnFlower(const Payload& data) {
  if (!data.Has(kFlowerBytes)) return false;
  const int32_t chair = data.Int(WordAt(3));
  if (!NamesHandChair(chair, "flower")) return true;
  // True is returned for such a flower, so it is logged only here; neither the view nor the win
  // offer sees it.
  if (IsImpossibleFlower(chair, data.Int(WordAt(4)))) {
    WriteRunLog("table: flower %d of chair %d, which it cannot lay out now, ignored", int(data.Int(WordAt(4))),
                int(chair));
    return true;
  }
  if (!IsOwnChairPlaying(chair) && !ViewTakes([&] { CMahjongNotifySink::OnFlower(data); })) return true;
  // The win is offered on the tile in word 5, not on the flower in word 4.
  OfferWin(chair, data.Int(WordAt(5)), data.Word(WordAt(11)) != 0, data.Int(WordAt(12)), data.Int(WordAt(13)),
           false);
  return true;
}

// Compares the flower with the store's lists of both chairs. Each flower tile can be laid out
// once, so one in the other chair's list is impossible for this chair. Without a store there is
// nothing to compare with, and the flower is let through.
bool CDuoNotifySink::IsImpossibleFlower(int32_t chair, int32_t tile) const {
  if (!IsFlowerTile(tile)) return false;  // the view refuses it, and with it the win offer
  const CDuoGameData* store = Store();
  if (store == nullptr) return false;
  const auto laidOut = [store, tile](int32_t by) {
    int32_t flowers[info::FLOWER_LIST_PLACES] = {};
    // GetFlowers returns the stored count even when it is negative or beyond the array, so it is
    // bounded before it serves as the end of the search.
    const int count = std::clamp(store->GetFlowers(by, flowers), 0, info::FLOWER_LIST_PLACES);
    return std::find(flowers, flowers + count, tile) != flowers + count;
  };
  // With two chairs this is the other one: 1 for chair 0, 0 for chair 1. The caller has already
  // checked the range.
  if (laidOut(CDuoGameData::HAND_CHAIRS - 1 - chair)) return true;
  // The own chair's flower has to be in its list by now, another chair's must not be there yet. An
  // own flower not listed gives false != true, an opponent's listed one true != false; both are
  // impossible.
  return laidOut(chair) != IsOwnChairPlaying(chair);
}

bool CDuoNotifySink::OnTingDeclared(const Payload& data) {
  if (!data.Has(4)) return false;
  // Only the first word is assured here; the view gets the whole span with its length.
  if (IDuoTableView* view = DuoView()) view->OnTingDeclared(data.Span());
  return true;
}

bool CDuoNotifySink::OnTing(const Payload& data) {
  if (!data.Has(4)) return false;
  if (IDuoTableView* view = DuoView()) view->OnTingVoice(data.Int(0));
  return true;
}

bool CDuoNotifySink::OnDoubleChosen(const Payload& data) {
  if (!data.Has(8)) return false;
  const int32_t chair = data.Int(0);
  // A chair outside the range counts as an unfit record here and is logged as such, unlike in the
  // handlers that use NamesHandChair.
  if (chair < 0 || chair >= CDuoGameData::HAND_CHAIRS) return false;
  if (CDuoGameData* store = Store()) store->SetBaseMultiplierFlag(chair, data.Int(4));
  if (IDuoTableView* view = DuoView()) view->OnDoubleChosen(data.Span());
  return true;
}

bool CDuoNotifySink::OnTilesExchanged(const Payload& data) {
  if (!data.Has(CDuoGameData::EXCHANGE_DEAL_BYTES)) return false;
  // The view call below carries no data, so the dealt tiles have to be in the store first.
  if (CDuoGameData* store = Store()) store->ApplyExchangeResult(data.Span());
  if (IDuoTableView* view = DuoView()) view->OnExchangePhaseDealt();
  return true;
}

bool CDuoNotifySink::OnPlayerExchange(const Payload& data) {
  if (!CDuoGameData::FitsOwnExchange(data.Span())) return false;
  constexpr size_t kFlowerCountWord = 16, kFlowersWord = 17;
  const int32_t chair = data.Int(0);
  int32_t known[CDuoGameData::MAX_FLOWERS] = {};
  CDuoGameData* store = Store();
  // The known flowers are copied before ApplyOwnExchange replaces the chair's list; afterwards the
  // new ones could not be told from the old. Without a store none is known and each listed flower
  // counts as new.
  const int knownCount = store ? store->GetFlowers(chair, known) : 0;
  const int32_t flowers = data.Int(WordAt(kFlowerCountWord));
  int32_t fresh[CDuoGameData::MAX_FLOWERS] = {};
  int freshCount = 0;
  if (flowers > knownCount && flowers > 0) {  // the record holds at most 8
    // The stored count may be larger than the 8 places copied, so the end of the search is
    // bounded.
    int32_t* knownEnd = known + std::clamp(knownCount, 0, CDuoGameData::MAX_FLOWERS);
    for (int32_t i = 0; i < flowers && freshCount < CDuoGameData::MAX_FLOWERS; ++i) {
      const int32_t tile = data.Int(WordAt(kFlowersWord + size_t(i)));
      // With 136 and 137 known and 136, 137, 140 in the record, only 140 is kept as fresh.
      if (std::find(known, knownEnd, tile) == knownEnd) fresh[freshCount++] = tile;
    }
  }
  if (store) store->ApplyOwnExchange(data.Span());
  // The stored count may be any 32-bit value, and subtracting a large negative one would overflow,
  // so the difference is taken in 64 bits. With 2 known and 3 listed the view is told 1; fewer
  // listed than known gives 0.
  const int newCount = int(std::clamp<int64_t>(int64_t(flowers) - knownCount, 0, CDuoGameData::MAX_FLOWERS));
  if (IDuoTableView* view = DuoView()) view->OnTilesExchanged(data.Span(), newCount, fresh);
  return true;
}

bool CDuoNotifySink::OnDoubleOffer(const Payload& data) {
  if (!data.Has(8)) return false;
  if (IDuoTableView* view = DuoView()) view->ShowDoublingOffer(data.Int(0), data.Int(4));
  return true;
}

bool CDuoNotifySink::OnChestOpened(const Payload& data) {
  // No length is tested here; the activities get the span with its own length. Without them the
  // record is let go and still counts as handled.
  if (IDuoActivities* activities = Activities()) activities->OnChestOpened(data.Span());
  return true;
}

bool CDuoNotifySink::OnBigWinnerRow(const Payload& data) {
  if (IDuoActivities* activities = Activities()) activities->UpdateLotteryProgress(data.Span());
  return true;
}

bool CDuoNotifySink::OnBigWinnerRowsDone(const Payload& data) {
  if (IDuoActivities* activities = Activities()) activities->OnBigWinnerRowsDone(data.Span());
  return true;
}

// Accepted without use, so that the record neither goes on to the Mahjong level nor is logged as
// unfit.
bool CDuoNotifySink::OnRoundLog(const Payload&) { return true; }

bool CDuoNotifySink::OnQuitGame(const Payload& data) {
  if (!data.Has(kQuitBytes)) return false;
  net::IGameApp* app = GetApp();
  const int32_t chair = data.Int(WordAt(1));
  if (app != nullptr) {
    // The check comes before the Mahjong level and the window are touched, so a dropped quit
    // leaves the table as it is. Without an application the chair cannot be judged: the record is
    // passed on, but no box follows.
    if (const char* why = WhyNoOpponentQuit(chair, app->GetChairCount(), app->GetMyChair(), app->IsLookerOn())) {
      WriteDailyLog("quit record of chair %d dropped: %s", chair, why);
      return true;
    }
  }
  CMahjongNotifySink::OnQuitGame(data);
  shellApp_.RaiseMainWindow();
  if (!app) return true;
  const std::string name = app->GetSeatDisplayName(chair);
  std::string text;
  if (data.Word(WordAt(2)) != 0) {
    // Word 2 not 0 means a forced quit. The loss for the text is worked out from words 5 and 6 and
    // the silver of the seat, which counts as 0 when the seat has no record.
    const ForcedQuitLoss lost =
        ShownForcedQuitLoss(data.Word(WordAt(5)), data.Word(WordAt(6)), SeatSilver(*app, chair));
    text = net::FormatText("%s 已经强行退出，游戏结束。(扣除%d两,%d分)", name.c_str(), lost.silver, lost.points);
  } else {
    text = net::FormatText("%s 已经离开，游戏结束。", name.c_str());
  }
  app->ShowQuitBox(text, QUIT_BOX_SECONDS, QUIT_BOX_STYLE, "jqf抱歉");
  return true;
}

}  // namespace table
