// The family records: start record, table record, start information, result.
#include <algorithm>
#include <cstring>

#include "rules/MahjongTable.h"

namespace rules {

namespace {
// Copies the table's state into flat records of 32-bit words, where each value has a fixed word
// number that readers of the record rely on. The start record and the table record are written
// from the live fields. The table record also takes the melds, discards and flowers through
// CopyMeldsToRecord, and shows concealed tiles only to the chair it is made for. Start information
// and the result add this game's words to those of CGameTable. Lists have a fixed number of
// places, with -1 in the unused ones, so a longer list never shifts what follows.
constexpr int MELDS_PER_KIND = 6;
constexpr int LIST_TILES = 36;
// Four chairs with 6 melds of 7 words take 168 words, and 4 counts follow, one per chair.
constexpr int KIND_WORDS = 172;

void Clear(WordSpan record) { std::fill(record.begin(), record.end(), 0); }
}  // namespace

void CMahjongTable::CopyMeldsToRecord(WordSpan record, int at) const {
    // The order of this list fixes where each kind lies in the record, so it must not be
    // rearranged.
    const std::array<const std::array<std::vector<MeldRecord>, MAHJONG_CHAIRS>*, 5> kinds = {
        &pungs, &chows, &exposedKongs, &concealedKongs, &addedKongs};
    for (size_t k = 0; k < kinds.size(); ++k) {
        const int base = at + KIND_WORDS * static_cast<int>(k);
        for (int c = 0; c < MAHJONG_CHAIRS; ++c) {
            const auto& melds = (*kinds[k])[c];
            for (int r = 0; r < MELDS_PER_KIND; ++r) {
                // With at 951, the second chow of chair 2 lies at 951 + 172 + 84 + 7 = 1214. Its
                // tiles fill 1214 to 1217 and its source chair 1218. The last two words of the
                // seven are not written here.
                const int place = base + 42 * c + 7 * r;
                const bool used = static_cast<size_t>(r) < melds.size();
                // Empty places get -1 because 0 can be a real tile.
                for (int t = 0; t < 4; ++t) PutWord(record, place + t, used ? melds[r].tiles[t] : -1);
                PutWord(record, place + 4, used ? melds[r].sourceChair : -1);
            }
            // The count is capped like the list, so a reader who trusts it stays within the 6
            // places.
            PutWord(record, base + 168 + c, static_cast<int32_t>(std::min<size_t>(melds.size(), MELDS_PER_KIND)));
        }
    }
    auto copyList = [&](const std::array<std::vector<int32_t>, MAHJONG_CHAIRS>& lists, int listAt, int countAt) {
        for (int c = 0; c < MAHJONG_CHAIRS; ++c) {
            const auto& list = lists[c];
            for (int i = 0; i < LIST_TILES; ++i)
                PutWord(record, at + listAt + LIST_TILES * c + i,
                        static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : -1);
            PutWord(record, at + countAt + c, static_cast<int32_t>(std::min<size_t>(list.size(), LIST_TILES)));
        }
    };
    // The five meld kinds end at 5 * 172 = 860. Each list takes 4 * 36 = 144 words and 4 counts,
    // so the flowers start at 1008 and the whole block is 1156 words long.
    copyList(discards, 860, 1004);
    copyList(flowers, 1008, 1152);
}

// Writes only its own words and does not clear the record first; FillShortTableRecord does that
// for callers who need the rest zero.
int CMahjongTable::BuildStartRecord(WordSpan record) {
    PutText(record, 0, handId, sizeof handId);
    PutWord(record, 8, handNumber);
    PutWord(record, 9, moneyRate);
    PutWord(record, 10, baseScore);
    PutWord(record, 11, banker);
    PutWord(record, 12, bankerStreak);
    PutWord(record, 13, actingChair);
    PutWord(record, 14, static_cast<int32_t>(state));
    // Tells whether the banker's hand already wins, with any tile of it taken as the drawn one.
    // Outside play the hand is not tested at all.
    PutWord(record, 15, IsPlaying() && CanWinWithTile(banker, AnyHandTile(banker)) ? 8 : 0);
    PutWord(record, 16, dealStartChair);
    PutWord(record, 17, firstTurnChair);
    PutWord(record, 18, discardSeconds);
    PutWord(record, 19, startRecordLimit);
    PutWord(record, 20, startRecordCount);
    PutWord(record, 21, allChairsFlag4);
    PutWord(record, 22, allChairsFlag4000);
    PutWord(record, 23, dice[0]);
    PutWord(record, 24, dice[1]);
    PutWord(record, 25, extraDice[0]);
    PutWord(record, 26, extraDice[1]);
    PutWord(record, 27, anyChairFlagged);
    // Stored the other way round from the option: 1 means that chows are allowed.
    PutWord(record, 28, !(tileSetFlags & TILESET_NO_CHOW));
    PutWord(record, 29, (tileSetFlags & 0x20000000) != 0);
    PutWord(record, 30, (tileSetFlags & 0x40000000) != 0);
    // Comparing with 0 gives a plain 1; the bare top bit would turn into a negative word.
    PutWord(record, 31, (tileSetFlags & 0x80000000) != 0);
    PutWord(record, 32, wallStart);
    PutWord(record, 33, jokerIndicatorIndex);
    PutWord(record, 34, joker1);
    PutWord(record, 35, joker2);
    // -1 tells the reader that no indicator has been turned.
    PutWord(record, 36, jokerIndicatorIndex < 0 ? -1 : GetWallTile(jokerIndicatorIndex));
    PutWord(record, 37, tailDraws);
    PutWord(record, 38, frontPosition);
    PutWord(record, 39, claimSeconds);
    PutWord(record, 40, 2);
    return 1;
}

int CMahjongTable::FillShortTableRecord(WordSpan record) {
    Clear(record);
    return BuildStartRecord(record);
}

int CMahjongTable::FillStartInfo(WordSpan record) {
    // The base class fills its part first, and this game's words from 22 on are then written over
    // whatever it left there.
    CGameTable::FillStartInfo(record);
    // The history takes words 22 to 261, one run per chair, and the totals follow at 262.
    for (int c = 0; c < MAX_CHAIRS; ++c)
        for (int h = 0; h < HAND_HISTORY; ++h) PutWord(record, 22 + HAND_HISTORY * c + h, handHistory[c][h]);
    for (int c = 0; c < MAX_CHAIRS; ++c) PutWord(record, 262 + c, handTotals[c]);
    return 1;
}

// The record is made for one viewer, chair. Clearing first matters because some words, such as 28,
// are never written and must read as 0.
int CMahjongTable::FillTableInfo(WordSpan record, int chair, int hideOwn) {
    Clear(record);
    PutWord(record, 0, roomId);
    PutWord(record, 1, levelTableKind);
    PutWord(record, 2, chairCount);
    PutWord(record, 3, static_cast<int32_t>(tileSetFlags));
    for (int c = 0; c < MAX_CHAIRS; ++c) {
        PutWord(record, 4 + c, chairWordA[c]);
        PutWord(record, 12 + c, chairUserFlags[c]);
    }
    PutWord(record, 20, allChairsFlag2);
    PutWord(record, 21, allChairsFlag4);
    PutWord(record, 22, allChairsFlag4000);
    const int32_t firstParams[5] = {startParams.moneyMultiplier, startParams.minMoney, startParams.feeFactor,
                                    startParams.maxLoss, startParams.feePercent};
    for (int i = 0; i < 5; ++i) PutWord(record, 23 + i, firstParams[i]);
    PutWord(record, 29, roundValue);
    PutWord(record, 30, handNumber);
    PutWord(record, 31, banker);
    for (int c = 0; c < MAX_CHAIRS; ++c) PutWord(record, 32 + c, chairSide[c]);
    PutWord(record, 40, dice[0]);
    PutWord(record, 41, dice[1]);
    PutWord(record, 42, extraDice[0]);
    PutWord(record, 43, extraDice[1]);
    PutWord(record, 44, static_cast<int32_t>(state));
    PutWord(record, 45, actingChair);
    for (int c = 0; c < MAX_CHAIRS; ++c) {
        PutWord(record, 46 + c, chairThinkTime[c]);
        PutWord(record, 54 + c, chairCounterA[c]);
        PutWord(record, 62 + c, chairCounterB[c]);
        PutWord(record, 70 + c, chairFlags[c]);
    }
    PutWord(record, 78, baseScore);
    PutWord(record, 79, moneyRate);
    PutWord(record, 80, handEndFlags);
    // Without a valid acting chair or a started turn this is 0; otherwise a start tick of 0 would
    // yield the raw clock value.
    PutWord(record, 81, IsValidChair(actingChair) && turnStartTick != 0 ? static_cast<int32_t>(Now() - turnStartTick) : 0);
    PutWord(record, 82, lastResultWord);
    PutWord(record, 83, AnyOptionFlags(0x1));
    const int32_t rules[15] = {wallSize,         copiesPerTile,    snapshotValueA, snapshotValueB, shapeSlotCountA,
                               shapeMultiplier,  shapeSlotCountB,  discardSeconds, startRecordLimit, startRecordCount,
                               bidWinAtOnce,     bidFloor,         defaultBid,     dealStartChair, firstTurnChair};
    for (int i = 0; i < 15; ++i) PutWord(record, 84 + i, rules[i]);
    // Only the banker gets these words. Every other viewer finds -1 in all 32 places.
    for (int i = 0; i < 32; ++i) PutWord(record, 99 + i, chair == banker ? bankerWords[static_cast<size_t>(i)] : -1);
    for (int c = 0; c < MAX_CHAIRS; ++c) {
        std::array<TileId, 64> tiles;
        tiles.fill(-1);
        // Other chairs' tiles stay -1, and hideOwn blanks the viewer's own as well. Loosening this
        // test would show players each other's hands.
        if (c == chair && !hideOwn) CollectHandTiles(c, tiles.data(), 64);
        for (int i = 0; i < 64; ++i) PutWord(record, 131 + 64 * c + i, tiles[static_cast<size_t>(i)]);
    }
    PutWord(record, 643, bidCount);
    for (int b = 0; b < MAX_BIDS; ++b) {
        const BidRecord& bid = bids[static_cast<size_t>(b)];
        const int32_t words[7] = {bid.chair, bid.passed, bid.value, bid.unused[0], bid.unused[1], bid.unused[2],
                                  bid.unused[3]};
        // Each bid takes 7 words, so bid 2 starts at 644 + 14 = 658. All places are written,
        // including those beyond bidCount.
        for (int w = 0; w < 7; ++w) PutWord(record, 644 + 7 * b + w, words[w]);
    }
    const int32_t tail[] = {bestBid,      wallStart,      jokerIndicatorIndex, joker1,         reservedA,
                            claimSeconds, snapshotValueC, winRuleWord,         winRuleWord2,   reservedB,
                            reservedC,    anyChairFlagged, bankerStreak,       joker2,         frontDraws,
                            tailDraws,    frontPosition};
    // The order of the list is the layout: its 17 words fill 868 to 884, right before the claim
    // masks at 885.
    for (int i = 0; i < 17; ++i) PutWord(record, 868 + i, tail[i]);
    for (int c = 0; c < MAHJONG_CHAIRS; ++c) {
        PutWord(record, 885 + c, claimMask[c]);
        PutWord(record, 889 + c, claimFlags[c]);
        PutWord(record, 896 + c, jokerDiscards[c]);
    }
    PutWord(record, 893, robbedKongTile);
    PutWord(record, 894, robbedKongChair);
    PutWord(record, 895, robbedKongSource);
    PutWord(record, 900, jokerStreakChair);
    PutWord(record, 901, jokerStreakCount);
    PutWord(record, 902, replacementRun);
    for (int s = 0; s < MAHJONG_CHAIRS; ++s)
        for (int c = 0; c < MAHJONG_CHAIRS; ++c) {
            // The row is the discarder and the column the claimer. A pung by chair 3 on a discard
            // of chair 1 is counted at 903 + 4 + 3 = 910.
            PutWord(record, 903 + 4 * s + c, pungClaims[s][c]);
            PutWord(record, 919 + 4 * s + c, chowClaims[s][c]);
            PutWord(record, 935 + 4 * s + c, kongClaims[s][c]);
        }
    // The block of 1156 words ends right before the hand history at 2107.
    CopyMeldsToRecord(record, 951);
    for (int c = 0; c < MAX_CHAIRS; ++c) {
        for (int h = 0; h < HAND_HISTORY; ++h) PutWord(record, 2107 + HAND_HISTORY * c + h, handHistory[c][h]);
        PutWord(record, 2347 + c, handTotals[c]);
    }
    return 1;
}

int CMahjongTable::FillResultRecord(WordSpan record) {
    for (int c = 0; c < MAHJONG_CHAIRS; ++c) {
        PutWord(record, 109 + c, static_cast<int32_t>(exposedKongs[c].size()));
        PutWord(record, 113 + c, static_cast<int32_t>(concealedKongs[c].size()));
        PutWord(record, 117 + c, static_cast<int32_t>(addedKongs[c].size()));
        PutWord(record, 121 + c, static_cast<int32_t>(flowers[c].size()));
        PutWord(record, 125 + c, winScore[c]);
        PutWord(record, 129 + c, winScore[c] > 0);
    }
    PutWord(record, 133, winLoser);
    PutWord(record, 134, firstWinner);
    PutWord(record, 135, winningTile);
    PutWord(record, 136, bankerStreak);
    PutWord(record, 139, winnerCount);
    // NextBanker is handed the record itself, so the win words above are written before it is
    // called.
    PutWord(record, 137, NextBanker(record));
    // The record is reachable through settlingResult only while the base class fills its part. It
    // is reset afterwards so that no view of the caller's buffer outlives the call.
    settlingResult = record;
    const int filled = CGameTable::FillResultRecord(record);
    settlingResult = {};
    return filled;
}

}  // namespace rules
