// The yes-or-no win tests against the full checks and the depth-first split
// search, on random hands of every size a hand with melds has, with flowers,
// overfull kinds and every context.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "rules/DuoWinEvaluator.h"
#include "rules/HandFunctions.h"
#include "rules/WinCheck.h"

#include "tests/rules/HandShapes.h"

namespace rules {
namespace {

constexpr uint32_t kContexts[] = {WIN_ON_DISCARD, WIN_SELF_DRAWN, WIN_ROBBING_KONG};

// A tile of the shape: copy 0-3 of a suit or honour kind; flowers are single.
TileId TileOf(TileShape s, int copy = 0) {
    if (s < 30) return (s / 10) * 36 + copy * 9 + s % 10 - 1;
    return s < 40 ? 108 + copy * 7 + (s - 31) : 135 + (s - 40);
}

// Hands without the winning tile: 13, 10, 7, 4 or 1 tiles (0-4 melds out),
// built from units, pairs for seven pairs, or loose tiles; now and then a
// flower, a kind held five times or a tile too many.
class HandMaker {
public:
    explicit HandMaker(uint32_t seed) : random_(seed) {}

    ShapeHistogram Next() {
        ShapeHistogram h{};
        const int size = 13 - 3 * Pick(5);
        int tiles = 0;
        switch (Pick(3)) {
            case 0:
                while (tiles + 3 <= size) AddUnit(h, tiles);
                break;
            case 1:
                while (tiles + 2 <= size) h[Kind()] += 2, tiles += 2;
                break;
            default:
                break;
        }
        while (tiles < size) ++h[Kind()], ++tiles;
        if (Pick(2)) ChangeOneTile(h);
        if (Pick(40) == 0) ++h[41 + Pick(8)];
        if (Pick(40) == 0) h[Kind()] = 5;
        if (Pick(40) == 0) h[Kind()] += 3;
        return h;
    }

    // The winning tile: mostly one that could complete the hand.
    TileId Tile(const ShapeHistogram& h) {
        if (Pick(20) == 0) return Pick(2) ? TILE_NONE : TileOf(41 + Pick(8));
        TileShape s = Kind();
        for (int n = 0; n < 4 && h[s] == 0; ++n) s = Kind();
        return TileOf(s, Pick(4));
    }

    int Pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

private:
    TileShape Kind() { return Pick(3) ? kKinds[Pick(9)] : kKinds[Pick(kKindCount)]; }

    void AddUnit(ShapeHistogram& h, int& tiles) {
        const TileShape s = Kind();
        if (Pick(3) == 0 || s > 30 || s % 10 > 7) {
            h[s] += 3;
        } else {
            ++h[s], ++h[s + 1], ++h[s + 2];
        }
        tiles += 3;
    }

    void ChangeOneTile(ShapeHistogram& h) {
        TileShape s = kKinds[Pick(kKindCount)];
        while (h[s] == 0) s = kKinds[Pick(kKindCount)];
        --h[s];
        ++h[kKinds[Pick(kKindCount)]];
    }

