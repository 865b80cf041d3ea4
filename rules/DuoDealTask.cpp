/*
 * Decides whether a hand fulfils the deal's task. The kind number falls into bands that lead to a
 * pung search, an entry of the scored fan row, a kong search or a doubling threshold. Pattern
 * tasks read the row as the fan tests left it, so the row must be filled first.
 */
#include "rules/DuoDealTask.h"

namespace rules {

int DealTaskPattern(int kind) {
    static constexpr int8_t kPatternOfKind[32] = {
        FAN_WIND_SEVEN_PAIRS,      FAN_BIG_FOUR_WINDS,     FAN_BIG_THREE_DRAGONS,    FAN_NINE_GATES,
        FAN_FOUR_KONGS,            FAN_SEVEN_SHIFTED_PAIRS, FAN_LITTLE_FOUR_WINDS,   FAN_LITTLE_THREE_DRAGONS,
        FAN_ALL_HONOURS,           FAN_FOUR_CONCEALED_PUNGS, FAN_TWIN_DRAGONS,       FAN_SEVEN_HONOUR_PAIRS,
        FAN_QUADRUPLE_CHOW,        FAN_FOUR_SHIFTED_PUNGS, FAN_FOUR_SHIFTED_CHOWS,   FAN_THREE_KONGS,
        FAN_SEVEN_PAIRS,           FAN_FULL_FLUSH,         FAN_TRIPLE_CHOW,          FAN_THREE_SHIFTED_PUNGS,
        FAN_BIG_THREE_WINDS,       FAN_PURE_STRAIGHT,      FAN_THREE_SHIFTED_CHOWS,  FAN_THREE_CONCEALED_PUNGS,
        FAN_UPPER_FOUR,            FAN_LOWER_FOUR,         FAN_LITTLE_THREE_WINDS,   FAN_ALL_PUNGS,
        FAN_HALF_FLUSH,            FAN_ALL_CHOWS,          FAN_DRAGON_SEVEN_PAIRS,   FAN_TERMINALS_AND_HONOURS,
    };
    // The range test comes first, so no index outside the table is formed; kind 33 reads index 17,
    // FAN_FULL_FLUSH.
    return kind >= 16 && kind <= 47 ? kPatternOfKind[kind - 16] : -1;
}

int HasPungOfShape(const DuoFanView& view, TileShape shape) {
    for (const DuoMeld& pung : view.pungs) {
        if (pung.shapes[0] == shape) return 1;
    }
    return 0;
}

int HasKongOfShape(const DuoFanView& view, TileShape shape) {
    for (const DuoMeldList* kongs : {&view.exposedKongs, &view.concealedKongs, &view.addedKongs}) {
        for (const DuoMeld& kong : *kongs) {
            if (kong.shapes[0] == shape) return 1;
        }
    }
    return 0;
}

int IsDealTaskMet(const DuoDealTask& task, const DuoFanView& view, const FanRow& row, int doublingCount) {
    int kind = task.kind;
    if (kind < 0 || kind >= DEAL_TASK_KINDS) return 0;
    // Kinds 0-8 become shapes 1-9, and kinds 9-15 below become the honours 31-37.
    if (kind <= 8) return HasPungOfShape(view, kind + 1);
    if (kind <= 15) return HasPungOfShape(view, kind + 22);
    // A pattern dropped by an exclusion has entry 0 and does not meet the task.
    if (kind <= 47) return row[DealTaskPattern(kind)] > 0 ? 1 : 0;
    if (kind <= 56) return HasKongOfShape(view, kind - 47);
    if (kind <= 63) return HasKongOfShape(view, kind - 26);
    // Kinds 64-68 ask for at least 1-5 doublings.
    return doublingCount >= kind - 63 ? 1 : 0;
}

}  // namespace rules
