/*
 * Sets up a hand and keeps the wall in step with the players' hands: banker, dice, wall break,
 * deal, draws from either end, bidding and the passage to the next hand. Reset empties the wall,
 * RollDice fills the dice, BeginHand then derives the break, the deal and the joker from them, and
 * SetDrawPositionAfterDeal tells DrawTile where the dealt tiles end. Dealt and drawn tiles pass
 * through GiveTileToChair, which updates the wall record and the hand counts together. Positions
 * are wall indexes that wrap at wallSize.
 */
#include "rules/MahjongTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rules/HandFunctions.h"

namespace rules {

CMahjongTable::CMahjongTable(int32_t tableNumber_, int32_t roomId_, int32_t levelTableKind_, int32_t chairCount_,
                             uint32_t tileSetFlags_, int32_t gameOptionWord_, const MahjongRuleValues& v,
                             const TileCallbacks& callbacks)
    // The family arrays hold four chairs.
    : CGameTable(tableNumber_, roomId_, levelTableKind_, std::min(chairCount_, MAHJONG_CHAIRS), tileSetFlags_,
                 gameOptionWord_, v.unused7),
      // Every wall position is taken modulo the wall size; shapes divide by the multiplier.
      wallSize(std::max(v.wallSize, 1)),
      copiesPerTile(v.copiesPerTile),
      snapshotValueA(v.snapshotValueA),
      snapshotValueB(v.snapshotValueB),
      shapeSlotCountA(std::clamp(v.shapeSlotCountA, 0, SHAPE_SLOTS)),
      shapeMultiplier(std::max(v.shapeMultiplier, 1)),
      shapeSlotCountB(std::clamp(v.shapeSlotCountB, 0, SHAPE_SLOTS)),
      discardSeconds(v.discardSeconds),
      startRecordCount(v.startRecordCount),
      startRecordLimit(v.startRecordLimit),
      bidWinAtOnce(v.bidWinAtOnce),
      bidFloor(v.bidFloor),
      defaultBid(v.defaultBid),
      claimSeconds(v.claimSeconds),
      snapshotValueC(v.snapshotValueC),
      winRuleWord(v.winRuleWord),
      winRuleWord2(v.winRuleWord2) {
    // Runs after the initialisers because it copies defaultBid into bestBid. The qualified call
    // stays in this class, as any virtual call from a constructor would.
    CMahjongTable::Reset(1);
    InstallTileCallbacks(callbacks);
}

CMahjongTable::~CMahjongTable() = default;

// A full reset also forgets what spans several hands: the banker streak, the hand history and
// totals, and the start chairs. The rest is cleared in both cases.
void CMahjongTable::Reset(int full) {
    CGameTable::Reset(full);
    if (full) {
        bankerStreak = 1;
        anyChairFlagged = 0;
        dealStartChair = firstTurnChair = -1;
        for (auto& row : handHistory) row.fill(0);
        handTotals.fill(0);
    }
    dice.fill(0);
    extraDice.fill(0);
    // An empty wall is what makes BeginHand build a new one.
    wall.clear();
    for (auto& h : hand) h.fill(0);
    bankerWords.fill(0);
    bidCount = 0;
    bids.fill(BidRecord{});
    bestBid = defaultBid;
    wallStart = 0;
    jokerIndicatorIndex = -1;
    joker1 = joker2 = TILE_NONE;
    discardTick = 0;
    reservedA = 0;
    frontDraws = tailDraws = frontPosition = 0;
    claimMask.fill(0);
    claimFlags.fill(0);
    robbedKongTile = TILE_NONE;
    robbedKongChair = robbedKongSource = -1;
    jokerDiscards.fill(0);
    jokerStreakChair = -1;
    jokerStreakCount = 0;
    replacementRun = 0;
    kongTick = 0;
    for (auto* family : {&pungs, &chows, &exposedKongs, &concealedKongs, &addedKongs})
        for (auto& melds : *family) melds.clear();
    for (auto& list : discards) list.clear();
    for (auto& list : flowers) list.clear();
    for (auto* matrix : {&pungClaims, &chowClaims, &kongClaims})
        for (auto& row : *matrix) row.fill(0);
    drawCount.fill(0);
    winScore.fill(0);
    for (auto& d : winDetail) ClearWinDetail(d);
    winLoser = firstWinner = -1;
    winnerCount = 0;
    winningTile = TILE_NONE;
    state &= ~(STATE_AFTER_CHOW | STATE_AFTER_PUNG | STATE_OWES_REPLACEMENT);
}

void CMahjongTable::ResetMatch() {
    CGameTable::ResetMatch();
    dealStartChair = firstTurnChair = -1;
    anyChairFlagged = 0;
    bankerStreak = 1;
    for (auto& row : handHistory) row.fill(0);
    handTotals.fill(0);
}

int CMahjongTable::StartRound(int32_t* errorChair, const RoundStartParams& params) {
    const int result = CGameTable::StartRound(errorChair, params);
    anyChairFlagged = AnyHasFlags(chairWordA.data(), chairCount, 0x1);
    return result;
}

// --- banker, dice and the wall break --------------------------------------------

int CMahjongTable::ChooseBanker() { return handNumber == 1 ? Random().Below(chairCount) : banker; }

// The order matters: the break needs the banker and the dice, the deal needs wallStart and
// dealStartChair, and the joker is read at the index found just before it. The dice must be set
// beforehand, since nothing here rolls them.
void CMahjongTable::BeginHand() {
    banker = ChooseBanker();
    // A hand is dealt from a built wall; build one unless the caller filled it.
    if (wall.empty()) BuildWall();
    wallStart = GetWallBreakPosition();
    dealStartChair = GetDealStartChair();
    DealHands();
    jokerIndicatorIndex = GetWallEndPosition();
    joker1 = GetJokerIndicatorJoker();
    firstTurnChair = GetFirstTurnChair();
}

void CMahjongTable::RollDice() {
    RollTwoDice(Random(), &dice[0], &dice[1]);
    if (tileSetFlags & TILESET_EXTRA_DICE)
        RollTwoDice(Random(), &extraDice[0], &extraDice[1]);
    else
        extraDice.fill(0);
}

// Picks a side by counting back from the banker by the dice total, then goes in two places per
// pip. With 72 tiles, 2 chairs, banker 1 and dice 3 and 4: (1 - 1 + 2) * 36 + 14 = 86, which wraps
// to 14. Adding n keeps the side factor from going negative, and the last line lifts a negative
// remainder into range.
int CMahjongTable::GetWallBreakPosition() {
    const int d = dice[0] + dice[1];
    const int n = chairCount;
    const int64_t position = (static_cast<int64_t>(banker - d % n + n) * (wallSize / n) + 2 * d) % wallSize;
    return static_cast<int>((position + wallSize) % wallSize);
}

// Takes back the 2 * d step of the break, so a start of 14 with dice totalling 7 gives index 0.
// Without TILESET_JOKERS the answer is -1.
int CMahjongTable::GetWallEndPosition() {
    if (!(tileSetFlags & TILESET_JOKERS)) return -1;
    const int d = dice[0] + dice[1];
    return ((wallStart - 2 * d + wallSize) % wallSize + wallSize) % wallSize;
}

TileId CMahjongTable::GetJokerIndicatorJoker() {
    if (!(tileSetFlags & TILESET_JOKERS) || jokerIndicatorIndex < 0) return TILE_NONE;
    const TileId indicator = GetWallTile(jokerIndicatorIndex);
    return (tileSetFlags & TILESET_JOKER_AFTER_INDICATOR) ? NextTileInCycle(indicator) : indicator;
}

// Ids run in rings: 0 to 35, 36 to 71 and 72 to 107 wrap to their own first id. From 108 to 135,
// each block of seven ids holds a run of four and a run of three, and the last id of a run goes
// back to 108 or 112, so 118 gives 108 and 121 gives 112.
TileId CMahjongTable::NextTileInCycle(TileId tile) const {
    switch (tile) {
        case 35: return 0;
        case 71: return 36;
        case 107: return 72;
        case 111: case 118: case 125: case 132: return 108;
        case 114: case 121: case 128: case 135: return 112;
        default: return tile + 1;
    }
}

int CMahjongTable::NextChairWithTiles(int chair) const {
    if (!IsValidChair(chair)) return -1;
    for (int c = NextChair(chair); c != chair; c = NextChair(c))
        if (CountHandTiles(c) > 0) return c;
    return -1;
}

// --- building and dealing the wall ----------------------------------------------

void CMahjongTable::BuildWall() {
    std::vector<int32_t> order;
    RandomPermutation(Random(), order, wallSize);
    FillWall(order);
}

void CMahjongTable::FillWall(const std::vector<int32_t>& list) {
    for (int32_t tile : list)
        wall.push_back(WallRecord{tile, GetTileColour(tile), GetTileFace(tile), TILE_IN_WALL, -1, {-1, 0}});
}

// Slots divisible by the multiplier are not tested: with 10, slots 0, 10, 20 and so on are passed
// over.
int CMahjongTable::IsWallComplete() const {
    std::array<int32_t, SHAPE_SLOTS> counts{};
    for (const WallRecord& r : wall) {
        const int index = ShapeIndexOf(r);
        if (index >= 0 && index < SHAPE_SLOTS) ++counts[index];
    }
    for (int s = 0; s < shapeSlotCountA; ++s)
        if (s % shapeMultiplier != 0 && counts[s] != copiesPerTile) return 0;
    return 1;
}

// Keeps the wall record and the shape count of the hand together; the chair must be valid, as it
// indexes hand directly.
void CMahjongTable::GiveTileToChair(WallRecord& record, int chair) {
    record.state = TILE_IN_HAND;
    record.owner = chair;
    const int index = ShapeIndexOf(record);
    if (index >= 0 && index < SHAPE_SLOTS) ++hand[chair][index];
}

void CMahjongTable::DealHands() {
    const int size = GetHandSize();
    if ((size != 13 && size != 16) || wall.empty() || !IsValidChair(dealStartChair)) return;
    int p = wallStart;
    auto take = [&](int chair, int count) {
        for (int i = 0; i < count; ++i) {
            // The second modulo covers a wall that the caller filled with fewer than wallSize
            // records.
            WallRecord& r = wall[static_cast<size_t>(((p++ % wallSize) + wallSize) % wallSize) % wall.size()];
            GiveTileToChair(r, chair);
        }
    };
    auto eachChair = [&](int count) {
        int c = dealStartChair;
        for (int k = 0; k < chairCount; ++k, c = NextChair(c)) take(c, count);
    };
    // Size 13 takes three rounds of four plus one tile each, with one extra for the starter, so 14
    // against 13. Size 16 takes four rounds and then one more for the starter, 17 against 16.
    const int rounds = size == 13 ? 3 : 4;
    for (int r = 0; r < rounds; ++r) eachChair(4);
    if (size == 13) {
        take(dealStartChair, 2);
        for (int c = NextChair(dealStartChair); c != dealStartChair; c = NextChair(c)) take(c, 1);
    } else {
        take(dealStartChair, 1);
    }
}

int CMahjongTable::SetDrawPositionAfterDeal() {
    const int size = GetHandSize();
    if (size == 13 || size == 16) {
        // The deal used one hand per chair and the starter's extra tile: 2 chairs of 13 make 27,
        // so a start of 14 puts the next draw at 41.
        frontDraws = chairCount * size + 1;
        frontPosition = (frontDraws + wallStart) % wallSize;
    }
    return 1;
}

void CMahjongTable::EnterPlay() {
    stateTick = Now();
    state |= STATE_PLAYING | STATE_DISCARD_PHASE;
}

// --- draws -------------------------------------------------------------------------

int CMahjongTable::DrawTile(int chair) {
    // These three steps come before the checks, so a failed draw ends a replacement run and the
    // open claims too.
    replacementRun = 0;
    ClearRobbableKong();
    ClearClaimMasks();
    if (!IsValidChair(chair) || IsWallExhausted() || wall.empty()) return -1;
    // The indicator is not handed out: the draw is counted for the chair, but frontPosition and
    // frontDraws stay as they are.
    if (frontPosition == jokerIndicatorIndex) {
        ++drawCount[chair];
        return jokerIndicatorIndex;
    }
    auto recordAt = [&](int index) -> WallRecord& { return wall[static_cast<size_t>(index) % wall.size()]; };
    if (recordAt(frontPosition).state != TILE_IN_WALL) frontPosition = (frontPosition + 1) % wallSize;
    WallRecord& r = recordAt(frontPosition);
    if (r.tile < 0 || r.state != TILE_IN_WALL) return -1;
    GiveTileToChair(r, chair);
    ++frontDraws;
    ++drawCount[chair];
    const int drawn = frontPosition;
    frontPosition = (frontPosition + 1) % wallSize;
    return drawn;
}

// Counts as a front draw though no chair gets the tile; the result is the new front position, not
// the burnt one.
int CMahjongTable::BurnFrontTile() {
    if (!wall.empty()) wall[static_cast<size_t>(frontPosition) % wall.size()].state = TILE_DISCARDED;
    ++frontDraws;
    frontPosition = (frontPosition + 1) % wallSize;
    return frontPosition;
}

TileId CMahjongTable::DrawFromTail(int chair) {
    if (!IsValidChair(chair) || IsTailExhausted() || wall.empty()) return TILE_NONE;
    int32_t hit = 0;
    int index = NextWallTailPosition(wallStart, jokerIndicatorIndex, wallSize, &tailDraws, &hit);
    if (wall[static_cast<size_t>(index) % wall.size()].state != TILE_IN_WALL) index = (index + 1) % wallSize;
    WallRecord& r = wall[static_cast<size_t>(index) % wall.size()];
    if (r.tile < 0 || r.state != TILE_IN_WALL) return TILE_NONE;
    GiveTileToChair(r, chair);
    ++drawCount[chair];
    return r.tile;
}

// --- the test deck hook ---------------------------------------------------------------

int CMahjongTable::LoadTestWall(std::vector<int32_t>& list) {
    IniStore* ini = environment.testFile;
    if (!ini) return 0;
    if (list.size() < static_cast<size_t>(wallSize)) list.resize(static_cast<size_t>(wallSize), -1);
    if (ini->GetInt("Card", "Made", 0) != 0) {
        // The profile read takes at most 4095 characters and 514 fields.
        std::string total = ini->GetString("Card", "Total").substr(0, 4095);
        // Places past the end of the text keep the list's own values. The text 5|12| sets the
        // first two entries and stops, and an empty field reads as 0.
        size_t start = 0;
        for (int i = 0; i < wallSize && i < 514 && start < total.size(); ++i) {
            const size_t bar = total.find('|', start);
            const std::string field = total.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            list[static_cast<size_t>(i)] = static_cast<int32_t>(std::strtol(field.c_str(), nullptr, 10));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        return 1;
    }
    std::string total;
    for (int i = 0; i < wallSize; ++i) total += std::to_string(list[static_cast<size_t>(i)]) + "|";
    ini->WriteString("Card", "Total", total);
    return 1;
}

// Works both ways: with Made set, the stored number replaces the value and is 0 when the key is
// absent; otherwise the value is stored and returned unchanged.
int CMahjongTable::LoadTestCard(const char* key, int32_t value) {
    IniStore* ini = environment.testFile;
    if (!ini) return value;
    if (ini->GetInt("Card", "Made", 0) != 0) return ini->GetInt("Card", key, 0);
    ini->WriteInt("Card", key, value);
    return value;
}

// --- banker bidding and the next banker ---------------------------------------------

int CMahjongTable::ApplyBankerBid(ConstWordSpan bid, int32_t* done) {
    const BidRecord record{GetWord(bid, 3), GetWord(bid, 4), GetWord(bid, 5), {0, 0, 0, 0}};
    if (bidCount < MAX_BIDS) bids[static_cast<size_t>(bidCount++)] = record;
    const bool descending = tileSetFlags & TILESET_BID_DESCENDING;
    // Equality counts as beating, so of two equal bids in the final scan the later one wins.
    auto beats = [&](int32_t value, int32_t bar) { return descending ? value <= bar : value >= bar; };
    *done = 0;
    // A good enough bid closes the bidding at once: with the default values, 400 or more when
    // rising, 0 or less when falling.
    if (!record.passed && IsValidChair(record.chair) && beats(record.value, descending ? bidFloor : bidWinAtOnce)) {
        bestBid = record.value;
        banker = record.chair;
        *done = 1;
    } else if ((tileSetFlags & TILESET_BID_ALL) && bidCount >= chairCount) {
        *done = 1;
        bool anyBid = false;
        for (int i = 0; i < chairCount; ++i) {
            const BidRecord& b = bids[static_cast<size_t>(i)];
            if (b.passed || !IsValidChair(b.chair) || !beats(b.value, bestBid)) continue;
            bestBid = b.value;
            banker = b.chair;
            anyBid = true;
        }
        bool allPassed = true;
        for (int i = 0; i < chairCount; ++i) allPassed &= bids[static_cast<size_t>(i)].passed != 0;
        if (allPassed && !anyBid) bestBid = defaultBid;
    }
    if (!*done) SetActingChair(NextChair(actingChair < 0 ? 0 : actingChair));
    return 1;
}

// The banker must be final by now, because both the turn and the sides are taken from it.
int CMahjongTable::FinishBankerBidding() {
    ClearStateBits(STATE_BIDDING);
    SetActingChair(banker);
    AssignBankerSides();
    return 1;
}

int CMahjongTable::AssignBankerSides() {
    for (int c = 0; c < chairCount; ++c) chairSide[c] = c == banker ? 0 : 1;
    return 2;
}

// A 0x2 flag in handEndFlags decides first and passes the bank on, whatever the scores say.
int CMahjongTable::NextBanker(ConstWordSpan result) {
    if (handEndFlags & 0x2) return NextChair(banker);
    if (GetWord(result, 139) == 0) return 0;
    return IsValidChair(banker) && winScore[banker] > 0 ? banker : NextChair(banker);
}

// Word 137 names the next banker and is compared with the present one, so this must run before
// banker changes. The limit test stops the counter from overflowing.
void CMahjongTable::UpdateBankerStreak(ConstWordSpan result) {
    if (GetWord(result, 137) != banker)
        bankerStreak = 1;
    else if (bankerStreak < 0x7FFFFFFF)
        ++bankerStreak;
}

int CMahjongTable::NextBankerFromResult(ConstWordSpan result) {
    UpdateBankerStreak(result);
    const int next = GetWord(result, 137);
    return IsValidChair(next) ? next : banker;
}

int CMahjongTable::PrepareNextHand(ConstWordSpan result) {
    dealStartChair = GetRandomChair();
    firstTurnChair = banker;
    return CGameTable::PrepareNextHand(result);
}

}  // namespace rules
