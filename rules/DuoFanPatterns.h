#pragma once
// The 72 fan patterns of the two-player game: for each pattern the test that
// decides whether a winning hand earns it, and the patterns whose earlier
// entry rules it out, and the order in which the fan counter runs them.

#include <array>
#include <cstdint>

#include "rules/DuoFanView.h"
#include "rules/FanTables.h"
#include "rules/WinCheck.h"

namespace rules {

enum FanPattern : int {
    FAN_BASE = 0,                    // 底番
    FAN_BIG_FOUR_WINDS = 1,          // 大四喜
    FAN_BIG_THREE_DRAGONS = 2,       // 大三元
    FAN_NINE_GATES = 3,              // 九莲宝灯
    FAN_FOUR_KONGS = 4,              // 四杠
    FAN_SEVEN_SHIFTED_PAIRS = 5,     // 连七对
    FAN_SEVEN_HONOUR_PAIRS = 6,      // 大七星
    FAN_LITTLE_FOUR_WINDS = 7,       // 小四喜
    FAN_LITTLE_THREE_DRAGONS = 8,    // 小三元
    FAN_ALL_HONOURS = 9,             // 字一色
    FAN_FOUR_CONCEALED_PUNGS = 10,   // 四暗刻
    FAN_TWIN_DRAGONS = 11,           // 双龙会
    FAN_QUADRUPLE_CHOW = 12,         // 四同顺
    FAN_HEAVENLY_HAND = 13,          // 天胡
    FAN_FOUR_SHIFTED_PUNGS = 14,     // 四节高
    FAN_DRAGON_SEVEN_PAIRS = 15,     // 三元七对子
    FAN_WIND_SEVEN_PAIRS = 16,       // 四喜七对子
    FAN_FOUR_SHIFTED_CHOWS = 17,     // 四步高
    FAN_THREE_KONGS = 18,            // 三杠
    FAN_EARTHLY_HAND = 19,           // 地胡
    FAN_HEAVENLY_READY = 20,         // 天听
    FAN_TERMINALS_AND_HONOURS = 21,  // 混幺九
    FAN_SEVEN_PAIRS = 22,            // 七对
    FAN_FULL_FLUSH = 23,             // 清一色
    FAN_TRIPLE_CHOW = 24,            // 三同顺
    FAN_THREE_SHIFTED_PUNGS = 25,    // 三节高
    FAN_BIG_THREE_WINDS = 26,        // 大三风
    FAN_HUMAN_HAND = 27,             // 人胡
    FAN_PURE_STRAIGHT = 28,          // 清龙
    FAN_THREE_SHIFTED_CHOWS = 29,    // 三步高
    FAN_THREE_CONCEALED_PUNGS = 30,  // 三暗刻
    FAN_UPPER_FOUR = 31,             // 大于五
    FAN_LOWER_FOUR = 32,             // 小于五
    FAN_LAST_TILE_DRAW = 33,         // 妙手回春
    FAN_LAST_TILE_CLAIM = 34,        // 海底捞月
    FAN_OUT_WITH_REPLACEMENT = 35,   // 杠上开花
    FAN_ROBBING_KONG = 36,           // 抢杠胡
    FAN_ALL_PUNGS = 37,              // 碰碰胡
    FAN_HALF_FLUSH = 38,             // 混一色
    FAN_MELDED_HAND = 39,            // 全求人
    FAN_TWO_CONCEALED_KONGS = 40,    // 双暗杠
    FAN_TWO_DRAGON_PUNGS = 41,       // 双箭刻
    FAN_LITTLE_THREE_WINDS = 42,     // 小三风
    FAN_OUTSIDE_HAND = 43,           // 全带幺
    FAN_FULLY_CONCEALED = 44,        // 不求人
    FAN_TWO_MELDED_KONGS = 45,       // 双明杠
    FAN_READY_FIRST_ROUND = 46,      // 报听一发
    FAN_NO_FLOWERS = 47,             // 无花牌
    FAN_READY_DECLARED = 48,         // 报听
    FAN_PLANT_FLOWERS = 49,          // 梅兰菊竹
    FAN_SEASON_FLOWERS = 50,         // 春夏秋冬
    FAN_LAST_OF_KIND = 51,           // 和绝张
    FAN_DRAGON_PUNG = 52,            // 箭刻
    FAN_PREVALENT_WIND = 53,         // 圈风刻
    FAN_SEAT_WIND = 54,              // 门风刻
    FAN_CONCEALED_HAND = 55,         // 门前清
    FAN_ALL_CHOWS = 56,              // 平胡
    FAN_TILE_HOG = 57,               // 四归一
    FAN_TWO_CONCEALED_PUNGS = 58,    // 双暗刻
    FAN_CONCEALED_KONG = 59,         // 暗杠
    FAN_ALL_SIMPLES = 60,            // 断幺
    FAN_PURE_DOUBLE_CHOW = 61,       // 一般高
    FAN_SHORT_STRAIGHT = 62,         // 连六
    FAN_TWO_TERMINAL_CHOWS = 63,     // 老少副
    FAN_TERMINAL_PUNG = 64,          // 幺九刻
    FAN_MELDED_KONG = 65,            // 明杠
    FAN_NO_HONOURS = 66,             // 无字
    FAN_EDGE_WAIT = 67,              // 边张
    FAN_CLOSED_WAIT = 68,            // 坎张
    FAN_SINGLE_WAIT = 69,            // 单钓将
    FAN_SELF_DRAWN = 70,             // 自摸
    FAN_FLOWER_TILES = 71,           // 花牌
};

using FanRow = std::array<int32_t, FAN_PATTERN_SLOTS>;

// One scoring of one candidate win: what every pattern test reads.
struct FanScoring {
    const DuoFanView& view;
    const WinDetail& detail;
    TileId tile;             // -1 when none
    TileShape tileShape;     // its shape (-10 for none)
    uint32_t context;        // WIN_ON_DISCARD, WIN_SELF_DRAWN, WIN_ROBBING_KONG
    int assume;              // 1 when scoring the fans a hand would score (ready-hand and heavenly-ready)
    ShapeHistogram full;     // hand, melds and (unless self-drawn) the winning tile
    int concealedPungs;      // pung and kong units less exposed pungs and claimed kongs
    // Read by several tests each, so gathered once from the units:
    unsigned unitColours;                // a bit per colour (shape / 10) shown by any unit's tiles
    std::array<unsigned, 3> chowStarts;  // per suit, a bit per first face of the chow units
    int fourTileUnits;                   // CountFourTileUnits(detail)
    int unitCount;                       // detail.unitCount within 0-WIN_UNIT_SLOTS
    // What most tests need before they look further: the chow units, the
    // pung and four units, and whether a unit starts on an honour (31-37).
    int runUnits;
    int pungUnits;
    bool honourUnit;
    // Per unit a bit (unit k: bit k): its kind, and the kind of its first tile.
    unsigned allUnits;
    unsigned runMask;
    unsigned pungMask;        // pungs only
    unsigned pungOrKongMask;  // pungs and four-tile units
    unsigned pairMask;
    unsigned windFirst;
    unsigned dragonFirst;
    unsigned honourFirst;
    unsigned terminalFirst;   // 1 or 9 of a suit

