#include "rules/SplitTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

#include "rules/HandFunctions.h"
#include "tests/rules/HandShapes.h"
#include "tests/rules/DuoTileset.h"

namespace rules {
namespace {


// Hands the table covers: up to fourteen tiles, none held more than four
// times. Half are built from units (most near a split), half are loose tiles.
class HandMaker {
public:
    explicit HandMaker(uint32_t seed) : random_(seed) {}

    ShapeHistogram Next() {
        for (;;) {
            ShapeHistogram h{};
            int tiles = 0;
            if (Pick(2)) {
                const int units = Pick(5);
                for (int u = 0; u < units; ++u) AddUnit(h, tiles);
                if (Pick(4)) h[Kind()] += 2, tiles += 2;
                if (Pick(2) && tiles > 0) ChangeOneTile(h);
            } else {
                tiles = 1 + Pick(14);
                for (int n = 0; n < tiles; ++n) ++h[kKinds[Pick(kKindCount)]];
            }
            if (Fits(h)) return h;
        }
    }

    int Pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

private:
    // Mostly one suit, so that long runs and shared faces are common.
    TileShape Kind() { return Pick(3) ? kKinds[Pick(9)] : kKinds[Pick(kKindCount)]; }

    void AddUnit(ShapeHistogram& h, int& tiles) {
        const TileShape s = Kind();
        const int form = Pick(7);
        if (form == 0) {
            h[s] += 4, tiles += 4;
        } else if (form <= 3 || s > 30 || s % 10 > 7) {
            h[s] += 3, tiles += 3;
        } else {
            ++h[s], ++h[s + 1], ++h[s + 2], tiles += 3;
        }
    }

    void ChangeOneTile(ShapeHistogram& h) {
        TileShape s = kKinds[Pick(kKindCount)];
        while (h[s] == 0) s = kKinds[Pick(kKindCount)];
        --h[s];
        ++h[kKinds[Pick(kKindCount)]];
    }

    static bool Fits(const ShapeHistogram& h) {
        int tiles = 0;
        for (int32_t c : h) {
            if (c > 4) return false;
            tiles += c;
        }
        return tiles <= 14;
    }

