// The SDL backend at 200 % on a real X server: the window is twice its
// logical size on the screen, each presented pixel a 2 x 2 square and only
// the changed rectangles sent; the pointer's points reach the window divided
// by the factor; the screen is reported in logical pixels; cursors are drawn
// at the factor.

#include "tests/support/MessagePump.h"
#include "tests/support/XvfbSession.h"

#include "platform/Cursor.h"
#include "platform/InputRouter.h"
#include "platform/sdl/SdlDisplay.h"
#include "tests/platform/WindowTestSupport.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <array>
#include <cstdio>

// SDL's video start-up leaves one block of the D-Bus library allocated for
// the life of the process; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace platform::test {
namespace {

constexpr int kPercent = 200, kFactor = 2;
constexpr int kScreenWidth = 640, kScreenHeight = 480;
// Logical pixels: at (100, 80) .. (420, 320) on the screen.
constexpr int kLeft = 50, kTop = 40, kWidth = 160, kHeight = 120;

constexpr std::uint32_t kBlue = 0xFF0000FF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kYellow = 0xFFFFFF00;
using RGB = std::array<int, 3>;

// The X server, the display at 200 % and the window, made once for the
// suite (and gone in the reverse order: the window before its X server).
struct ScaledScreen {
    XvfbSession xvfb{kScreenWidth, kScreenHeight};
    SdlDisplay* display = nullptr;
    RecordingWindow window;
};

class ScaledWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        screen = new ScaledScreen;
        ASSERT_TRUE(screen->xvfb.Started()) << "Xvfb did not start";
        screen->display = &SdlDisplay::Install();
        ASSERT_TRUE(OpenDisplay());
        ASSERT_TRUE(screen->display->Started());
        ASSERT_TRUE(screen->display->SetScalePercent(kPercent));
        RegisterClass(WNDCLASS{CS_DBLCLKS, DefWindowProc, nullptr, "ScaledTestWindow"});
        ASSERT_TRUE(screen->window.CreateEx(0, "ScaledTestWindow", "scaled", WS_POPUP | WS_VISIBLE, kLeft, kTop,
                                            kWidth, kHeight, nullptr));
        ASSERT_TRUE(PumpUntil([] { return !screen->window.Of(WM_PAINT).empty(); }));
    }
    static void TearDownTestSuite()
    {
        delete screen;
        screen = nullptr;
    }
    static HWND Handle() { return screen->window.GetSafeHwnd(); }

    static ScaledScreen* screen;
};

ScaledScreen* ScaledWindowTest::screen = nullptr;

// A logical frame of one colour with rectangles of others.
std::vector<std::uint32_t> Frame(std::uint32_t ground, std::initializer_list<std::pair<RECT, std::uint32_t>> blocks)
{
    std::vector<std::uint32_t> surface(kWidth * kHeight, ground);
    for (const auto& [r, colour] : blocks)
        for (int y = r.top; y < r.bottom; ++y)
            std::fill_n(surface.begin() + y * kWidth + r.left, r.right - r.left, colour);
    return surface;
}

TEST_F(ScaledWindowTest, TheScreenAndTheWindowAreCountedInLogicalPixels)
{
    EXPECT_EQ(GetScreenRect(), (RECT{0, 0, kScreenWidth / kFactor, kScreenHeight / kFactor}));
    EXPECT_EQ(GetScalePercent(), kPercent);
    RECT rect;
    ASSERT_TRUE(GetWindowRect(Handle(), &rect));
    EXPECT_EQ(rect, (RECT{kLeft, kTop, kLeft + kWidth, kTop + kHeight}));
    // SDL's own window is the device size.
    std::string geometry = XvfbSession::Capture({"xdotool", "search", "--name", "^scaled$", "getwindowgeometry"});
    EXPECT_NE(geometry.find("Geometry: 320x240"), std::string::npos) << geometry;
}