    FanScoring(const DuoFanView& view, const WinDetail& detail, TileId tile, uint32_t context, int assume);
};

// A pattern's test: the count it found (0 = no match).
using FanTest = int (*)(const FanScoring&, FanRow&);
// The test of a pattern (one that finds nothing for a pattern outside the table).
FanTest FanPatternTest(int pattern);
// A match of the pattern: unless an entry of its exclusions is set, writes its
// value (times count) into the row and answers 8, else 0.
int WriteFanMatch(int pattern, int count, const FanScoring& scoring, FanRow& row);

// Runs one pattern: its test, and when it matched and no entry of its
// exclusions is set, writes the pattern's value (times its count) into the
// row. Answers 8 when it wrote, else 0. (The tests that write other entries
// themselves have no exclusions, so testing before looking at the exclusions
// changes no row.) Inline: a count runs some seventy patterns, most finding
// nothing, and pays no call of its own for those.
inline int RunFanPattern(int pattern, const FanScoring& scoring, FanRow& row) {
    const int count = FanPatternTest(pattern)(scoring, row);
    return count > 0 ? WriteFanMatch(pattern, count, scoring, row) : 0;
}

// The patterns of a form in their counting order, each as RunFanPattern
// (handFans: scoring the fans a hand would score, without the patterns of how
// and when the win happens). The seven-pairs order follows the step below.
void RunRegularOrder(const FanScoring& scoring, FanRow& row, bool handFans);
void RunSevenPairsOrder(const FanScoring& scoring, FanRow& row, bool handFans);

// The seven-pairs family decides one entry (连七对, 大七星, 四喜七对子,
// 三元七对子, else 七对); answers the pattern written.
int ScoreSevenPairsKind(const FanScoring& scoring, FanRow& row);

// The patterns whose non-zero entry prevents the pattern (-1 ends the list).
constexpr int FAN_MAX_EXCLUSIONS = 5;
const std::array<int8_t, FAN_MAX_EXCLUSIONS + 1>& FanExclusions(int pattern);

// The tier word (0-12) into which a pattern's entry is summed.
int FanTierOfPattern(int pattern);

}  // namespace rules
