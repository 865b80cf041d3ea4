#include "table/data/HandPhase.h"

#include "net/MahjongNotifySink.h"
#include "table/data/CDuoGameData.h"
#include "table/data/CDuoNotifySink.h"

namespace table {

HandPhase HandPhaseOf(int32_t gameFlags) {
  // The exchange is the later phase: with both bits set the hand is in it.
  if ((gameFlags & GAME_FLAG_EXCHANGE) != 0) return HandPhase::Exchange;
  if ((gameFlags & GAME_FLAG_DOUBLING) != 0) return HandPhase::Doubling;
  if ((gameFlags & GAME_FLAG_PLAYING) != 0) return HandPhase::Play;
  return HandPhase::NoHand;
}

const char* DescribeHandPhase(HandPhase phase) {
  switch (phase) {
    case HandPhase::Doubling: return "in the doubling phase";
    case HandPhase::Exchange: return "in the exchange phase";
    case HandPhase::Play: return "during play";
    case HandPhase::NoHand: break;
  }
  return "between hands";
}

bool FitsHandPhase(uint32_t notificationId, HandPhase phase) {
  switch (notificationId) {
    // The exchange deal ends the doubling; the players' exchanges follow it.
    case NTF_TILES_EXCHANGED: return phase == HandPhase::Doubling;
    case NTF_GAME_229618: return phase == HandPhase::Exchange;
    // A hand ends in play (or the record repeats one that ended); nothing
    // ends it while the players still double or exchange.
    case NTF_ROUND_RESULT: return phase != HandPhase::Doubling && phase != HandPhase::Exchange;
    // Tiles move between the wall, the hands and the melds only in play.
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
    case NTF_GAME_229622: return phase == HandPhase::Play;
    default: return true;
  }
}

bool TakesHandBack(HandPhase current, HandPhase recorded) {
  if (current == HandPhase::Play) return recorded == HandPhase::Doubling || recorded == HandPhase::Exchange;
  return current == HandPhase::Exchange && recorded == HandPhase::Doubling;
}

}  // namespace table
