/*
 * Paints the wait dialog in software: a background, a text and a colour bar are composed in a
 * pixel surface, and the changed rectangles are presented to the window. A change notice posts at
 * most one waiting message; its handler calls Repaint, which takes a snapshot of the dialog,
 * compares it with the state last drawn and redraws what differs. Create has to succeed before
 * anything is drawn, and Destroy detaches the notice before the window goes away.
 */
#include "shell/frame/CommWaitDlgView.h"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/core/EngineFiles.h"
#include "engine/media/BlitImage.h"
#include "engine/media/ImageFileDecoder.h"
#include "platform/Cursor.h"
#include "platform/DisplayBackend.h"
#include "platform/WindowApi.h"

namespace shell {
namespace {

constexpr const char* kWindowClass = "CommWaitDlgView";
constexpr std::uint32_t kOpaque = 0xFF000000;
constexpr int RectWidth(const platform::RECT& rect) { return rect.right - rect.left; }
constexpr int RectHeight(const platform::RECT& rect) { return rect.bottom - rect.top; }

// Each channel is clamped before shifting, since a value such as 300 or -1 would otherwise spill
// into its neighbours. Red 255, green 128, blue 0 gives 0xFFFF8000.
std::uint32_t PixelOf(net::RgbColor colour) {
    auto channel = [](int value) { return std::uint32_t(std::clamp(value, 0, 255)); };
    return kOpaque | channel(colour.red) << 16 | channel(colour.green) << 8 | channel(colour.blue);
}

// The right and bottom edges are exclusive. Nothing is clipped, so the rectangle must lie inside a
// surface that is kWidth pixels wide.
void FillRect(std::vector<std::uint32_t>& surface, int left, int top, int right, int bottom, std::uint32_t pixel) {
    for (int y = top; y < bottom; ++y) {
        auto row = surface.begin() + std::ptrdiff_t(y) * CommWaitDlgView::kWidth;
        std::fill(row + left, row + right, pixel);
    }
}

} // namespace

CommWaitDlgView::CommWaitDlgView(const net::CCommWaitDlg& dialog, std::unique_ptr<GlyphSource> glyphs)
    : dialog_(dialog), text_(std::move(glyphs)) {}

CommWaitDlgView::~CommWaitDlgView() { Destroy(); }

bool CommWaitDlgView::Create() {
    // A second call on a live window changes nothing and reports success.
    if (GetSafeHwnd() != nullptr) return true;
    platform::WNDCLASS windowClass;
    windowClass.lpfnWndProc = platform::DefWindowProc;
    windowClass.hCursor = platform::LoadCursor(nullptr, platform::IDC_ARROW);  // as a dialog's class has
    windowClass.lpszClassName = kWindowClass;
    platform::RegisterClass(windowClass);  // already registered by an earlier view: fine
    // No caption, no task-bar button, above other windows, never takes input.
    if (!CreateEx(platform::WS_EX_TOOLWINDOW | platform::WS_EX_TOPMOST, kWindowClass, "",
                  platform::WS_POPUP | platform::WS_DISABLED, 0, 0, kWidth, kHeight, nullptr)) {
        return false;
    }
    // Centred once the window exists: creating it starts the display, which
    // is what knows the screen.
    const platform::RECT screen = platform::GetScreenRect();
    // The window is 311 by 68 pixels; on a 1920 by 1080 screen starting at 0, 0 it is placed at
    // 804, 506.
    platform::MoveWindow(GetSafeHwnd(), screen.left + (RectWidth(screen) - kWidth) / 2,
                         screen.top + (RectHeight(screen) - kHeight) / 2, kWidth, kHeight, platform::FALSE);
    // A failure here doesn't fail Create: DrawText then returns early, and the dialog appears with
    // its background and bar only.
    textReady_ = text_.Init();
    surface_.assign(size_t(kWidth) * kHeight, kOpaque | kButtonFace);
    textArea_.assign(size_t(RectWidth(kTextRect)) * RectHeight(kTextRect), 0);
    shown_ = drawnAny_ = seenAny_ = false;
    const platform::HWND window = GetSafeHwnd();
    // The callback captures the window handle and a share of the flag, not this, so a call still
    // running on another thread while the view is destroyed doesn't touch a dead object.
    dialog_.SetChangeNotice([window, pending = noticePending_] { NoticeChange(window, pending); });
    // What changed before the notice was set.
    NoticeChange(window, noticePending_);
    return true;
}

void CommWaitDlgView::Destroy() {
    if (GetSafeHwnd() == nullptr) return;
    // The notice is removed first, so that later changes are not posted to a window that is gone.
    dialog_.SetChangeNotice(nullptr);
    DestroyWindow();
    shown_ = drawnAny_ = seenAny_ = false;
}

void CommWaitDlgView::NoticeChange(platform::HWND window, const NoticePending& pending) {
    // exchange returns the old value, so only the caller that turns the flag from false to true
    // posts. A hundred changes before the window gets its turn cost one message.
    if (!pending->exchange(true)) platform::PostMessage(window, kChangedMessage, 0, 0);
}

void CommWaitDlgView::Repaint() {
    const platform::HWND window = GetSafeHwnd();
    // seenAny_ covers the first call, when the initial zero in seenCount_ could happen to equal
    // the dialog's own count.
    if (window == nullptr || (seenAny_ && dialog_.ChangeCount() == seenCount_)) return;
    const net::WaitDialogState state = dialog_.Snapshot();
    // The count comes from the snapshot, not from the check above: if the dialog changes between
    // the two, the number stored still belongs to the state being drawn.
    seenCount_ = state.changeCount;
    seenAny_ = true;
    // drawn_ and the background are kept while hidden. The next showing repaints the whole surface
    // because shown_ is false, but reloads the background only if the skin count has moved.
    if (!state.visible) {
        if (shown_) platform::ShowWindow(window, platform::SW_HIDE);
        shown_ = false;
        return;
    }

    // Two entries are enough: either the whole window is dirty, or at most the text and the bar
    // are.
    std::array<platform::RECT, 2> dirty;
    size_t dirtyCount = 0;
    const bool newSkin = !drawnAny_ || state.skinCount != drawn_.skinCount;
    if (newSkin) LoadBackground(state.backgroundPath);
    if (newSkin || !shown_) {
        // Showing the dialog paints all of it, as does a new background.
        surface_ = background_;
        DrawText(state.statusText);
        DrawBar(state);
        dirty[dirtyCount++] = platform::RECT{0, 0, kWidth, kHeight};
    } else {
        if (state.statusText != drawn_.statusText) {
            // Text is drawn transparently, so the old text must be wiped with the background first
            // or both would show. The bar needs no such step because its stripes are opaque and
            // cover its whole rectangle.
            CopyBackground(kTextRect);
            DrawText(state.statusText);
            dirty[dirtyCount++] = kTextRect;
        }
        if (state.stripes != drawn_.stripes) {
            DrawBar(state);
            dirty[dirtyCount++] = kBarRect;
        }
    }
    drawn_ = state;
    drawnAny_ = true;
    if (!shown_) platform::ShowWindow(window, platform::SW_SHOW);
    shown_ = true;
    if (dirtyCount > 0) Present({dirty.data(), dirtyCount});
}

void CommWaitDlgView::LoadBackground(const std::string& path) {
    // The plain face colour goes in first, so each early return below still leaves a background of
    // full size, which Repaint copies to the surface and CopyBackground reads from.
    background_.assign(size_t(kWidth) * kHeight, kOpaque | kButtonFace);
    if (path.empty()) return;
    const std::optional<std::string> file = ReadWholeFile(path);
    if (!file || file->empty()) return;
    // The decoder tells the formats apart by their contents; a bitmap is
    // what the skin usually names.
    ImageRecord image;
    if (!DecodeImageFile(reinterpret_cast<const uint8_t*>(file->data()), file->size(), ImageFileFormat::Bmp,
                         &image)) {
        return;
    }
    // The image is stretched over the whole window whatever its own size. One without area is not
    // drawn, but its record is still freed below.
    if (image.width > 0 && image.height > 0) {
        BlitSurface surface;
        surface.pixels = background_.data();
        surface.width = kWidth;
        surface.height = kHeight;
        BlitParams stretch;
        stretch.centreX = (kWidth + 1) / 2;
        stretch.centreY = (kHeight + 1) / 2;
        stretch.width = kWidth;
        stretch.height = kHeight;
        BlitImage(&surface, &stretch, image, 0, 0, image.width, image.height, 1.0, BLIT_NO_MATTE);
    }
    ImageRecord::Free(&image);
}

void CommWaitDlgView::CopyBackground(const platform::RECT& rect) {
    for (int y = rect.top; y < rect.bottom; ++y) {
        const size_t row = size_t(y) * kWidth;
        std::copy(background_.begin() + std::ptrdiff_t(row + rect.left),
                  background_.begin() + std::ptrdiff_t(row + rect.right),
                  surface_.begin() + std::ptrdiff_t(row + rect.left));
    }
}

// The status control draws its text from its top-left corner over the
// background (transparent), breaking lines at its right edge.
void CommWaitDlgView::DrawText(const std::string& text) {
    if (!textReady_ || text.empty()) return;
    const int width = RectWidth(kTextRect), height = RectHeight(kTextRect);
    // The text is drawn in a buffer of exactly the control's size, 261 by 27 pixels, so that lines
    // break at the control's edge and not the window's. The pixels under it are copied in first,
    // since the glyphs are blended over them, and the result is copied back afterwards.
    for (int y = 0; y < height; ++y) {
        auto from = surface_.begin() + std::ptrdiff_t(kTextRect.top + y) * kWidth + kTextRect.left;
        std::copy(from, from + width, textArea_.begin() + std::ptrdiff_t(y) * width);
    }
    TextStyle style{};
    SetStyleFace(style, "宋体");
    style.colour = kTextColour;
    style.size = kFontSize;
    style.weight = 400;
    style.wrap = 1;
    style.opacity = 255;
    text_.ApplyStyle(style);
    std::string lines = text;
    std::erase(lines, '\r');  // "\r\n" breaks a line as '\n' does
    text_.DrawRichText(textArea_.data(), width, height, 0, 0, lines);
    for (int y = 0; y < height; ++y) {
        auto from = textArea_.begin() + std::ptrdiff_t(y) * width;
        std::copy(from, from + width, surface_.begin() + std::ptrdiff_t(kTextRect.top + y) * kWidth + kTextRect.left);
    }
}

// The bar: six stripes side by side, the last one running to the right edge
// (so they cover the base colour under them entirely).
void CommWaitDlgView::DrawBar(const net::WaitDialogState& state) {
    // The division rounds down and the last stripe takes the remainder: the bar is 296 pixels
    // wide, so five stripes are 49 wide and the sixth, from 253 to 304, is 51.
    const int stripeWidth = RectWidth(kBarRect) / net::CColorCycleStatic::kStripes;
    for (int i = 0; i < net::CColorCycleStatic::kStripes; ++i) {
        const int left = kBarRect.left + i * stripeWidth;
        const int right = i + 1 == net::CColorCycleStatic::kStripes ? kBarRect.right : left + stripeWidth;
        FillRect(surface_, left, kBarRect.top, right, kBarRect.bottom, PixelOf(state.stripes[size_t(i)]));
    }
}

void CommWaitDlgView::Present(std::span<const platform::RECT> dirty) {
    const platform::SurfaceView view{surface_.data(), kWidth, kHeight, kWidth};
    platform::PresentSurface(GetSafeHwnd(), view, dirty);
}

platform::LRESULT CommWaitDlgView::WindowProc(platform::UINT message, platform::WPARAM, platform::LPARAM) {
    if (message == kChangedMessage) {
        *noticePending_ = false;
        // The flag is cleared before painting, not after. A change that arrives during Repaint can
        // then post a new message; with the reverse order it could be swallowed and the window
        // would stay out of date.
        Repaint();
        return 0;
    }
    if (message == platform::WM_PAINT) {
        // An exposed window shows its picture again.
        const platform::LRESULT result = Default();
        if (shown_) Present({});
        return result;
    }
    return Default();
}

}  // namespace shell
