#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/media/TextRenderer.h"
#include "net/CommWaitDlg.h"
#include "platform/Window.h"

namespace shell {

// Dialog units of the wait dialog's 9-point "宋体" font to pixels: the font
// is 12 pixels high at 96 dots an inch with half-width characters 6 pixels
// wide, so a horizontal unit is 6/4 pixel and a vertical one 12/8 pixel,
// rounded to the nearest pixel (halves up).
constexpr int DialogUnitsToPixelsX(int units) { return (units * 6 + 2) / 4; }
constexpr int DialogUnitsToPixelsY(int units) { return (units * 12 + 4) / 8; }

// The wait dialog on the screen. The relay thread keeps the dialog's state
// (CCommWaitDlg); the screen may be drawn from the display thread only, so
// this window lives on the UI thread and paints that state whenever Repaint
// is called: on the dialog's notice of a change (a message to the window)
// while the UI thread runs its message loop, and by the UI thread's wait loop
// while it is blocked in a request. Nothing runs while nothing changes.
class CommWaitDlgView : private platform::Window {
public:
    // Dialog 207 x 45 units; the bar (control 1008) at (5, 32) 197 x 9; the
    // status text (control 1009) at (17, 12) 174 x 18: positions and sizes
    // converted one by one, as a dialog template's are.
    static constexpr int kWidth = DialogUnitsToPixelsX(207);
    static constexpr int kHeight = DialogUnitsToPixelsY(45);
    static constexpr platform::RECT kBarRect{DialogUnitsToPixelsX(5), DialogUnitsToPixelsY(32),
                                             DialogUnitsToPixelsX(5) + DialogUnitsToPixelsX(197),
                                             DialogUnitsToPixelsY(32) + DialogUnitsToPixelsY(9)};
    static constexpr platform::RECT kTextRect{DialogUnitsToPixelsX(17), DialogUnitsToPixelsY(12),
                                              DialogUnitsToPixelsX(17) + DialogUnitsToPixelsX(174),
                                              DialogUnitsToPixelsY(12) + DialogUnitsToPixelsY(18)};
    static constexpr std::uint32_t kButtonFace = 0xF0F0F0;  // 0xRRGGBB
    static constexpr std::uint32_t kTextColour = 0x000000;
    static constexpr int kFontSize = 12;
    // The dialog changed: posted to the window, once until it is handled.
    static constexpr unsigned kChangedMessage = platform::WM_USER + 1;

    // `dialog` is the relay thread's dialog (only its thread-safe snapshot is
    // read); without a glyph source the font-backed one is used.
    explicit CommWaitDlgView(const net::CCommWaitDlg& dialog, std::unique_ptr<GlyphSource> glyphs = nullptr);
    ~CommWaitDlgView() override;

    // Creates the hidden window on the calling thread, which must be the
    // display thread (the UI thread), centred on the screen.
    bool Create();
    void Destroy();
    platform::HWND GetSafeHwnd() const { return Window::GetSafeHwnd(); }

    // Shows, hides and draws the window as the dialog's state now is,
    // presenting only what changed since the last call. On the window's
    // thread only; cheap when nothing changed.
    void Repaint();

private:
    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override;
    void LoadBackground(const std::string& path);
    void CopyBackground(const platform::RECT& rect);
    void DrawText(const std::string& text);
    void DrawBar(const net::WaitDialogState& state);
    void Present(std::span<const platform::RECT> dirty);

    // Whether a change message waits for the window: shared with the notice,
    // which may outlive the view by one call.
    using NoticePending = std::shared_ptr<std::atomic<bool>>;
    // Asks the window to repaint (once until it has); from any thread.
    static void NoticeChange(platform::HWND window, const NoticePending& pending);

    const net::CCommWaitDlg& dialog_;
    NoticePending noticePending_ = std::make_shared<std::atomic<bool>>(false);
    TextRenderer text_;
    bool textReady_ = false;
    std::vector<std::uint32_t> background_;
    std::vector<std::uint32_t> surface_;
    std::vector<std::uint32_t> textArea_;  // the status control's pixels while its text is drawn
    bool shown_ = false;
    bool seenAny_ = false;
    std::uint32_t seenCount_ = 0;  // the dialog's change count at the last Repaint
    bool drawnAny_ = false;
    net::WaitDialogState drawn_;  // what the surface shows
};

}  // namespace shell