TEST_F(ScaledWindowTest, EachPixelIsASquareOfTwoAndOnlyTheChangedRectangleIsSent)
{
    std::vector<std::uint32_t> surface = Frame(kBlue, {{RECT{10, 15, 30, 25}, kRed}});
    const RECT all{0, 0, kWidth, kHeight};
    ASSERT_TRUE(PresentSurface(Handle(), SurfaceView{surface.data(), kWidth, kHeight, kWidth}, {&all, 1}));
    // Everything changes, but only one rectangle is presented as changed.
    surface = Frame(kYellow, {{RECT{100, 50, 120, 70}, kGreen}});
    const RECT dirty{100, 50, 120, 70};
    ASSERT_TRUE(PresentSurface(Handle(), SurfaceView{surface.data(), kWidth, kHeight, kWidth}, {&dirty, 1}));

    const auto shot = screen->xvfb.KeepScreenshot(std::string(::testing::TempDir()) + "scaled_window_shot");
    ASSERT_FALSE(shot.empty()) << "screenshot failed";
    const auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * kScreenWidth + x) * 3;
        return RGB{shot[i], shot[i + 1], shot[i + 2]};
    };
    const int left = kLeft * kFactor, top = kTop * kFactor;
    EXPECT_EQ(at(left + 20, top + 30), (RGB{255, 0, 0}));  // the red block's first device pixel
    EXPECT_EQ(at(left + 19, top + 30), (RGB{0, 0, 255}));
    EXPECT_EQ(at(left + 20, top + 29), (RGB{0, 0, 255}));
    EXPECT_EQ(at(left + 59, top + 49), (RGB{255, 0, 0}));  // its last one
    EXPECT_EQ(at(left + 60, top + 49), (RGB{0, 0, 255}));
    EXPECT_EQ(at(left + 59, top + 50), (RGB{0, 0, 255}));
    EXPECT_EQ(at(left + 200, top + 100), (RGB{0, 255, 0}));  // the changed rectangle, 40 x 40 device pixels
    EXPECT_EQ(at(left + 239, top + 139), (RGB{0, 255, 0}));
    EXPECT_EQ(at(left + 240, top + 139), (RGB{0, 0, 255}));  // and nothing beside it: never yellow
    EXPECT_EQ(at(left + 199, top + 100), (RGB{0, 0, 255}));
    EXPECT_EQ(at(left + 2 * kWidth - 1, top + 2 * kHeight - 1), (RGB{0, 0, 255}));
    EXPECT_EQ(at(left + 2 * kWidth, top + 2 * kHeight), (RGB{0, 0, 0}));  // the root beyond the window
}

// After a frame was presented: a cursor is made only once a window shows one.
TEST_F(ScaledWindowTest, CursorsAreDrawnAtTheFactor)
{
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(kLeft * kFactor + 50), std::to_string(kTop * kFactor + 50)}));
    const std::vector<std::uint32_t> pixels(16 * 12, 0xFF203040);
    const HCURSOR cursor = CreateCursorFromPixels(3, 5, 16, 12, pixels.data());
    ASSERT_NE(cursor, nullptr);
    SetCursor(cursor);
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    XFixesCursorImage* image = nullptr;
    const bool shown = PumpUntil([&] {
        if (image != nullptr)
            XFree(image);
        image = XFixesGetCursorImage(x);
        return image != nullptr && image->width == 16 * kFactor;
    });
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(shown) << image->width << " x " << image->height;
    EXPECT_EQ(image->height, 12 * kFactor);
    EXPECT_EQ(image->xhot, 3 * kFactor);
    EXPECT_EQ(image->yhot, 5 * kFactor);
    XFree(image);
    XCloseDisplay(x);
}

TEST_F(ScaledWindowTest, PointerPointsAreDividedByTheFactor)
{
    screen->window.Clear();
    InputRouter::Reset();
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(kLeft * kFactor + 101), std::to_string(kTop * kFactor + 61)}));
    ASSERT_TRUE(PumpUntil([] {
        const auto moves = screen->window.Of(WM_MOUSEMOVE);
        return !moves.empty() && moves.back().lParam == MAKELPARAM(50, 30);
    }));
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p, (POINT{kLeft + 50, kTop + 30}));
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
    ASSERT_TRUE(PumpUntil([] { return !screen->window.Of(WM_LBUTTONUP).empty(); }));
    EXPECT_EQ(screen->window.Of(WM_LBUTTONDOWN).at(0).lParam, MAKELPARAM(50, 30));
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "5"}));
    ASSERT_TRUE(PumpUntil([] { return !screen->window.Of(WM_MOUSEWHEEL).empty(); }));
    EXPECT_EQ(screen->window.Of(WM_MOUSEWHEEL).at(0).lParam, MAKELPARAM(kLeft + 50, kTop + 30));  // a screen point
}

TEST_F(ScaledWindowTest, MovingTheWindowMovesItByTheFactor)
{
    ASSERT_TRUE(MoveWindow(Handle(), 20, 10, kWidth, kHeight, TRUE));
    std::string geometry;
    ASSERT_TRUE(PumpUntil([&] {
        geometry = XvfbSession::Capture({"xdotool", "search", "--name", "^scaled$", "getwindowgeometry"});
        return geometry.find("Position: 40,20") != std::string::npos;
    })) << geometry;
    EXPECT_NE(geometry.find("Geometry: 320x240"), std::string::npos) << geometry;
    RECT rect;
    ASSERT_TRUE(GetWindowRect(Handle(), &rect));
    EXPECT_EQ(rect, (RECT{20, 10, 20 + kWidth, 10 + kHeight}));
    ASSERT_TRUE(MoveWindow(Handle(), kLeft, kTop, kWidth, kHeight, TRUE));
}

} // namespace
} // namespace platform::test
