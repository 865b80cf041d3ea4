// Result rows, seat lists of generated players and their per-chair tables.
#include <algorithm>

#include "rules/GameTable.h"

namespace rules {

namespace {
constexpr int LIST_ENTRY_WORDS = 34;  // 136-byte entries
constexpr int LIST_FIRST_ENTRY = 16;  // from byte 64
// Word 2 of a list holds its entry count and the words from 3 hold one presence mark per entry, so
// only 13 marks fit before the first entry at word 16.
constexpr int LIST_MAX_ENTRIES = LIST_FIRST_ENTRY - 3;  // presence words 3 .. 15
}  // namespace

// The row is cleared first, so an invalid chair leaves it all zero and word 12 stays 0. An empty
// chair still gets a row, with user id 0. The result keeps its per-chair values in blocks of eight
// words, so the score change of chair 2 is read from word 40 + 2 = 42.
void CGameTable::FillPlayerResult(WordSpan row, ConstWordSpan result, int chair, int32_t d, int noChange) {
    std::fill(row.begin(), row.end(), 0);
    if (!IsValidChair(chair)) return;
    PutWord(row, 0, chairPlayer[chair] ? chairPlayer[chair]->userId : 0);
    PutWord(row, 1, tableNumber);
    PutWord(row, 2, roomId);
    PutWord(row, 3, chair);
    PutWord(row, 4, d);
    PutWord(row, 5, GetWord(result, 22));
    PutWord(row, 6, GetWord(result, 23));
    PutWord(row, 7, GetWord(result, 24 + chair));
    PutWord(row, 8, GetWord(result, 32 + chair));
    int32_t seconds = 0, minutes = 0;
    GetElapsedSinceStart(&seconds, &minutes);
    PutWord(row, 9, minutes);
    PutWord(row, 10, seconds);
    PutWord(row, 11, 1);
    // With noChange set, words 16 and 17 become 0 and the row counts as a draw; the other words
    // are copied from the result all the same.
    const int32_t scoreChange = noChange ? 0 : GetWord(result, 40 + chair);
    // Exactly one of words 13 to 15 is 1: a change of -8 gives 0, 1, 0.
    PutWord(row, 13, scoreChange > 0);
    PutWord(row, 14, scoreChange < 0);
    PutWord(row, 15, scoreChange == 0);
    PutWord(row, 16, scoreChange);
    PutWord(row, 17, noChange ? 0 : GetWord(result, 48 + chair));
    PutWord(row, 18, GetWord(result, 64 + chair));
    // Four words per chair: chair 2 reads words 80 to 83 into row words 19 to 22.
    for (int i = 0; i < 4; ++i) PutWord(row, 19 + i, GetWord(result, 72 + 4 * chair + i));
    PutWord(row, 23, GetWord(result, 56 + chair));
}

// Rows are packed: a skipped chair leaves no gap, so a row's index is not its chair and readers
// must take the chair from word 3. With players only on chairs 0 and 2, chair 2 lands in row 1.
// Filling stops at the first row that does not fit whole, and the count covers written rows only.
int CGameTable::BuildChairRows(ConstWordSpan result, int32_t d, WordSpan rows, int presentOnly) {
    int count = 0;
    for (int c = 0; c < chairCount; ++c) {
        if (!chairPlayer[c] || (presentOnly && !ChairPlays(c))) continue;
        const size_t at = static_cast<size_t>(count) * RESULT_ROW_WORDS;
        if (at + RESULT_ROW_WORDS > rows.size()) break;
        FillPlayerResult(rows.subspan(at, RESULT_ROW_WORDS), result, c, d, 0);
        ++count;
    }
    return count;
}

void CGameTable::FillRowHeader(WordSpan header, int rows, int32_t d, int32_t flags) const {
    std::fill(header.begin(), header.end(), 0);
    PutWord(header, 0, rows);
    PutWord(header, 1, tableNumber);
    PutWord(header, 2, d);
    PutWord(header, 4, flags);
    PutWord(header, 6, static_cast<int32_t>(createTick));
}

int CGameTable::FillTableResult(ConstWordSpan result, int32_t d, WordSpan header, WordSpan rows) {
    const int32_t flags = (IsChairFlag4Missing() ? 0x1 : 0) | (ReachesScoreLimit(result) ? 0x2 : 0);
    const int count = BuildChairRows(result, d, rows, 0);
    // The header comes after the rows because it carries the number of rows really written.
    FillRowHeader(header, count, d, flags);
    return count;
}

// Unlike FillTableResult, this lists only chairs that play. Flag 0x1 needs bit 0x4 on each playing
// chair and is also set when no chair plays.
int CGameTable::FillSeatsResult(ConstWordSpan result, int32_t d, WordSpan header, WordSpan rows) {
    bool everyFlag4 = true;
    for (int c = 0; c < chairCount; ++c)
        if (ChairPlays(c)) everyFlag4 &= (chairUserFlags[c] & 0x4) != 0;
    // Flag 0x200 depends on the table's own resultWords, not on the result passed in.
    const int32_t flags = (everyFlag4 ? 0x1 : 0) | (resultWords[0] != 0 ? 0x200 : 0);
    const int count = BuildChairRows(result, d, rows, 1);
    FillRowHeader(header, count, d, flags);
    return count;
}

int CGameTable::FillEnterRecord(int32_t userId, ConstWordSpan result, int chair, int32_t d, WordSpan header,
                                WordSpan row) {
    bool earlierFlag4 = false;
    // Only chairs below the given one are looked at: chair 2 checks chairs 0 and 1, and chair 0
    // never sets the flag.
    for (int c = 0; c < std::min(chair, static_cast<int>(chairCount)); ++c) earlierFlag4 |= (chairUserFlags[c] & 0x4) != 0;
    FillRowHeader(header, 1, d, (earlierFlag4 ? 0x1 : 0) | 0x100);
    FillPlayerResult(row, result, chair, d, 0);
    // Must follow FillPlayerResult, which clears the row and writes the id of whoever sits on the
    // chair now.
    PutWord(row, 0, userId);
    return 1;
}

// --- the buffered result ---------------------------------------------------------

void CGameTable::BufferHandResult(ConstWordSpan result, int chair, int flag) {
    // Copies the words, so the caller's span may go away before ApplyBufferedResult uses them.
    resultBuffer.assign(result.begin(), result.end());
    resultChair = chair;
    resultFlag = flag;
}

// Returns 0 only when nothing is buffered. A wrong number of rows also returns 1, but leaves the
// buffer as it was.
int CGameTable::ApplyBufferedResult(ConstWordSpan rows, const TitleMap& titles) {
    if (resultBuffer.empty()) return 0;
    if (rows.size() / RESULT_ROW_WORDS != static_cast<size_t>(chairCount)) return 1;
    WordSpan result(resultBuffer);
    for (int r = 0; r < chairCount; ++r) {
        ConstWordSpan row = rows.subspan(static_cast<size_t>(r) * RESULT_ROW_WORDS, RESULT_ROW_WORDS);
        // Each row names its own chair, so the rows may come in any order; one with an invalid
        // chair is passed over.
        const int c = GetWord(row, 3);
        if (!IsValidChair(c)) continue;
        // These writes reverse the copying in FillPlayerResult, so both must change together: row
        // word 16, for example, goes back to result word 40 + c.
        PutWord(result, 24 + c, GetWord(row, 7));
        PutWord(result, 32 + c, GetWord(row, 8));
        PutWord(result, 40 + c, GetWord(row, 16));
        PutWord(result, 48 + c, GetWord(row, 17));
        PutWord(result, 56 + c, GetWord(row, 23));
        PutWord(result, 64 + c, GetWord(row, 18));
    }
    UpdatePlayersAfterHand(result);
    PutWord(result, 1, GetWord(result, 1) | ResultHookA(result) | ResultHookB(result));
    StoreNextMoneyRate(result);
    std::array<int32_t, MAX_CHAIRS> before{}, change{}, levels{};
    for (int c = 0; c < MAX_CHAIRS; ++c) {
        before[c] = GetWord(result, 24 + c);
        change[c] = GetWord(result, 40 + c);
    }
    // The levels computed here replace those the rows brought into words 64 + c, and must be
    // stored before the titles are filled.
    UpdateLevels(before.data(), change.data(), levels.data());
    for (int c = 0; c < chairCount; ++c) PutWord(result, 64 + c, levels[c]);
    FillLevelTitles(result, titles);
    return 1;
}

// --- generated players ------------------------------------------------------------

int CGameTable::MakeRandomPlayer(int, WordSpan record) {
    // The caller must have set word 4, the seat, since it is read for the name and not written
    // here. The five draws happen in a fixed order whatever their values.
    RandomSource& random = Random();
    PutWord(record, 1, random.Below(100) < 10 ? 1 : 0);
    const int32_t kind = random.Below(2);
    PutWord(record, 5, kind);
    PutWord(record, 6, random.Below(107));
    PutWord(record, 7, 10 + random.Below(91));
    int32_t drawn = random.Below(187);
    // Kind 0 never keeps 1 and kind 1 never keeps 0. The value is swapped rather than drawn again,
    // which keeps the number of draws constant.
    if (kind == 0 && drawn == 1) drawn = 0;
    if (kind == 1 && drawn == 0) drawn = 1;
    PutWord(record, 8, drawn);
    PutText(record, 9, GetSeatName(GetWord(record, 4)).c_str(), 32);
    for (int w = 17; w <= 20; ++w) PutWord(record, w, 0);
    PutWord(record, 21, 1000);
    // The level is worked out from the same 100 that goes into word 23; change both together.
    PutWord(record, 22, LevelFromScore(100, levelTableKind));
    PutWord(record, 23, 100);
    for (int w = 24; w <= 29; ++w) PutWord(record, w, 0);
    return 0;
}

int CGameTable::ListEntryCount(ConstWordSpan list) const {
    const int room = list.size() > LIST_FIRST_ENTRY
                         ? static_cast<int>((list.size() - LIST_FIRST_ENTRY) / LIST_ENTRY_WORDS)
                         : 0;
    // The stated count is cut to the entries that fit: a list of 84 words has room for (84 - 16) /
    // 34 = 2, so a count of 5 gives 2. A negative count gives 0.
    return std::clamp(GetWord(list, 2), 0, std::min(room, LIST_MAX_ENTRIES));
}

void CGameTable::GeneratePlayerRecords(int chair, WordSpan list) {
    for (int i = 0; i < ListEntryCount(list); ++i) {
        if (!GetWord(list, 3 + i)) continue;
        WordSpan entry = list.subspan(LIST_FIRST_ENTRY + static_cast<size_t>(i) * LIST_ENTRY_WORDS, LIST_ENTRY_WORDS);
        // The entry of the asking chair itself keeps its contents.
        if (GetWord(entry, 4) != chair) MakeRandomPlayer(chair, entry);
    }
    // Runs last so that the table remembers the values just generated.
    StorePairValues(chair, list);
}

void CGameTable::StorePairValues(int chair, ConstWordSpan list) {
    if (!IsValidChair(chair)) return;
    if (pairTable.empty()) pairTable.assign(static_cast<size_t>(chairCount * chairCount), {});
    for (int i = 0; i < ListEntryCount(list); ++i) {
        if (!GetWord(list, 3 + i)) continue;
        ConstWordSpan entry = list.subspan(LIST_FIRST_ENTRY + static_cast<size_t>(i) * LIST_ENTRY_WORDS, LIST_ENTRY_WORDS);
        const int seat = GetWord(entry, 4);
        if (seat == chair || !IsValidChair(seat)) continue;
        // The table is directional: with four chairs, what chair 1 is shown of seat 3 sits at 1 *
        // 4 + 3 = 7, and the reverse pair at 13. The final 1 marks the pair as stored.
        pairTable[static_cast<size_t>(chair * chairCount + seat)] = {GetWord(entry, 5), GetWord(entry, 6),
                                                                     GetWord(entry, 8), 1};
    }
}

// Draws a fresh record, then puts back the stored words 5, 6 and 8, so these stay the same for a
// pair from call to call while words 1 and 7 are drawn anew. Word 4 must hold the seat beforehand.
void CGameTable::GetPlayerRecordFor(int chair, WordSpan record) {
    MakeRandomPlayer(chair, record);
    const int seat = GetWord(record, 4);
    if (pairTable.empty() || !IsValidChair(chair) || !IsValidChair(seat)) return;
    const auto& pair = pairTable[static_cast<size_t>(chair * chairCount + seat)];
    // A pair that was never stored keeps the drawn values.
    if (!pair[3]) return;
    PutWord(record, 5, pair[0]);
    PutWord(record, 6, pair[1]);
    PutWord(record, 8, pair[2]);
}

void CGameTable::StoreNames(ConstWordSpan list) {
    if (nameTable.empty()) nameTable.assign(static_cast<size_t>(chairCount), {});
    for (int i = 0; i < ListEntryCount(list); ++i) {
        if (!GetWord(list, 3 + i)) continue;
        ConstWordSpan entry = list.subspan(LIST_FIRST_ENTRY + static_cast<size_t>(i) * LIST_ENTRY_WORDS, LIST_ENTRY_WORDS);
        const int seat = GetWord(entry, 4);
        if (!IsValidChair(seat)) continue;
        std::string name;
        // The text is packed four characters to a word, lowest byte first.
        for (int w = 9; w < 17; ++w)
            for (int k = 0; k < 4; ++k) name += static_cast<char>(static_cast<uint32_t>(GetWord(entry, w)) >> (8 * k));
        name.resize(std::min<size_t>(name.find('\0'), 51));
        nameTable[static_cast<size_t>(seat)] = name;
    }
}

std::string CGameTable::GetStoredName(int seat) const {
    // The size test covers calls made before StoreNames has sized the table; they get an empty
    // string.
    return IsValidChair(seat) && static_cast<size_t>(seat) < nameTable.size() ? nameTable[static_cast<size_t>(seat)]
                                                                              : std::string();
}

}  // namespace rules