    std::mt19937 random_;
};

bool HoldsFlower(const ShapeHistogram& h) {
    for (TileShape s = 41; s <= 48; ++s)
        if (h[s] > 0) return true;
    return false;
}

// Seven pairs without jokers, written plainly: twelve or fourteen tiles, at
// most seven kinds, each held twice or four times.
bool PlainSevenPairs(const ShapeHistogram& h) {
    int tiles = 0, kinds = 0;
    for (TileShape s = 1; s < SHAPE_SLOTS; ++s) {
        if (h[s] <= 0) continue;
        if (h[s] != 2 && h[s] != 4) return false;
        tiles += h[s];
        ++kinds;
    }
    return kinds <= 7 && (tiles == 12 || tiles == 14);
}

ShapeHistogram WithTile(ShapeHistogram h, TileId tile) {
    if (tile != TILE_NONE) ++h[GetTileShape(tile, DUO_TILESET_FLAGS)];
    return h;
}

// Every form the rule word allows here is seven pairs or a split: the answer
// comes from the search itself, never from the table.
bool SearchWins(const ShapeHistogram& hand, TileId tile, uint32_t flags, uint32_t context) {
    if ((flags & TILESET_NO_DISCARD_WIN) && (context & WIN_ON_DISCARD)) return false;
    ShapeHistogram h = WithTile(hand, tile);
    if (HoldsFlower(h)) return false;
    if (PlainSevenPairs(h)) return true;
    WinDetail detail{};
    return SplitHistogram(h, 0, 0, 0, 0, 0, flags, 0, detail, 0) == 8;
}

TEST(WinTest, AgreesWithTheFullCheckAndTheSearchOnTwoMillionHands) {
    HandMaker maker(20261214);
    int wins = 0;
    constexpr int kHands = 2000000;
    for (int round = 0; round < kHands; ++round) {
        const ShapeHistogram h = maker.Next();
        const TileId tile = maker.Tile(h);
        const uint32_t context = kContexts[maker.Pick(3)];
        const uint32_t flags = maker.Pick(50) == 0 ? DUO_TILESET_FLAGS | TILESET_NO_DISCARD_WIN : DUO_TILESET_FLAGS;
        WinDetail detail{};
        const int full = CheckWinForm(h, tile, TILE_NONE, TILE_NONE, flags, DUO_WIN_RULES, detail, context);
        const int lean = IsWinningTile(h, tile, TILE_NONE, TILE_NONE, flags, DUO_WIN_RULES, context);
        ASSERT_EQ(lean, full) << "round " << round;
        ASSERT_EQ(lean == 8, SearchWins(h, tile, flags, context)) << "round " << round;
        wins += lean == 8;
    }
    // Both answers are common.
    EXPECT_GT(wins, kHands / 10);
    EXPECT_LT(wins, kHands * 9 / 10);
}

// Without the seven-pairs bit a hand of pairs wins only when it splits; with
// other forms asked for, or jokers, the full check answers.
TEST(WinTest, FollowsTheRuleWordAndTheContext) {
    ShapeHistogram pairs{};
    for (TileShape s : {1, 3, 5, 7, 9, 31}) pairs[s] = 2;
    pairs[33] = 1;
    const TileId tile = TileOf(33);
    const uint32_t noPairs = DUO_WIN_RULES & ~WINRULE_SEVEN_PAIRS;
    EXPECT_EQ(IsWinningTile(pairs, tile, TILE_NONE, TILE_NONE, DUO_TILESET_FLAGS, DUO_WIN_RULES, WIN_ON_DISCARD), 8);
    EXPECT_EQ(IsWinningTile(pairs, tile, TILE_NONE, TILE_NONE, DUO_TILESET_FLAGS, noPairs, WIN_ON_DISCARD), 0);
    // The context choosing the all-honours form alone.
    EXPECT_EQ(IsWinningTile(pairs, tile, TILE_NONE, TILE_NONE, DUO_TILESET_FLAGS, DUO_WIN_RULES | WINRULE_ALL_HONOURS,
                            WIN_ON_DISCARD | WINRULE_ALL_HONOURS),
              0);
    ShapeHistogram honours{};
    for (TileShape s : {31, 32, 33, 34}) honours[s] = 3;
    honours[35] = 1;
    const TileId dragon = TileOf(35);
    const uint32_t rules = DUO_WIN_RULES | WINRULE_ALL_HONOURS;
    EXPECT_EQ(IsWinningTile(honours, dragon, TILE_NONE, TILE_NONE, DUO_TILESET_FLAGS, rules,
                            WIN_ON_DISCARD | WINRULE_ALL_HONOURS),
              8);
    EXPECT_EQ(IsWinningTile(pairs, tile, TILE_NONE, TILE_NONE, DUO_TILESET_FLAGS | TILESET_NO_KONG_ROB_WIN,
                            DUO_WIN_RULES, WIN_ROBBING_KONG),
              0);
}

// Edge hands the random ones rarely hold, each answered as the full check does.
TEST(WinTest, EdgeHandsAnswerAsTheFullCheck) {
    struct Case {
        const char* what;
        std::vector<std::pair<TileShape, int32_t>> counts;
        TileShape tile;
        int expected;
    };
    const Case cases[] = {
        // Six pairs, twelve tiles with the winning one: the pairs form counts them.
        {"six pairs", {{1, 2}, {3, 2}, {5, 2}, {7, 2}, {31, 2}, {33, 1}}, 33, 8},
        {"six pairs and a single", {{1, 2}, {3, 2}, {5, 2}, {7, 2}, {31, 2}, {33, 1}, {35, 1}}, 33, 0},
        // A count of -1 that the tile makes 0 is no kind held.
        {"minus one made zero", {{1, 2}, {3, 2}, {5, 2}, {7, 2}, {9, 2}, {33, 2}, {35, 2}, {31, -1}}, 31, 8},
        {"minus one made zero in a suit", {{1, 2}, {3, 2}, {5, 2}, {7, 2}, {9, 2}, {33, 2}, {35, 2}, {2, -1}}, 2, 8},
        // Five of a kind: the table does not cover it, the search answers.
        {"five of a kind", {{1, 5}, {2, 1}, {4, 1}, {5, 3}, {31, 2}}, 31, 0},
        {"five of a kind and a run", {{1, 5}, {2, 1}, {3, 1}, {5, 3}, {31, 2}}, 31, 8},
        {"four and a pung", {{1, 4}, {2, 1}, {3, 1}, {5, 3}, {31, 2}}, 31, 8},
        // Six and seven of a kind: two pungs, and two pungs beside a run.
        {"six of a kind", {{1, 6}, {5, 3}, {9, 2}, {31, 2}}, 9, 8},
        {"six of a kind is no pair", {{1, 6}, {3, 2}, {5, 2}, {7, 2}, {31, 1}}, 31, 0},
        {"seven of a kind", {{1, 7}, {2, 1}, {3, 1}, {5, 3}, {31, 1}}, 31, 8},
        {"seven of a kind without the run", {{1, 7}, {3, 1}, {4, 1}, {5, 3}, {31, 1}}, 31, 0},
        // An honour five times: a pung and the pair.
        {"honour five times", {{31, 5}, {1, 3}, {2, 3}, {3, 2}}, 3, 8},
        {"honour five times and a second pair", {{31, 5}, {32, 2}, {1, 3}, {4, 3}}, 4, 0},
    };
    for (const Case& c : cases) {
        ShapeHistogram h{};
        for (auto [s, n] : c.counts) h[s] = n;
        const TileId tile = TileOf(c.tile);
        WinDetail detail{};
        EXPECT_EQ(IsWinningTile(h, tile, TILE_NONE, TILE_NONE, DUO_TILESET_FLAGS, DUO_WIN_RULES, WIN_ON_DISCARD),
                  c.expected)
            << c.what;
        EXPECT_EQ(CheckWinForm(h, tile, TILE_NONE, TILE_NONE, DUO_TILESET_FLAGS, DUO_WIN_RULES, detail, WIN_ON_DISCARD),
                  c.expected)
            << c.what;
    }
}

// The two-player form test, and the evaluator's answers where the form test
// says no: 0, with the detail cleared as the checks clear it (left as it was
// for a hand with a flower).
TEST(WinTest, TwoPlayerFormTestAgreesWithThePlainRuleAndTheEvaluator) {
    HandMaker maker(99);
    DuoWinRules rules;
    FanRow row{};
    int wins = 0;
    constexpr int kHands = 300000;
    for (int round = 0; round < kHands; ++round) {
        DuoFanView view{};
        const ShapeHistogram dealt = maker.Next();
        view.hand = NarrowCounts(dealt);
        const TileId tile = maker.Tile(dealt);
        const uint32_t context = kContexts[maker.Pick(3)];
        // Self-drawn, the tile is already in the hand.
        if (context == WIN_SELF_DRAWN && tile != TILE_NONE) ++view.hand[GetTileShape(tile, rules.tileSetFlags)];
        const ShapeHistogram held = WidenCounts(view.hand);
        ShapeHistogram complete = context == WIN_SELF_DRAWN ? held : WithTile(held, tile);
        const bool flower = HoldsFlower(complete);
        const bool expected = !flower && (PlainSevenPairs(complete) || PlainPungChowPair(complete, false));
        DuoWinEvaluator evaluator(view, rules, row);
        ASSERT_EQ(evaluator.HasWinForm(tile, context), expected ? 1 : 0) << "round " << round;
        wins += expected;
        if (expected) continue;
        WinDetail detail{};
        detail.unitCount = 3;
        detail.formBits = 0x40;
        WinDetail before = detail;
        ASSERT_EQ(evaluator.TestAnyWin(tile, detail, context), 0) << "round " << round;
        if (flower) {
            ASSERT_EQ(std::memcmp(&detail, &before, sizeof detail), 0) << "round " << round;
        } else {
            ASSERT_EQ(detail.unitCount, 0) << "round " << round;
            ASSERT_EQ(detail.formBits, 0) << "round " << round;
        }
        ASSERT_EQ(evaluator.CountFansForWinningTile(tile, detail, context), 0) << "round " << round;
        ASSERT_EQ(evaluator.EvaluateWin(tile, before, context), 0) << "round " << round;
    }
    EXPECT_GT(wins, kHands / 20);
}

}  // namespace
}  // namespace rules
