#pragma once
// The display backend on a real screen through SDL2. Everything SDL is done on
// the display thread: SDL is started when that thread creates its first
// window. While the thread waits for messages it waits on the X connection
// and a wake descriptor of its own (other threads' posts write it); SDL's
// events are pumped only when the X server sent something or SDL queued
// some itself, and become Win32 window messages through InputRouter. A pop-up
// presents by sending only the dirty rectangles to the X server; any other
// window through a texture of the surface's size, of which only the dirty
// rectangles are uploaded. At a scale factor other than 100 % the windows are
// that much larger on the screen than the engine knows them: rectangles and
// points are scaled at this edge, frames go through a ScaledFrame of each
// window (only the device rectangles the dirty ones reach are scaled and
// sent) and cursors are drawn at the factor. SDL confines the mouse only within one window: a
// cursor clip applies to the window under the mouse (or else the first one
// it meets) and is cut to it.

#include "platform/DisplayBackend.h"
#include "platform/ScaledFrame.h"
#include "platform/WindowScale.h"
#include "platform/sdl/X11EventWait.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

struct SDL_Cursor;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_SysWMmsg;
struct SDL_Texture;
struct SDL_Window;
union SDL_Event;

namespace platform {

class SdlDisplay : public DisplayBackend {
public:
    // Installs a new SDL backend (see SetDisplayBackend) and answers it.
    static SdlDisplay& Install();
    ~SdlDisplay() override;

    void AttachDisplayThread(MessageQueue& queue) override;
    bool CreateWindow(HWND hwnd, const std::string& title, const RECT& rect, LONG style, DWORD exStyle) override;
    void DestroyWindow(HWND hwnd) override;
    void ShowWindow(HWND hwnd, bool shown) override;
    void MoveWindow(HWND hwnd, const RECT& rect) override;
    void SetTitle(HWND hwnd, const std::string& title) override;
    bool Present(HWND hwnd, const SurfaceView& surface, std::span<const RECT> dirty) override;
    void ApplyCursor(HCURSOR cursor, bool visible) override;
    POINT CursorPos() override;
    void ApplyCursorClip(const RECT* clip) override;
    RECT ScreenRect() override;
    // The primary display's usable bounds.
    RECT WorkArea() override;
    void FlashWindow(HWND hwnd) override;
    void RaiseWindow(HWND hwnd) override;
    std::uint32_t NativeWindowId(HWND hwnd) override;
    bool WindowManagerFramesWindows(HWND hwnd) override;
    int ScalePercent() override { return scale_.load(); }

    // The window scale rule's inputs this screen gives: the desktop's
    // factor and the work area in device pixels. Display thread, after the
    // display opened.
    ScaleInputs DesktopScaleInputs();
    // Sets the factor the windows are shown at; only before the first
    // window (a factor chosen at start holds until the program ends).
    // False when windows are already there.
    bool SetScalePercent(int percent);

    // Whether SDL's video started (false without a screen: windows then have
    // no counterpart).
    bool Started() const { return started_; }
    // Why SDL's video did not start, empty when it did.
    const std::string& StartError() const { return startError_; }

private:
    struct NativeWindow {
        SDL_Window* window = nullptr;
        SDL_Renderer* renderer = nullptr;  // none for a pop-up: it draws to the window's surface
        SDL_Texture* texture = nullptr;
        int textureWidth = 0;
        int textureHeight = 0;
        // The window surface the last frame went to and its size: a new one
        // (the first, or one made again after a resize) takes the whole
        // frame, as does a window exposed (its width set to 0).
        SDL_Surface* presentedTo = nullptr;
        int presentedWidth = 0;
        int presentedHeight = 0;
        // Whether the X window takes the engine's pixels as they are; asked
        // at a pop-up's first frame.
        std::optional<bool> takesArgbWords;
        bool presentedAFrame = false;
        ScaledFrame scaled; // the frame at device pixels, unless at 100 %
    };

    // A pop-up's frame: only the dirty rectangles are sent to the X server,
    // straight from the engine's pixels when the window takes them as they
    // are (no answer awaited), else copied into the window's own X11 image.
    static bool PresentToPopUp(NativeWindow& native, const SurfaceView& surface, std::span<const RECT> dirty);
    static bool PresentStraightToX11(NativeWindow& native, const SurfaceView& surface, std::span<const RECT> dirty);
    static bool PresentToWindowSurface(NativeWindow& native, const SurfaceView& surface, std::span<const RECT> dirty);
    // Any other window's: through its renderer's texture.
    static bool PresentThroughRenderer(NativeWindow& native, const SurfaceView& surface, std::span<const RECT> dirty);

    // The longest wait while SDL must be asked for input without the X
    // connection telling: a window follows the mouse, input was just handled
    // (an input method's answer comes on a channel of its own) or the windows
    // are not X windows.
    static constexpr int SHORT_WAIT_MS = 10;

    // Pumps when due, and also when nothing has looked at the X connection
    // for SHORT_WAIT_MS: a queue kept busy by a stream of posted messages
    // seldom waits, and the player's input must not wait for it to.
    void Pump();
    // Whether SDL may have events to give: the X server sent something, or
    // SDL queued events itself.
    bool PumpDue() const;
    bool ShortWait() const;
    void Wait(int timeoutMs);
    // Moves the window that follows the mouse to the mouse's screen point.
    void FollowMouseWithWindow();
    void Wake();
    void Handle(const SDL_Event& event);
    // Keeps the screen point of an X pointer event SDL is about to pass on.
    void NotePointerEvent(const SDL_SysWMmsg& message);
    void HandleWindowEvent(HWND hwnd, const SDL_Event& event);
    HWND FindHandle(std::uint32_t windowId) const;
    SDL_Cursor* CursorFor(HCURSOR cursor);
    bool AnyWindowShowsAFrame() const;
    HWND ClipWindowFor(const RECT& clip) const;
    void ReleaseCursorClip();
    void ReadScreenRect();
    int Device(int logical) const { return ToDevicePixels(logical, scale_); }
    int Logical(int device) const { return ToLogicalPixels(device, scale_); }
    POINT Logical(POINT device) const { return POINT{Logical(device.x), Logical(device.y)}; }
    RECT ToLogical(const RECT& device) const;

    bool started_ = false;
    std::string startError_;
    X11EventWait wait_;
    bool pumpDue_ = false;
    std::uint64_t lookedAtXMs_ = 0;  // SDL's ticks when a pump or a wait last did
    bool followUp_ = false; // the last pump handled input: look again soon
    // Where the last X pointer event (press, release, motion) was made, on the screen.
    std::optional<POINT> pointerEventPoint_;
    std::map<HWND, NativeWindow> windows_;
    std::map<HCURSOR, SDL_Cursor*> cursors_;
    // The program's icon every window shows to the desktop (its task bar,
    // its window switcher); loaded with the first window, null without one.
    SDL_Surface* icon_ = nullptr;
    bool iconLoaded_ = false;
    // The cursor set while no shown window had a frame, to be applied when one has.
    struct CursorChoice {
        HCURSOR cursor;
        bool visible;
    };
    std::optional<CursorChoice> pendingCursor_;
    HWND clipWindow_ = nullptr; // the window whose mouse rectangle is set
    std::mutex screenMutex_;
    RECT screen_{0, 0, 1024, 768}; // the union of the displays' bounds, read when SDL starts
    RECT workArea_{0, 0, 1024, 768}; // the primary display's usable bounds, read with it
    RECT deviceWorkArea_{0, 0, 1024, 768}; // the same in device pixels
    std::atomic<int> scale_{100};
};

} // namespace platform
