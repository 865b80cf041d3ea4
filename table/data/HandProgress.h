#pragma once
// Where the table stands, one hand at a time: the hand (its number, 0 before
// the first) and how far that hand has got. The server decides where the
// table goes, but its records may come late, twice or out of their order, and
// most of them do not say which hand they belong to. So within a match at a
// table the table only moves forward: a record is taken where it can mean
// something, and a record that would take the table back, or that means
// nothing where it stands, is dropped with one line in the run log. One
// stray record then costs at most the hand it belongs to, never the next one.
//
// The phases of a hand, in their order:
//   Doubling  the players double or not (and wait for the exchange's deal)
//   Exchange  the players give tiles away
//   Play      tiles move between the wall, the hands and the melds
//   Ended     the settlement came (or the table record says no hand is on);
//             before the first hand the table stands at hand 0, ended, and
//             takes the first record that names a place, whichever it names
//
// The records that move the table, and where each is taken:
//   new origin (211199 match     anywhere; the server counts hands from its
//   started, 211150 match round, first again (a match begins, the tables of a
//   211700 moved to another      match round are arranged, the client is moved
//   table, 211028 table          to another table, or seated at one as it
//   assigned)                    joins or rejoins): the table stands at hand
//                                0, ended, and takes the next record that
//                                names a place, whichever hand it names;
//   hand start (211040, 211202)  its hand and phase are not behind the table's;
//   table record (211160)        the same: the whole table as the server has it
//                                (a record of the place the table stands at
//                                draws the table again from it); but only a
//                                settlement ends a hand, and it enters a later
//                                hand only at its start (the doubling): no
//                                record opened the later phases of a hand the
//                                table has not seen start;
//   exchange deal (229617)       in the doubling; it opens the exchange;
//   exchange result (229618)     in the exchange, or in play when that chair's
//                                result has not come yet (the two results may
//                                come in either order); its flags move the
//                                phase forward only;
//   settlement (211080)          in play, when no tile it shows in a chair's
//                                hand lies elsewhere on this hand's table (a
//                                repeat of an earlier hand's settlement shows
//                                that hand's tiles) and, won on the other
//                                chair's discard, that chair's row shows the
//                                winning tile; it ends the hand.
// The records of play (discards, draws, melds, kongs, flowers, ready
// declarations and the ready voice 229614) are taken in play only and move
// nothing. They carry no hand number: what ties one to the hand is its tiles
// and its chair. A tile lies in one place at a time, so a discard or a flower
// whose tiles this hand's table shows where the chair cannot take them from
// (at the other chair, or in a river) is of another hand, and so is a ready
// voice of a chair that declared no ready hand in this hand. Every other
// record is taken anywhere.
//
// What the table shows in each phase: in the doubling and the exchange their
// buttons and the hands dealt; in play the hands, melds, rivers, the clock and
// the claims offered; once ended the settlement's boards until they are
// closed, then the start button, which asks for the next round; no clock and
// no claim is offered between hands. The game runs from a hand's start (or a
// table record of a hand on) to its settlement; a hand start, or a table
// record that moves into a later hand, takes what the ended hand left (its
// settlement, the start button) away.

#include <compare>
#include <cstdint>
#include <optional>

namespace table {

enum class HandPhase { Doubling, Exchange, Play, Ended };

struct HandPosition {
  int32_t hand = 0;
  HandPhase phase = HandPhase::Ended;
  auto operator<=>(const HandPosition&) const = default;
};

// The phase of the game flags word (TableInfo 0x38): flags of no phase are a hand ended.
HandPhase HandPhaseOf(int32_t gameFlags);
HandPosition PositionOf(int32_t hand, int32_t gameFlags);
// "ended", "in the doubling phase" …: for the log line.
const char* DescribeHandPhase(HandPhase phase);

// What a record tells of where the table stands.
struct RecordPlace {
  uint32_t id = 0;
  // A hand start or a table record: the place it names.
  std::optional<HandPosition> names;
  // An exchange result: that chair's result came already in this hand.
  bool exchangeAlreadyIn = false;
  // A settlement or a record of play: what it shows contradicts this hand's
  // table (its tiles lie elsewhere, or its chair declared no ready hand).
  bool contradictsTable = false;
};

// Whether the record makes the server's next named place the table's new
// origin (a match start, a new table, a rejoin).
bool OpensNewOrigin(uint32_t id);

// Null when the record is taken where the table stands; else why it is
// dropped, for the run log.
const char* WhyDropped(HandPosition at, const RecordPlace& record);

}  // namespace table
