// The records of the two-player table: start information, the table record
// (TableInfo), the round start record, the round result record and the deal
// log of hand snapshots.

#include <algorithm>

#include "rules/DuoTable.h"

namespace rules {

namespace {

// Word indices (byte offset / 4).
constexpr int START_INFO_ACTIVITIES = 1080 / 4;
// These positions are a fixed layout shared with whoever reads the record, so a block may not
// outgrow the gap to the next index. This one starts at word 49, right after the header.
constexpr int TI_MELD_BLOCK = 196 / 4;
// Two words, one for each chair, before the hand starts at word 1215.
constexpr int TI_TILE_COUNTS = 4852 / 4;
// 128 bytes up to the next block, which leaves room for 32 hand places.
constexpr int TI_HAND = 4860 / 4;
constexpr int TI_GAME_AREA = 4988 / 4;
constexpr int TI_REPLACEMENT_RUN = 4996 / 4;
// 960 bytes, or 240 words, shared by all MAX_CHAIRS rows of HAND_HISTORY entries.
constexpr int TI_HAND_HISTORY = 5000 / 4;
constexpr int TI_HAND_TOTALS = 5960 / 4;
constexpr int TI_CHAIR_FLAGS = 6000 / 4;
constexpr int TI_BASE_FLAGS = 6032 / 4;
constexpr int TI_TASK = 6040 / 4;
constexpr int TI_BANKER_CHANGES = 6048 / 4;
constexpr int TI_READY_FLAGS = 6056 / 4;
constexpr int TI_READY_BLOCK = 6064 / 4;
// The four pairs of charges take 8 of the 12 words before the activity words.
constexpr int TI_CHARGES = 6196 / 4;
constexpr int TI_ACTIVITIES = 6244 / 4;
constexpr int TI_MINIMUM_FANS = 6252 / 4;
// 36 bytes: nine words for three bands of discount, start and end.
constexpr int TI_DISCOUNTS = 6260 / 4;
constexpr int TI_PAIMING = 6296 / 4;
constexpr int RS_BANKER_CHANGES = 196 / 4;
constexpr int RS_ACTIVITIES = 204 / 4;
constexpr int RS_MINIMUM_FANS = 220 / 4;
constexpr int RS_DISCOUNTS = 228 / 4;
constexpr int RR_CHAIR_COUNT = 580 / 4;
constexpr int RR_TILE_COUNTS = 688 / 4;
// 256 bytes, or 64 words, for two hands one after the other.
constexpr int RR_HAND = 696 / 4;
// 400 bytes, so the fan row can hold up to 100 patterns.
constexpr int RR_FAN_ROW = 952 / 4;
constexpr int RR_STREAK_MULTIPLIER = 1352 / 4;
constexpr int RR_TASK_DONE = 1356 / 4;
constexpr int RR_TASK_MULTIPLIER = 1360 / 4;
constexpr int RR_BASE_MULTIPLIER = 1364 / 4;
constexpr int RR_DOUBLING = 1368 / 4;
constexpr int RR_CHAIR_RECORDS = DUO_RESULT_BLOCK_BYTES / 4;
constexpr int CHAIR_RECORD_WORDS = DUO_CHAIR_RECORD_BYTES / 4;

void ClearWords(WordSpan record, size_t from = 0) {
    // A start at or past the end does nothing, so an empty record is accepted.
    if (from < record.size()) std::fill(record.begin() + static_cast<std::ptrdiff_t>(from), record.end(), 0);
}

}  // namespace

void CDuoTable::WriteActivityWords(WordSpan record, int at) {
    PutWord(record, at, ReadSoapWelfareActive());
    PutWord(record, at + 1, ReadDiBaoActiveId());
}

void CDuoTable::WriteDiscountWords(WordSpan record, int at) {
    if (discounts_.active) {
        // The return values are dropped and the words below come from discounts_, so these reads
        // have to be done first.
        ReadHuanPaiDiscount0(), ReadHuanPaiDiscount1(), ReadHuanPaiDiscount2();
        ReadHuanPaiStart0(), ReadHuanPaiStart1(), ReadHuanPaiStart2();
        ReadHuanPaiEnd0(), ReadHuanPaiEnd1(), ReadHuanPaiEnd2();
    }
    for (int band = 0; band < DuoSettingsFile::DISCOUNT_BANDS; ++band) {
        // The nine words are grouped by kind, not by band: discounts at 0 to 2, starts at 3 to 5,
        // ends at 6 to 8. Without an active discount each band reads 100, 0, 0.
        PutWord(record, at + band, discounts_.active ? discounts_.discount[band] : 100);
        PutWord(record, at + 3 + band, discounts_.active ? discounts_.start[band] : 0);
        PutWord(record, at + 6 + band, discounts_.active ? discounts_.end[band] : 0);
    }
}

void CDuoTable::CollectChairHand(int chair, WordSpan record, int at) const {
    TileId tiles[DUO_HAND_PLACES];
    // Empty places must read TILE_NONE. The 0 left by clearing the record could be taken for a
    // tile.
    std::fill(std::begin(tiles), std::end(tiles), TILE_NONE);
    if (IsValidChair(chair)) CollectHandTiles(chair, tiles, DUO_HAND_PLACES);
    for (int i = 0; i < DUO_HAND_PLACES; ++i) PutWord(record, at + i, tiles[i]);
}

int CDuoTable::FillStartInfo(WordSpan record) {
    ClearWords(record);
    // The base fills its part after the clearing, and the four words of this table, 270 to 273,
    // are written last so that they stand.
    CMahjongTable::FillStartInfo(record);
    PutWord(record, START_INFO_ACTIVITIES, ReadSoapWelfareActive());
    PutWord(record, START_INFO_ACTIVITIES + 1, ReadDiBaoActiveId());
    PutWord(record, START_INFO_ACTIVITIES + 2, ReadPaimingActive());
    PutWord(record, START_INFO_ACTIVITIES + 3, ReadSignInLevel());
    return 1;
}

int CDuoTable::FillTableInfo(WordSpan record, int chair, int hideOwn) {
    ClearWords(record);
    BuildStartRecord(record);  // the record header
    CopyMeldsToRecord(record, TI_MELD_BLOCK);
    // Counts go out for all chairs, but the tiles only for the chair asked for, so a player
    // doesn't see the other hand.
    for (int c = 0; c < chairCount; ++c) PutWord(record, TI_TILE_COUNTS + c, CountHandTiles(c));
    // Chair -1 is invalid, so a hidden hand is written as all TILE_NONE.
    CollectChairHand(hideOwn ? -1 : chair, record, TI_HAND);
    PutWord(record, TI_GAME_AREA, gameAreaA[0]);
    PutWord(record, TI_GAME_AREA + 1, gameAreaA[1]);
    PutWord(record, TI_REPLACEMENT_RUN, replacementRun);
    // Runs over MAX_CHAIRS rather than chairCount because the layout has a row for each possible
    // seat.
    for (int c = 0; c < MAX_CHAIRS; ++c) {
        for (int h = 0; h < HAND_HISTORY; ++h) PutWord(record, TI_HAND_HISTORY + HAND_HISTORY * c + h, handHistory[c][h]);
        PutWord(record, TI_HAND_TOTALS + c, handTotals[c]);
        PutWord(record, TI_CHAIR_FLAGS + c, chairFlags[c]);
    }
    for (int c = 0; c < DUO_CHAIRS; ++c) {
        PutWord(record, TI_BASE_FLAGS + c, baseMultiplierFlags_[c]);
        PutWord(record, TI_READY_FLAGS + c, readyHand_[c]);
    }
    PutWord(record, TI_TASK, dealTask_.kind);
    PutWord(record, TI_TASK + 1, dealTask_.multiplier);
    PutWord(record, TI_BANKER_CHANGES, bankerChanges_);
    PutWord(record, TI_BANKER_CHANGES + 1, bankerKept_);
    // Ready data goes only to its own chair. For another addressee the block stays at the zeros
    // from the clearing.
    if (IsDuoChair(chair)) {
        for (int i = 0; i < DUO_READY_BLOCK_WORDS; ++i) PutWord(record, TI_READY_BLOCK + i, readyBlocks_[chair][i]);
    }
    for (int pair = 0; pair < 4; ++pair) {
        for (int c = 0; c < DUO_CHAIRS; ++c) PutWord(record, TI_CHARGES + 2 * pair + c, charges_[pair][c]);
    }
    WriteActivityWords(record, TI_ACTIVITIES);
    PutWord(record, TI_MINIMUM_FANS, minimumFans_);
    PutWord(record, TI_MINIMUM_FANS + 1, discounts_.active);
    WriteDiscountWords(record, TI_DISCOUNTS);
    PutWord(record, TI_PAIMING, ReadPaimingActive());
    PutWord(record, TI_PAIMING + 1, ReadSignInLevel());
    return 1;
}

int CDuoTable::FillShortTableRecord(WordSpan record) {
    ClearWords(record);
    BuildStartRecord(record);  // the record header
    // The words after the header differ from the full table record: the banker words start at word
    // 49, where FillTableInfo puts the melds.
    PutWord(record, RS_BANKER_CHANGES, bankerChanges_);
    PutWord(record, RS_BANKER_CHANGES + 1, bankerKept_);
    WriteActivityWords(record, RS_ACTIVITIES);
    PutWord(record, RS_ACTIVITIES + 2, ReadPaimingActive());
    PutWord(record, RS_ACTIVITIES + 3, ReadSignInLevel());
    PutWord(record, RS_MINIMUM_FANS, minimumFans_);
    PutWord(record, RS_MINIMUM_FANS + 1, discounts_.active);
    WriteDiscountWords(record, RS_DISCOUNTS);
    return 1;
}

int CDuoTable::FillResultRecord(WordSpan record) {
    // Without a valid winner the record is addressed to chair 0. The addressee affects only the
    // deal task words.
    return FillResultRecordFor(record, IsValidChair(firstWinner) ? firstWinner : 0);
}

int CDuoTable::FillResultRecordFor(WordSpan record, int addressee) {
    // The record is built from a cleared buffer, so no word of it keeps what
    // the caller's buffer held: the payments start from 0 and a drawn deal
    // leaves the fan row 0.
    ClearWords(record);
    const int filled = CMahjongTable::FillResultRecord(record);
    PutWord(record, RR_CHAIR_COUNT, chairCount);
    for (int c = 0; c < chairCount && c < DUO_CHAIRS; ++c) {
        PutWord(record, RR_TILE_COUNTS + c, CountHandTiles(c));
        // Both hands are shown here, unlike in the table record, each in its own block of
        // DUO_HAND_PLACES words.
        CollectChairHand(c, record, RR_HAND + DUO_HAND_PLACES * c);
    }
    const bool drawn = (handEndFlags & 0x2) != 0;
    if (drawn) {
        // This clears the table's own fan rows, not just the record, so later readers of fanTable_
        // see zeros too.
        for (auto& row : fanTable_) row.fill(0);
    } else if (IsValidChair(firstWinner)) {
        for (int p = 0; p < FAN_PATTERN_SLOTS; ++p) PutWord(record, RR_FAN_ROW + p, fanTable_[firstWinner][p]);
    }
    PutWord(record, RR_STREAK_MULTIPLIER, GetBankerStreakMultiplier());
    const int taskDone = IsDealTaskComplete(addressee);
    PutWord(record, RR_TASK_DONE, taskDone);
    PutWord(record, RR_TASK_MULTIPLIER, taskDone ? dealTask_.multiplier : 0);
    // Each chair with its flag set adds 2, so the word is 0, 2 or 4.
    PutWord(record, RR_BASE_MULTIPLIER, 2 * (baseMultiplierFlags_[0] != 0) + 2 * (baseMultiplierFlags_[1] != 0));
    const int32_t doubling = ChairValue(doublingCount_, firstWinner);
    // A drawn deal reports no doubling, even if the chair's count is above 0.
    PutWord(record, RR_DOUBLING, !drawn && doubling >= 1 ? doubling : 0);
    for (int c = 0; c < DUO_CHAIRS; ++c) {
        const size_t at = static_cast<size_t>(RR_CHAIR_RECORDS + CHAIR_RECORD_WORDS * c);
        // A record too short for the chair blocks ends here; taking a subspan past its end would
        // be undefined.
        if (at >= record.size()) break;
        FillChairRecord(c, record.subspan(at), winDetail[c]);
    }
    return filled;
}

int CDuoTable::FillChairRecord(int chair, WordSpan out, const WinDetail& detail) const {
    // The span passed in runs to the end of the whole record, so only this chair's words may be
    // cleared. The limit by out.size() covers a record that ends inside the block.
    ClearWords(out.first(std::min<size_t>(out.size(), CHAIR_RECORD_WORDS)));
    PutWord(out, 0, chair);
    PutWord(out, 1, detail.formBits);
    PutWord(out, 2, detail.waitBits);
    // The fan tiers follow the three leading words, so 3 + FAN_TIER_COUNT must fit in
    // CHAIR_RECORD_WORDS.
    for (int k = 0; k < FAN_TIER_COUNT; ++k) PutWord(out, 3 + k, FanTiers(detail)[k]);
    return 1;
}

int CDuoTable::AppendHandSnapshot() {
    // Each snapshot opens with three words: time, id and size. The hands follow at a fixed width,
    // so chair c starts at word 3 + DUO_HAND_PLACES * c however many tiles it holds.
    std::vector<int32_t> words = {static_cast<int32_t>(Now()), DUO_SNAPSHOT_ID, HandSnapshotSize()};
    for (int c = 0; c < chairCount; ++c) {
        // Unused places are filled with TILE_NONE, which keeps the width the same for a short
        // hand.
        std::vector<int32_t> hand(DUO_HAND_PLACES, TILE_NONE);
        CollectHandTiles(c, hand.data(), DUO_HAND_PLACES);
        words.insert(words.end(), hand.begin(), hand.end());
    }
    std::vector<uint8_t> bytes = WordsToBytes(words);
    dealLog_.Append(bytes.data(), bytes.size());
    return chairCount;
}

}  // namespace rules
