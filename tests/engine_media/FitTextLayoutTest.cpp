/*
 * Checks how a caption is fitted into a box of given width and height: font size, spacing, margins
 * and, where needed, a shorter text. FitTextLayout changes the style and the caption it is given,
 * so results are read from those variables as well as from the returned offset. A last argument of
 * 0 has the size worked out; another value fixes it. Lengths count in bytes, so the expected
 * values need the Chinese literals stored as two bytes a character.
 */
#include "engine/media/FitTextLayout.h"

#include <gtest/gtest.h>

namespace {

// Size 5 is a marker that no fitted size below equals, so a test can tell whether the call wrote
// to the style.
TextStyle Blank() {
    TextStyle style{};
    style.size = 5;
    style.weight = 400;
    return style;
}

TEST(FitTextLayoutTest, OneRowOfOneByteCharacters) {
    std::string caption = "ABCD";
    TextStyle style = Blank();
    TextOffset at = FitTextLayout(100, 40, caption, style, 0, 0, 0);
    // A one-byte character is half the size wide: 4 x 13 + 3 gaps of 7 + margins 2 x 13 = 99 of
    // 100.
    EXPECT_EQ(style.size, 26);
    EXPECT_EQ(style.charSpacing, 7);
    EXPECT_EQ(style.lineSpacing, 0);
    EXPECT_EQ(at.left, 13);
    EXPECT_EQ(at.top, 7);
    EXPECT_EQ(style.leftMargin, 13);
    EXPECT_EQ(style.weight, 400);  // untouched
    EXPECT_EQ(caption, "ABCD");
}

TEST(FitTextLayoutTest, FourTwoByteCharactersTakeTwoRowsWhenLarger) {
    std::string caption = "东南西北";
    TextStyle style = Blank();
    TextOffset at = FitTextLayout(200, 200, caption, style, 0, 0, 0);
    // One row would be 40; two rows give 66.
    EXPECT_EQ(style.size, 66);
    EXPECT_EQ(style.charSpacing, 1);
    // Down the box: 2 rows x 66 + 24 between + 2 x 22 = 200.
    EXPECT_EQ(style.lineSpacing, 24);
    EXPECT_EQ(at.left, 33);
    EXPECT_EQ(at.top, 22);
    EXPECT_EQ(style.leftMargin, 33);
}

TEST(FitTextLayoutTest, GivenMarginsBoundTheSize) {
    std::string caption = "ABCD";
    TextStyle style = Blank();
    TextOffset at = FitTextLayout(100, 40, caption, style, 10, 5, 0);
    // s = 2 x (100 - 20) / 4 = 40, limited to 40 - 10 = 30.
    EXPECT_EQ(style.size, 30);
    EXPECT_EQ(style.charSpacing, 6);
    // Glyphs and gaps take 4 x 15 + 3 x 6 = 78 of the 80 inside the margins; half the remainder
    // moves left from 10 to 11.
    EXPECT_EQ(at.left, 11);
    EXPECT_EQ(at.top, 5);

    std::string rows = "东南西北";
    at = FitTextLayout(200, 200, rows, style, 10, 10, 0);
    // One row 44; two rows 4 x 180 / 8 = 90, limited to 180 / 2.
    EXPECT_EQ(style.size, 90);
    EXPECT_EQ(style.charSpacing, 0);
    EXPECT_EQ(style.lineSpacing, 0);
    EXPECT_EQ(at.left, 10);
    EXPECT_EQ(at.top, 10);
}

TEST(FitTextLayoutTest, ShortensUntilLargeEnough) {
    std::string caption = "abcdefghij";
    TextStyle style = Blank();
    TextOffset at = FitTextLayout(60, 40, caption, style, 0, 0, 0);
    // One cut is enough: "ghij" becomes "..", and 8 x 6 + 2 x 6 fills the 60.
    EXPECT_EQ(caption, "abcdef..");
    EXPECT_EQ(style.size, 12);
    EXPECT_EQ(at.left, 6);
    EXPECT_EQ(at.top, 14);
}

TEST(FitTextLayoutTest, FixedSizeIsKeptAndShortensOnlyWhileTooWide) {
    std::string small = "ab";
    TextStyle style = Blank();
    FitTextLayout(100, 40, small, style, 0, 0, 8);
    EXPECT_EQ(style.size, 8);
    EXPECT_EQ(small, "ab");

    std::string wide = "abcdef";
    FitTextLayout(60, 40, wide, style, 0, 0, 20);
    EXPECT_EQ(wide, "ab..");
    EXPECT_EQ(style.size, 20);
}

TEST(FitTextLayoutTest, EmptyCaptionChangesNothing) {
    std::string caption;
    TextStyle style = Blank();
    TextOffset at = FitTextLayout(100, 40, caption, style, 0, 0, 0);
    EXPECT_EQ(at.left, 0);
    EXPECT_EQ(at.top, 0);
    EXPECT_EQ(style.size, 5);
}

TEST(FitTextLayoutTest, ShorteningRule) {
    struct Case {
        std::string before, after;
    };
    const Case cases[] = {
        {"ab", ""},
        {"abc", "a"},
        {"中a", "中"},
        {"abcdefg", "abc.."},   // no high byte among the last four: they become ".."
        {"abc中文", "abc.."},   // four high bytes (even): the same
        {"中abc", "中.."},      // one high byte (odd): the last three bytes become ".."
        {"ab中文x", "ab中.."},  // three high bytes (odd)
    };
    // An odd count of high bytes means that cutting four would split a character.
    for (const Case& c : cases) {
        std::string caption = c.before;
        ShortenCaption(caption);
        EXPECT_EQ(caption, c.after) << c.before;
    }
}

}  // namespace
