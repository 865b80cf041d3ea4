/*
 * Keeps the two-player state on top of the family table and answers questions about wins and fans
 * from it. For a win or fan question the table is first copied into a DuoFanView, the rules are
 * gathered beside it, and the counting code receives both together with the chair's fan row. That
 * row is shared state: a count leaves its result there, and the total and the deal task check read
 * it afterwards. Setters called by the table flow feed the same views, so a change shows up in the
 * next question asked. Reset clears the state of one hand but keeps the settings.
 */
#include "rules/DuoTable.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "rules/HandFunctions.h"

namespace rules {

namespace {

// The settings file lives beside the running program.
std::string ProgramPath() {
    // The link names the running program on Linux. If it cannot be read, the fallback places the
    // settings file in the working directory.
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("./program") : exe.string();
}

DuoMeld MeldShapes(const CMahjongTable& table, const MeldRecord& record, int places) {
    DuoMeld meld;
    for (int p = 0; p < places; ++p) {
        // An empty place (negative id) or a shape outside the table becomes 0, so later code can
        // use the result as an index. Callers pass 3 places for pungs and chows, 4 for kongs.
        TileShape s = record.tiles[p] >= 0 ? table.ShapeOfTile(record.tiles[p]) : 0;
        meld.shapes[p] = s > 0 && s < SHAPE_SLOTS ? s : 0;
    }
    return meld;
}

}  // namespace

CDuoTable::CDuoTable(const DuoTableParams& p)
    : CMahjongTable(p.tableNumber, p.roomId, p.levelTableKind, p.chairCount, p.tileSetFlags, p.gameOptionWord,
                    p.values, DuoTileCallbacks()),
      ownSettings_(DuoSettingsPath(ProgramPath())),
      settings_(&ownSettings_) {
    // While the base constructor runs, virtual calls do not reach this class, so its own members
    // are reset here. settings_ points at the member ownSettings_, which must therefore be
    // declared, and so built, before it.
    CDuoTable::Reset(1);
    // Reset leaves these three alone, so they get their starting values here and a later Reset
    // keeps what was set.
    analysisStopScore_ = ANALYSIS_STOP_SCORE;
    minimumFans_ = 1;
    discounts_ = ExchangeDiscounts{};
}

CDuoTable::~CDuoTable() { CDuoTable::Reset(1); }

int CDuoTable::TileColour(TileId tile, uint32_t flags) { return GetTileIdColour(tile, flags); }
int CDuoTable::TileFace(TileId tile, uint32_t) { return GetTileIdFace(tile); }

TileCallbacks CDuoTable::DuoTileCallbacks() {
    return TileCallbacks{TileColour, TileFace, IsFlowerShape, IsHonourShape, IsJokerShape, JokerSubstituteShape};
}

void CDuoTable::Reset(int full) {
    CMahjongTable::Reset(full);
    ClearDuoMembers(full);
}

void CDuoTable::ClearDuoMembers(int full) {
    // The previous banker outlives a partial reset. The banker counters, minimum fans, stop score
    // and discounts are not touched here even by a full one.
    if (full) previousBanker_ = 0;
    answered_.fill(0);
    for (auto& row : fanTable_) row.fill(0);
    claimPriority_.fill(0);
    readyHand_.fill(0);
    firstTurnReady_.fill(0);
    for (auto& pair : charges_) pair.fill(0);
    for (auto& block : readyBlocks_) block.fill(0);
    baseMultiplierFlags_.fill(0);
    dealTask_ = DuoDealTask{};
    doublingCount_.fill(0);
    winForbidden_.fill(0);
}

// --- the fan view -----------------------------------------------------------------

int32_t CDuoTable::ActionCount() const {
    // Counts melds, flowers and discards of the whole table; draws are not included. Comparing
    // this number with the one stored at a ready-hand declaration shows whether something was laid
    // down since.
    int64_t n = 0;
    for (int c = 0; c < chairCount; ++c) {
        n += pungs[c].size() + chows[c].size() + exposedKongs[c].size() + concealedKongs[c].size() +
             addedKongs[c].size() + flowers[c].size() + discards[c].size();
    }
    return static_cast<int32_t>(n);
}

DuoFanView CDuoTable::BuildFanView(int chair) const {
    DuoFanView v;
    // A bad chair gets the default view, without a failure signal, so callers that need one test
    // the chair first.
    if (!IsValidChair(chair)) return v;
    v.hand = NarrowCounts(hand[chair]);
    for (const MeldRecord& m : pungs[chair]) {
        DuoMeld meld = MeldShapes(*this, m, 3);
        // The state of the first tile stands for the whole pung. CollectMeldUnits later takes the
        // open ones and skips the rest.
        int first = GetTileState(m.tiles[0]);
        meld.open = first == TILE_PUNG_HAND || first == TILE_PUNG_CLAIMED;
        v.pungs.Add(meld);
    }
    for (const MeldRecord& m : chows[chair]) v.chows.Add(MeldShapes(*this, m, 3));
    for (const MeldRecord& m : exposedKongs[chair]) v.exposedKongs.Add(MeldShapes(*this, m, 4));
    for (const MeldRecord& m : concealedKongs[chair]) v.concealedKongs.Add(MeldShapes(*this, m, 4));
    for (const MeldRecord& m : addedKongs[chair]) v.addedKongs.Add(MeldShapes(*this, m, 4));
    for (TileId f : flowers[chair]) {
        // Flowers beyond the capacity are dropped, and ids are clamped to fit a byte.
        if (v.flowerCount < DUO_FLOWER_CAPACITY) v.flowers[v.flowerCount++] = static_cast<uint8_t>(std::clamp(f, 0, 255));
    }
    v.discardCount = static_cast<int32_t>(discards[chair].size());
    v.drawCount = drawCount[chair];
    v.isBanker = chair == banker;
    v.seatWind = chair == banker ? 31 : 33;
    // The wind moves on after two banker changes: counts 0 and 1 give 31, 2 and 3 give 32, and 8
    // is back at 31.
    v.prevailingWind = 31 + (bankerChanges_ / 2) % 4;
    // The ready-hand arrays have two entries, while the chair count is a constructor parameter, so
    // a valid chair alone is not enough to index them.
    if (IsDuoChair(chair)) {
        v.readyDeclared = readyHand_[chair] != 0;
        v.firstTurnReady = firstTurnReady_[chair] != 0;
    }
    v.actionsAtDeclaration = actionsAtDeclaration_;
    v.actionsNow = ActionCount();
    // Looks at all chairs, not just the viewed one; flowers set aside do not count as a meld or
    // discard.
    for (int c = 0; c < chairCount; ++c) {
        v.tableHasMeldOrDiscard |= !pungs[c].empty() || !chows[c].empty() || !exposedKongs[c].empty() ||
                                   !concealedKongs[c].empty() || !addedKongs[c].empty() || !discards[c].empty();
    }
    if (IsValidChair(banker)) {
        v.bankerDiscardCount = static_cast<int32_t>(discards[banker].size());
        v.bankerFirstDiscard = discards[banker].empty() ? TILE_NONE : discards[banker].front();
    }
    v.wallExhausted = IsWallExhausted() != 0;
    v.replacementRun = replacementRun;
    for (const WallRecord& r : wall) {
        if (r.tile < 0 || r.tile >= DUO_TILE_SLOTS) continue;
        // Hidden means in the wall or in a hand, the viewed chair's own hand included.
        // BuildTingTable needs a different count and makes its own.
        bool hidden = r.state == TILE_IN_WALL || r.state == TILE_IN_HAND;
        v.hidden[r.tile] = hidden;
        int shape = ShapeIndexOf(r);
        if (hidden && shape > 0 && shape < SHAPE_SLOTS) ++v.hiddenByShape[shape];
    }
    return v;
}

FanTotalRules CDuoTable::TotalRulesFor(int chair) const {
    FanTotalRules t;
    t.baseMultiplierFlags[0] = baseMultiplierFlags_[0];
    t.baseMultiplierFlags[1] = baseMultiplierFlags_[1];
    t.task = dealTask_;
    // Depends on firstWinner, so totals taken before the winner is recorded are computed as for a
    // non-winner.
    t.chairIsWinner = IsValidChair(chair) && chair == firstWinner;
    t.doublingCount = ChairValue(doublingCount_, chair);
    return t;
}

DuoWinRules CDuoTable::WinRulesFor(int chair) const {
    DuoWinRules r;
    r.joker1 = joker1;
    r.joker2 = joker2;
    r.tileSetFlags = tileSetFlags;
    r.winRuleWord = static_cast<uint32_t>(winRuleWord);
    r.minimumFans = minimumFans_;
    r.stopScore = analysisStopScore_;
    r.totals = TotalRulesFor(chair);
    return r;
}

// --- wins and fans ---------------------------------------------------------------------

int CDuoTable::CountFans(int chair, TileId tile, WinDetail& detail, uint32_t context) {
    if (!IsValidChair(chair)) return 0;
    DuoFanView view = BuildFanView(chair);
    // The rules:: prefix is needed because the member of the same name hides the free function.
    // The count works on the chair's stored fan row, replacing what an earlier count left there.
    return rules::CountFans(view, tile, detail, context, fanTable_[chair], TotalRulesFor(chair));
}

int CDuoTable::CountHandFans(int chair, TileId tile, WinDetail& detail, uint32_t context) {
    if (!IsValidChair(chair)) return 0;
    DuoFanView view = BuildFanView(chair);
    return rules::CountHandFans(view, tile, detail, context, fanTable_[chair], TotalRulesFor(chair));
}

int CDuoTable::TestWinForm(int chair, TileId tile, WinDetail& detail, uint32_t context) {
    // Goes through the virtual TestAnyWin, so an override of that one changes both answers.
    return TestAnyWin(chair, tile, detail, context);
}

int CDuoTable::TestAnyWin(int chair, TileId tile, WinDetail& detail, uint32_t context) {
    if (!IsValidChair(chair)) return 0;
    DuoFanView view = BuildFanView(chair);
    DuoWinRules rules = WinRulesFor(chair);
    return DuoWinEvaluator(view, rules, fanTable_[chair]).TestAnyWin(tile, detail, context);
}

int CDuoTable::EvaluateWin(int chair, TileId tile, WinDetail& detail, uint32_t context) {
    if (!IsValidChair(chair)) return 0;
    // View and rules are locals that live as long as the evaluator using them; the table must not
    // change in between, as the view is a copy.
    DuoFanView view = BuildFanView(chair);
    DuoWinRules rules = WinRulesFor(chair);
    return DuoWinEvaluator(view, rules, fanTable_[chair]).EvaluateWin(tile, detail, context);
}

int CDuoTable::CountFansForWinningTile(int chair, TileId tile, WinDetail& detail, uint32_t context) {
    if (!IsValidChair(chair)) return 0;
    DuoFanView view = BuildFanView(chair);
    DuoWinRules rules = WinRulesFor(chair);
    return DuoWinEvaluator(view, rules, fanTable_[chair]).CountFansForWinningTile(tile, detail, context);
}

namespace {

// Scores the splits of the regular check for one chair of a table.
class TableSplitScorer final : public SplitScorer {
public:
    TableSplitScorer(CDuoTable& table, int chair, TileId tile, uint32_t context)
        : table_(table), chair_(chair), tile_(tile), context_(context) {}
    // CountFans builds a new view from the table for each split. The splits come from the caller's
    // histogram but the fans from the chair's hand and melds, so both must describe the same hand.
    int ScoreSplit(WinDetail& split) override { return table_.CountFans(chair_, tile_, split, context_); }

private:
    CDuoTable& table_;
    int chair_;
    TileId tile_;
    uint32_t context_;
};

}  // namespace

int CDuoTable::CheckRegularWin(const ShapeHistogram& histogram, TileId tile, TileId jokerA, TileId jokerB,
                               uint32_t flags, WinDetail& out, uint32_t context, int chair) {
    TableSplitScorer scorer(*this, chair, tile, context);
    return rules::CheckRegularWin(histogram, tile, jokerA, jokerB, flags, out, context, scorer, analysisStopScore_);
}

int CDuoTable::BuildTingTable(int chair, int32_t* entryCount, TingEntry (&entries)[TING_MAX_ENTRIES]) {
    int32_t count = 0;
    int result = 0;
    if (IsValidChair(chair)) {
        ShapeHistogram unseen{};
        for (const WallRecord& r : wall) {
            // Counts the copies this chair could still hope for: those in the wall plus those
            // concealed by the opponent. With one copy in the wall, one in the opponent's hand and
            // one in its own, the result is 2.
            bool elsewhere = (r.state == TILE_IN_HAND || r.state == TILE_DUO_CONCEALED_KONG) && r.owner != chair;
            int shape = ShapeIndexOf(r);
            if ((r.state == TILE_IN_WALL || elsewhere) && shape >= 0 && shape < SHAPE_SLOTS) ++unseen[shape];
        }
        DuoFanView view = BuildFanView(chair);
        DuoWinRules rules = WinRulesFor(chair);
        result = DuoWinEvaluator(view, rules, fanTable_[chair]).BuildTingTable(unseen, count, entries);
    }
    // The caller may pass null for the count; for a bad chair it receives 0.
    if (entryCount) *entryCount = count;
    return result;
}

int CDuoTable::ComputeFanTotal(int chair, const WinDetail& detail, int tierCount) {
    if (!IsValidChair(chair)) return 0;
    // Hands over the fan row as the last count left it, so that count must be for the same chair
    // and hand as detail.
    return rules::ComputeFanTotal(BuildFanView(chair), detail, tierCount, fanTable_[chair], TotalRulesFor(chair));
}

void CDuoTable::BuildFullHistogram(int chair, ShapeHistogram& out, int meldMask) const {
    rules::BuildFullHistogram(BuildFanView(chair), out, meldMask);
}

void CDuoTable::CollectMeldUnits(int chair, WinDetail& detail, int meldMask) const {
    DuoFanView v = BuildFanView(chair);
    auto add = [&](int32_t kind, const DuoMeld& m) { AddRawUnit(detail, kind, m.shapes[0], m.shapes[1], m.shapes[2]); };
    if (meldMask & MELD_MASK_KONGS) {
        for (const DuoMeldList* kongs : {&v.concealedKongs, &v.exposedKongs, &v.addedKongs}) {
            // A kong goes in as a pung of its first three shapes; the fourth is dropped, since a
            // unit holds three.
            for (const DuoMeld& kong : *kongs) add(UNIT_PUNG, kong);
        }
    }
    if (meldMask & MELD_MASK_PUNGS) {
        for (const DuoMeld& pung : v.pungs) {
            if (pung.open) add(UNIT_PUNG, pung);
        }
    }
    if (meldMask & MELD_MASK_CHOWS) {
        for (const DuoMeld& chow : v.chows) {
            DuoMeld sorted = chow;
            // A chow may be stored in another order, so 5, 3, 4 becomes 3, 4, 5. The sort works on
            // a copy.
            std::sort(sorted.shapes, sorted.shapes + 3);
            add(UNIT_RUN, sorted);
        }
    }
}

int CDuoTable::IsDealTaskComplete(int chair) const {
    // Only the first winner can complete the task. The check reads the stored fan row, so the
    // winning hand must have been counted last for this chair.
    if (!IsValidChair(chair) || chair != firstWinner) return 0;
    return IsDealTaskMet(dealTask_, BuildFanView(chair), fanTable_[chair], ChairValue(doublingCount_, chair));
}

// --- settings -------------------------------------------------------------------------

int CDuoTable::SetMinimumFans(int n) {
    minimumFans_ = n < 1 ? 1 : n;
    // Answers the argument, not the stored value: 0 stores 1 but answers 0.
    return n;
}

int CDuoTable::SetExchangeDiscountActive(int n) { return discounts_.SetActive(n); }

int CDuoTable::ReadDiscountBand(int which, int band) {
    // Reads the file whether or not the discount switch is on, and stores the value until the next
    // Refresh. The band is not checked here; the public wrappers pass 0 to 2.
    switch (which) {
        case 0: return discounts_.discount[band] = settings_.ReadHuanPaiDiscount(band);
        case 1: return discounts_.start[band] = settings_.ReadHuanPaiStart(band);
        default: return discounts_.end[band] = settings_.ReadHuanPaiEnd(band);
    }
}

int CDuoTable::IsGameMessageId(int32_t id) const {
    // The ranges have gaps: 19840333, for example, lies between the first two and answers 0.
    return (id >= 19840324 && id <= 19840332) || (id >= 19840335 && id <= 19840337) ||
           (id >= 19840340 && id <= 19840345) || id == 229620 || id == 229621 || id == 229622 || id == 229627;
}

int CDuoTable::GetBaseStake() {
    std::vector<int32_t> money;
    for (int c = 0; c < chairCount; ++c) {
        // Empty chairs are skipped, so they do not count as a player without money. With nobody
        // seated the uncapped rate is 1.
        if (chairPlayer[c]) money.push_back(chairPlayer[c]->money);
    }
    return ComputeBaseStake(settings_.ReadStakeDivisor(tableNumber), money, startParams.feeMode, startParams.rateCap);
}

// --- state set by the table flow ------------------------------------------------------------

void CDuoTable::DeclareReadyHand(int chair, int onFirstTurn) {
    if (!IsDuoChair(chair)) return;
    readyHand_[chair] = 1;
    firstTurnReady_[chair] = onFirstTurn ? 1 : 0;
    // A discard recorded after this call counts as an action since the declaration, one recorded
    // before does not, so the order of the two calls matters.
    actionsAtDeclaration_ = ActionCount();
}

void CDuoTable::SetDoublingCount(int chair, int32_t count) {
    if (IsDuoChair(chair)) doublingCount_[chair] = count;
}
void CDuoTable::SetBaseMultiplierFlag(int chair, int32_t flag) {
    if (IsDuoChair(chair)) baseMultiplierFlags_[chair] = flag;
}
// Reset clears the task, so it has to be set after the reset for the hand.
void CDuoTable::SetDealTask(int32_t kind, int32_t multiplier) { dealTask_ = DuoDealTask{kind, multiplier}; }
void CDuoTable::SetWinForbidden(int chair, int32_t flag) {
    if (IsDuoChair(chair)) winForbidden_[chair] = flag;
}
void CDuoTable::SetCharge(int pair, int chair, int32_t amount) {
    // The bounds match the four rows of charges_; a call outside them is ignored.
    if (pair >= 0 && pair < 4 && IsDuoChair(chair)) charges_[pair][chair] = amount;
}
void CDuoTable::SetReadyBlock(int chair, const int32_t* words) {
    // Copies the words, so the caller keeps its buffer, which must hold at least
    // DUO_READY_BLOCK_WORDS entries. Null leaves the old block in place.
    if (IsDuoChair(chair) && words) std::copy_n(words, DUO_READY_BLOCK_WORDS, readyBlocks_[chair].begin());
}

}  // namespace rules
