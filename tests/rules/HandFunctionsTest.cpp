/*
 * Checks the free functions that treat a hand as a histogram of tile shapes or as a plain list of
 * tile ids. Small hands go through HistogramOf into the claim tests, while the collectors write to
 * output lists whose unused places hold -1. Two larger tests compare random hands or histograms
 * with slow counts written out here. The tile callbacks are shared state, so the one test that
 * swaps them puts the standard set back before it asserts.
 */
#include "rules/HandFunctions.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/rules/DuoTileset.h"

namespace rules {
namespace {

ShapeHistogram HistogramOf(const std::vector<TileId>& tiles) {
    ShapeHistogram h{};
    BuildShapeHistogram(tiles.data(), static_cast<int>(tiles.size()), h, kDuo);
    return h;
}

TEST(HandFunctions, BuildHistogramSkipsEmptyPlaces) {
    const std::vector<TileId> tiles = {0, 9, -1, 108, 200, 152};
    ShapeHistogram h{};
    // A count set beforehand shows that building adds to the histogram: 1 plus tiles 0 and 9, both
    // shape 1, makes 3.
    h[1] = 1;
    // The result is the number of tiles counted by this call: 0, 9 and 108. The ids -1, 200 and
    // 152 are passed over.
    EXPECT_EQ(BuildShapeHistogram(tiles.data(), 6, h, kDuo), 3);
    EXPECT_EQ(h[1], 3);
    EXPECT_EQ(h[31], 1);
}

TEST(HandFunctions, PungKongFlowerAndConcealedKong) {
    // Copies of a suited shape lie nine ids apart: 0, 9 and 18 are three 1s, 1 and 10 are two 2s,
    // and 136 is a flower.
    const ShapeHistogram h = HistogramOf({0, 9, 18, 1, 10, 136});
    EXPECT_EQ(CanPung(h, 27, -1, -1, kDuo), CLAIM_PUNG);
    EXPECT_EQ(CanKong(h, 27, -1, -1, kDuo), CLAIM_KONG);
    EXPECT_EQ(CanPung(h, 2, -1, -1, kDuo), 0);
    // Two 2s are in hand, but a kong claim needs three.
    EXPECT_EQ(CanKong(h, 1, -1, -1, kDuo), 0);
    EXPECT_EQ(CanDeclareFlower(h, 136, -1, -1, kDuo), CLAIM_FLOWER);
    EXPECT_EQ(CanDeclareFlower(h, 137, -1, -1, kDuo), 0);
    EXPECT_EQ(CountFlowersInHistogram(h, -1, -1, kDuo), 1);
    EXPECT_EQ(CountFlowersInHistogram(HistogramOf({0, 1}), -1, -1, kDuo), 0);

    TileShape shape = -1;
    EXPECT_EQ(FindConcealedKong(h, -1, -1, -1, kDuo, &shape), 0);
    EXPECT_EQ(shape, 0);
    // Four 5s come first in the list and four 2s after them, yet shape 2 is found: the answer
    // follows shape order, not hand order.
    const ShapeHistogram two = HistogramOf({4, 13, 22, 31, 1, 10, 19, 28});
    EXPECT_EQ(FindConcealedKong(two, -1, -1, -1, kDuo, &shape), CLAIM_KONG);
    EXPECT_EQ(shape, 2);
}

TEST(HandFunctions, ChowWindows) {
    struct Case { std::vector<TileId> hand; TileId tile; int expected; };
    const std::vector<Case> cases = {
        {{0, 1}, 2, CLAIM_CHOW},      // 1 2 + 3
        {{1, 3}, 2, CLAIM_CHOW},      // 2 4 + 3
        {{3, 4}, 2, CLAIM_CHOW},      // 4 5 + 3
        {{1, 3}, 0, 0},               // face 1 with 2 and 4: no run
        {{7, 8}, 6, CLAIM_CHOW},      // 8 9 + 7
        {{7, 6}, 8, CLAIM_CHOW},      // 7 8 + 9
        {{108, 109}, 110, 0},         // winds form no run here
        {{0, 1}, 110, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CanChow(HistogramOf(c.hand), c.tile, -1, -1, kDuo), c.expected);
    EXPECT_EQ(CanChow(HistogramOf({0, 1}), 2, -1, -1, kDuo | TILESET_NO_CHOW), 0);
    // Honour runs when allowed.
    EXPECT_EQ(CanChow(HistogramOf({108, 109}), 110, -1, -1, TILESET_HONOUR_RUNS), CLAIM_CHOW);
}

TEST(HandFunctions, CollectorsPickHandTiles) {
    std::vector<TileId> hand = {0, 5, 9, 18, -1, 1};
    // Filled with 77 so that a place left unwritten would show; unused places must come back as
    // -1.
    std::vector<TileId> out(hand.size(), 77);
    // Tile 27 is a 1. The pung takes the first two 1s in hand order, 0 and 9, and the kong below
    // takes 18 as well.
    EXPECT_EQ(FindPungTiles(hand.data(), 6, 27, -1, -1, kDuo, out.data()), CLAIM_PUNG);
    EXPECT_EQ(out, (std::vector<TileId>{0, 9, -1, -1, -1, -1}));
    EXPECT_EQ(FindKongTiles(hand.data(), 6, 27, -1, -1, kDuo, out.data()), CLAIM_KONG);
    EXPECT_EQ(out, (std::vector<TileId>{0, 9, 18, -1, -1, -1}));
    EXPECT_EQ(FindPungTiles(hand.data(), 6, 2, -1, -1, kDuo, out.data()), 0);
    EXPECT_EQ(out, std::vector<TileId>(6, -1));

    std::vector<TileId> quad = {4, 13, 7, 22, 31};
    std::vector<TileId> kong(5);
    EXPECT_EQ(GetConcealedKongTiles(quad.data(), 5, -1, -1, kDuo, kong.data()), CLAIM_KONG);
    EXPECT_EQ(kong, (std::vector<TileId>{4, 13, 22, 31, -1}));
}

TEST(HandFunctions, FindChowTilesListsEveryPairInOrder) {
    // Shapes 1, 2, 4 and the claimable 3.
    std::vector<TileId> hand = {0, 1, 3};
    std::vector<TileId> out(3);
    EXPECT_EQ(FindChowTiles(hand.data(), 3, 2, -1, -1, kDuo, out.data()), CLAIM_CHOW);
    // Three places hold only the first pair; nothing is written past them.
    EXPECT_EQ(out, (std::vector<TileId>{0, 1, -1}));

    // The empty places add no pairs but lengthen the output list, so the pair 2 4 now fits after 1
    // 2.
    std::vector<TileId> wide = {0, 1, 3, -1, -1, -1};
    std::vector<TileId> wideOut(6);
    EXPECT_EQ(FindChowTiles(wide.data(), 6, 2, -1, -1, kDuo, wideOut.data()), CLAIM_CHOW);
    EXPECT_EQ(wideOut, (std::vector<TileId>{0, 1, 1, 3, -1, -1}));
}

TEST(HandFunctions, FindChowTilesStaysInsideFullOutList) {
    // Many pairs for a hand of 14: more pairs than places; the guard bytes stay.
    std::vector<TileId> hand = {0, 1, 3, 4, 9, 10, 12, 13, 18, 19, 21, 22, 27, 28};
    std::vector<TileId> out(hand.size() + 4, 555);
    FindChowTiles(hand.data(), static_cast<int>(hand.size()), 2, -1, -1, kDuo, out.data());
    for (size_t i = hand.size(); i < out.size(); ++i) EXPECT_EQ(out[i], 555);
    // The hand has four 1s, four 2s, three 4s and three 5s, which gives 16 + 12 + 9 = 37 pairs
    // around a 3. They would need 74 places, so all 14 are filled.
    for (size_t i = 0; i < hand.size(); ++i) EXPECT_NE(out[i], -1);
}

// The plain way: the tile counted against each pair of the hand on its own.
std::vector<TileId> EveryChowPair(const std::vector<TileId>& hand, TileId tile, TileId joker1, TileId joker2,
                                  uint32_t flags) {
    const int n = static_cast<int>(hand.size());
    std::vector<TileId> pairs(hand.size(), -1);
    int written = 0;
    for (int i = 0; i < n; ++i) {
        // A pair is written whole or not at all: with 17 places eight pairs fit and the last place
        // stays -1.
        for (int j = i + 1; j < n && written + 2 <= n; ++j) {
            if (hand[size_t(i)] < 0 || hand[size_t(j)] < 0) continue;
            if (!CanChow(HistogramOf({hand[size_t(i)], hand[size_t(j)]}), tile, joker1, joker2, flags)) continue;
            pairs[size_t(written++)] = hand[size_t(i)];
            pairs[size_t(written++)] = hand[size_t(j)];
        }
    }
    return pairs;
}

TEST(HandFunctions, FindChowTilesListsWhatEachPairAloneWouldClaim) {
    for (uint32_t seed = 0; seed < 3000; ++seed) {
        // Seeding per round lets the seed in a failure message rebuild that hand. Even seeds stay
        // within one suit, ids 0 to 35.
        std::mt19937 random(seed);
        // Suited tiles mostly, so that runs are common, with empty places and some honours.
        std::uniform_int_distribution<TileId> anyTile(0, seed % 2 == 0 ? 35 : 135);
        std::vector<TileId> hand(17);
        for (TileId& t : hand) t = random() % 5 == 0 ? -1 : anyTile(random);
        const TileId tile = anyTile(random);
        const TileId joker = seed % 3 == 0 ? anyTile(random) : -1;
        std::vector<TileId> out(hand.size());
        const int found = FindChowTiles(hand.data(), 17, tile, joker, -1, kDuo, out.data());
        ASSERT_EQ(found, CanChow(HistogramOf(hand), tile, joker, -1, kDuo)) << "seed " << seed;
        ASSERT_EQ(out, EveryChowPair(hand, tile, joker, -1, kDuo)) << "seed " << seed;
    }
}

TEST(HandFunctions, TwoFiveEight) {
    for (TileShape s : {2, 5, 8, 12, 15, 18, 22, 25, 28}) EXPECT_EQ(IsTwoFiveEight(s), 1) << s;
    // The last digit counts for suited shapes alone: 32, 35 and 42 end in 2 or 5 but lie above the
    // suits, and 0 and -10 are no tile shapes.
    for (TileShape s : {1, 3, 9, 32, 35, 42, 0, -10}) EXPECT_EQ(IsTwoFiveEight(s), 0) << s;
}

TEST(HandFunctions, WallTailPositions) {
    int32_t count = 0, hit = 7;
    // With the wall starting at 0, the tail is taken in steps of two places going back, lower
    // place first: 70, 71, then 68, 69. count carries the progress from call to call.
    EXPECT_EQ(NextWallTailPosition(0, -1, 72, &count, &hit), 70);
    EXPECT_EQ(hit, 0);
    EXPECT_EQ(NextWallTailPosition(0, -1, 72, &count, &hit), 71);
    EXPECT_EQ(NextWallTailPosition(0, -1, 72, &count, &hit), 68);
    EXPECT_EQ(NextWallTailPosition(0, -1, 72, &count, &hit), 69);
    EXPECT_EQ(count, 4);

    count = 0;
    // The indicator lies on 70, so that place is skipped and 71 returned; count moves by 2 because
    // the skipped place is used up too.
    EXPECT_EQ(NextWallTailPosition(0, 70, 72, &count, &hit), 71);
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(count, 2);

    // Stepping over an indicator at the wall's last index wraps to 0.
    count = 1;
    EXPECT_EQ(NextWallTailPosition(1, 71, 72, &count, &hit), 0);
}

TEST(HandFunctions, JokerPoolsTakeJokersOut) {
    ShapeHistogram h{};
    h[6] = 2;   // joker 1 (tile 5) shape
    h[37] = 1;  // substitute
    TileShape shape = 0;
    int32_t pool2 = 0;
    // Tile 0 adds one to shape 1, and shape reports it. The two jokers leave h[6] and become the
    // result 2, then the one count at 37 moves into h[6].
    EXPECT_EQ(PrepareJokerPools(h, 0, 5, -1, &shape, TILESET_JOKERS | TILESET_SUBSTITUTE, 0, &pool2), 2);
    EXPECT_EQ(shape, 1);
    EXPECT_EQ(h[1], 1);
    EXPECT_EQ(h[6], 1);  // the substitute stands in for the joker's face
    EXPECT_EQ(h[37], 0);
}

TEST(HandFunctions, HeldShapesAndFlowerCountsAgreeWithPlainLoops) {
    // The flower count takes a short way for the standard callbacks; an
    // installed copy of the same rule goes the general way. Both must agree
    // with the plain count, on histograms with empty, negative and full slots.
    TileCallbacks copy = StandardTileCallbacks();
    copy.flower = [](TileShape shape, TileId j1, TileId j2, uint32_t f) { return IsFlowerShape(shape, j1, j2, f); };
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        ShapeHistogram h{};
        for (int32_t& c : h) c = random() % 3 == 0 ? static_cast<int32_t>(random() % 7) - 1 : 0;
        uint64_t held = 0;
        int flowers = 0;
        for (TileShape s = 0; s < SHAPE_SLOTS; ++s) {
            if (h[s] > 0) held |= uint64_t{1} << s;
            if (h[s] > 0 && s >= 40) flowers += h[s];
        }
        ASSERT_EQ(HeldShapes(h), held) << round;
        ASSERT_EQ(CountFlowersInHistogram(h, -1, -1, kDuo), flowers) << round;
        ASSERT_EQ(HoldsFlowers(h, held, -1, -1, kDuo), flowers > 0) << round;
        InstallTileCallbacks(copy);
        const int general = CountFlowersInHistogram(h, -1, -1, kDuo);
        const bool holds = HoldsFlowers(h, held, -1, -1, kDuo);
        // ASSERT leaves the test at once on failure, so the standard callbacks must be back before
        // the results are checked; otherwise later tests would run with the copy.
        InstallTileCallbacks(StandardTileCallbacks());
        ASSERT_EQ(general, flowers) << round;
        ASSERT_EQ(holds, flowers > 0) << round;
    }
    // Each shape alone: the flowers start at 40.
    for (TileShape s = 0; s < SHAPE_SLOTS; ++s) {
        ShapeHistogram h{};
        h[s] = 1;
        EXPECT_EQ(HoldsFlowers(h, HeldShapes(h), -1, -1, kDuo), s >= 40) << s;
    }
}

}  // namespace
}  // namespace rules
