// The wait dialog drawn on the UI thread from the relay thread's state:
// showing and hiding, the status text, the stretched background with its
// button-face fallback, and the colour bar stepping on a manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

#include "shell/frame/CommWaitDlgView.h"
#include "net/GameCommThread.h"
#include "platform/MessageLoop.h"
#include "platform/TimerClock.h"
#include "platform/WindowApi.h"
#include "platform/headless/HeadlessDisplay.h"
#include "tests/support/RecordingGlyphSource.h"

namespace {

using shell::CommWaitDlgView;
using platform::RECT;

constexpr std::uint32_t kButtonFace = 0xF0F0F0;
constexpr std::uint32_t kBlack = 0x000000;

// Packs a colour as 0xRRGGBB, the form in which Pixel() returns what the display holds.
std::uint32_t Rgb(const net::RgbColor& c) { return std::uint32_t(c.red << 16 | c.green << 8 | c.blue); }

// Empties this thread's queue without waiting. Advancing the manual clock is not enough by itself:
// tests call this next, so that due timers are handled before Repaint looks at the state.
void PumpMessages() {
    platform::MSG msg;
    while (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) platform::DispatchMessage(&msg);
}

// Appends the value lowest byte first, as BMP headers store it: 54 becomes 36 00 00 00 in hex.
void Put32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(char(value >> (8 * i)));
}

// A 24-bit bottom-up BMP of 0xRRGGBB pixels given top row first.
std::string Bmp24(int width, int height, const std::vector<std::uint32_t>& pixels) {
    // BMP rows are padded to a multiple of four bytes. Two pixels take 6 bytes, and (6 + 3) & ~3
    // makes the row 8.
    const int rowBytes = (width * 3 + 3) & ~3;
    std::string out = "BM";
    // The file header's 14 bytes and the info header's 40 put the pixels at offset 54. A 2 x 2
    // picture is thus 54 + 8 * 2 = 70 bytes long.
    Put32(out, std::uint32_t(54 + rowBytes * height));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, std::uint32_t(width));
    Put32(out, std::uint32_t(height));
    // Two 16-bit fields written in one go: the low half comes first in the file, so planes goes
    // there and the bit count above it.
    Put32(out, 1 | 24 << 16);  // planes, bits per pixel
    Put32(out, 0);             // no compression
    Put32(out, std::uint32_t(rowBytes * height));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // A positive height means that the bottom row is stored first, so the rows are written in
    // reverse.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[size_t(y * width + x)];
            // The file wants blue, green, red, which is the order of the value's bytes from the
            // lowest up.
            out += {char(p), char(p >> 8), char(p >> 16)};
        }
        out.append(size_t(rowBytes - width * 3), '\0');
    }
    return out;
}

// An 8-bit BMP of one row of palette indices (0xRRGGBB palette entries).
std::string Bmp8Row(const std::vector<std::uint8_t>& indices, const std::vector<std::uint32_t>& palette) {
    const auto rowBytes = (indices.size() + 3) & ~size_t(3);
    // The palette stands between the headers and the pixels, four bytes an entry; with two entries
    // the pixels start at 54 + 8 = 62.
    const auto offset = std::uint32_t(54 + 4 * palette.size());
    std::string out = "BM";
    Put32(out, std::uint32_t(offset + rowBytes));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, std::uint32_t(indices.size()));
    Put32(out, 1);
    Put32(out, 1 | 8 << 16);
    Put32(out, 0);
    Put32(out, std::uint32_t(rowBytes));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, std::uint32_t(palette.size()));
    Put32(out, 0);
    for (std::uint32_t entry : palette) Put32(out, entry);  // blue, green, red, 0
    for (std::uint8_t index : indices) out.push_back(char(index));
    out.append(rowBytes - indices.size(), '\0');
    return out;
}

