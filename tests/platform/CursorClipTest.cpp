// The cursor clip: rectangles cut to the screen, release by null or by a
// rectangle covering the screen, refusal of inside-out rectangles, and what
// reaches the display backend.

#include "WindowTestSupport.h"

#include "platform/Cursor.h"

namespace platform::test {
namespace {

// The left edge is negative, so cutting to x = 0 instead of the real edge would fail the "over the
// left and bottom" case.
constexpr RECT kScreen{-100, 0, 1500, 900};

class CursorClipTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        display().SetScreenRect(kScreen);
        ASSERT_TRUE(window.Create()); // makes this the display thread
    }
    void TearDown() override
    {
        // The refusal test ends with the cursor still clipped, so the clip is released here while
        // the window still exists.
        ClipCursor(nullptr);
        window.DestroyWindow();
        WindowFixture::TearDown();
    }
    static RECT Clip()
    {
        // These values match no rectangle expected in the tests, so a call that succeeds without
        // filling the rectangle is noticed.
        RECT clip{1, 2, 3, 4};
        EXPECT_TRUE(GetClipCursor(&clip));
        return clip;
    }

    RecordingWindow window;
};

TEST_F(CursorClipTest, FreeCursorAnswersTheScreen)
{
    EXPECT_EQ(Clip(), kScreen);
    EXPECT_FALSE(display().CursorClip());
    EXPECT_FALSE(GetClipCursor(nullptr));
}

TEST_F(CursorClipTest, RectanglesAreCutToTheScreen)
{
    struct Case {
        const char* name;
        RECT asked;
        RECT kept;
    };
    // Each edge is clamped on its own. For {1600, 10, 1700, 20} both x values become 1500, which
    // leaves a rectangle of no width at the right edge. Such empty results are accepted and kept,
    // not treated as a release.
    for (const Case& c : {
             Case{"inside", {10, 20, 110, 70}, {10, 20, 110, 70}},
             Case{"empty", {10, 20, 10, 20}, {10, 20, 10, 20}},
             Case{"over the left and bottom", {-300, 500, 0, 1000}, {-100, 500, 0, 900}},
             Case{"right of the screen", {1600, 10, 1700, 20}, {1500, 10, 1500, 20}},
             Case{"above the screen", {0, -50, 40, -10}, {0, 0, 40, 0}},
         }) {
        ASSERT_TRUE(ClipCursor(&c.asked)) << c.name;
        EXPECT_EQ(Clip(), c.kept) << c.name;
        ASSERT_TRUE(display().CursorClip()) << c.name;
        EXPECT_EQ(*display().CursorClip(), c.kept) << c.name;
    }
}

TEST_F(CursorClipTest, NullOrTheWholeScreenReleases)
{
    const RECT area{10, 20, 110, 70};
    const RECT beyond{-500, -500, 5000, 5000};
    // The small area is set again on each pass, so every release starts from a real clip.
    for (const RECT* release : {static_cast<const RECT*>(nullptr), &kScreen, &beyond}) {
        ASSERT_TRUE(ClipCursor(&area));
        ASSERT_TRUE(display().CursorClip());
        EXPECT_TRUE(ClipCursor(release));
        EXPECT_FALSE(display().CursorClip());
        EXPECT_EQ(Clip(), kScreen);
    }
}

TEST_F(CursorClipTest, InsideOutRectangleIsRefusedAndChangesNothing)
{
    const RECT area{10, 20, 110, 70};
    ASSERT_TRUE(ClipCursor(&area));
    // One is reversed across (50 > 40), the other downwards. Equal edges, as in the "empty" case
    // above, are allowed.
    for (const RECT bad : {RECT{50, 0, 40, 10}, RECT{0, 50, 10, 40}}) {
        EXPECT_FALSE(ClipCursor(&bad));
        EXPECT_EQ(Clip(), area);
        EXPECT_EQ(*display().CursorClip(), area);
    }
}

} // namespace
} // namespace platform::test
