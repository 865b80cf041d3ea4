// Every fan pattern on a hand that earns it, and the patterns that rule it out.

#include "rules/DuoFanPatterns.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/rules/DuoFanTestSupport.h"

namespace {

using namespace rules;
using duotest::MidDealView;
using duotest::TileOf;
using duotest::Units;

struct PatternCase {
    int pattern;
    const char* units;
    char winning = '5';
    uint32_t context = WIN_ON_DISCARD;
    std::function<void(DuoFanView&)> setup = nullptr;
    int count = 1;
    bool sevenPairs = false;
};

const PatternCase kCases[] = {
    {FAN_BIG_FOUR_WINDS, "EEE SSS WWW NNN 55"},
    {FAN_BIG_THREE_DRAGONS, "CCC FFF PPP 123 55"},
    {FAN_NINE_GATES, "111 234 567 99 789", '5'},
    {FAN_FOUR_KONGS, "1111 2222 3333 EEEE 55"},
    {FAN_SEVEN_SHIFTED_PAIRS, "11 22 33 44 55 66 77", '5', WIN_ON_DISCARD, nullptr, 1, true},
    {FAN_SEVEN_HONOUR_PAIRS, "EE SS WW NN CC FF PP", 'E', WIN_ON_DISCARD, nullptr, 1, true},
    {FAN_LITTLE_FOUR_WINDS, "EEE SSS WWW NN 555"},
    {FAN_LITTLE_THREE_DRAGONS, "CCC FFF PP 123 456"},
    {FAN_ALL_HONOURS, "EEE SSS CCC FFF PP", 'E'},
    {FAN_FOUR_CONCEALED_PUNGS, "111 222 333 EEE 55"},
    {FAN_TWIN_DRAGONS, "123 123 789 789 55", '5', WIN_ON_DISCARD,
     [](DuoFanView& v) { duotest::AddTiles(v.hand, "1231237897895"); }},
    {FAN_QUADRUPLE_CHOW, "123 123 123 123 55"},
    {FAN_HEAVENLY_HAND, "123 456 789 EEE 55", '5', WIN_SELF_DRAWN,
     [](DuoFanView& v) { v.tableHasMeldOrDiscard = 0; v.isBanker = 1; v.seatWind = 31; }},
    {FAN_FOUR_SHIFTED_PUNGS, "111 222 333 444 55"},
    {FAN_DRAGON_SEVEN_PAIRS, "CC FF PP 11 22 33 44", '1', WIN_ON_DISCARD, nullptr, 1, true},
    {FAN_WIND_SEVEN_PAIRS, "EE SS WW NN 11 22 33", '1', WIN_ON_DISCARD, nullptr, 1, true},
    {FAN_FOUR_SHIFTED_CHOWS, "123 234 345 456 99"},
    {FAN_THREE_KONGS, "1111 2222 3333 456 99"},
    {FAN_EARTHLY_HAND, "123 456 789 EEE 55", '5', WIN_SELF_DRAWN,
     [](DuoFanView& v) { v.discardCount = 0; v.drawCount = 1; }},
    {FAN_HEAVENLY_READY, "123 456 789 EEE 55", '5', WIN_ON_DISCARD, [](DuoFanView& v) { v.firstTurnReady = 1; }},
    {FAN_TERMINALS_AND_HONOURS, "111 999 EEE CCC SS", 'S'},
    {FAN_FULL_FLUSH, "123 456 789 111 55"},
    {FAN_TRIPLE_CHOW, "123 123 123 456 99"},
    {FAN_THREE_SHIFTED_PUNGS, "111 222 333 456 99"},
    {FAN_BIG_THREE_WINDS, "EEE SSS WWW 123 55"},
    {FAN_HUMAN_HAND, "123 456 789 EEE 55", '5', WIN_ON_DISCARD,
     [](DuoFanView& v) { v.discardCount = 0; v.drawCount = 0; v.bankerDiscardCount = 1; v.bankerFirstDiscard = TileOf('5'); }},
    {FAN_PURE_STRAIGHT, "123 456 789 EEE 55"},
    {FAN_THREE_SHIFTED_CHOWS, "123 234 345 EEE 99"},
    {FAN_THREE_CONCEALED_PUNGS, "111 222 333 456 99"},
    {FAN_UPPER_FOUR, "678 678 789 666 99", '9'},
    {FAN_LOWER_FOUR, "123 234 111 444 33", '3'},
    {FAN_LAST_TILE_DRAW, "123 456 789 EEE 55", '5', WIN_SELF_DRAWN, [](DuoFanView& v) { v.wallExhausted = 1; }},
    {FAN_LAST_TILE_CLAIM, "123 456 789 EEE 55", '5', WIN_ON_DISCARD, [](DuoFanView& v) { v.wallExhausted = 1; }},
    {FAN_OUT_WITH_REPLACEMENT, "1111 456 789 EEE 55", '5', WIN_SELF_DRAWN,
     [](DuoFanView& v) { duotest::AddMelds(v.concealedKongs, "1111"); v.replacementRun = 1; }},
    {FAN_ROBBING_KONG, "123 456 789 EEE 55", '5', WIN_ROBBING_KONG},
    {FAN_ALL_PUNGS, "111 222 EEE CCC 55"},
    {FAN_HALF_FLUSH, "123 456 EEE SSS 55"},
    {FAN_MELDED_HAND, "123 456 789 111 55", '5', WIN_ON_DISCARD, [](DuoFanView& v) { duotest::AddTiles(v.hand, "5"); }},
    {FAN_TWO_CONCEALED_KONGS, "1111 2222 345 EEE 55"},
    {FAN_TWO_DRAGON_PUNGS, "CCC FFF 123 456 55"},
    {FAN_LITTLE_THREE_WINDS, "EEE SSS WW 123 456", 'W'},
    {FAN_OUTSIDE_HAND, "123 789 111 EEE 99", '9'},
    {FAN_FULLY_CONCEALED, "123 456 789 EEE 55", '5', WIN_SELF_DRAWN},
    {FAN_TWO_MELDED_KONGS, "1111 2222 345 EEE 55", '5', WIN_ON_DISCARD,
     [](DuoFanView& v) { duotest::AddMelds(v.exposedKongs, "1111"); duotest::AddMelds(v.addedKongs, "2222"); }},
    {FAN_READY_FIRST_ROUND, "123 456 789 EEE 55", '5', WIN_ON_DISCARD,
     [](DuoFanView& v) { v.readyDeclared = 1; v.actionsAtDeclaration = 5; v.actionsNow = 6; }},
    {FAN_NO_FLOWERS, "123 456 789 EEE 55"},
    {FAN_READY_DECLARED, "123 456 789 EEE 55", '5', WIN_ON_DISCARD, [](DuoFanView& v) { v.readyDeclared = 1; }},
    {FAN_PLANT_FLOWERS, "123 456 789 EEE 55", '5', WIN_ON_DISCARD,
     [](DuoFanView& v) { v.flowerCount = 4; for (int i = 0; i < 4; ++i) v.flowers[i] = 136 + i; }},
    {FAN_SEASON_FLOWERS, "123 456 789 EEE 55", '5', WIN_ON_DISCARD,
     [](DuoFanView& v) { v.flowerCount = 5; for (int i = 0; i < 5; ++i) v.flowers[i] = 143 - i; }},
    {FAN_LAST_OF_KIND, "123 456 789 EEE 55", '5', WIN_ON_DISCARD,
     [](DuoFanView& v) { v.hiddenByShape[5] = 0; for (TileId t : {4, 13, 22, 31}) v.hidden[t] = 0; }},
    {FAN_DRAGON_PUNG, "CCC 123 456 789 55"},
    {FAN_PREVALENT_WIND, "EEE 123 456 789 55"},
    {FAN_SEAT_WIND, "WWW 123 456 789 55"},
    {FAN_CONCEALED_HAND, "123 456 789 EEE 55"},
    {FAN_ALL_CHOWS, "123 234 456 678 99", '9'},
    {FAN_TILE_HOG, "111 123 456 789 55", '5', WIN_SELF_DRAWN,
     [](DuoFanView& v) { duotest::AddTiles(v.hand, "11112345678955"); }},
    {FAN_TILE_HOG, "111 123 222 234 99", '9', WIN_SELF_DRAWN,
     [](DuoFanView& v) { duotest::AddTiles(v.hand, "11112222343999"); }, 2},
    {FAN_TWO_CONCEALED_PUNGS, "111 222 345 678 99", '9'},
    {FAN_CONCEALED_KONG, "1111 456 789 EEE 55", '5', WIN_ON_DISCARD,
     [](DuoFanView& v) { duotest::AddMelds(v.concealedKongs, "1111"); }},
    {FAN_ALL_SIMPLES, "234 345 567 666 88", '8'},
    {FAN_PURE_DOUBLE_CHOW, "123 123 456 789 55"},
    {FAN_PURE_DOUBLE_CHOW, "123 123 456 456 99", '9', WIN_ON_DISCARD, nullptr, 2},
    {FAN_SHORT_STRAIGHT, "123 456 EEE SSS 99", '9'},
    {FAN_SHORT_STRAIGHT, "11 22 33 44 55 66 EE", 'E', WIN_ON_DISCARD,
     [](DuoFanView&) {}, 1, true},  // with the 七对 entry set (see the test)
    {FAN_TWO_TERMINAL_CHOWS, "123 789 EEE SSS 55"},
    {FAN_TERMINAL_PUNG, "111 999 SSS EEE 55", '5', WIN_ON_DISCARD, nullptr, 3},
    {FAN_MELDED_KONG, "1111 456 789 EEE 55", '5', WIN_ON_DISCARD, [](DuoFanView& v) { duotest::AddMelds(v.exposedKongs, "1111"); }},
    {FAN_NO_HONOURS, "123 456 789 111 55", '5', WIN_ON_DISCARD,
     [](DuoFanView& v) { duotest::AddTiles(v.hand, "1234567891115"); }},
    {FAN_EDGE_WAIT, "123 456 789 111 55", '3'},
    {FAN_EDGE_WAIT, "789 123 456 EEE 55", '7'},
    {FAN_CLOSED_WAIT, "123 456 789 111 55", '2'},
    {FAN_SINGLE_WAIT, "123 789 111 EEE 55", '5'},
    {FAN_SELF_DRAWN, "123 456 789 EEE 55", '5', WIN_SELF_DRAWN},
    {FAN_FLOWER_TILES, "123 456 789 EEE 55", '5', WIN_ON_DISCARD,
     [](DuoFanView& v) { v.flowerCount = 3; v.flowers[0] = 136; v.flowers[1] = 140; v.flowers[2] = 141; }, 3},
    {FAN_FLOWER_TILES, "123 456 789 EEE 55", '5', WIN_ON_DISCARD,
     [](DuoFanView& v) { v.flowerCount = 5; for (int i = 0; i < 5; ++i) v.flowers[i] = 137 + i; }, 5},
};

class FanPatternTable : public ::testing::TestWithParam<PatternCase> {};

FanRow RowFor(const PatternCase& c) {
    FanRow row{};
    // 连六 on seven pairs reads the 七对 entry that the counter writes first.
    if (c.sevenPairs && c.pattern == FAN_SHORT_STRAIGHT) row[FAN_SEVEN_PAIRS] = 24;
    return row;
}

TEST_P(FanPatternTable, EarnsItsValueAndYieldsToItsExclusions) {
    const PatternCase& c = GetParam();
    DuoFanView view = MidDealView();
    if (c.setup) c.setup(view);
    WinDetail detail = Units(c.units, c.sevenPairs);
    FanScoring scoring(view, detail, TileOf(c.winning), c.context, 0);

    FanRow row = RowFor(c);
    EXPECT_EQ(RunFanPattern(c.pattern, scoring, row), 8) << c.units;
    EXPECT_EQ(row[c.pattern], FanPatternValues[c.pattern] * c.count) << c.units;

    for (int8_t other : FanExclusions(c.pattern)) {
        if (other < 0) break;
        if (other == c.pattern) continue;  // 连六 reads its own entry: ShortStraightIsNeverWrittenTwice
        FanRow excluded = RowFor(c);
        excluded[other] = 1;
        EXPECT_EQ(RunFanPattern(c.pattern, scoring, excluded), 0) << c.units << " not with " << int(other);
        EXPECT_EQ(excluded[c.pattern], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(AllPatterns, FanPatternTable, ::testing::ValuesIn(kCases));

TEST(FanPatternTable, CoversEveryPatternWithATest) {
    std::array<bool, FAN_PATTERN_COUNT> covered{};
    for (const PatternCase& c : kCases) covered[c.pattern] = true;
    for (int p = 1; p < FAN_PATTERN_COUNT; ++p) {
        if (p == FAN_SEVEN_PAIRS) continue;  // written by the seven-pairs step of the counter
        EXPECT_TRUE(covered[p]) << "pattern " << p;
    }
}

struct MissCase {
    int pattern;
    const char* units;
    char winning;
    const char* why;
};

const MissCase kMisses[] = {
    {FAN_LITTLE_FOUR_WINDS, "EEE SSS WWW NN 123", 'N', "a chow as the fourth set"},
    {FAN_DRAGON_PUNG, "CCCC 123 456 789 55", '5', "a dragon kong is no dragon pung"},
    {FAN_BIG_THREE_WINDS, "EEE SSS WWWW 123 55", '5', "kongs do not count"},
    {FAN_EDGE_WAIT, "123 345 678 EEE 99", '3', "3 also starts a chow"},
    {FAN_CLOSED_WAIT, "123 234 678 EEE 99", '2', "2 also starts a chow"},
    {FAN_SINGLE_WAIT, "345 456 789 111 55", '5', "5 lies in a chow"},
    {FAN_ALL_SIMPLES, "234 789 567 666 88", '8', "a chow ending at 9"},
    {FAN_ALL_CHOWS, "123 234 456 678 EE", 'E', "an honour pair"},
    {FAN_UPPER_FOUR, "567 678 789 666 99", '9', "a chow starting at 5"},
    {FAN_FULL_FLUSH, "123 456 789 EEE 55", '5', "an honour pung"},
    {FAN_TERMINALS_AND_HONOURS, "111 999 EEE CCC 55", 'E', "a pair of 5"},
};

TEST(FanPatternMisses, NearMissesEarnNothing) {
    for (const MissCase& m : kMisses) {
        DuoFanView view = MidDealView();
        WinDetail detail = Units(m.units);
        FanScoring scoring(view, detail, TileOf(m.winning), WIN_ON_DISCARD, 0);
        FanRow row{};
        EXPECT_EQ(RunFanPattern(m.pattern, scoring, row), 0) << m.why;
        EXPECT_EQ(row[m.pattern], 0) << m.why;
    }
}

TEST(FanPatternMisses, FlowersAndLastTileNeedTheirExactTiles) {
    DuoFanView view = MidDealView();
    view.flowerCount = 4;
    TileId flowers[] = {136, 137, 138, 140};
    std::copy(std::begin(flowers), std::end(flowers), view.flowers);
    WinDetail detail = Units("123 456 789 EEE 55");
    FanRow row{};
    FanScoring noTile(view, detail, TILE_NONE, WIN_ON_DISCARD, 0);
    EXPECT_EQ(RunFanPattern(FAN_PLANT_FLOWERS, noTile, row), 0);
    view.hiddenByShape.fill(0);
    view.hidden.fill(0);
    EXPECT_EQ(RunFanPattern(FAN_LAST_OF_KIND, noTile, row), 0);  // no winning tile given
}

TEST(FanPatternMisses, ConcealedHandYieldsToNineGatesOnlyOnADiscard) {
    DuoFanView view = MidDealView();
    WinDetail detail = Units("111 234 567 99 789");
    FanRow row{};
    row[FAN_NINE_GATES] = 88;
    FanScoring onDiscard(view, detail, TileOf('5'), WIN_ON_DISCARD, 0);
    EXPECT_EQ(RunFanPattern(FAN_CONCEALED_HAND, onDiscard, row), 0);
    FanScoring robbing(view, detail, TileOf('5'), WIN_ROBBING_KONG, 0);
    EXPECT_EQ(RunFanPattern(FAN_CONCEALED_HAND, robbing, row), 8);
}

TEST(FanPatternMisses, ShortStraightIsNeverWrittenTwice) {
    DuoFanView view = MidDealView();
    WinDetail detail = Units("123 456 EEE SSS 99");
    FanScoring scoring(view, detail, TileOf('9'), WIN_ON_DISCARD, 0);
    FanRow row{};
    row[FAN_SHORT_STRAIGHT] = 1;
    EXPECT_EQ(RunFanPattern(FAN_SHORT_STRAIGHT, scoring, row), 0);
}

TEST(FanPatternTiers, PatternsFallIntoTheirValueTiers) {
    for (int p = 1; p < FAN_PATTERN_COUNT; ++p) {
        static constexpr int kTierValue[13] = {0, 1, 2, 4, 6, 8, 12, 16, 24, 32, 48, 64, 88};
        EXPECT_EQ(kTierValue[FanTierOfPattern(p)], FanPatternValues[p]) << p;
    }
    EXPECT_EQ(FanTierOfPattern(0), 0);
}

}  // namespace