// Runs the dialog's state and its view on one thread, with a manual clock and a headless display
// whose windows can be read back pixel by pixel. Tests change the state through dialog_, call
// Repaint and then look at the window. The clock and the display are shared by the process, so
// TearDown puts both back.
class CommWaitDlgViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is switched before the dialog and the view exist, so that no timer of theirs
        // starts on real time.
        platform::TimerClock::UseManual(0);
        display_ = &platform::HeadlessDisplay::Install();
        display_->SetScreenRect({0, 0, 1024, 768});
        // The process number keeps test programs that run side by side out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("waitview." + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        ASSERT_TRUE(dialog_.Create());
        auto glyphs = std::make_unique<RecordingGlyphSource>();
        // The view takes ownership of the glyph source. This plain pointer is kept to read the
        // recorded fonts and is valid only as long as view_ lives.
        glyphs_ = glyphs.get();
        view_ = std::make_unique<CommWaitDlgView>(dialog_, std::move(glyphs));
        ASSERT_TRUE(view_->Create());
        window_ = view_->GetSafeHwnd();
    }
    void TearDown() override {
        // The view was built on dialog_, so it goes first, while the dialog and the display are
        // still there.
        view_.reset();
        dialog_.Destroy();
        std::filesystem::remove_all(dir_);
        platform::SetDisplayBackend(nullptr);
        platform::TimerClock::UseSteady();
    }

    std::uint32_t Pixel(int x, int y) const { return display_->Pixel(window_, x, y) & 0xFFFFFF; }
    bool Shown() const { return display_->State(window_)->shown; }
    std::vector<RECT> LastDirty() const { return display_->State(window_)->lastDirty; }
    int Presents() const { return display_->State(window_)->presentCount; }

    void LoadSkin(const std::string& ini) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the next line loads it. Opening truncates the file, so a second skin replaces the
        // first.
        std::ofstream(dir_ / "skin.ini") << ini;
        dialog_.LoadSkin((dir_ / "skin.ini").string());
    }
    void WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    // Every pixel outside the text and the bar is the button face.
    void ExpectButtonFaceAround() const {
        // The four corners, a place above the text, and one on either side of the bar, which
        // covers x from 8 to 303.
        for (auto [x, y] : {std::pair{0, 0}, {310, 0}, {0, 67}, {310, 67}, {150, 10}, {5, 55}, {307, 55}}) {
            EXPECT_EQ(Pixel(x, y), kButtonFace) << x << "," << y;
        }
    }

    platform::HeadlessDisplay* display_ = nullptr;
    std::filesystem::path dir_;
    net::CCommWaitDlg dialog_;
    RecordingGlyphSource* glyphs_ = nullptr;
    std::unique_ptr<CommWaitDlgView> view_;
    platform::HWND window_ = nullptr;
};

TEST(CommWaitDlgViewGeometry, DialogUnitsOfTheNinePointFont) {
    // 207 x 45 units: 310.5 and 67.5 pixels, rounded up.
    EXPECT_EQ(CommWaitDlgView::kWidth, 311);
    EXPECT_EQ(CommWaitDlgView::kHeight, 68);
    EXPECT_EQ(CommWaitDlgView::kBarRect, (RECT{8, 48, 8 + 296, 48 + 14}));
    // The text ends at y = 45 and the bar begins at 48, so either can be repainted without
    // touching the other.
    EXPECT_EQ(CommWaitDlgView::kTextRect, (RECT{26, 18, 26 + 261, 18 + 27}));
}

TEST_F(CommWaitDlgViewTest, ToolWindowCentredDisabledAndHiddenAtFirst) {
    auto state = display_->State(window_);
    ASSERT_TRUE(state);
    // Centred on the 1024 x 768 screen: (1024 - 311) / 2 is 356, rounded down, and (768 - 68) / 2
    // is 350.
    EXPECT_EQ(state->rect, (RECT{356, 350, 356 + 311, 350 + 68}));
    EXPECT_EQ(state->exStyle & (platform::WS_EX_TOOLWINDOW | platform::WS_EX_TOPMOST),
              platform::WS_EX_TOOLWINDOW | platform::WS_EX_TOPMOST);
    EXPECT_NE(platform::GetWindowLong(window_, platform::GWL_STYLE) & platform::WS_DISABLED, 0);
    // The display gets the style too: a caption-less pop-up is drawn without a frame.
    EXPECT_NE(state->style & platform::WS_POPUP, 0);
    EXPECT_EQ(state->style & platform::WS_CAPTION, 0);
    // Repainting a hidden dialog must neither show its window nor present a picture.
    view_->Repaint();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Presents(), 0);
}

TEST_F(CommWaitDlgViewTest, ShowsAndHidesWithTheStateAndIdlesWithoutPresenting) {
    // The second argument is the time in seconds after which the dialog hides itself; with 0 it
    // stays until Hide.
    dialog_.ShowStatus("x", 0);
    view_->Repaint();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Presents(), 1);
    EXPECT_EQ(LastDirty(), (std::vector<RECT>{{0, 0, 311, 68}}));
    // Nothing has changed since the last call, so the count stays at 1.
    view_->Repaint();
    EXPECT_EQ(Presents(), 1);

    dialog_.Hide();
    view_->Repaint();
    EXPECT_FALSE(Shown());

    dialog_.ShowStatus("y", 3);  // hides itself after 3 seconds
    view_->Repaint();
    EXPECT_TRUE(Shown());
    // One more than before: hiding the window presented nothing.
    EXPECT_EQ(Presents(), 2);
    platform::TimerClock::Advance(3000);
    PumpMessages();  // the dialog's auto-hide timer
    view_->Repaint();
    EXPECT_FALSE(Shown());
}

