/*
 * Decides, record by record, whether a server record still fits the place the table stands at, and
 * gives the run log's reason when it does not. WhyDropped is the way in: a record that names a
 * place is compared with the table's place as an ordered pair, while one that names none is judged
 * by its id, the current phase and the flags set in its RecordPlace. No state is kept here; the
 * position is passed in and is not moved.
 */
#include "table/data/HandProgress.h"

#include "net/MahjongNotifySink.h"
#include "table/data/CDuoGameData.h"
#include "table/data/CDuoNotifySink.h"

namespace table {

namespace {

bool IsPlayRecord(uint32_t id) {
  switch (id) {
    case net::NTF_TILE_DISCARDED:
    case net::NTF_TILE_DRAWN:
    case net::NTF_PUNG:
    case net::NTF_CHOW:
    case net::NTF_TABLE_229180:
    case net::NTF_TABLE_229185:
    case net::NTF_TABLE_229190:
    case net::NTF_KONG_229195:
    case net::NTF_KONG_229197:
    case net::NTF_KONG_229199:
    case net::NTF_FLOWER:
    case NTF_GAME_229611:
    case NTF_GAME_229622:
    case NTF_TING: return true;
    default: return false;
  }
}

// Positions compare by hand first and by phase second, in the enum's order. From hand 5 in play, a
// record of hand 5 in the exchange is refused, hand 5 in play passes, and hand 6 in the doubling
// passes.
const char* WhyPlaceDropped(HandPosition at, uint32_t id, HandPosition named) {
  if (at == HandPosition{}) return nullptr;  // nothing is known yet
  if (named.hand < at.hand) return "is of an earlier hand";
  if (named < at) return "would take the hand back";
  // The view's hand ends with its settlement, which the record does not carry.
  if (named.hand == at.hand && named.phase == HandPhase::Ended && at.phase != HandPhase::Ended) {
    return "would end the hand without its settlement";
  }
  const bool handStart = id == NTF_ROUND_START || id == NTF_ROUND_START_211202;
  // From hand 5 ended, a table record of hand 6 in play is refused, yet a hand start naming that
  // same place is taken.
  if (named.hand > at.hand && !handStart && named.phase != HandPhase::Doubling) {
    return "names a later hand past its start";
  }
  return nullptr;
}

const char* WhyContradicted(uint32_t id) {
  switch (id) {
    case NTF_ROUND_RESULT: return "shows tiles that lie elsewhere on this hand's table";
    case NTF_TING: return "voices a ready hand its chair did not declare in this hand";
    default: return "moves tiles that lie elsewhere on this hand's table";
  }
}

}  // namespace

HandPhase HandPhaseOf(int32_t gameFlags) {
  // The exchange is the later phase: with both bits set the hand is in it.
  if ((gameFlags & GAME_FLAG_EXCHANGE) != 0) return HandPhase::Exchange;
  if ((gameFlags & GAME_FLAG_DOUBLING) != 0) return HandPhase::Doubling;
  if ((gameFlags & GAME_FLAG_PLAYING) != 0) return HandPhase::Play;
  return HandPhase::Ended;
}

HandPosition PositionOf(int32_t hand, int32_t gameFlags) { return {hand, HandPhaseOf(gameFlags)}; }

const char* DescribeHandPhase(HandPhase phase) {
  switch (phase) {
    case HandPhase::Doubling: return "in the doubling phase";
    case HandPhase::Exchange: return "in the exchange phase";
    case HandPhase::Play: return "in play";
    case HandPhase::Ended: break;
  }
  return "ended";
}

bool OpensNewOrigin(uint32_t id) {
  switch (id) {
    case net::NTF_MATCH_STARTED:
    case net::NTF_ROUND_INFO:
    case net::NTF_MATCH_211700:
    case net::NTF_PLAYER_REFRESH: return true;
    default: return false;
  }
}

const char* WhyDropped(HandPosition at, const RecordPlace& record) {
  if (record.names) return WhyPlaceDropped(at, record.id, *record.names);
  const bool ofPlay = record.id == NTF_ROUND_RESULT || IsPlayRecord(record.id);
  // The contradiction counts only in play. In another phase the switch below refuses the same
  // record with its own reason, so the log names the phase and not the tiles.
  if (ofPlay && at.phase == HandPhase::Play && record.contradictsTable) return WhyContradicted(record.id);
  switch (record.id) {
    case NTF_TILES_EXCHANGED: return at.phase == HandPhase::Doubling ? nullptr : "comes outside the doubling";
    case NTF_GAME_229618:
      if (record.exchangeAlreadyIn) return "repeats an exchange result";
      return at.phase == HandPhase::Exchange || at.phase == HandPhase::Play ? nullptr : "comes outside the exchange";
    case NTF_ROUND_RESULT: return at.phase == HandPhase::Play ? nullptr : "settles no hand in play";
    default: return IsPlayRecord(record.id) && at.phase != HandPhase::Play ? "is of no hand in play" : nullptr;
  }
}

}  // namespace table
