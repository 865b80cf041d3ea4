/*
 * Runs complete hands through DuoWinEvaluator and compares both the total and every fan earned
 * with recorded results. Each table row is turned into a mid-deal view with its melds, and the
 * evaluator receives a cleared win detail, so no arrangement into units is handed to it. It fills
 * the shared fan row while it scores; FansOf then writes that row as text for comparison with the
 * record. The expected figures rest on the seat, winds and hidden tiles that MidDealView sets, so
 * changing that helper can change them.
 */
#include <gtest/gtest.h>

#include <string>

#include "DuoFanTestSupport.h"
#include "rules/DuoWinEvaluator.h"

namespace rules {
namespace {

// Whole hands and what they score, kept as written down before the scoring
// was made faster: random hands of pungs, chows, kongs and a pair with some
// melds exposed, won on a discard or self-drawn, and a few special forms.
// Every fan each hand earns is listed ("pattern:count"), so a faster path
// that loses or adds a fan anywhere shows here.
struct ScoredHand {
    const char* hand;  // concealed, with the winning tile when self-drawn
    // Space-separated groups, each becoming one meld of the view. These tiles are left out of the
    // hand text: 1144 with 777 555 and 345 makes 13, and the discarded 1 is the fourteenth.
    const char* pungs;
    const char* chows;
    const char* concealedKongs;
    // On a discard this tile is not in the hand text; self-drawn it must be, or the hand is one
    // tile short.
    char winning;
    bool selfDrawn;
    // Kept beside the fan list as a separate check on the sum. In the first row 6 + 4 + 2 + 2 + 2
    // + 1 gives 17.
    int total;
    // The number after the colon is the row entry, already multiplied when a fan is earned more
    // than once: 57:2 is one 四归一 and 57:4 is two. The text is compared exactly, so patterns must
    // be in ascending order with single spaces.
    const char* fans;
};

// The winds of the mid-deal view show in these lists: a pung of E brings 53:2 and a pung of W
// brings 54:2. In the first row the discarded 4 completes 222 234 44 678 SSS, and its four 2s
// account for 57:2.
const ScoredHand kScoredHands[] = {
    {"2222344678SSS", "", "", "", '4', false, 17, "38:6 47:4 55:2 57:2 58:2 64:1"},
    {"1144", "777 555", "345", "", '1', false, 31, "23:24 47:4 57:2 64:1"},
    {"567789EEENN", "", "567", "", '7', true, 14, "38:6 47:4 53:2 61:1 70:1"},
    {"34678888NNPPP", "", "", "", '2', false, 19, "38:6 47:4 52:2 55:2 57:2 58:2 64:1"},
    {"2224445", "FFF", "234", "", '5', false, 20, "38:6 47:4 52:2 57:4 58:2 64:1 69:1"},
    {"23344579CCCFF", "", "", "", '8', false, 16, "38:6 47:4 52:2 55:2 64:1 68:1"},
    {"345567FF", "888", "678", "", '6', true, 15, "38:6 47:4 57:2 62:1 68:1 70:1"},
    {"2333355588", "", "456", "", '1', false, 35, "23:24 47:4 57:4 58:2 62:1"},
    {"1134567WWWPPP", "", "", "", '8', false, 21, "38:6 47:4 52:2 54:2 55:2 58:2 62:1 64:2"},
    {"22277789WWW", "666", "", "", '7', true, 17, "38:6 47:4 54:2 58:2 64:1 67:1 70:1"},
    {"999ECCC", "444", "456", "", 'E', false, 19, "38:6 47:4 52:2 57:2 58:2 64:2 69:1"},
    {"234456EEEP", "", "456", "", 'P', false, 14, "38:6 47:4 53:2 61:1 69:1"},
    {"1113455666777", "", "", "", '4', false, 33, "23:24 47:4 55:2 58:2 64:1"},
    {"23344566688PP", "", "", "", '8', false, 14, "38:6 47:4 55:2 58:2"},
    {"34444556678FFF", "", "", "", '7', true, 21, "38:6 44:4 47:4 52:2 57:2 62:1 64:1 68:1"},
    {"345666SSSWWWNN", "", "", "", 'W', true, 40, "30:16 38:6 42:6 44:4 47:4 54:2 64:2"},
    {"2377", "", "123 123 345", "", '1', false, 56, "23:24 24:24 47:4 56:2 57:2"},
    {"34577889999EEE", "", "", "", '7', true, 20, "38:6 44:4 47:4 53:2 57:2 61:1 67:1"},
    {"678F", "111", "234 789", "", 'F', false, 12, "38:6 47:4 64:1 69:1"},
    {"234556667778P", "", "", "", 'P', false, 15, "38:6 47:4 55:2 61:1 62:1 69:1"},
    {"33345PPP", "666", "345", "", '4', true, 18, "38:6 47:4 52:2 57:2 61:1 64:1 68:1 70:1"},
    {"223334445CC", "", "456", "", '4', true, 30, "29:16 38:6 47:4 57:2 61:1 70:1"},
    {"46FF", "EEE", "123 234", "", '5', false, 14, "38:6 47:4 53:2 62:1 68:1"},
    {"1234777", "EEE", "123", "", '1', false, 13, "38:6 47:4 53:2 69:1"},
    {"3444", "FFF 555", "123", "", '2', false, 13, "38:6 47:4 52:2 64:1"},
    {"45699EEENNN", "SSS", "", "", 'E', true, 41, "26:24 38:6 47:4 53:2 58:2 64:2 70:1"},
    {"22345NNN", "666", "789", "", '2', true, 13, "38:6 47:4 64:1 69:1 70:1"},
    {"888P", "FFF", "234 456", "", 'P', false, 14, "38:6 47:4 52:2 64:1 69:1"},
    {"12223999SSFFF", "", "", "", '2', false, 35, "30:16 38:6 47:4 52:2 55:2 57:2 64:2 68:1"},
    {"1223345556FFF", "", "", "", '1', false, 17, "38:6 47:4 52:2 55:2 61:1 62:1 64:1"},
    {"2333345557", "", "567", "", '7', false, 38, "23:24 47:4 57:4 58:2 60:2 62:1 69:1"},
    {"12223666789NNN", "", "", "", '3', true, 19, "38:6 44:4 47:4 58:2 63:1 64:1 67:1"},
    {"333445566WWWCC", "", "", "", '6', true, 20, "38:6 44:4 47:4 54:2 58:2 61:1 64:1"},
    {"3455678PPP", "666", "", "", '5', false, 16, "38:6 47:4 52:2 57:2 62:1 64:1"},
    {"234S", "EEE 888 222", "", "", 'S', false, 15, "38:6 47:4 53:2 57:2 69:1"},
    {"11199WW", "CCC", "456", "", '9', false, 17, "38:6 47:4 52:2 58:2 64:3"},
    {"1456999", "666 333", "", "", '1', false, 32, "23:24 47:4 57:2 64:1 69:1"},
    {"22244NNN", "CCC 333", "", "", '2', true, 23, "37:6 38:6 47:4 52:2 58:2 64:2 70:1"},
    {"1145777999", "", "234", "", '3', false, 31, "23:24 47:4 58:2 64:1"},
    {"4566888", "CCC", "123", "", '7', false, 15, "38:6 47:4 52:2 62:1 64:1 68:1"},
    {"2234NNN", "", "234 456", "", '2', false, 14, "38:6 47:4 57:2 61:1 64:1"},
    {"33388SS", "555", "", "6666", '8', false, 34, "30:16 37:6 38:6 47:4 59:2"},
    {"77999", "555", "789 456", "", '9', true, 35, "23:24 47:4 57:4 62:1 64:1 70:1"},
    {"3335577", "111", "456", "", '7', false, 31, "23:24 47:4 58:2 64:1"},
    {"5677", "666 444", "789", "", '7', false, 32, "23:24 47:4 57:4"},
    {"3455666SSS", "111", "", "", '5', false, 14, "38:6 47:4 58:2 64:2"},
    {"344556SSFFFPPP", "", "", "", 'P', true, 24, "38:6 41:6 44:4 47:4 58:2 64:2"},
    {"1233444456", "FFF", "", "", '2', false, 16, "38:6 47:4 52:2 57:2 62:1 64:1"},
    {"12223678999", "", "", "CCCC", '2', true, 21, "38:6 44:4 47:4 58:2 59:2 64:2 68:1"},
    {"34555566678EE", "", "", "", '6', false, 19, "38:6 47:4 55:2 57:4 58:2 62:1"},
    {"99WWWPPP", "777", "345", "", 'W', true, 19, "38:6 47:4 52:2 54:2 58:2 64:2 70:1"},
    {"444567NNNCCFFF", "", "", "", 'F', true, 34, "30:16 38:6 44:4 47:4 52:2 64:2"},
    {"334455666678C", "", "", "", 'C', false, 17, "38:6 47:4 55:2 57:2 61:1 62:1 69:1"},
    {"2355", "666", "123 456", "", '1', false, 32, "23:24 47:4 57:2 61:1 62:1"},
    {"333678NNFF", "", "234", "", 'F', false, 17, "38:6 47:4 52:2 57:2 58:2 64:1"},
    {"2678FFF", "", "345 567", "", '2', false, 15, "38:6 47:4 52:2 62:1 64:1 69:1"},
    {"1122335577889", "", "", "", '9', false, 69, "11:64 47:4 66:1"},
    {"1112345678999", "", "", "", '5', false, 96, "3:88 47:4 58:2 66:1 69:1"},
    {"EEESSSWWWCCCN", "", "", "", 'N', false, 203, "7:64 9:64 10:64 47:4 52:2 53:2 54:2 69:1"},
    {"11123455678999", "", "", "", '9', true, 96, "3:88 47:4 58:2 66:1 70:1"},
};

// Walks the row by index, which gives the ascending order the table relies on, and skips zero
// entries. Entries 38 and 47 holding 6 and 4 become "38:6 47:4"; a row with nothing in it becomes
// an empty string.
std::string FansOf(const FanRow& row) {
    std::string fans;
    for (size_t i = 0; i < row.size(); ++i) {
        if (row[i] == 0) continue;
        if (!fans.empty()) fans += ' ';
        fans += std::to_string(i) + ':' + std::to_string(row[i]);
    }
    return fans;
}

TEST(DuoScoredHands, TotalsAndFansStayAsWrittenDown) {
    for (const ScoredHand& c : kScoredHands) {
        DuoFanView view = duotest::MidDealView(c.hand);
        duotest::AddMelds(view.pungs, c.pungs);
        duotest::AddMelds(view.chows, c.chows);
        duotest::AddMelds(view.concealedKongs, c.concealedKongs);
        // Left at its defaults, so the recorded totals hold for the default rules only.
        DuoWinRules rules;
        // Zeroed for each hand, because an entry left from the previous one would appear in the
        // text and could also rule out other patterns.
        FanRow row{};
        WinDetail detail;
        ClearWinDetail(detail);
        const uint32_t context = c.selfDrawn ? WIN_SELF_DRAWN : WIN_ON_DISCARD;
        // The evaluator is given the row when constructed and writes to it during this call, so
        // the row may be read only afterwards.
        const int total = DuoWinEvaluator(view, rules, row).EvaluateWin(duotest::TileOf(c.winning), detail, context);
        // Both checks are EXPECT, so a wrong total still lets the fan list be compared, which
        // shows the fan that was lost or added, and the remaining hands still run.
        EXPECT_EQ(total, c.total) << c.hand << " on " << c.winning;
        EXPECT_EQ(FansOf(row), c.fans) << c.hand << " on " << c.winning;
    }
}

}  // namespace
}  // namespace rules