TEST_F(CommWaitDlgViewTest, StatusTextSitsInItsControlAndWrapsAtItsRightEdge) {
    dialog_.ShowStatus("正在连接", 0);
    view_->Repaint();
    ASSERT_FALSE(glyphs_->fonts.empty());
    EXPECT_EQ(glyphs_->fonts[0].face, "宋体");
    EXPECT_EQ(glyphs_->fonts[0].size, 12);
    // Four 12-pixel blocks from the control's corner (26, 18).
    EXPECT_EQ(Pixel(26, 18), kBlack);
    // The last pixel of the text: four blocks are 48 wide and one line is 12 high, so the next
    // column and the next row are background again.
    EXPECT_EQ(Pixel(26 + 47, 18 + 11), kBlack);
    EXPECT_EQ(Pixel(26 + 48, 18), kButtonFace);
    EXPECT_EQ(Pixel(26, 18 + 12), kButtonFace);
    EXPECT_EQ(Pixel(25, 18), kButtonFace);
    ExpectButtonFaceAround();

    // A new text repaints only the text control, over a clean background;
    // 21 wide characters fill 252 of its 261 pixels.
    std::string wide;
    // One character more than fits. The 22nd would end at 264, past the 261 pixels, and so wraps
    // to a third line at y = 18 + 24 = 42, of which the control shows only three rows.
    for (int i = 0; i < 22; ++i) wide += "请";
    dialog_.ShowStatus("ab\r\n" + wide, 0);
    view_->Repaint();
    EXPECT_EQ(LastDirty(), (std::vector<RECT>{CommWaitDlgView::kTextRect}));
    EXPECT_EQ(Pixel(26 + 11, 18), kBlack);        // two half-width blocks
    EXPECT_EQ(Pixel(26 + 12, 18), kButtonFace);   // the old text is gone
    EXPECT_EQ(Pixel(26 + 251, 30), kBlack);       // 21st wide character
    EXPECT_EQ(Pixel(26 + 252, 30), kButtonFace);
    EXPECT_EQ(Pixel(26, 45), kButtonFace);        // nothing below the control
}

