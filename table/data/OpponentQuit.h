#pragma once
// The opponent-quit record (211000): word 1 the chair that left, word 2
// non-zero when it quit by force, words 5 and 6 that chair's score and
// silver changes. It ends the game (the connection to the game server is
// closed) and tells the player who left and, after a forced quit, what the
// leaver lost.
//
// Only an opponent's quit ends the game: a chair of the table other than the
// player's own (a looker-on has no chair of his own: any chair of the table).
// A record naming any other chair ends nothing and shows nothing; it is
// dropped with a line in the day's log.
//
// What a forced quit shows the leaver lost is minus each change, never below
// 0; the silver never above what the table knew he had.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace table {

// Why the chair cannot have left as an opponent; null when it can.
inline const char* WhyNoOpponentQuit(int32_t chair, int32_t chairCount, int32_t myChair, bool lookerOn) {
  if (chair < 0 || chair >= chairCount) return "no chair of the table";
  if (!lookerOn && chair == myChair) return "the player's own chair";
  return nullptr;
}

struct ForcedQuitLoss {
  int32_t silver;
  int32_t points;
};

// Minus the signed change, within 0 and `most`.
inline int32_t ShownLoss(uint32_t change, int64_t most) {
  const int64_t lost = -int64_t{static_cast<int32_t>(change)};
  return static_cast<int32_t>(std::clamp<int64_t>(lost, 0, std::max<int64_t>(most, 0)));
}

// The loss shown for the record's score and silver changes, the leaver's
// silver as the table knew it being `purse`.
inline ForcedQuitLoss ShownForcedQuitLoss(uint32_t scoreChange, uint32_t silverChange, int32_t purse) {
  return {ShownLoss(silverChange, purse), ShownLoss(scoreChange, std::numeric_limits<int32_t>::max())};
}

}  // namespace table
