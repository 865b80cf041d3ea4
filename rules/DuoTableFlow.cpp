// How a two-player deal runs where it departs from the family table: the deal
// start, the wall, the banker, flowers, the automatic discard and settlement.

#include <algorithm>
#include <limits>

#include "rules/DuoTable.h"
#include "rules/RulesLog.h"

namespace rules {

namespace {

// Runs a deal from the choice of banker to the scores. BeginHand picks the banker first, because
// the wall break depends on it, and PrepareNextHand keeps the old banker so that BeginHand can
// tell whether it stayed. The wall is a random order of the evaluator's tile set, and flowers are
// moved aside in exchange for tiles drawn from the wall. Settlement adds up in 64 bits and clamps
// to 32, so a large fan total or stake can't wrap into the opposite sign.
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

void CDuoTable::BeginHand() {
    actionsAtDeclaration_ = 0;
    discardSeconds = settings_.ReadDiscardSeconds();
    claimSeconds = settings_.ReadClaimSeconds();
    banker = ChooseBanker();
    // bankerKept_ is a 0 or 1 flag, while bankerChanges_ counts over the hands. Bankers 0, 0, 1 in
    // the first three hands give kept 0, 1, 0 and changes 0, 0, 1.
    if (handNumber == 1) {
        bankerChanges_ = 0;
        bankerKept_ = 0;
    } else if (banker == previousBanker_) {
        bankerKept_ = 1;
    } else {
        bankerKept_ = 0;
        ++bankerChanges_;
    }
    moneyRate = GetBaseStake();
    wallStart = GetWallBreakPosition();
    dealStartChair = GetDealStartChair();
    jokerIndicatorIndex = GetWallEndPosition();
    joker1 = GetJokerIndicatorJoker();
    firstTurnChair = GetFirstTurnChair();
}

int CDuoTable::PrepareNextHand(ConstWordSpan result) {
    // Must be saved before the next line overwrites banker.
    previousBanker_ = banker;
    banker = NextBankerFromResult(result);
    AccumulateRoundScore(result);
    lastResultWord = GetWord(result, 1);
    // The qualified call runs this class's Reset even if a derived class overrides it.
    CDuoTable::Reset(0);
    return 1;
}

// After a drawn deal the banker stays; otherwise the first winner takes over.
int CDuoTable::NextBanker(ConstWordSpan) { return (handEndFlags & 0x2) ? banker : firstWinner; }

int CDuoTable::BankerWon(int, int, int) {
    // A drawn deal counts for the banker, whatever the scores say.
    if (handEndFlags & 0x2) return 1;
    if (winnerCount == 0 || !IsValidChair(banker)) return 0;
    return winScore[banker] > 0;
}

void CDuoTable::EnterPlay() {
    stateTick = Now();
    state &= ~STATE_DISCARD_PHASE;
    state |= 0x2000 | STATE_PLAYING;
}

int CDuoTable::GetWallBreakPosition() {
    const int n = dice[0] + dice[1];
    const int chairs = std::max(chairCount, 1);
    int k = 0;
    // An even dice sum with two chairs picks the seat after the banker, an odd one the banker. For
    // banker 1, dice 3 and 5 give k = 0, and a wall of 72 breaks at 36 + 16 = 52. Dice 3 and 4
    // give k = 1 and position 14. wallSize must not be 0.
    if (n % chairs == 0) k = (banker + 1) % chairs;
    if (n % chairs == 1) k = banker;
    if (k == 0) return (wallSize / chairs + 2 * n) % wallSize;
    if (k == 1) return (2 * n) % wallSize;
    return 0;
}

void CDuoTable::ShuffleWall(std::vector<int32_t>& out) {
    const auto& set = DuoWinEvaluator::DuoTileSet();
    std::vector<int32_t> work(set.begin(), set.end());
    out.clear();
    while (!work.empty()) {
        // Each draw takes a tile out of the working copy, so the result holds every tile of the
        // set exactly once and the shared set stays unchanged.
        const int r = Random().Below(static_cast<int>(work.size()));
        out.push_back(work[static_cast<size_t>(r)]);
        work.erase(work.begin() + r);
    }
}

void CDuoTable::BuildWall() {
    std::vector<int32_t> list;
    ShuffleWall(list);
    FillWall(list);
}

int CDuoTable::IsWallComplete() const {
    std::array<int32_t, SHAPE_SLOTS> counts{};
    for (const WallRecord& r : wall) {
        const int shape = ShapeIndexOf(r);
        if (shape >= 0 && shape < SHAPE_SLOTS) ++counts[shape];
    }
    for (int s = 11; s <= 29; ++s) {
        // Shapes 11 to 19 and 21 to 29 must not occur at all, and 41 to 48 exactly once each.
        // Other shapes are not checked.
        if (s % 10 != 0 && counts[s] != 0) return 0;
    }
    for (int s = 41; s <= 48; ++s) {
        if (counts[s] != 1) return 0;
    }
    return 1;
}

int CDuoTable::MakeAutoDiscard(WordSpan request) {
    const int chair = GetWord(request, REQ_CHAIR);
    TileId tile = TILE_NONE;
    for (const WallRecord& r : wall) {
        // Takes the first non-flower tile of the hand in wall order. Only a hand without one falls
        // back to AnyHandTile.
        if (r.owner == chair && r.state == TILE_IN_HAND && !IsFlowerTileAt(r.tile)) {
            tile = r.tile;
            break;
        }
    }
    if (tile == TILE_NONE) tile = AnyHandTile(chair);
    // Discard skips entries of -1, so clearing the list first makes it drop just the one tile.
    for (int i = 0; i < DISCARD_LIST_TILES; ++i) PutWord(request, REQ_DISCARD_LIST + i, -1);
    PutWord(request, REQ_DISCARD_LIST, tile);
    PutWord(request, 20, 1);
    PutWord(request, 25, 1);
    return 1;
}

int CDuoTable::ApplyFlower(ConstWordSpan request) {
    const int chair = GetWord(request, REQ_CHAIR);
    if (!IsValidChair(chair)) return 0;
    // In a flower request the source word carries the flower tile, not a chair.
    const TileId flower = GetWord(request, REQ_SOURCE);
    ClearRobbableKong();
    SetTileState(flower, TILE_FLOWER_ASIDE);
    flowers[chair].push_back(flower);
    RemoveTileFromHand(chair, flower);
    AfterKongOrFlower(chair);
    ContinueAfterKongOrFlower(chair);
    AfterFlowerHook(request);
    return 0;
}

TileId CDuoTable::SetFlowerAsideWithReplacement(int chair, TileId flower) {
    if (!IsValidChair(chair)) return TILE_NONE;
    // The replacement is drawn before the flower leaves the hand and is returned to the caller.
    // ApplyFlower instead leaves the next step to the kong and flower handlers.
    const TileId replacement = DrawFromTail(chair);
    ClearRobbableKong();
    SetTileState(flower, TILE_FLOWER_ASIDE);
    flowers[chair].push_back(flower);
    RemoveTileFromHand(chair, flower);
    // The hook expects a request, so a small one is built with only the chair and the flower
    // filled in.
    int32_t request[REQ_KIND + 1] = {};
    request[REQ_CHAIR] = chair;
    request[REQ_SOURCE] = flower;
    AfterFlowerHook(request);
    return replacement;
}

// --- settlement ---------------------------------------------------------------------------

int CDuoTable::SettleWin(int, int, int, int32_t* scores) {
    if (!scores) return 0;
    if (!(handEndFlags & 0x2) && winnerCount != 0 && IsValidChair(firstWinner)) {
        const int64_t total = ComputeFanTotal(firstWinner, winDetail[firstWinner], FAN_TIER_COUNT);
        for (int c = 0; c < chairCount; ++c) {
            // The total is added to what scores already holds. With two chairs at 0 and a total of
            // 88, the winner gets 88 and the other -88.
            scores[c] = Saturate(int64_t{scores[c]} + (c == firstWinner ? total : -total));
        }
    }
    int64_t sum = 0;
    for (int c = 0; c < chairCount; ++c) sum += scores[c];
    // What one chair wins the others must lose. If the sum is off, all scores are cleared so that
    // no points appear or vanish.
    if (sum != 0) {
        LogPrintf("错误的记分错误，记分总和不为0!");
        std::fill_n(scores, chairCount, 0);
    }
    return 0;
}

int CDuoTable::ScaleScores(WordSpan record, int32_t* scoreChanges, int32_t* moneyChanges) {
    for (int c = 0; c < chairCount; ++c) scoreChanges[c] = Saturate(int64_t{baseScore} * GetWord(record, 14 + c));
    // Without a money rate only the score changes are written; moneyChanges keeps what the caller
    // put in.
    if (moneyRate == 0) return 0;
    int64_t cap = std::numeric_limits<int32_t>::max();
    for (int c = 0; c < DUO_CHAIRS && c < chairCount; ++c) {
        const int64_t money = chairPlayer[c] ? chairPlayer[c]->money : 0;
        // The cap is what the poorest player has left after the charge, with an empty seat
        // counting as 0 money. It is used below only when a product doesn't fit 32 bits: 50000 *
        // 50000 = 2500000000 becomes the cap.
        cap = std::min(cap, money - charges_[0][c]);
    }
    for (int c = 0; c < chairCount; ++c) {
        const int64_t amount = int64_t{GetWord(record, 14 + c)} * moneyRate;
        if (amount > std::numeric_limits<int32_t>::max()) {
            moneyChanges[c] = Saturate(cap);
        } else if (amount < -std::numeric_limits<int32_t>::max()) {
            moneyChanges[c] = Saturate(-cap);
        } else {
            moneyChanges[c] = static_cast<int32_t>(amount);
        }
    }
    return 0;
}

int CDuoTable::ComputeFeeByRate(const int32_t* values, int32_t* after, int32_t* fees) {
    // The base call fills after and fees, so the charge goes on top: after 1000 and fee 20 with a
    // charge of 50 become 950 and 70. The returned total includes the charges.
    int64_t total = CMahjongTable::ComputeFeeByRate(values, after, fees);
    for (int c = 0; c < DUO_CHAIRS && c < chairCount; ++c) {
        const int32_t charged = charges_[0][c];
        after[c] = Saturate(int64_t{after[c]} - charged);
        fees[c] = Saturate(int64_t{fees[c]} + charged);
        total += charged;
    }
    return Saturate(total);
}

int CDuoTable::KongScores(int, int, int, int32_t* scores) {
    if (!scores) return 1;
    for (int c = 0; c < chairCount; ++c) {
        for (size_t k = 0; k < concealedKongs[c].size(); ++k) {
            scores[c] += 8;
            // The owner is among the chairs charged, so 8 points come to 6 net. The loop runs to
            // MAHJONG_CHAIRS, not chairCount, and scores needs that many entries.
            for (int other = 0; other < MAHJONG_CHAIRS; ++other) scores[other] -= 2;
        }
        for (const MeldRecord& kong : exposedKongs[c]) {
            scores[c] += 1;
            if (IsValidChair(kong.sourceChair)) scores[kong.sourceChair] -= 1;
        }
        for (const MeldRecord& kong : addedKongs[c]) {
            scores[c] += 1;
            const TileShape shape = ShapeOfTile(kong.tiles[0]);
            // The chair whose discard completed the pung pays for the added tile. It is found by
            // tile shape, so the pung's record must still be in pungs.
            auto pung = std::find_if(pungs[c].begin(), pungs[c].end(),
                                     [&](const MeldRecord& p) { return ShapeOfTile(p.tiles[0]) == shape; });
            if (pung != pungs[c].end() && IsValidChair(pung->sourceChair)) scores[pung->sourceChair] -= 1;
        }
    }
    return 1;
}

}  // namespace rules