TEST_F(CommWaitDlgViewTest, BackgroundBitmapIsStretchedOverTheDialog) {
    // 2 x 2: red, green over blue, white; each pixel covers a quarter (the
    // places below keep clear of the middle lines x = 155.5 and y = 34).
    WriteFile("bg.bmp", Bmp24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
    LoadSkin("[BitmapResource]\nCommDlgBK=bg.bmp\n");
    dialog_.ShowStatus("x", 0);
    view_->Repaint();
    const struct {
        int x, y;
        std::uint32_t colour;
    } places[] = {{0, 0, 0xFF0000},   {100, 10, 0xFF0000}, {140, 28, 0xFF0000}, {3, 5, 0xFF0000},
                  {310, 0, 0x00FF00}, {250, 10, 0x00FF00}, {175, 28, 0x00FF00}, {0, 67, 0x0000FF},
                  {3, 60, 0x0000FF},  {140, 40, 0x0000FF}, {310, 67, 0xFFFFFF}, {308, 60, 0xFFFFFF},
                  {175, 40, 0xFFFFFF}};
    for (const auto& place : places) EXPECT_EQ(Pixel(place.x, place.y), place.colour) << place.x << "," << place.y;

    // The same name loaded again (a new skin) repaints the whole dialog; a
    // palette bitmap is stretched as well: 2 x 1, blue beside yellow.
    WriteFile("bg.bmp", Bmp8Row({1, 0}, {0xFFFF00, 0x0000FF}));
    LoadSkin("[BitmapResource]\nCommDlgBK=bg.bmp\n");
    view_->Repaint();
    EXPECT_EQ(LastDirty(), (std::vector<RECT>{{0, 0, 311, 68}}));
    EXPECT_EQ(Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(Pixel(140, 67), 0x0000FFu);
    EXPECT_EQ(Pixel(175, 0), 0xFFFF00u);
    EXPECT_EQ(Pixel(310, 67), 0xFFFF00u);
}

TEST_F(CommWaitDlgViewTest, ButtonFaceWithoutADecodableBitmap) {
    // Has the right first two letters but is shorter than the headers, so checking the signature
    // alone would not be enough to reject it.
    WriteFile("broken.bmp", "BM this is no bitmap");
    WriteFile("empty.bmp", "");
    const char* skins[] = {"", "[BitmapResource]\nCommDlgBK=missing.bmp\n", "[BitmapResource]\nCommDlgBK=broken.bmp\n",
                           "[BitmapResource]\nCommDlgBK=empty.bmp\n"};
    for (const char* skin : skins) {
        SCOPED_TRACE(skin);
        LoadSkin(skin);
        dialog_.ShowStatus("x", 0);
        view_->Repaint();
        ExpectButtonFaceAround();
        // Inside the text control but clear of the single letter, so the fallback is seen there as
        // well.
        EXPECT_EQ(Pixel(100, 30), kButtonFace);
    }
}

TEST_F(CommWaitDlgViewTest, BarStepsOneStripeRightEvery200Ms) {
    // The colours darken up to index 3 and then return the same way, so the pattern joins up when
    // it wraps round.
    const std::uint32_t fading[6] = {Rgb({115, 148, 65}), Rgb({92, 122, 52}), Rgb({69, 96, 39}),
                                     Rgb({46, 70, 26}),   Rgb({69, 96, 39}),  Rgb({92, 122, 52})};
    // Stripes of 296 / 6 = 49 pixels from x = 8; the last one runs to 304.
    const int lefts[6] = {8, 57, 106, 155, 204, 253};
    dialog_.ShowStatus("x", 0);
    // Six steps bring the pattern back to its start, so the seventh picture must equal the first.
    for (int step = 0; step <= 6; ++step) {
        SCOPED_TRACE(step);
        if (step > 0) {
            platform::TimerClock::Advance(200);
            PumpMessages();
            view_->Repaint();
            EXPECT_EQ(LastDirty(), (std::vector<RECT>{CommWaitDlgView::kBarRect}));
        } else {
            view_->Repaint();
        }
        for (int i = 0; i < 6; ++i) {
            // Stripe i shows the colour that was i - step places along. Adding 6 keeps the index
            // from going negative: at step 1 stripe 0 takes (0 - 1 + 6) % 6 = 5 and stripe 1 takes
            // 0, so the first colour has moved one stripe right.
            const std::uint32_t expected = fading[(i - step % 6 + 6) % 6];
            EXPECT_EQ(Pixel(lefts[i], 48), expected) << i;
            EXPECT_EQ(Pixel(lefts[i] + 48, 61), expected) << i;
        }
        // Lies in the two extra pixels of the last stripe, which the loop above does not reach.
        EXPECT_EQ(Pixel(303, 55), fading[(5 - step % 6 + 6) % 6]);
        EXPECT_EQ(Pixel(304, 55), kButtonFace);
        EXPECT_EQ(Pixel(7, 55), kButtonFace);
    }
}

TEST(CommWaitDlgViewRelay, PaintsTheRelayThreadsDialog) {
    // Posted work is done on the relay thread at a time of its own, so the condition is polled
    // every 5 ms for up to about 20 seconds instead of sleeping for a fixed time.
    auto eventually = [](const std::function<bool()>& condition) {
        for (int i = 0; i < 4000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return condition();
    };
    platform::HeadlessDisplay& display = platform::HeadlessDisplay::Install();
    net::CGameCommThread relay;
    ASSERT_TRUE(relay.CreateThread());
    {
        // The view refers to the relay's dialog. The inner block destroys it before the relay is
        // stopped and the display removed.
        CommWaitDlgView view(relay.WaitDialog(), std::make_unique<RecordingGlyphSource>());
        ASSERT_TRUE(view.Create());
        relay.PostStatus("正在进入游戏", 0);
        ASSERT_TRUE(eventually([&] { return relay.WaitDialogSnapshot().visible; }));
        view.Repaint();
        EXPECT_TRUE(display.State(view.GetSafeHwnd())->shown);
        EXPECT_EQ(display.Pixel(view.GetSafeHwnd(), 26, 18) & 0xFFFFFF, kBlack);
        // An empty text hides the dialog.
        relay.PostStatus("", 0);
        ASSERT_TRUE(eventually([&] { return !relay.WaitDialogSnapshot().visible; }));
        view.Repaint();
        EXPECT_FALSE(display.State(view.GetSafeHwnd())->shown);
    }
    relay.Stop();
    platform::SetDisplayBackend(nullptr);
}

} // namespace