    std::mt19937 random_;
};

// The table must give exactly what the split search gives: the answer and
// every word of the units, for the pair free and taken.
TEST(SplitTable, AgreesWithTheSearchOnTwoMillionHands) {
    HandMaker maker(20261214);
    int splits = 0;
    constexpr int kHands = 2000000;
    for (int round = 0; round < kHands; ++round) {
        const ShapeHistogram h = maker.Next();
        const bool pairTaken = maker.Pick(4) == 0;
        WinDetail fromTable{};
        WinDetail searched{};
        // Units already in the detail (a wait's checks start empty, others may not).
        const int before = maker.Pick(8) == 0 ? 2 : 0;
        for (int i = 0; i < before; ++i) {
            AddRawUnit(fromTable, UNIT_PUNG, 31, 31, 31);
            AddRawUnit(searched, UNIT_PUNG, 31, 31, 31);
        }
        const int answer = SplitFromTable(h, HeldShapes(h), pairTaken, kDuo, fromTable);
        ShapeHistogram work = h;
        const int search = SplitHistogram(work, 0, 0, 0, 0, 0, kDuo, 0, searched, pairTaken);
        ASSERT_NE(answer, TABLE_NOT_COVERED) << "round " << round;
        ASSERT_EQ(answer == 1, search == 8) << "round " << round;
        ASSERT_EQ(std::memcmp(&fromTable, &searched, sizeof searched), 0) << "round " << round;
        splits += answer;
    }
    // Both outcomes are common.
    EXPECT_GT(splits, kHands / 5);
    EXPECT_LT(splits, kHands * 4 / 5);
}

TEST(SplitTable, PungChowPairSplitAgreesWithThePlainRule) {
    HandMaker maker(7);
    int splits = 0;
    constexpr int kHands = 1000000;
    for (int round = 0; round < kHands; ++round) {
        ShapeHistogram h = maker.Next();
        const int answer = HasPungChowPairSplit(h, HeldShapes(h), kDuo);
        ASSERT_NE(answer, TABLE_NOT_COVERED) << "round " << round;
        ASSERT_EQ(answer == 1, PlainPungChowPair(h, false)) << "round " << round;
        splits += answer;
        // One more tile read in place answers as the hand that holds it; a
        // fifteenth tile is left to the search.
        const TileShape extra = kKinds[maker.Pick(kKindCount)];
        ShapeHistogram withTile = h;
        ++withTile[extra];
        int tiles = 0;
        for (int32_t c : withTile) tiles += c;
        const int inPlace = HasPungChowPairSplit(h, HeldShapesWithTile(h, extra), kDuo, extra);
        if (tiles > 14)
            ASSERT_EQ(inPlace, TABLE_NOT_COVERED) << "round " << round;
        else
            ASSERT_EQ(inPlace == 1, PlainPungChowPair(withTile, false)) << "round " << round;
    }
    EXPECT_GT(splits, kHands / 10);
    EXPECT_LT(splits, kHands * 9 / 10);
}

// Kinds held five to seven times (no real wall deals them, but the checks
// take any histogram): the yes-or-no answers search them and must give what
// the split search and the plain rule give, the extra tile read in place.
TEST(SplitTable, OverfullKindsAnswerAsTheSearch) {
    HandMaker maker(515);
    int splits = 0;
    int covered = 0;
    constexpr int kHands = 300000;
    for (int round = 0; round < kHands; ++round) {
        ShapeHistogram h = maker.Next();
        const TileShape overfull = kKinds[maker.Pick(kKindCount)];
        h[overfull] = 4 + maker.Pick(4);
        const TileShape extra = maker.Pick(2) ? overfull : kKinds[maker.Pick(kKindCount)];
        ShapeHistogram withTile = h;
        ++withTile[extra];
        int tiles = 0;
        bool beyondSeven = false;
        for (int32_t c : withTile) tiles += c, beyondSeven |= c > 7;
        const uint64_t held = HeldShapesWithTile(h, extra);
        const int split = SplitsWithTile(h, extra, held, kDuo);
        const int pungChowPair = HasPungChowPairSplit(h, held, kDuo, extra);
        if (tiles > 14 || beyondSeven) {
            ASSERT_EQ(split, TABLE_NOT_COVERED) << "round " << round;
            ASSERT_EQ(pungChowPair, TABLE_NOT_COVERED) << "round " << round;
            continue;
        }
        ++covered;
        ShapeHistogram work = withTile;
        WinDetail searched{};
        ASSERT_EQ(split == 1, SplitHistogram(work, 0, 0, 0, 0, 0, kDuo, 0, searched, 0) == 8) << "round " << round;
        ASSERT_EQ(pungChowPair == 1, PlainPungChowPair(withTile, false)) << "round " << round;
        splits += split;
    }
    EXPECT_GT(covered, kHands / 4);
    EXPECT_GT(splits, covered / 20);
    EXPECT_LT(splits, covered * 9 / 10);
}

// Every pattern a suit can hold (no kind more than four times, at most
// fourteen tiles), each in one of the three suits in turn and with one more
// tile of that suit now and then (five of a kind among them): the answers the
// yes-or-no win tests read agree with the split search and the plain rules.
TEST(SplitTable, WinFormsOfEverySuitPatternAnswerAsTheSearch) {
    std::array<int, 9> faces{};
    int patterns = 0;
    int splits = 0;
    for (;;) {
        int tiles = 0;
        for (int count : faces) tiles += count;
        if (tiles <= 14) {
            const int base = 10 * (patterns % 3);
            const TileShape extra = patterns % 4 == 0 ? 0 : base + 1 + patterns % 9;
            ShapeHistogram hand{};
            for (int face = 1; face <= 9; ++face) hand[base + face] = faces[face - 1];
            ShapeHistogram withTile = hand;
            if (extra != 0) ++withTile[extra], ++tiles;
            const WinFormAnswers answers = ReadWinForms(hand, extra, kDuo);
            EXPECT_FALSE(answers.flower);
            if (tiles > 14) {
                ASSERT_EQ(answers.split, TABLE_NOT_COVERED) << "pattern " << patterns;
                ASSERT_EQ(answers.pungChowPair, TABLE_NOT_COVERED) << "pattern " << patterns;
            } else {
                ShapeHistogram work = withTile;
                WinDetail searched{};
                const bool split = tiles == 0 || SplitHistogram(work, 0, 0, 0, 0, 0, kDuo, 0, searched, 0) == 8;
                ASSERT_EQ(answers.split, split ? 1 : 0) << "pattern " << patterns;
                ASSERT_EQ(answers.pungChowPair, PlainPungChowPair(withTile, false) ? 1 : 0) << "pattern " << patterns;
                splits += split;
            }
            bool pairs = tiles == 12 || tiles == 14;
            for (int32_t count : withTile) pairs = pairs && (count == 0 || count == 2 || count == 4);
            ASSERT_EQ(answers.sevenPairs, pairs) << "pattern " << patterns;
            ++patterns;
        }
        int face = 0;
        while (face < 9 && faces[face] == 4) faces[face++] = 0;
        if (face == 9) break;
        ++faces[face];
    }
    EXPECT_EQ(patterns, 405350);
    EXPECT_GT(splits, 1000);
}

TEST(SplitTable, ExamplesOfBothForms) {
    struct Case {
        std::vector<TileShape> tiles;
        bool split;          // fours, pungs, chows, at most one pair
        bool pungChowPair;   // pungs, chows, exactly one pair
    };
    const Case cases[] = {
        {{1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 5}, true, true},
        {{1, 1, 1, 1, 5, 5, 5, 5, 9, 9, 9, 31, 31, 31}, true, false},  // two fours
        {{31, 31, 31, 31, 35, 35}, true, false},                      // an honour four
        {{1, 1, 1, 1, 2, 3, 35, 35}, true, true},                     // pung and chow
        {{2, 3, 4, 6, 7, 8}, true, false},                            // no pair
        {{1, 1, 2, 2, 3, 3, 35, 35}, true, true},
        {{1, 1, 35, 35}, false, false},                               // two pairs
        {{1, 2, 4, 35, 35}, false, false},
        {{}, true, false},
    };
    for (const Case& c : cases) {
        ShapeHistogram h{};
        for (TileShape s : c.tiles) ++h[s];
        WinDetail d{};
        EXPECT_EQ(SplitFromTable(h, HeldShapes(h), false, kDuo, d), c.split ? 1 : 0) << c.tiles.size();
        EXPECT_EQ(HasPungChowPairSplit(h, HeldShapes(h), kDuo), c.pungChowPair ? 1 : 0) << c.tiles.size();
    }
}

TEST(SplitTable, LeavesWhatItDoesNotCoverToTheSearch) {
    ShapeHistogram fine{};
    fine[31] = 3;
    WinDetail d{};
    ASSERT_EQ(SplitFromTable(fine, HeldShapes(fine), false, kDuo, d), 1);

    ShapeHistogram fifteen{};
    fifteen[1] = fifteen[2] = fifteen[3] = fifteen[4] = fifteen[5] = 3;
    ShapeHistogram eight{};
    eight[7] = 8;
    ShapeHistogram noFace{};
    noFace[10] = 2;
    for (const ShapeHistogram& h : {fifteen, eight, noFace}) {
        d = WinDetail{};
        EXPECT_EQ(SplitFromTable(h, HeldShapes(h), false, kDuo, d), TABLE_NOT_COVERED);
        EXPECT_EQ(HasPungChowPairSplit(h, HeldShapes(h), kDuo), TABLE_NOT_COVERED);
        EXPECT_EQ(d.unitCount, 0);
    }
    // Five of a kind: the yes-or-no answers search it, the split is the search's.
    ShapeHistogram five{};
    five[7] = 5;
    d = WinDetail{};
    EXPECT_EQ(SplitFromTable(five, HeldShapes(five), false, kDuo, d), TABLE_NOT_COVERED);
    EXPECT_EQ(HasPungChowPairSplit(five, HeldShapes(five), kDuo), 1);
    EXPECT_EQ(SplitsWithTile(five, 0, HeldShapes(five), kDuo), 1);
    d = WinDetail{};
    EXPECT_EQ(SplitFromTable(fine, HeldShapes(fine), false, kDuo | TILESET_HONOUR_RUNS, d), TABLE_NOT_COVERED);
    EXPECT_EQ(HasPungChowPairSplit(fine, HeldShapes(fine), TILESET_HONOUR_RUNS), TABLE_NOT_COVERED);
    // A split that would overfill the detail's eight unit slots.
    d = WinDetail{};
    for (int i = 0; i < WIN_UNIT_SLOTS; ++i) AddRawUnit(d, UNIT_PAIR, 35, 35);
    EXPECT_EQ(SplitFromTable(fine, HeldShapes(fine), false, kDuo, d), TABLE_NOT_COVERED);
    EXPECT_EQ(d.unitCount, WIN_UNIT_SLOTS);
}

}  // namespace
}  // namespace rules
