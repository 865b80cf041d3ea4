#pragma once
// The part of a hand the table is in, as the game flags of the table record
// tell it, and which of the server's hand notifications can mean anything
// in it. A record that cannot (an exchange deal during play, a settlement
// while the doubling or the exchange runs, melds before the hand is in play)
// would, if applied, leave the table out of step with the server for the
// rest of the hand: the sink notes it and drops it. Between two records that
// disagree the later news of the hand wins: a table record that would take
// the hand back to an earlier phase is dropped, and a record of play after a
// settlement takes the hand up again (the settlement was not its end).

#include <cstdint>

namespace table {

enum class HandPhase { NoHand, Doubling, Exchange, Play };

// The phase of the game flags word (TableInfo 0x38).
HandPhase HandPhaseOf(int32_t gameFlags);
// "between hands", "in the doubling phase" …: for the log line.
const char* DescribeHandPhase(HandPhase phase);
// False for a notification that cannot come in the phase; true for the
// notifications the phase does not concern.
bool FitsHandPhase(uint32_t notificationId, HandPhase phase);
// True when a table record of the same hand in the recorded phase would take
// the table back from the current one (to the doubling or the exchange once
// play began, to the doubling during the exchange): it is older than what
// the records since told.
bool TakesHandBack(HandPhase current, HandPhase recorded);

}  // namespace table
