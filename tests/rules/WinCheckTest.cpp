/*
 * Tests the win checks on hands given as counts per shape, with the winning tile passed
 * separately; a win is reported as 8 and a refusal as 0. Hand-picked cases cover the forms, the
 * rule and tile-set bits that allow or refuse them, the wait kinds, jokers and the WinDetail that
 * the checks fill. Randomised tests then compare the checks with deliberately simple searches
 * written here. Those searches share no split code with the checks, and one of them also fixes the
 * order in which units are reported.
 */
#include "rules/WinCheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "tests/rules/DuoTileset.h"

namespace rules {
namespace {

// Counts the shapes without range checks, so each must be a valid index. Callers leave the winning
// tile out: a full hand lists 13 tiles here, and the check adds the fourteenth.
ShapeHistogram Hand(const std::vector<TileShape>& shapes) {
    ShapeHistogram h{};
    for (TileShape s : shapes) ++h[s];
    return h;
}

TileId Tile(TileShape shape) { return FindTileIdByShape(shape, kDuo); }

TEST(WinCheck, WinDetailLayout) {
    EXPECT_EQ(sizeof(WinDetail), 516u);
    EXPECT_EQ(offsetof(WinDetail, waitBits), 4u);
    EXPECT_EQ(offsetof(WinDetail, countersA), 16u);
    EXPECT_EQ(offsetof(WinDetail, countersB), 144u);
    EXPECT_EQ(offsetof(WinDetail, unitCount), 272u);
    EXPECT_EQ(offsetof(WinDetail, units), 276u);
    EXPECT_EQ(sizeof(WinUnit), 28u);
}

TEST(WinCheck, ClearingADetailZeroesEveryWordUpToTheLast) {
    WinDetail detail;
    // A non-zero fill, so that a byte the clearing misses cannot pass as cleared.
    std::memset(&detail, 0xA5, sizeof detail);
    ClearWinDetail(detail);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&detail);
    for (size_t i = 0; i < sizeof detail; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(WinCheck, SingleWaitOnFourPungsListsPairLast) {
    const ShapeHistogram h = Hand({1, 1, 1, 4, 4, 4, 7, 7, 7, 31, 31, 31, 35});
    WinDetail d{};
    EXPECT_EQ(CanWin(h, Tile(35), -1, -1, kDuo, DUO_WIN_RULES, d, WIN_ON_DISCARD, 0), 8);
    EXPECT_EQ(d.waitBits, WAIT_PAIR);
    ASSERT_EQ(d.unitCount, 5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.units[i].kind, UNIT_PUNG);
    EXPECT_EQ(d.units[4].kind, UNIT_PAIR);
    // The wait here is on the pair, and the unit that the winning tile completes is listed last.
    EXPECT_EQ(d.units[4].places[0], 35);
    EXPECT_EQ(d.units[4].places[1], 35);
}

TEST(WinCheck, HandWithoutPairSplitsCompletely) {
    // With the winning 31 this is 4 + 4 + 3 + 3 = 14 tiles in four units. A pair is therefore
    // allowed but not required.
    const ShapeHistogram h = Hand({1, 1, 1, 1, 5, 5, 5, 5, 9, 9, 9, 31, 31});
    WinDetail d{};
    EXPECT_EQ(CheckWinForm(h, Tile(31), -1, -1, kDuo, DUO_WIN_RULES, d, WIN_SELF_DRAWN), 8);
    ASSERT_EQ(d.unitCount, 4);
    EXPECT_EQ(CountFourTileUnits(d), 2);
}

TEST(WinCheck, RefusalsAndFlowers) {
    const ShapeHistogram h = Hand({1, 1, 1, 4, 4, 4, 7, 7, 7, 31, 31, 31, 35});
    WinDetail d{};
    EXPECT_EQ(CheckWinForm(h, Tile(35), -1, -1, kDuo | TILESET_NO_DISCARD_WIN, DUO_WIN_RULES, d, WIN_ON_DISCARD), 0);
    EXPECT_EQ(CheckWinForm(h, Tile(35), -1, -1, kDuo | TILESET_NO_DISCARD_WIN, DUO_WIN_RULES, d, WIN_SELF_DRAWN), 8);
    EXPECT_EQ(CheckWinForm(h, Tile(35), -1, -1, kDuo | TILESET_NO_KONG_ROB_WIN, DUO_WIN_RULES, d, WIN_ROBBING_KONG), 0);
    // Shape 41 is a flower. Three of them would make a pung if they were ordinary tiles, but a
    // flower in the hand refuses the win.
    const ShapeHistogram flowered = Hand({1, 1, 1, 4, 4, 4, 7, 7, 7, 41, 41, 41, 35});
    EXPECT_EQ(CheckWinForm(flowered, Tile(35), -1, -1, kDuo, DUO_WIN_RULES, d, WIN_ON_DISCARD), 0);
    EXPECT_EQ(CanWin(flowered, Tile(35), -1, -1, kDuo, DUO_WIN_RULES, d, WIN_ON_DISCARD, 0), 0);
}

TEST(WinCheck, HonoursOnlyInPungsOrPairsWithoutHonourRuns) {
    // The pungs and the pair of 9 are complete, so the result hangs on whether 31-32-33 may form a
    // run.
    const ShapeHistogram h = Hand({31, 32, 33, 1, 1, 1, 4, 4, 4, 7, 7, 7, 9});
    WinDetail d{};
    EXPECT_EQ(CheckWinForm(h, Tile(9), -1, -1, kDuo, DUO_WIN_RULES, d, WIN_ON_DISCARD), 0);
    EXPECT_EQ(CheckWinForm(h, Tile(9), -1, -1, TILESET_HONOUR_RUNS, DUO_WIN_RULES, d, WIN_ON_DISCARD), 8);
}

TEST(WinCheck, SevenPairs) {
    const ShapeHistogram pairs = Hand({1, 1, 2, 2, 3, 3, 5, 5, 7, 7, 31, 31, 35});
    WinDetail d{};
    EXPECT_EQ(CheckWinForm(pairs, Tile(35), -1, -1, kDuo, DUO_WIN_RULES, d, WIN_ON_DISCARD), 8);
    EXPECT_EQ(d.unitCount, 7);
    EXPECT_EQ(CheckWinForm(pairs, Tile(35), -1, -1, kDuo, DUO_WIN_RULES & ~WINRULE_SEVEN_PAIRS, d, WIN_ON_DISCARD), 0);
    // Four equal tiles count as two pairs: 4 + 5 * 2 = 14 with the winning 35. They are still
    // recorded as one four-tile unit.
    const ShapeHistogram four = Hand({1, 1, 1, 1, 2, 2, 3, 3, 5, 5, 31, 31, 35});
    EXPECT_EQ(CheckSevenPairsForm(four, Tile(35), -1, -1, kDuo, DUO_WIN_RULES, d, WIN_ON_DISCARD), 8);
    EXPECT_EQ(d.formBits, static_cast<int32_t>(WINRULE_SEVEN_PAIRS));
    EXPECT_EQ(CountFourTileUnits(d), 1);
}

TEST(WinCheck, SpecialFormsByRuleBits) {
    struct Case {
        const char* name;
        std::vector<TileShape> hand;
        TileShape tile;
        uint32_t rule;
        int32_t unitKind;
    };
    // Each hand plus its tile meets one special form and does not split into ordinary units. The
    // 2-5-8 form looks at faces, so 12 and 25 qualify as faces 2 and 5.
    const std::vector<Case> cases = {
        {"knitted", {1, 4, 7, 11, 14, 17, 21, 24, 27, 31, 32, 33, 34}, 35, WINRULE_KNITTED, UNIT_KNITTED},
        {"honour kinds", {31, 32, 33, 34, 35, 36, 37, 1, 2, 3, 5, 5, 9}, 9, WINRULE_HONOUR_KINDS, UNIT_HONOUR_KINDS},
        {"all honours", {31, 31, 31, 32, 33}, 34, WINRULE_ALL_HONOURS, UNIT_ALL_HONOURS},
        {"2-5-8", {2, 5, 8, 12, 25}, 8, WINRULE_TWO_FIVE_EIGHT, UNIT_TWO_FIVE_EIGHT},
    };
    const uint32_t flags = 0;  // all three suits are tiles here
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShapeHistogram h = Hand(c.hand);
        const TileId tile = FindTileIdByShape(c.tile, flags);
        WinDetail d{};
        EXPECT_EQ(CheckWinForm(h, tile, -1, -1, flags, c.rule, d, WIN_ON_DISCARD), 8);
        ASSERT_EQ(d.unitCount, 1);
        EXPECT_EQ(d.units[0].kind, c.unitKind);
        // With an empty rule word the same hand loses, which shows that the win above came from
        // the special form.
        EXPECT_EQ(CheckWinForm(h, tile, -1, -1, flags, 0, d, WIN_ON_DISCARD), 0);
        EXPECT_EQ(CanWin(h, tile, -1, -1, flags, c.rule, d, WIN_ON_DISCARD, 0), 8);
        // Masked, because CanWin may set other form bits beside the one under test.
        EXPECT_EQ(d.formBits & static_cast<int32_t>(c.rule), static_cast<int32_t>(c.rule));
    }
    WinDetail d{};
    // The 2 stands where the winning knitted hand above has a 4. Tile id 112 is shape 35, since
    // 112 - 108 + 1 = 5 is its honour face.
    EXPECT_EQ(CheckWinForm(Hand({1, 2, 7, 11, 14, 17, 21, 24, 27, 31, 32, 33, 34}), 112, -1, -1, 0, WINRULE_KNITTED, d,
                           WIN_ON_DISCARD),
              0);
    // One tile off 2, 5 and 8 breaks that form.
    EXPECT_EQ(CheckWinForm(Hand({2, 5, 8, 12, 25}), FindTileIdByShape(9, 0), -1, -1, 0, WINRULE_TWO_FIVE_EIGHT, d,
                           WIN_ON_DISCARD),
              0);
    // The rules class may forbid the all-honours and 2-5-8 forms.
    const ShapeHistogram honours = Hand({31, 31, 31, 32, 33});
    // The last argument holds the forbidden forms: 0x2 refuses all honours, while 0x1 leaves it
    // allowed.
    EXPECT_EQ(CanWin(honours, Tile(34), -1, -1, 0, WINRULE_ALL_HONOURS, d, WIN_ON_DISCARD, 0x2), 0);
    EXPECT_EQ(CanWin(honours, Tile(34), -1, -1, 0, WINRULE_ALL_HONOURS, d, WIN_ON_DISCARD, 0x1), 8);
}

TEST(WinCheck, EveryWaitKind) {
    struct Case {
        const char* name;
        std::vector<TileShape> hand;
        TileShape tile;
        int32_t waitBit;
    };
    // The other tiles of each hand are already complete units, so the winning tile can finish the
    // hand in one way and exactly one wait bit is expected.
    const std::vector<Case> cases = {
        {"pair", {1, 1, 1, 4, 4, 4, 7, 7, 7, 31, 31, 31, 35}, 35, WAIT_PAIR},
        {"pung", {1, 1, 9, 9, 4, 4, 4, 31, 31, 31, 35, 35, 35}, 1, WAIT_PUNG},
        {"closed", {1, 3, 5, 5, 5, 31, 31, 31, 35, 35, 35, 9, 9}, 2, WAIT_CLOSED},
        {"edge low", {1, 2, 5, 5, 5, 31, 31, 31, 35, 35, 35, 9, 9}, 3, WAIT_EDGE},
        {"edge high", {8, 9, 5, 5, 5, 31, 31, 31, 35, 35, 35, 1, 1}, 7, WAIT_EDGE},
        {"open", {4, 5, 1, 1, 1, 31, 31, 31, 35, 35, 35, 9, 9}, 6, WAIT_OPEN},
        {"open low", {5, 6, 1, 1, 1, 31, 31, 31, 35, 35, 35, 9, 9}, 4, WAIT_OPEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WinDetail d{};
        EXPECT_EQ(CanWin(Hand(c.hand), Tile(c.tile), -1, -1, kDuo, DUO_WIN_RULES, d, WIN_ON_DISCARD, 0), 8);
        EXPECT_EQ(d.waitBits, c.waitBit);
        // Stops the test on an empty unit list, because the next line would then read units[-1].
        ASSERT_GE(d.unitCount, 1);
        const WinUnit& last = d.units[d.unitCount - 1];
        bool holdsTile = false;
        // Unused places are 0 and no winning shape here is 0, so a match is a real member of the
        // unit.
        for (int32_t p : last.places) holdsTile |= p == c.tile;
        EXPECT_TRUE(holdsTile);
    }
    // The tile 4 leaves the 1 with neither a 2 nor equal tiles to join.
    WinDetail d{};
    EXPECT_EQ(CanWin(Hand({1, 3, 5, 5, 5, 31, 31, 31, 35, 35, 35, 9, 9}), Tile(4), -1, -1, kDuo, DUO_WIN_RULES, d,
                     WIN_ON_DISCARD, 0),
              0);
}

TEST(WinCheck, JokersFillGaps) {
    const uint32_t flags = TILESET_JOKERS;
    const TileId joker = 5;  // shape 6
    // Shape 6 is the joker and stands in for the 3 of the run 1-2-3.
    const ShapeHistogram h = Hand({1, 2, 6, 4, 4, 4, 7, 7, 7, 31, 31, 31, 35});
    WinDetail d{};
    EXPECT_EQ(CheckWinForm(h, Tile(35), joker, -1, flags, DUO_WIN_RULES, d, WIN_SELF_DRAWN), 8);
    EXPECT_EQ(CountJokerPlaces(d), 1);
    EXPECT_EQ(ValidateJokerUnits(d, joker, -1, flags), 0);  // 1-2-6 is no run
    // Without jokers in play the same tiles do not win.
    EXPECT_EQ(CheckWinForm(h, Tile(35), joker, -1, kDuo, DUO_WIN_RULES, d, WIN_SELF_DRAWN), 0);
    // A joker taken from a discard never wins unless it may stand as itself.
    const ShapeHistogram waiting = Hand({1, 1, 1, 4, 4, 4, 7, 7, 7, 31, 31, 31, 35});
    EXPECT_EQ(CheckWinForm(waiting, joker, joker, -1, flags, DUO_WIN_RULES, d, WIN_ON_DISCARD), 0);
    // Drawn by the player, the joker completes the pair with the lone 35.
    EXPECT_EQ(CheckWinForm(waiting, joker, joker, -1, flags, DUO_WIN_RULES, d, WIN_SELF_DRAWN), 8);
}

TEST(WinCheck, MergeAndUnitHelpers) {
    WinDetail a{}, b{};
    a.formBits = 0x10;
    b.formBits = 0x2;
    a.countersA[3] = 2;
    b.countersA[3] = 5;
    b.countersB[31] = 7;
    MergeWinDetails(a, b);
    // Form bits are joined with OR, 0x10 and 0x2 giving 0x12, while counters are added, 2 + 5
    // giving 7. Index 31 is the last counter, so the merge must reach the end of the array.
    EXPECT_EQ(a.formBits, 0x12);
    EXPECT_EQ(a.countersA[3], 7);
    EXPECT_EQ(a.countersB[31], 7);
    WinDetail full{};
    for (int i = 0; i < WIN_UNIT_SLOTS; ++i) EXPECT_EQ(AddRawUnit(full, UNIT_PAIR, 1, 1), 1);
    // Once all WIN_UNIT_SLOTS are taken, a further unit is refused with 0.
    EXPECT_EQ(AddRawUnit(full, UNIT_PAIR, 1, 1), 0);
    const WinUnit honourPung{UNIT_PUNG, {31, 31, 31, 0}, {0, 0}};
    const WinUnit suitPung{UNIT_PUNG, {3, 3, 3, 0}, {0, 0}};
    EXPECT_EQ(IsHonourOrJokerFacePung(honourPung, -1, -1, kDuo), 1);
    EXPECT_EQ(IsHonourOrJokerFacePung(suitPung, -1, -1, kDuo), 0);
}


// An independent statement of a complete hand: the tiles split into groups of
// four or three equal tiles, suit runs, and at most one pair.
bool Splits(std::array<int, SHAPE_SLOTS> h, bool pairUsed) {
    // The lowest kind held must belong to some unit, and no lower tile is left to start a run that
    // includes it. Trying only the units that begin at s therefore misses no split.
    int s = 1;
    while (s < SHAPE_SLOTS && h[s] == 0) ++s;
    if (s == SHAPE_SLOTS) return true;
    for (int size : {4, 3}) {
        if (h[s] >= size) {
            h[s] -= size;
            if (Splits(h, pairUsed)) return true;
            // Put back before the next form is tried, since all the branches of this call work on
            // the same copy.
            h[s] += size;
        }
    }
    if (!pairUsed && h[s] >= 2) {
        h[s] -= 2;
        if (Splits(h, true)) return true;
        h[s] += 2;
    }
    // The face limit keeps a run inside its suit: 7-8-9 is the last one, as 8 would reach shape
    // 10. Honours, from 31 up, form no runs here.
    if (s < 30 && s % 10 <= 7 && h[s + 1] > 0 && h[s + 2] > 0) {
        --h[s], --h[s + 1], --h[s + 2];
        if (Splits(h, pairUsed)) return true;
    }
    return false;
}

TEST(WinCheck, RegularFormAgreesWithAnIndependentSplitter) {
    static constexpr TileShape kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 32, 33, 34, 35, 36, 37};
    // A fixed seed with a plain remainder gives the same hands on every standard library; the
    // standard distributions do not promise that.
    std::mt19937 random(20261214);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    int wins = 0, rounds = 0;
    while (rounds < 3000) {
        // Four groups and a pair, then, every other hand, one tile changed.
        std::array<int, SHAPE_SLOTS> all{};
        // Lists the tiles one by one beside the counts, so a random position picks a kind in
        // proportion to its copies.
        std::vector<TileShape> order;
        auto add = [&](TileShape s) {
            ++all[s];
            order.push_back(s);
        };
        for (int g = 0; g < 4; ++g) {
            if (pick(2)) {
                const TileShape s = kinds[pick(16)];
                for (int k = 0; k < 3; ++k) add(s);
            } else {
                const TileShape s = 1 + pick(7);
                for (int k = 0; k < 3; ++k) add(s + k);
            }
        }
        const TileShape pair = kinds[pick(16)];
        add(pair);
        add(pair);
        if (pick(2)) {
            const size_t at = static_cast<size_t>(pick(14));
            --all[order[at]];
            order[at] = kinds[pick(16)];
            ++all[order[at]];
        }
        bool possible = true;
        for (int c : all) possible &= c <= 4;
        // Hands with more than four of a kind are dropped before the round is counted, so 3000
        // hands really are compared.
        if (!possible) continue;
        ++rounds;
        const TileShape winning = order[static_cast<size_t>(pick(14))];
        ShapeHistogram hand{};
        for (int s = 0; s < SHAPE_SLOTS; ++s) hand[s] = all[s];
        // CheckWinForm adds the winning tile itself, so it is taken out of the hand, while Splits
        // gets all fourteen.
        --hand[winning];
        WinDetail d{};
        // The rule word is 0, so no seven pairs or special form can win and only the regular split
        // is compared.
        const int r = CheckWinForm(hand, Tile(winning), -1, -1, kDuo, 0, d, WIN_SELF_DRAWN);
        ASSERT_EQ(r == 8, Splits(all, false)) << "round " << rounds;
        wins += r == 8;
    }
    // Both answers must be common; a check that returned one constant answer would be caught here
    // as well.
    EXPECT_GT(wins, 1000);
    EXPECT_LT(wins, 3000);
}

// The plain statement of the split search whose first complete split the
// checks report: at the lowest kind held, the four, the pungs with two, one,
// no joker... in a fixed order (a 0 member is a joker, taken from the smaller
// pool); every level copies the hand and scans all of it.
struct PlainPools {
    int32_t count[2];
    TileShape shape[2];
    int Total() const { return count[0] + count[1]; }
    // Takes from the smaller non-empty pool, and from pool 0 on a tie, and returns the negated
    // shape that marks a joker in a unit. Counts {2, 1} with shapes {6, 35} give -35, then -6,
    // then -6. Total() must be above 0, or a count would go negative.
    int32_t Take() {
        const int k = count[0] > 0 && (count[1] <= 0 || count[0] <= count[1]) ? 0 : 1;
        --count[k];
        return -shape[k];
    }
};

struct Candidate {
    int32_t kind;
    std::vector<TileShape> members;
};

// The order of this list decides which split is found first, so it must match the order in
// SplitHistogram. Changing it can leave the win answer the same and still fail the unit
// comparison.
std::vector<Candidate> CandidatesAt(TileShape s, bool pairTaken, uint32_t flags) {
    std::vector<Candidate> list = {{UNIT_FOUR, {s, s, s, s}}, {UNIT_PUNG, {s, s, s}}, {UNIT_PUNG, {s, s, 0}},
                                   {UNIT_PUNG, {s, 0, 0}}};
    if (!pairTaken) list.insert(list.end(), {{UNIT_PAIR, {s, s}}, {UNIT_PAIR, {s, 0}}});
    if (s < 30) {
        if (s % 10 <= 7) list.push_back({UNIT_RUN, {s, s + 1, s + 2}});
        // Face 8 is allowed here because only 8 and 9 are held and the joker takes the third
        // place. The forms that need s + 2 stop at face 7.
        if (s % 10 <= 8) list.push_back({UNIT_RUN, {s, s + 1, 0}});
        if (s % 10 <= 7) list.push_back({UNIT_RUN, {s, 0, s + 2}});
    } else if (s <= 37 && (flags & TILESET_HONOUR_RUNS)) {
        const TileShape groups[5][3] = {{31, 32, 33}, {31, 32, 34}, {32, 33, 34}, {31, 33, 34}, {35, 36, 37}};
        // Groups are offered whether or not they contain s, so a unit may leave s for a deeper
        // level. All full groups come before those with a joker.
        for (const auto& g : groups) list.push_back({UNIT_RUN, {g[0], g[1], g[2]}});
        for (const auto& g : groups)
            list.insert(list.end(),
                        {{UNIT_RUN, {0, g[1], g[2]}}, {UNIT_RUN, {g[0], 0, g[2]}}, {UNIT_RUN, {g[0], g[1], 0}}});
    }
    return list;
}

bool PlainSplit(const ShapeHistogram& h, PlainPools pools, uint32_t flags, bool pairTaken,
                std::vector<WinUnit>& units) {
    TileShape s = 1;
    while (s < SHAPE_SLOTS && h[s] <= 0) ++s;
    std::vector<Candidate> candidates;
    if (s < SHAPE_SLOTS) {
        candidates = CandidatesAt(s, pairTaken, flags);
    } else {
        // No tiles and no jokers left means complete. This is tested before the slot limit below,
        // so a hand that exactly fills the slots still succeeds.
        if (pools.Total() == 0) return true;
        // Units made of jokers alone are tried only after all real tiles are placed.
        if (pools.Total() >= 3) candidates.push_back({UNIT_PUNG, {0, 0, 0}});
        if (!pairTaken && pools.Total() >= 2) candidates.push_back({UNIT_PAIR, {0, 0}});
    }
    for (const Candidate& c : candidates) {
        if (units.size() == WIN_UNIT_SLOTS) return false;
        ShapeHistogram rest = h;
        PlainPools left = pools;
        WinUnit unit{c.kind, {0, 0, 0, 0}, {0, 0}};
        bool there = true;
        for (size_t i = 0; i < c.members.size() && there; ++i) {
            const TileShape m = c.members[i];
            if (m == 0) {
                there = left.Total() > 0;
                if (there) unit.places[i] = left.Take();
            } else {
                there = rest[m] > 0;
                if (there) unit.places[i] = m, --rest[m];
            }
        }
        // A unit that lacks a member is dropped; what it had already taken came from the copies
        // rest and left, so nothing needs putting back.
        if (!there) continue;
        // The list is used as a stack: on success it holds the whole path, and on failure each
        // level removes its own unit, so the caller gets it back unchanged.
        units.push_back(unit);
        if (PlainSplit(rest, left, flags, pairTaken || c.kind == UNIT_PAIR, units)) return true;
        units.pop_back();
    }
    return false;
}

TEST(WinCheck, SplitReportsTheFirstSplitOfThePlainSearch) {
    static constexpr TileShape kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 19, 31, 32, 33, 34, 35, 36, 37};
    std::mt19937 random(99);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    int wins = 0;
    for (int round = 0; round < 4000; ++round) {
        // Units of random kinds, a few tiles left loose, 0-3 jokers in pools.
        ShapeHistogram h{};
        // One round in four has 1, 4, 7, 10 or 13 tiles and the others 11 to 16, so with the
        // jokers added both fitting and unfitting totals occur.
        const int tiles = pick(4) == 0 ? 1 + 3 * pick(5) : 11 + pick(6);
        for (int n = 0; n < tiles;) {
            const TileShape s = kinds[pick(18)];
            const int form = pick(4);
            if (form == 0 && s < 10 && s <= 7 && n + 3 <= tiles) {
                ++h[s], ++h[s + 1], ++h[s + 2], n += 3;
            } else if (form == 1 && n + 3 <= tiles) {
                h[s] += 3, n += 3;
            } else {
                // Also reached when a run or pung was drawn but does not fit, so the loop moves on
                // by at least one tile each time.
                ++h[s], ++n;
            }
        }
        const PlainPools pools{{pick(3), pick(2)}, {6, 35}};
        const uint32_t flags = pick(2) ? TILESET_HONOUR_RUNS : kDuo;
        const bool pairTaken = pick(4) == 0;
        std::vector<WinUnit> expected;
        const bool splits = PlainSplit(h, pools, flags, pairTaken, expected);
        // SplitHistogram takes tiles out of the histogram it is given, so it works on a copy and h
        // remains for the comparison below.
        ShapeHistogram work = h;
        WinDetail d{};
        const int r = SplitHistogram(work, pools.count[0], pools.count[1], pools.shape[0], pools.shape[1], 0, flags, 0,
                                     d, pairTaken);
        ASSERT_EQ(r == 8, splits) << "round " << round;
        wins += splits;
        if (!splits) {
            EXPECT_EQ(work, h) << "a failed search puts every tile back, round " << round;
            expected.clear();
        }
        ASSERT_EQ(d.unitCount, static_cast<int32_t>(expected.size())) << "round " << round;
        // Goes through every slot, not just the used ones: slots past unitCount must be zero, so
        // units tried and abandoned may leave nothing behind.
        for (int i = 0; i < WIN_UNIT_SLOTS; ++i) {
            const WinUnit want = i < d.unitCount ? expected[static_cast<size_t>(i)] : WinUnit{};
            ASSERT_EQ(std::memcmp(&d.units[i], &want, sizeof want), 0) << "round " << round << " unit " << i;
        }
    }
    EXPECT_GT(wins, 400);
    EXPECT_LT(wins, 3600);
}

// Seven pairs against its plain rule on the generated hands of the regular
// check: fourteen tiles, every kind held twice or four times.
TEST(WinCheck, SevenPairsAgreesWithThePlainRule) {
    static constexpr TileShape kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 32, 33, 34, 35, 36, 37};
    std::mt19937 random(5);
    int wins = 0;
    for (int round = 0; round < 3000; ++round) {
        std::array<int, SHAPE_SLOTS> all{};
        std::vector<TileShape> order;
        // The same kind can be drawn again: twice gives four tiles, which still count as two
        // pairs, while three times gives six, which the plain rule rejects.
        for (int pair = 0; pair < 7; ++pair) {
            const TileShape s = kinds[random() % 16];
            all[s] += 2;
            order.insert(order.end(), {s, s});
        }
        if (random() % 2) {
            // Half the hands have one tile replaced, which usually leaves two odd counts; drawing
            // the same kind again leaves the hand as it was.
            const size_t at = random() % 14;
            --all[order[at]];
            order[at] = kinds[random() % 16];
            ++all[order[at]];
        }
        bool plain = true;
        // Kinds not held count 0 and pass. The fourteen tiles are fixed by the generator, so even
        // counts up to 4 are the whole rule.
        for (int c : all) plain &= c % 2 == 0 && c <= 4;
        const TileShape winning = order[random() % 14];
        ShapeHistogram hand{};
        for (int s = 0; s < SHAPE_SLOTS; ++s) hand[s] = all[s];
        --hand[winning];
        WinDetail d{};
        const int r = CheckSevenPairsForm(hand, Tile(winning), -1, -1, kDuo, DUO_WIN_RULES, d, WIN_SELF_DRAWN);
        ASSERT_EQ(r == 8, plain) << "round " << round;
        wins += r == 8;
    }
    // Wins and losses must both be frequent, or the agreement above would prove little.
    EXPECT_GT(wins, 300);
    EXPECT_LT(wins, 2700);
}

}  // namespace
}  // namespace rules
