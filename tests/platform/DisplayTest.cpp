/*
 * Checks which pixels PresentSurface() copies from a caller's buffer into the display's picture of
 * a window, and which threads and windows it serves. The test's thread becomes the display thread
 * by creating a window or by calling OpenDisplay(). The results are then read back from the
 * recording display through Pixel() and State(). Other threads are always joined before their
 * results are looked at.
 */
#include "WindowTestSupport.h"

#include <thread>

namespace platform::test {
namespace {

using DisplayTest = WindowFixture;

constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// The width is widened before multiplying, so the product is not computed in int. Rows follow each
// other without gaps, so the pitch equals the width.
std::vector<std::uint32_t> Filled(int width, int height, std::uint32_t colour)
{
    return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, colour);
}

TEST_F(DisplayTest, PresentCopiesOnlyTheDirtyRectangles)
{
    RecordingWindow window;
    ASSERT_TRUE(window.Create(WS_VISIBLE, nullptr, kTestClass, 8, 6));
    HWND hwnd = window.GetSafeHwnd();
    auto red = Filled(8, 6, kRed);
    const RECT all{0, 0, 8, 6};
    ASSERT_TRUE(PresentSurface(hwnd, SurfaceView{red.data(), 8, 6, 8}, {&all, 1}));

    auto blue = Filled(8, 6, kBlue);
    // Right and bottom are exclusive: the first rectangle covers only (1, 1) and (2, 1). The
    // second is cut to columns 6 and 7 of rows 4 and 5.
    const RECT dirty[] = {{1, 1, 3, 2}, {6, 4, 20, 20} /* clipped to the surface */, {5, 5, 4, 4} /* empty */};
    ASSERT_TRUE(PresentSurface(hwnd, SurfaceView{blue.data(), 8, 6, 8}, dirty));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inDirty = (y == 1 && x >= 1 && x < 3) || (y >= 4 && x >= 6);
            EXPECT_EQ(display().Pixel(hwnd, x, y), inDirty ? kBlue : kRed) << x << "," << y;
        }
    auto state = display().State(hwnd);
    EXPECT_EQ(state->presentCount, 2);
    // The list is recorded as it was given: the empty rectangle counts, though it copies nothing.
    EXPECT_EQ(state->lastDirty.size(), 3u);
}

TEST_F(DisplayTest, PresentHonoursThePitchOfASubSurface)
{
    RecordingWindow window;
    ASSERT_TRUE(window.Create(WS_VISIBLE, nullptr, kTestClass, 2, 2));
    // A 2 × 2 view into a 4-pixel-wide buffer.
    std::vector<std::uint32_t> buffer = {1, 2, 9, 9, 3, 4, 9, 9};
    const RECT all{0, 0, 2, 2};
    // The pitch is 4 pixels, so the second row starts at index 4. Stepping by the width of 2 would
    // pick up the 9s.
    ASSERT_TRUE(PresentSurface(window.GetSafeHwnd(), SurfaceView{buffer.data(), 2, 2, 4}, {&all, 1}));
    EXPECT_EQ(display().State(window.GetSafeHwnd())->picture, (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

TEST_F(DisplayTest, FirstPresentOfANewSizeTakesTheWholeSurface)
{
    RecordingWindow window;
    ASSERT_TRUE(window.Create(WS_VISIBLE, nullptr, kTestClass, 2, 1));
    std::vector<std::uint32_t> pixels = {5, 6};
    // There is no picture of this size yet, so everything is copied although no rectangle is
    // given.
    ASSERT_TRUE(PresentSurface(window.GetSafeHwnd(), SurfaceView{pixels.data(), 2, 1, 2}, {}));
    EXPECT_EQ(display().State(window.GetSafeHwnd())->picture, pixels);
    pixels = {7, 8};
    ASSERT_TRUE(PresentSurface(window.GetSafeHwnd(), SurfaceView{pixels.data(), 2, 1, 2}, {})); // nothing dirty
    EXPECT_EQ(display().State(window.GetSafeHwnd())->picture, (std::vector<std::uint32_t>{5, 6}));
}

TEST_F(DisplayTest, PresentIsRefusedOffTheDisplayThreadAndForWindowsItDoesNotShow)
{
    RecordingWindow top, hidden;
    ASSERT_TRUE(top.Create());
    // A window under HWND_MESSAGE only receives messages and is not shown, so presenting to it
    // fails even on the display thread.
    ASSERT_TRUE(hidden.Create(0, HWND_MESSAGE));
    auto pixels = Filled(1, 1, kRed);
    const RECT all{0, 0, 1, 1};
    const SurfaceView view{pixels.data(), 1, 1, 1};
    EXPECT_FALSE(PresentSurface(hidden.GetSafeHwnd(), view, {&all, 1}));
    // Starts as true, so the check passes only if the thread really stored a refusal.
    bool fromOtherThread = true;
    std::thread([&] { fromOtherThread = PresentSurface(top.GetSafeHwnd(), view, {&all, 1}); }).join();
    EXPECT_FALSE(fromOtherThread);
    EXPECT_EQ(GetDisplayThreadId(), GetCurrentThreadId());
}

TEST_F(DisplayTest, TheThreadThatOpensTheDisplayOwnsItBeforeItHasAWindow)
{
    // This must come before any window is made, since creating one would already claim the
    // display.
    ASSERT_EQ(GetDisplayThreadId(), 0u);
    EXPECT_TRUE(OpenDisplay());
    EXPECT_EQ(GetDisplayThreadId(), GetCurrentThreadId());
    EXPECT_TRUE(OpenDisplay());
    bool otherOpened = true;
    std::thread([&] { otherOpened = OpenDisplay(); }).join();
    EXPECT_FALSE(otherOpened);
    RecordingWindow mine;
    ASSERT_TRUE(mine.Create());
    EXPECT_TRUE(display().State(mine.GetSafeHwnd()).has_value());
}

TEST_F(DisplayTest, OnlyTheDisplayThreadsWindowsGetCounterparts)
{
    RecordingWindow mine;
    ASSERT_TRUE(mine.Create());
    HWND theirs = nullptr;
    bool hadCounterpart = true;
    std::thread([&] {
        RegisterClass(WNDCLASS{0, DefWindowProc, nullptr, kTestClass});
        theirs = CreateWindowEx(0, kTestClass, "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr);
        // Asked while the window still exists; after DestroyWindow() a missing counterpart would
        // prove nothing.
        hadCounterpart = display().State(theirs).has_value();
        DestroyWindow(theirs);
    }).join();
    // Shows that the other thread's window was really made, so the missing counterpart does not
    // come from a failed creation.
    EXPECT_NE(theirs, nullptr);
    EXPECT_FALSE(hadCounterpart);
}

} // namespace
} // namespace platform::test
