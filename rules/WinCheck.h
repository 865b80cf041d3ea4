#pragma once
// Whether a hand plus a winning tile is complete, in which form and with which
// wait; the answer comes with a WinDetail that lists the units.

#include <cstdint>

#include "rules/TileModel.h"

namespace rules {

// Win rule bits (special forms allowed).
constexpr uint32_t WINRULE_SEVEN_PAIRS = 0x10;
constexpr uint32_t WINRULE_KNITTED = 0x20;
constexpr uint32_t WINRULE_HONOUR_KINDS = 0x40;
constexpr uint32_t WINRULE_ALL_HONOURS = 0x80;
constexpr uint32_t WINRULE_TWO_FIVE_EIGHT = 0x1000000;
constexpr uint32_t DUO_WIN_RULES = 0x10107017;

// Win context bits.
constexpr uint32_t WIN_ON_DISCARD = 0x1;
constexpr uint32_t WIN_SELF_DRAWN = 0x2;
constexpr uint32_t WIN_ROBBING_KONG = 0x4;

// Wait bits (WinDetail word 1).
constexpr int32_t WAIT_PAIR_WITH_JOKER = 0x1;
constexpr int32_t WAIT_PAIR = 0x10;
constexpr int32_t WAIT_PUNG = 0x20;
constexpr int32_t WAIT_CLOSED = 0x40;
constexpr int32_t WAIT_EDGE = 0x80;
constexpr int32_t WAIT_OPEN = 0x100;

// Unit kinds.
constexpr int32_t UNIT_RUN = 1;
constexpr int32_t UNIT_PUNG = 2;
constexpr int32_t UNIT_PAIR = 4;
constexpr int32_t UNIT_FOUR = 8;
constexpr int32_t UNIT_KNITTED = 32;
constexpr int32_t UNIT_HONOUR_KINDS = 64;
constexpr int32_t UNIT_ALL_HONOURS = 128;
constexpr int32_t UNIT_TWO_FIVE_EIGHT = 256;

constexpr int WIN_UNIT_SLOTS = 8;

// One unit: kind, four places (a TileShape, or a joker's shape negated; 0 unused).
struct WinUnit {
    int32_t kind;
    int32_t places[4];
    int32_t spare[2];
};

// 129 words, word i at byte 4 * i.
struct WinDetail {
    int32_t formBits;          // word 0
    int32_t waitBits;          // word 1
    int32_t extraBits[2];      // words 2-3
    int32_t countersA[32];     // words 4-35
    int32_t countersB[32];     // words 36-67
    int32_t unitCount;         // word 68
    WinUnit units[WIN_UNIT_SLOTS];  // words 69-124
    int32_t tail[4];           // words 125-128
};
static_assert(sizeof(WinDetail) == 516);

void ClearWinDetail(WinDetail& detail);
// Appends a unit; refused (0) when all eight slots are used.
int AddRawUnit(WinDetail& out, int32_t kind, int32_t p0, int32_t p1 = 0, int32_t p2 = 0, int32_t p3 = 0);
void MergeWinDetails(WinDetail& into, const WinDetail& from);
int CountFourTileUnits(const WinDetail& detail);
int CountJokerPlaces(const WinDetail& detail);
int ValidateJokerUnits(const WinDetail& detail, TileId joker1, TileId joker2, uint32_t flags);
int IsHonourOrJokerFacePung(const WinUnit& unit, TileId joker1, TileId joker2, uint32_t flags);

int CheckWinForm(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                 uint32_t winRules, WinDetail& out, uint32_t context);
// The answer of CheckWinForm (8 or 0) without its detail: for hands without
// jokers, with no form chosen in the context and at most the seven-pairs form
// besides the regular one, the hand is read in place and split from the table;
// every other case asks CheckWinForm. The yes-or-no test of who may win.
int IsWinningTile(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                  uint32_t winRules, uint32_t context);
// Seven pairs without jokers: the hand and one more tile of shape extra (0:
// none) hold twelve or fourteen tiles, every kind twice or four times. held:
// HeldShapesWithTile.
bool IsSevenPairsWithTile(const ShapeHistogram& histogram, TileShape extra, uint64_t held);
bool IsSevenPairsWithTile(const HandCounts& counts, TileShape extra, uint64_t held);
int CheckWinKeepingJokers(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                          uint32_t winRules, WinDetail& out, uint32_t context);
int CheckWinForms(ShapeHistogram& histogramWithTile, int32_t pool1, int32_t pool2, TileId joker1, TileId joker2,
                  TileShape tileShape, uint32_t flags, uint32_t winRules, WinDetail& out, uint32_t context);
// The depth-first split search itself (the checks ask the split table first):
// 8 with the first complete split in out and the histogram emptied, else 0
// with the histogram as it was.
int SplitHistogram(ShapeHistogram& histogram, int32_t pool1, int32_t pool2, TileShape jokerShape1,
                   TileShape jokerShape2, TileShape tileShape, uint32_t flags, uint32_t winRules, WinDetail& out,
                   int pairTaken);

// The wait and form checks; the histogram is the hand without the winning tile.
int CheckPairWithJoker(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
        uint32_t winRules, WinDetail& out, uint32_t context);
int CheckPairWait(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
        uint32_t winRules, WinDetail& out, uint32_t context);
int CheckPungWait(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
        uint32_t winRules, WinDetail& out, uint32_t context);
int CheckClosedWait(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
        uint32_t winRules, WinDetail& out, uint32_t context);
int CheckEdgeWait(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
        uint32_t winRules, WinDetail& out, uint32_t context);
int CheckOpenWait(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
        uint32_t winRules, WinDetail& out, uint32_t context);
int CheckSevenPairsForm(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
        uint32_t winRules, WinDetail& out, uint32_t context);
int CheckKnittedForm(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
        uint32_t winRules, WinDetail& out, uint32_t context);
int CheckHonourKindsForm(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
        uint32_t winRules, WinDetail& out, uint32_t context);
int CheckAllHonoursForm(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                        uint32_t winRules, WinDetail& out, uint32_t context, uint32_t restriction);
int CheckTwoFiveEightForm(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                          uint32_t winRules, WinDetail& out, uint32_t context, uint32_t restriction);

// Every wait and form in turn; 8 at the first success. restriction: 0 = none;
// bit 0x1 allows the all-honours form, bit 0x2 the all-2-5-8 form.
int CanWin(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
           uint32_t winRules, WinDetail& out, uint32_t context, uint32_t restriction);

}  // namespace rules
