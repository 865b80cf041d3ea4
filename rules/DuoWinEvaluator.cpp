#include "rules/DuoWinEvaluator.h"

#include <algorithm>
#include <bit>

#include "rules/HandFunctions.h"
#include "rules/SplitTable.h"

namespace rules {

namespace {

constexpr uint32_t CONTEXT_BITS = WIN_ON_DISCARD | WIN_SELF_DRAWN | WIN_ROBBING_KONG;

bool ValidShape(TileShape s) { return s > 0 && s < SHAPE_SLOTS; }

// Seven pairs hold every kind an even number of times: with two kinds held an
// odd number of times, no winning tile completes them.
bool SevenPairsOutOfReach(const ShapeHistogram& hand) {
    int odd = 0;
    for (uint64_t held = HeldShapes(hand) & ~uint64_t{1}; held != 0; held &= held - 1)
        odd += hand[std::countr_zero(held)] & 1;
    return odd >= 2;
}

// Any split at all ends the search: the scorer of a yes-or-no test.
class FirstSplit final : public SplitScorer {
public:
    int ScoreSplit(WinDetail&) override { return 1; }
};

}  // namespace

DuoWinEvaluator::DuoWinEvaluator(DuoFanView& view, const DuoWinRules& rules, FanRow& row)
    : view_(view), rules_(rules), row_(row) {}

const std::array<TileId, 72>& DuoWinEvaluator::DuoTileSet() {
    static const std::array<TileId, 72> tiles = [] {
        std::array<TileId, 72> t{};
        int n = 0;
        for (TileId id = 0; id <= 35; ++id) t[n++] = id;
        for (TileId id = 108; id <= 143; ++id) t[n++] = id;
        return t;
    }();
    return tiles;
}

int DuoWinEvaluator::ScoreSplit(WinDetail& split) {
    // The row keeps the best split's entries until another split is scored
    // into it: most hands split one way only, and their row is never copied.
    if (rowHoldsBest_) {
        bestRow_ = row_;
        rowHoldsBest_ = false;
    }
    const int total = CountFans(view_, scoringTile_, split, scoringContext_, row_, rules_.totals);
    // The search keeps the first split of the highest total above 0, as here.
    if (total > bestTotal_) {
        bestTotal_ = total;
        rowHoldsBest_ = true;
        std::copy_n(FanTiers(split), FAN_TIER_COUNT, bestTiers_);
    }
    return total;
}

ShapeHistogram DuoWinEvaluator::HandFor(TileId tile, uint32_t context) const {
    ShapeHistogram hand = WidenCounts(view_.hand);
    TileShape s = GetTileShape(tile, rules_.tileSetFlags);
    if ((context & WIN_SELF_DRAWN) && ValidShape(s) && hand[s] > 0) --hand[s];
    return hand;
}

int DuoWinEvaluator::FindForm(const ShapeHistogram& hand, TileId tile, WinDetail& out, uint32_t context) {
    keptFromSearch_ = false;
    // Most hands tested cannot be seven pairs. Without jokers and with the
    // standard flowers the seven-pairs check refuses exactly the hands the
    // regular check refuses and otherwise only clears out, as the regular
    // check does too: it can then be left out.
    const bool plain = !(rules_.tileSetFlags & TILESET_JOKERS) && GetTileCallbacks().flower == IsFlowerShape;
    if (!(plain && SevenPairsOutOfReach(hand)) &&
        CheckSevenPairsForm(hand, tile, rules_.joker1, rules_.joker2, rules_.tileSetFlags, rules_.winRuleWord, out,
                            context)) {
        return 1;
    }
    scoringTile_ = tile;
    scoringContext_ = context;
    bestTotal_ = 0;
    rowHoldsBest_ = false;
    keptFromSearch_ = CheckRegularWin(hand, tile, rules_.joker1, rules_.joker2, rules_.tileSetFlags, out, context,
                                      *this, rules_.stopScore) > 0;
    return keptFromSearch_;
}

int DuoWinEvaluator::ScoreKeptSplit(WinDetail& split, TileId tile, uint32_t context) {
    // Scoring the search's best split again gives what its scoring gave, unless
    // the split would now gain melds (fewer than five units) or the flag words
    // lent to it carry the seven-pairs bit: then it is scored anew. Both
    // scorings start from clear tier words (the search scores a copy of its
    // clear working split, and the kept split comes back with them clear and
    // is lent none), so the tier words the search gave it are its sums.
    if (keptFromSearch_ && split.unitCount >= 5 && !(split.formBits & WINRULE_SEVEN_PAIRS)) {
        if (!rowHoldsBest_) row_ = bestRow_;
        std::copy_n(bestTiers_, FAN_TIER_COUNT, FanTiers(split));
        return bestTotal_;
    }
    return CountFans(view_, tile, split, context, row_, rules_.totals);
}

DuoWinEvaluator::FormAnswer DuoWinEvaluator::QuickForm(TileId tile, uint32_t context) const {
    const uint32_t flags = rules_.tileSetFlags;
    if ((flags & TILESET_NO_DISCARD_WIN) && (context & WIN_ON_DISCARD)) return FormAnswer::REFUSED;
    if ((flags & TILESET_NO_KONG_ROB_WIN) && (context & WIN_ROBBING_KONG)) return FormAnswer::REFUSED;
    if ((flags & TILESET_JOKERS) || GetTileCallbacks().flower != IsFlowerShape) return FormAnswer::UNKNOWN;
    // The checks see the hand without a self-drawn tile, then with the winning
    // tile: the same hand when both are the tile's own slot.
    const TileShape added = WinningTileSlot(tile, flags);
    // The tile's shape is its slot whenever it has one.
    const TileShape s = added != 0 ? added : GetTileShape(tile, flags);
    const bool takenOut = (context & WIN_SELF_DRAWN) && ValidShape(s) && view_.hand[s] > 0;
    if (takenOut && s != added) return FormAnswer::UNKNOWN;
    // The view's byte counts are read in place (a widened copy would be
    // written and read again on every test).
    const WinFormAnswers forms = ReadWinForms(view_.hand, takenOut ? 0 : added, flags);
    if (forms.flower) return FormAnswer::REFUSED;
    if (forms.pungChowPair == 1 || ((rules_.winRuleWord & WINRULE_SEVEN_PAIRS) && forms.sevenPairs))
        return FormAnswer::FITS;
    return forms.pungChowPair == 0 ? FormAnswer::NONE : FormAnswer::UNKNOWN;
}

int DuoWinEvaluator::HasWinForm(TileId tile, uint32_t context) {
    const FormAnswer quick = QuickForm(tile, context);
    if (quick != FormAnswer::UNKNOWN) return quick == FormAnswer::FITS ? 1 : 0;
    return SearchWinForm(tile, context);
}

int DuoWinEvaluator::SearchWinForm(TileId tile, uint32_t context) const {
    const ShapeHistogram hand = HandFor(tile, context);
    WinDetail detail;
    if (CheckSevenPairsForm(hand, tile, rules_.joker1, rules_.joker2, rules_.tileSetFlags, rules_.winRuleWord, detail,
                            context))
        return 1;
    FirstSplit scorer;
    const int split =
        CheckRegularWin(hand, tile, rules_.joker1, rules_.joker2, rules_.tileSetFlags, detail, context, scorer, 1);
    return split > 0 ? 1 : 0;
}

int DuoWinEvaluator::TestAnyWin(TileId tile, WinDetail& detail, uint32_t context) {
    // Most hands tested do not win: they are answered before any copy or
    // scoring, the detail left as the checks would leave it.
    const FormAnswer quick = QuickForm(tile, context);
    if (quick == FormAnswer::REFUSED) return 0;
    if (quick == FormAnswer::NONE) {
        ClearWinDetail(detail);
        return 0;
    }
    if (!FindForm(HandFor(tile, context), tile, detail, context)) return 0;
    WinDetail scored = detail;
    int total = ScoreKeptSplit(scored, tile, context);
    return total >= rules_.minimumFans ? 8 : 0;
}

int DuoWinEvaluator::EvaluateWin(TileId tile, WinDetail& detail, uint32_t context) {
    detail.formBits |= static_cast<int32_t>(context & CONTEXT_BITS);
    const FormAnswer quick = QuickForm(tile, context);
    if (quick == FormAnswer::REFUSED || quick == FormAnswer::NONE) return 0;
    WinDetail working;
    ClearWinDetail(working);
    if (!FindForm(HandFor(tile, context), tile, working, context)) return 0;
    // The caller's detail lends its flag words only: its tier words belong to
    // an earlier scoring and must not be counted again. The found form's tier
    // words are clear, so after the merge they are cleared again.
    MergeWinDetails(working, detail);
    ClearFanTiers(working);
    int total = ScoreKeptSplit(working, tile, context);
    if (total < rules_.minimumFans || total <= 0) return 0;
    detail = working;
    return total;
}

int DuoWinEvaluator::CountFansForWinningTile(TileId tile, WinDetail& detail, uint32_t context) {
    const FormAnswer quick = QuickForm(tile, context);
    if (quick == FormAnswer::REFUSED || quick == FormAnswer::NONE) return 0;
    WinDetail working;
    ClearWinDetail(working);
    if (!FindForm(HandFor(tile, context), tile, working, context)) return 0;
    working.formBits |= static_cast<int32_t>(context & CONTEXT_BITS);
    int total = CountHandFans(view_, tile, working, context, row_, rules_.totals);
    if (total <= 0) return 0;
    if (total >= rules_.minimumFans) detail = working;
    return total;
}

int DuoWinEvaluator::BuildTingTable(const ShapeHistogram& unseen, int32_t& entryCount,
                                    TingEntry (&entries)[TING_MAX_ENTRIES]) {
    entryCount = 0;
    if (view_.readyDeclared) return 0;
    for (TileShape s = 41; s <= 48; ++s) {
        if (view_.hand[s] > 0) return 0;
    }
    entries[0] = TingEntry{};
    for (TileShape s = 0; s < SHAPE_SLOTS && entryCount < TING_MAX_ENTRIES; ++s) {
        if (view_.hand[s] <= 0) continue;
        TingEntry& entry = entries[entryCount];
        --view_.hand[s];
        uint64_t seen = 0;
        for (TileId tile : DuoTileSet()) {
            TileShape t = GetTileShape(tile, rules_.tileSetFlags);
            if (!ValidShape(t) || (seen & (uint64_t{1} << t)) || unseen[t] <= 0) continue;
            seen |= uint64_t{1} << t;
            WinDetail detail;
            ClearWinDetail(detail);
            int total = CountFansForWinningTile(tile, detail, WIN_ON_DISCARD);
            if (total <= 0) continue;
            int k = entry.winningCount++;
            entry.winningShapes[k] = t;
            entry.unseen[k] = unseen[t];
            entry.fans[k] = total;
            entry.discardShape = s;
            entry.minimumFans = rules_.minimumFans;
            if (entry.winningCount == TingEntry::MAX_WINNING) break;
        }
        ++view_.hand[s];
        if (entry.winningCount > 0 && ++entryCount < TING_MAX_ENTRIES) entries[entryCount] = TingEntry{};
    }
    return 1;
}

}  // namespace rules
