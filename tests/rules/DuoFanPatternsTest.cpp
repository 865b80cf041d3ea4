// Every fan pattern on a hand that earns it, and the patterns that rule it out.

#include "rules/DuoFanPatterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/rules/DuoFanTestSupport.h"

namespace {

using namespace rules;
using duotest::MidDealView;
using duotest::TileOf;
using duotest::Units;

// One row of the positive table. Rows are filled by position, so a later field can only be given
// after those before it, which is why seven-pairs rows spell out nullptr and 1 before true. The
// defaults describe a 5 won on a discard with the view left as MidDealView makes it.
struct PatternCase {
    int pattern;
    // Parsed by Units straight into the win detail. The view's own hand stays empty, so a row
    // whose pattern counts hand tiles must add them in its setup.
    const char* units;
    // TileOf turns this into the lowest id of the shape, so '5' becomes tile 4 and 'E' becomes
    // tile 108.
    char winning = '5';
    uint32_t context = WIN_ON_DISCARD;
    // Changes the mid-deal view before the scoring is built. A null setup makes an empty
    // std::function, which tests false and is skipped.
    std::function<void(DuoFanView&)> setup = nullptr;
    // How many times the hand earns the pattern in one run. The row entry must equal the pattern's
    // value times this count.
    int count = 1;
    // Sets the seven-pairs bit in the detail's formBits. Seven two-character groups alone would
    // only give seven pair units without that bit.
    bool sevenPairs = false;
};

// A pattern may have several rows, one for each way of earning it that needs its own check. Hand
// text in a setup follows the context: on a discard it holds 13 tiles without the winning one, as
// in "1231237897895", and self-drawn it holds 14 with it, as in "11112345678955". In
// "11112222343999" both 1 and 2 occur four times, hence the count of 2 in that row.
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

// Adds nothing to the base class; it gives TEST_P and the instantiation below a shared name and
// the parameter type.
class FanPatternTable : public ::testing::TestWithParam<PatternCase> {};

// The patterns whose entry rules each pattern out, by number, as the rules of
// the game list them (门前清 yields to 九莲宝灯 only on a discard, which is how
// its case wins).
const std::vector<int> kNotWith[FAN_PATTERN_COUNT] = {
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {},  // 0-9
    {}, {}, {}, {}, {},                      // 10-14
    {6},                 // 15 三元七对子: 大七星
    {6},                 // 16 四喜七对子: 大七星
    {},                  // 17
    {4},                 // 18 三杠: 四杠
    {}, {},              // 19, 20
    {9},                 // 21 混幺九: 字一色
    {},                  // 22
    {3, 11},             // 23 清一色: 九莲宝灯, 双龙会
    {14, 12, 25},        // 24 三同顺: 四节高, 四同顺, 三节高
    {12, 14, 24},        // 25 三节高: 四同顺, 四节高, 三同顺
    {1, 7},              // 26 大三风: 大四喜, 小四喜
    {}, {},              // 27, 28
    {17},                // 29 三步高: 四步高
    {10},                // 30 三暗刻: 四暗刻
    {}, {}, {}, {}, {}, {},  // 31-36
    {1, 9, 10, 14, 21},  // 37 碰碰胡: 大四喜, 字一色, 四暗刻, 四节高, 混幺九
    {}, {},              // 38, 39
    {4, 18},             // 40 双暗杠: 四杠, 三杠
    {2, 8},              // 41 双箭刻: 大三元, 小三元
    {},                  // 42
    {9, 21},             // 43 全带幺: 字一色, 混幺九
    {10, 3},             // 44 不求人: 四暗刻, 九莲宝灯
    {4, 18},             // 45 双明杠: 四杠, 三杠
    {}, {}, {}, {}, {},  // 46-50
    {36},                // 51 和绝张: 抢杠胡
    {2, 8, 41},          // 52 箭刻: 大三元, 小三元, 双箭刻
    {}, {},              // 53, 54
    {10, 3},             // 55 门前清: 四暗刻, 九莲宝灯 (on a discard)
    {11},                // 56 平胡: 双龙会
    {12},                // 57 四归一: 四同顺
    {10, 30, 40},        // 58 双暗刻: 四暗刻, 三暗刻, 双暗杠
    {4, 18},             // 59 暗杠: 四杠, 三杠
    {},                  // 60
    {11, 12, 24},        // 61 一般高: 双龙会, 四同顺, 三同顺
    {62, 28, 5},         // 62 连六: itself, 清龙, 连七对
    {11, 28},            // 63 老少副: 双龙会, 清龙
    {1, 3, 7, 9, 21},    // 64 幺九刻: 大四喜, 九莲宝灯, 小四喜, 字一色, 混幺九
    {4, 18, 45},         // 65 明杠: 四杠, 三杠, 双明杠
    {23},                // 66 无字: 清一色
    {}, {},              // 67, 68
    {4, 39},             // 69 单钓将: 四杠, 全求人
    {33, 35, 44},        // 70 自摸: 妙手回春, 杠上开花, 不求人
    {},                  // 71
};

// Looks one way only: the first argument is the pattern being scored, the second an entry already
// in the row. RulesOut(16, 6) is true because list 16 holds 6, while RulesOut(6, 16) is false
// because list 6 is empty. The pattern indexes the table directly, so it must lie in 0 to
// FAN_PATTERN_COUNT - 1.
bool RulesOut(int pattern, int other) {
    const std::vector<int>& list = kNotWith[pattern];
    return std::find(list.begin(), list.end(), other) != list.end();
}

// 四同顺 and 连六 read the 七对 entry to choose their form, and 双龙会 clears
// it: for them it is an input, not an exclusion.
bool ReadsSevenPairsEntry(int pattern) {
    return pattern == FAN_QUADRUPLE_CHOW || pattern == FAN_SHORT_STRAIGHT;
}

// Builds the starting row of a run, zeroed so that no exclusion is present. Only 连六 on seven pairs
// gets an entry in advance; the other seven-pairs rows have to be earned from the detail and view
// without it.
FanRow RowFor(const PatternCase& c) {
    FanRow row{};
    // 连六 on seven pairs reads the 七对 entry that the counter writes first.
    if (c.sevenPairs && c.pattern == FAN_SHORT_STRAIGHT) row[FAN_SEVEN_PAIRS] = 24;
    return row;
}

// Runs a case once on its plain starting row, then once more for each other entry of the row with
// that entry set. This checks kNotWith in both directions: a listed pattern must suppress the fan,
// and an unlisted one must leave the result untouched. A change to an exclusion in the rules
// therefore needs the same change in the table.
TEST_P(FanPatternTable, EarnsItsValueAndYieldsToItsExclusions) {
    const PatternCase& c = GetParam();
    // The view is finished before the scoring is constructed from it, so the outcome does not hang
    // on when the scoring reads its fields.
    DuoFanView view = MidDealView();
    if (c.setup) c.setup(view);
    WinDetail detail = Units(c.units, c.sevenPairs);
    // One scoring serves every run of the case, with only the row changing between them. A
    // different result can then be traced to the entry that was set, provided running a pattern
    // leaves nothing behind in the scoring.
    FanScoring scoring(view, detail, TileOf(c.winning), c.context, 0);

    FanRow row = RowFor(c);
    // The tests expect 8 from RunFanPattern for an earned pattern and 0 for one that is not,
    // whatever the pattern is worth. The worth itself shows only in the row entry, which is
    // checked separately.
    EXPECT_EQ(RunFanPattern(c.pattern, scoring, row), 8) << c.units;
    EXPECT_EQ(row[c.pattern], FanPatternValues[c.pattern] * c.count) << c.units;

    // Every other entry set in turn: those of the pattern's list rule it out,
    // no other entry does.
    for (int other = 0; other < FAN_PATTERN_COUNT; ++other) {
        if (other == c.pattern) continue;  // 连六 reads its own entry: ShortStraightIsNeverWrittenTwice
        if (other == FAN_SEVEN_PAIRS && ReadsSevenPairsEntry(c.pattern)) continue;
        // Each trial needs a fresh row, because an earned run writes its own entry. A leftover
        // entry would add a second influence to the next trial, and 连六 would refuse outright on
        // seeing its own.
        FanRow withOther = RowFor(c);
        // The value is 1 even for patterns worth far more, so an exclusion has to react to any
        // nonzero entry and not to the real value.
        withOther[other] = 1;
        const bool ruledOut = RulesOut(c.pattern, other);
        EXPECT_EQ(RunFanPattern(c.pattern, scoring, withOther), ruledOut ? 0 : 8)
            << c.units << (ruledOut ? " not with " : " with ") << other;
        // A ruled-out pattern must leave its entry at 0 as well as return 0; otherwise a total
        // taken from the row would still include it.
        EXPECT_EQ(withOther[c.pattern], ruledOut ? 0 : FanPatternValues[c.pattern] * c.count)
            << c.units << " with " << other;
    }
}

// Turns each table row into a test of its own, named by its index in kCases. Inserting a row in
// the middle shifts the numbers of those after it, so new rows change which test a given number
// means.
INSTANTIATE_TEST_SUITE_P(AllPatterns, FanPatternTable, ::testing::ValuesIn(kCases));

// Guards the table itself: the instantiation runs only rows that exist, so a pattern added without
// a row would otherwise go unnoticed. The parameterised tests are registered with the AllPatterns/
// prefix, so this plain TEST can use the same name without mixing two fixtures in one suite.
TEST(FanPatternTable, CoversEveryPatternWithATest) {
    std::array<bool, FAN_PATTERN_COUNT> covered{};
    for (const PatternCase& c : kCases) covered[c.pattern] = true;
    // Starts at 1 because entry 0 has no row in kCases; the tier test below pins it to tier 0.
    for (int p = 1; p < FAN_PATTERN_COUNT; ++p) {
        if (p == FAN_SEVEN_PAIRS) continue;  // written by the seven-pairs step of the counter
        EXPECT_TRUE(covered[p]) << "pattern " << p;
    }
}

// One hand that must not earn the pattern, with no room for view changes or another context: the
// test runs each on an unchanged mid-deal view and a discard.
struct MissCase {
    int pattern;
    const char* units;
    char winning;
    // Printed when the expectation fails, to name the feature that should have denied the fan.
    const char* why;
};

// Units close to an earning shape. The first row, for instance, swaps the 555 of the earning EEE
// SSS WWW NN 555 for a chow. The units are not checked for being a complete win, so a list such as
// 111 222 333 EE CC, with 13 tiles and two pairs, can be tried too.
const MissCase kMisses[] = {
    {FAN_LITTLE_FOUR_WINDS, "EEE SSS WWW NN 123", 'N', "a chow as the fourth set"},
    {FAN_DRAGON_PUNG, "CCCC 123 456 789 55", '5', "a dragon kong is no dragon pung"},
    {FAN_BIG_THREE_WINDS, "EEE SSS WWWW 123 55", '5', "kongs do not count"},
    {FAN_EDGE_WAIT, "123 345 678 EEE 99", '3', "3 also starts a chow"},
    {FAN_CLOSED_WAIT, "123 234 678 EEE 99", '2', "2 also starts a chow"},
    {FAN_SINGLE_WAIT, "345 456 789 111 55", '5', "5 lies in a chow"},
    {FAN_ALL_SIMPLES, "234 789 567 666 88", '8', "a chow ending at 9"},
    {FAN_ALL_CHOWS, "123 234 456 678 EE", 'E', "an honour pair"},
    {FAN_ALL_CHOWS, "777 123 234 456 55", '5', "a pung"},
    {FAN_UPPER_FOUR, "567 678 789 666 99", '9', "a chow starting at 5"},
    {FAN_FULL_FLUSH, "123 456 789 EEE 55", '5', "an honour pung"},
    {FAN_TERMINALS_AND_HONOURS, "111 999 EEE CCC 55", 'E', "a pair of 5"},
    {FAN_LITTLE_THREE_WINDS, "EEE SSS CC 123 456", 'C', "a dragon pair"},
    {FAN_LITTLE_THREE_DRAGONS, "CCC FFF WW 123 456", 'W', "a wind pair"},
    {FAN_ALL_PUNGS, "111 222 333 EE CC", 'C', "two pairs"},
};

TEST(FanPatternMisses, NearMissesEarnNothing) {
    for (const MissCase& m : kMisses) {
        DuoFanView view = MidDealView();
        WinDetail detail = Units(m.units);
        FanScoring scoring(view, detail, TileOf(m.winning), WIN_ON_DISCARD, 0);
        // With every entry zero no other pattern can be the cause of the 0, so the shape itself
        // must have failed.
        FanRow row{};
        EXPECT_EQ(RunFanPattern(m.pattern, scoring, row), 0) << m.why;
        EXPECT_EQ(row[m.pattern], 0) << m.why;
    }
}

// Two refusals that depend on the view and the winning tile, not on the units, which are the same
// as in the earning rows.
TEST(FanPatternMisses, FlowersAndLastTileNeedTheirExactTiles) {
    DuoFanView view = MidDealView();
    view.flowerCount = 4;
    // Four flowers, as in the earning row for this pattern, but with 140 in place of 139. The
    // count alone must not be enough: the set needed is 136 to 139.
    TileId flowers[] = {136, 137, 138, 140};
    std::copy(std::begin(flowers), std::end(flowers), view.flowers);
    WinDetail detail = Units("123 456 789 EEE 55");
    FanRow row{};
    FanScoring noTile(view, detail, TILE_NONE, WIN_ON_DISCARD, 0);
    EXPECT_EQ(RunFanPattern(FAN_PLANT_FLOWERS, noTile, row), 0);
    // Leaves no tile of any shape hidden in the view, the state the earning row sets up for the 5
    // alone. What remains to deny the fan is TILE_NONE as the winning tile.
    view.hiddenByShape.fill(0);
    view.hidden.reset();
    EXPECT_EQ(RunFanPattern(FAN_LAST_OF_KIND, noTile, row), 0);  // no winning tile given
}

// Covers the half of this exclusion that the main table cannot, since its row for the pattern wins
// on a discard only. The same view, units and row entry are scored twice, and only the context
// differs.
TEST(FanPatternMisses, ConcealedHandYieldsToNineGatesOnlyOnADiscard) {
    DuoFanView view = MidDealView();
    WinDetail detail = Units("111 234 567 99 789");
    FanRow row{};
    row[FAN_NINE_GATES] = 88;
    FanScoring onDiscard(view, detail, TileOf('5'), WIN_ON_DISCARD, 0);
    EXPECT_EQ(RunFanPattern(FAN_CONCEALED_HAND, onDiscard, row), 0);
    // The context is fixed when a scoring is constructed, so the second way of winning needs a
    // second object. The row still carries the nine-gates 88, which must no longer matter here.
    FanScoring robbing(view, detail, TileOf('5'), WIN_ROBBING_KONG, 0);
    EXPECT_EQ(RunFanPattern(FAN_CONCEALED_HAND, robbing, row), 8);
}

// 四归一 counts the tiles of every pung meld, also one no longer standing as
// a pung, with the hand and the winning tile.
TEST(FanPatternEdges, TileHogCountsEveryPungMeld) {
    // The hand holds a single 5 and the meld below adds three, making four of a kind and one entry
    // worth 2. The units contain no pung of 5, so the count cannot have come from them.
    DuoFanView view = MidDealView("5123");
    // The last argument marks the meld as not open, unlike the default of 1, and its three tiles
    // must count all the same.
    duotest::AddMelds(view.pungs, "555", 0);
    WinDetail detail = Units("123 456 789 EEE 99");
    FanScoring scoring(view, detail, TileOf('9'), WIN_ON_DISCARD, 0);
    FanRow row{};
    EXPECT_EQ(RunFanPattern(FAN_TILE_HOG, scoring, row), 8);
    EXPECT_EQ(row[FAN_TILE_HOG], 2);
}

// Takes over the trial the main loop skips, where the other entry is the pattern's own. The same
// units and winning tile earn the fan in kCases, so the entry already present is what makes this
// run return 0.
TEST(FanPatternMisses, ShortStraightIsNeverWrittenTwice) {
    DuoFanView view = MidDealView();
    WinDetail detail = Units("123 456 EEE SSS 99");
    FanScoring scoring(view, detail, TileOf('9'), WIN_ON_DISCARD, 0);
    FanRow row{};
    row[FAN_SHORT_STRAIGHT] = 1;
    EXPECT_EQ(RunFanPattern(FAN_SHORT_STRAIGHT, scoring, row), 0);
}

// Checks FanTierOfPattern against the value table, so the two cannot drift apart when a pattern's
// value changes. The returned tier is used as an index and must lie in 0 to 12.
TEST(FanPatternTiers, PatternsFallIntoTheirValueTiers) {
    for (int p = 1; p < FAN_PATTERN_COUNT; ++p) {
        // Maps a tier to the value its patterns share, in ascending order: a pattern worth 24 has
        // to report tier 8, and one worth 88 tier 12.
        static constexpr int kTierValue[13] = {0, 1, 2, 4, 6, 8, 12, 16, 24, 32, 48, 64, 88};
        EXPECT_EQ(kTierValue[FanTierOfPattern(p)], FanPatternValues[p]) << p;
    }
    EXPECT_EQ(FanTierOfPattern(0), 0);
}


// Each pattern's shapes in every position the rules allow, and the near
// shapes they do not.
struct VariantCase {
    // The order of fields differs from PatternCase: setup comes before the winning tile and
    // context, so a row that only changes the tile has to write false and nullptr first.
    int pattern;
    const char* units;
    // The expected outcome either way. The exact row value is not compared here, only whether the
    // entry is nonzero.
    bool earns;
    // Besides setting the bit in the detail, this makes the test put 24 in the seven-pairs entry
    // for any pattern, where RowFor does so for 连六 alone.
    bool sevenPairs = false;
    std::function<void(DuoFanView&)> setup = nullptr;
    char winning = '5';
    uint32_t context = WIN_ON_DISCARD;
};

// Adds to the counts already in the hand and does not replace them; the test starts each case from
// an empty hand.
void OneFlushHand(DuoFanView& v, const char* tiles) { duotest::AddTiles(v.hand, tiles); }

// Positive and negative shapes stand side by side, so widening or narrowing a pattern's condition
// breaks a row. The 四归一 rows also fix when the winning tile counts: 1112345678955 holds three 1s,
// so a discarded 1 makes four and earns the fan. Self-drawn, the tile is taken to be in the hand
// already, the count stays three, and the same text earns nothing.
const VariantCase kVariants[] = {
    // 连六: chows at s and s + 3 for every s, either order; or six pairs in a row.
    {FAN_SHORT_STRAIGHT, "123 456 EEE SSS NN", true},
    {FAN_SHORT_STRAIGHT, "234 567 EEE SSS NN", true},
    {FAN_SHORT_STRAIGHT, "EEE 345 SSS 678 NN", true},
    {FAN_SHORT_STRAIGHT, "789 EEE SSS 456 NN", true},
    {FAN_SHORT_STRAIGHT, "123 567 EEE SSS NN", false},
    {FAN_SHORT_STRAIGHT, "123 345 EEE SSS NN", false},
    {FAN_SHORT_STRAIGHT, "11 22 33 44 55 66 EE", true, true},
    {FAN_SHORT_STRAIGHT, "22 33 44 55 66 77 EE", true, true},
    {FAN_SHORT_STRAIGHT, "EE 33 44 55 66 77 88", true, true},
    {FAN_SHORT_STRAIGHT, "44 55 66 77 88 99 EE", true, true},
    {FAN_SHORT_STRAIGHT, "11 22 33 44 55 77 EE", false, true},
    // 三步高: one step (s = 1 ... 5) or two steps (s = 1 ... 3).
    {FAN_THREE_SHIFTED_CHOWS, "123 234 345 EEE NN", true},
    {FAN_THREE_SHIFTED_CHOWS, "234 345 456 EEE NN", true},
    {FAN_THREE_SHIFTED_CHOWS, "345 456 567 EEE NN", true},
    {FAN_THREE_SHIFTED_CHOWS, "456 567 678 EEE NN", true},
    {FAN_THREE_SHIFTED_CHOWS, "678 EEE 567 456 NN", true},
    {FAN_THREE_SHIFTED_CHOWS, "567 678 789 EEE NN", true},
    {FAN_THREE_SHIFTED_CHOWS, "123 345 567 EEE NN", true},
    {FAN_THREE_SHIFTED_CHOWS, "234 456 678 EEE NN", true},
    {FAN_THREE_SHIFTED_CHOWS, "789 567 345 EEE NN", true},
    {FAN_THREE_SHIFTED_CHOWS, "123 234 456 EEE NN", false},
    {FAN_THREE_SHIFTED_CHOWS, "123 456 789 EEE NN", false},
    {FAN_THREE_SHIFTED_CHOWS, "123 345 678 EEE NN", false},
    // 四步高: one step (s = 1 ... 4) or 1, 3, 5, 7.
    {FAN_FOUR_SHIFTED_CHOWS, "123 234 345 456 EE", true},
    {FAN_FOUR_SHIFTED_CHOWS, "234 345 456 567 EE", true},
    {FAN_FOUR_SHIFTED_CHOWS, "345 456 567 678 EE", true},
    {FAN_FOUR_SHIFTED_CHOWS, "789 678 567 456 EE", true},
    {FAN_FOUR_SHIFTED_CHOWS, "123 345 567 789 EE", true},
    {FAN_FOUR_SHIFTED_CHOWS, "567 123 789 345 EE", true},
    {FAN_FOUR_SHIFTED_CHOWS, "123 234 345 567 EE", false},
    {FAN_FOUR_SHIFTED_CHOWS, "123 234 456 678 EE", false},
    {FAN_FOUR_SHIFTED_CHOWS, "123 345 567 EEE 99", false},
    // 九莲宝灯: faces 1 and 9 three times each, 2 ... 8 at least once, in one
    // suit, wherever the units hold them; no melds.
    {FAN_NINE_GATES, "111 234 567 99 789", true},
    {FAN_NINE_GATES, "11 123 456 789 99", true},
    {FAN_NINE_GATES, "111 999 22 33 44 55 66 77", false},  // no 8
    {FAN_NINE_GATES, "111 999 22 33 44 55 66 88", false},  // no 7
    {FAN_NINE_GATES, "111 999 22 33 44 55 77 88", false},  // no 6
    {FAN_NINE_GATES, "111 999 22 33 44 66 77 88", false},  // no 5
    {FAN_NINE_GATES, "111 999 22 33 55 66 77 88", false},  // no 4
    {FAN_NINE_GATES, "111 999 22 44 55 66 77 88", false},  // no 3
    {FAN_NINE_GATES, "111 999 33 44 55 66 77 88", false},  // no 2
    {FAN_NINE_GATES, "11 234 567 888 999", false},         // 1 twice
    {FAN_NINE_GATES, "111 234 567 678 99", false},         // 9 twice
    {FAN_NINE_GATES, "111 234 567 99 789", false, false,
     [](DuoFanView& v) { duotest::AddMelds(v.chows, "789"); }},  // with a meld
    {FAN_NINE_GATES, "111 234 567 EE 999", false},          // honours: not one colour
    // 小于五: every tile of every unit; 大于五: every unit's first tile.
    {FAN_LOWER_FOUR, "123 234 111 444 33", true, false, nullptr, '3'},
    {FAN_LOWER_FOUR, "345 234 111 444 33", false, false, nullptr, '3'},
    {FAN_LOWER_FOUR, "123 345 111 444 33", false, false, nullptr, '3'},
    {FAN_LOWER_FOUR, "123 234 345 444 33", false, false, nullptr, '3'},
    {FAN_LOWER_FOUR, "123 234 111 345 33", false, false, nullptr, '3'},
    {FAN_LOWER_FOUR, "123 234 111 444 55", false, false, nullptr, '3'},
    {FAN_LOWER_FOUR, "123 234 111 EEE 33", false, false, nullptr, '3'},
    {FAN_UPPER_FOUR, "678 678 789 666 99", true, false, nullptr, '9'},
    {FAN_UPPER_FOUR, "567 678 789 666 99", false, false, nullptr, '9'},
    {FAN_UPPER_FOUR, "678 567 789 666 99", false, false, nullptr, '9'},
    {FAN_UPPER_FOUR, "678 678 567 666 99", false, false, nullptr, '9'},
    {FAN_UPPER_FOUR, "678 678 789 555 99", false, false, nullptr, '9'},
    {FAN_UPPER_FOUR, "678 678 789 666 55", false, false, nullptr, '9'},
    {FAN_UPPER_FOUR, "678 678 789 CCC 99", false, false, nullptr, '9'},
    // 四归一: the hand with the pung and chow melds and the tile won on a
    // discard; kongs are not counted.
    {FAN_TILE_HOG, "111 +123 456 789 55", true, false,
     [](DuoFanView& v) { OneFlushHand(v, "1114567895"); duotest::AddMelds(v.chows, "123"); }},
    {FAN_TILE_HOG, "333 456 789 11", true, false,
     [](DuoFanView& v) { OneFlushHand(v, "34567891"); duotest::AddMelds(v.pungs, "333"); }, '1'},
    {FAN_TILE_HOG, "111 123 456 789 55", true, false,
     [](DuoFanView& v) { OneFlushHand(v, "1112345678955"); }, '1'},
    {FAN_TILE_HOG, "111 123 456 789 55", false, false,
     [](DuoFanView& v) { OneFlushHand(v, "1112345678955"); }, '1', WIN_SELF_DRAWN},
    {FAN_TILE_HOG, "2222 345 678 99 55", false, false,
     [](DuoFanView& v) { OneFlushHand(v, "1345678955"); duotest::AddMelds(v.concealedKongs, "2222"); }, '9'},
    {FAN_TILE_HOG, "2222 123 456 789 55", false, false,  // one 2 in the hand and a kong of 2
     [](DuoFanView& v) { OneFlushHand(v, "12345678955"); duotest::AddMelds(v.concealedKongs, "2222"); }, '9'},
};

TEST(FanPatternVariants, EveryShapeThePatternAllowsAndNoOther) {
    for (const VariantCase& c : kVariants) {
        // A new view for each case, since the setups add tiles and melds that would otherwise pile
        // up from row to row.
        DuoFanView view = MidDealView();
        if (c.setup) c.setup(view);
        WinDetail detail = Units(c.units, c.sevenPairs);
        FanScoring scoring(view, detail, TileOf(c.winning), c.context, 0);
        FanRow row{};
        if (c.sevenPairs) row[FAN_SEVEN_PAIRS] = 24;  // written before the other patterns run
        EXPECT_EQ(RunFanPattern(c.pattern, scoring, row), c.earns ? 8 : 0) << c.pattern << ": " << c.units;
        // Compares the entry with the expectation as a yes or no, so a run that returns 0 but
        // still writes the row is caught as well.
        EXPECT_EQ(row[c.pattern] != 0, c.earns) << c.pattern << ": " << c.units;
    }
}

}  // namespace
