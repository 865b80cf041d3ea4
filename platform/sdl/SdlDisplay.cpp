#include "platform/sdl/SdlDisplay.h"

#include "platform/Cursor.h"
#include "platform/InputRouter.h"
#include "platform/InputState.h"
#include "platform/MessageQueue.h"
#include "platform/PathName.h"
#include "platform/ProgramFolder.h"
#include "platform/TextEncoding.h"
#include "platform/WindowApi.h"
#include "platform/XDisplayProbe.h"
#include "platform/sdl/DesktopScale.h"
#include "platform/sdl/SdlKeys.h"
#include "platform/sdl/SdlNativeWindow.h"
#include "platform/sdl/XConnectionLoss.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform {
namespace {

SDL_SystemCursor SystemCursor(int id)
{
    switch (id) {
    case IDC_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
    case IDC_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
    case IDC_CROSS: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case IDC_SIZEALL: return SDL_SYSTEM_CURSOR_SIZEALL;
    case IDC_NO: return SDL_SYSTEM_CURSOR_NO;
    case IDC_HAND: return SDL_SYSTEM_CURSOR_HAND;
    case IDC_APPSTARTING: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

std::uint32_t WindowIdOf(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    default: return 0;
    }
}

// The dirty rectangles cut to the surface and to a window picture of this
// size.
std::vector<SDL_Rect> RectsOnWindow(const SurfaceView& surface, std::span<const RECT> dirty, int width, int height)
{
    const SurfaceView shown{nullptr, width, height, 0};
    std::vector<SDL_Rect> rects;
    rects.reserve(dirty.size());
    for (const RECT& r : dirty) {
        RECT clipped, onWindow;
        if (ClipToSurface(r, surface, clipped) && ClipToSurface(clipped, shown, onWindow))
            rects.push_back(SDL_Rect{onWindow.left, onWindow.top, onWindow.right - onWindow.left, onWindow.bottom - onWindow.top});
    }
    return rects;
}

// SDL says which window has the keyboard with each key event; the window
// layer follows it even when the window manager sent no focus change.
void FollowKeyboardFocus(HWND hwnd)
{
    if (GetActiveWindow() != hwnd)
        InputRouter::Activate(hwnd, true);
}

// The program's icon, which the skin generator draws beside the skins.
constexpr const char* kIconFile = "skins/qomi-icon.bmp";

// One way to a screen: SDL's driver and the variable that names its display.
struct ScreenDriver {
    const char* driver;
    const char* variable;
    const char* kind;
};
constexpr ScreenDriver kScreenDrivers[] = {{"x11", "DISPLAY", "X"}, {"wayland", "WAYLAND_DISPLAY", "Wayland"}};

// Starts SDL's video on a screen the environment names, SDL_VIDEODRIVER
// first when set. Left to itself SDL would also try Wayland with no
// WAYLAND_DISPLAY (whose library then prints its own line on stderr) and end
// on a driver whose windows nobody sees, the screen's failure lost. On
// failure `error` says what was tried and SDL's error of each attempt.
bool StartVideo(std::string& error)
{
    if (std::getenv("SDL_VIDEODRIVER") != nullptr) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            return true;
        error = SDL_GetError();
        return false;
    }
    error.clear();
    for (const ScreenDriver& screen : kScreenDrivers) {
        const char* display = std::getenv(screen.variable);
        if (display == nullptr || *display == '\0')
            continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, screen.driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            return true;
        error += std::string(error.empty() ? "" : "; ") + "the " + screen.kind + " display \"" + display +
                 "\" named by " + screen.variable + " did not open: " + SDL_GetError();
        // SDL's reason for X is only that it is not available.
        if (std::strcmp(screen.driver, "x11") == 0)
            error += " (" + DescribeXDisplayFailure(display) + ")";
    }
    if (error.empty())
        error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
}

} // namespace

SdlDisplay& SdlDisplay::Install()
{
    auto backend = std::make_unique<SdlDisplay>();
    SdlDisplay& display = *backend;
    SetDisplayBackend(std::move(backend));
    return display;
}

SdlDisplay::~SdlDisplay()
{
    // SDL may only be stopped by the display thread; anywhere else its
    // resources are left to the process's end.
    if (!started_ || GetDisplayThreadId() != GetCurrentThreadId())
        return;
    for (auto& [hwnd, native] : windows_) {
        if (native.texture != nullptr)
            SDL_DestroyTexture(native.texture);
        if (native.renderer != nullptr)
            SDL_DestroyRenderer(native.renderer);
        SDL_DestroyWindow(native.window);
    }
    for (auto& [handle, cursor] : cursors_)
        SDL_FreeCursor(cursor);
    if (icon_ != nullptr)
        SDL_FreeSurface(icon_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlDisplay::AttachDisplayThread(MessageQueue& queue)
{
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The software renderer of the pop-ups draws into the window's surface;
    // by default SDL backs that surface with a GL renderer of its own, which
    // costs as much to start as the main window's. The X11 shared-memory
    // image serves a pop-up as well.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    started_ = StartVideo(startError_);
    if (!started_)
        return;
    // Installed after SDL's start, so that no handler of SDL's replaces it.
    EndProcessOnXConnectionLoss();
    ReadScreenRect();
    SDL_StartTextInput();
    // The X events themselves: only they tell where a press, a release or a
    // motion was made once the pump comes to them.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    queue.SetEventSource(MessageQueue::EventSource{[this] { Pump(); }, [this](int timeoutMs) { Wait(timeoutMs); },
                                                   [this] { Wake(); }});
}

bool SdlDisplay::CreateWindow(HWND hwnd, const std::string& title, const RECT& rect, LONG style, DWORD exStyle)
{
    if (!started_)
        return false;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if ((exStyle & WS_EX_TOOLWINDOW) != 0)
        flags |= SDL_WINDOW_SKIP_TASKBAR;
    if ((exStyle & WS_EX_TOPMOST) != 0)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    // A pop-up without a caption draws its own frame (skinned windows, dialogs).
    if ((style & WS_POPUP) != 0 && (style & WS_CAPTION) == 0)
        flags |= SDL_WINDOW_BORDERLESS;
    NativeWindow native;
    native.window = SDL_CreateWindow(GbkToUtf8(title).value_or(std::string{}).c_str(), Device(rect.left), Device(rect.top),
                                     std::max(Device(rect.right - rect.left), 1), std::max(Device(rect.bottom - rect.top), 1), flags);
    if (native.window == nullptr)
        return false;
    X11DropRootTransience(native.window);
    if (!iconLoaded_) {
        iconLoaded_ = true;
        icon_ = SDL_LoadBMP(ToDiskPath(ProgramFolder() + kIconFile).c_str());
    }
    if (icon_ != nullptr)
        SDL_SetWindowIcon(native.window, icon_);
    // Pop-ups (the wait dialog, the dialogs, and the skinned main window,
    // which draws its own caption) draw straight into the window's own X11
    // image: the engine composes every frame itself, so a GL context would
    // only add its start-up (tens of milliseconds, more under a software GL)
    // and a second copy of each frame, and a renderer would send the whole
    // window for every frame, however little of it changed.
    if ((style & WS_POPUP) == 0) {
        native.renderer = SDL_CreateRenderer(native.window, -1, 0);
        if (native.renderer == nullptr) {
            SDL_DestroyWindow(native.window);
            return false;
        }
    }
    windows_[hwnd] = native;
    wait_.Watch(native.window);
    return true;
}

std::uint32_t SdlDisplay::NativeWindowId(HWND hwnd)
{
    const auto it = windows_.find(hwnd);
    if (it == windows_.end())
        return 0;
    return X11WindowOf(it->second.window);
}

bool SdlDisplay::WindowManagerFramesWindows(HWND hwnd)
{
    const auto it = windows_.find(hwnd);
    return it != windows_.end() && X11WindowManagerRuns(it->second.window);
}

void SdlDisplay::DestroyWindow(HWND hwnd)
{
    auto it = windows_.find(hwnd);
    if (it == windows_.end())
        return;
    if (clipWindow_ == hwnd)
        clipWindow_ = nullptr;
    if (it->second.texture != nullptr)
        SDL_DestroyTexture(it->second.texture);
    if (it->second.renderer != nullptr)
        SDL_DestroyRenderer(it->second.renderer);
    SDL_DestroyWindow(it->second.window);
    windows_.erase(it);
}

void SdlDisplay::ShowWindow(HWND hwnd, bool shown)
{
    auto it = windows_.find(hwnd);
    if (it == windows_.end())
        return;
    if (shown) {
        SDL_ShowWindow(it->second.window);
        SDL_RaiseWindow(it->second.window);
        if (pendingCursor_)
            ApplyCursor(pendingCursor_->cursor, pendingCursor_->visible);
    } else {
        SDL_HideWindow(it->second.window);
    }
}

void SdlDisplay::MoveWindow(HWND hwnd, const RECT& rect)
{
    auto it = windows_.find(hwnd);
    if (it == windows_.end())
        return;
    SDL_SetWindowPosition(it->second.window, Device(rect.left), Device(rect.top));
    SDL_SetWindowSize(it->second.window, std::max(Device(rect.right - rect.left), 1), std::max(Device(rect.bottom - rect.top), 1));
}

void SdlDisplay::SetTitle(HWND hwnd, const std::string& title)
{
    auto it = windows_.find(hwnd);
    if (it != windows_.end())
        SDL_SetWindowTitle(it->second.window, GbkToUtf8(title).value_or(std::string{}).c_str());
}

bool SdlDisplay::Present(HWND hwnd, const SurfaceView& surface, std::span<const RECT> dirty)
{
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || surface.width <= 0 || surface.height <= 0)
        return false;
    NativeWindow& native = it->second;
    SurfaceView shown = surface;
    if (scale_ != 100) {
        dirty = native.scaled.Update(surface, dirty, scale_);
        shown = native.scaled.Picture();
    }
    const bool presented = native.renderer == nullptr ? PresentToPopUp(native, shown, dirty)
                                                      : PresentThroughRenderer(native, shown, dirty);
    native.presentedAFrame = native.presentedAFrame || presented;
    return presented;
}

bool SdlDisplay::PresentToPopUp(NativeWindow& native, const SurfaceView& surface, std::span<const RECT> dirty)
{
    if (!native.takesArgbWords)
        native.takesArgbWords = X11TakesArgbWords(native.window);
    return *native.takesArgbWords ? PresentStraightToX11(native, surface, dirty)
                                  : PresentToWindowSurface(native, surface, dirty);
}

bool SdlDisplay::PresentStraightToX11(NativeWindow& native, const SurfaceView& surface, std::span<const RECT> dirty)
{
    // SDL's own way waits for the server's answer to every frame; this one
    // sends the pixels and goes on.
    int width = 0, height = 0;
    SDL_GetWindowSize(native.window, &width, &height);
    const RECT all{0, 0, surface.width, surface.height};
    if (surface.width != native.presentedWidth || surface.height != native.presentedHeight)
        dirty = {&all, 1};
    native.presentedWidth = surface.width;
    native.presentedHeight = surface.height;
    const std::vector<SDL_Rect> sent = RectsOnWindow(surface, dirty, width, height);
    if (!sent.empty())
        X11PutArgbRects(native.window, surface.pixels, surface.width, surface.height, surface.pitch, sent);
    return true;
}

bool SdlDisplay::PresentToWindowSurface(NativeWindow& native, const SurfaceView& surface, std::span<const RECT> dirty)
{
    SDL_Surface* target = SDL_GetWindowSurface(native.window);
    if (target == nullptr)
        return false;
    const RECT all{0, 0, surface.width, surface.height};
    if (target != native.presentedTo || target->w != native.presentedWidth || target->h != native.presentedHeight)
        dirty = {&all, 1};
    // The engine's words are 0xAARRGGBB, as SDL's 32-bit X11 images; another
    // format takes SDL's conversion.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(surface.pixels), surface.width,
                                                             surface.height, 32, surface.pitch * 4,
                                                             SDL_PIXELFORMAT_ARGB8888);
    if (source == nullptr)
        return false;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    const std::vector<SDL_Rect> sent = RectsOnWindow(surface, dirty, target->w, target->h);
    for (SDL_Rect area : sent) {
        SDL_Rect at = area;
        SDL_BlitSurface(source, &area, target, &at);
    }
    SDL_FreeSurface(source);
    native.presentedTo = target;
    native.presentedWidth = target->w;
    native.presentedHeight = target->h;
    if (sent.empty())
        return true;
    return SDL_UpdateWindowSurfaceRects(native.window, sent.data(), static_cast<int>(sent.size())) == 0;
}

bool SdlDisplay::PresentThroughRenderer(NativeWindow& native, const SurfaceView& surface, std::span<const RECT> dirty)
{
    if (native.texture == nullptr || native.textureWidth != surface.width || native.textureHeight != surface.height) {
        if (native.texture != nullptr)
            SDL_DestroyTexture(native.texture);
        // ARGB8888 is a 32-bit 0xAARRGGBB word: bytes B, G, R, A in memory.
        native.texture = SDL_CreateTexture(native.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           surface.width, surface.height);
        if (native.texture == nullptr)
            return false;
        native.textureWidth = surface.width;
        native.textureHeight = surface.height;
        // A new texture has no picture yet: all of it is uploaded once.
        const SDL_Rect all{0, 0, surface.width, surface.height};
        SDL_UpdateTexture(native.texture, &all, surface.pixels, surface.pitch * 4);
    } else {
        for (const RECT& r : dirty) {
            RECT clipped;
            if (!ClipToSurface(r, surface, clipped))
                continue;
            const SDL_Rect area{clipped.left, clipped.top, clipped.right - clipped.left, clipped.bottom - clipped.top};
            SDL_UpdateTexture(native.texture, &area,
                              surface.pixels + static_cast<std::size_t>(clipped.top) * surface.pitch + clipped.left,
                              surface.pitch * 4);
        }
    }
    // The renderer's back buffer is not kept between frames: the whole
    // texture (already up to date) is drawn each time.
    SDL_RenderCopy(native.renderer, native.texture, nullptr, nullptr);
    SDL_RenderPresent(native.renderer);
    return true;
}

SDL_Cursor* SdlDisplay::CursorFor(HCURSOR cursor)
{
    if (auto it = cursors_.find(cursor); it != cursors_.end())
        return it->second;
    auto shape = GetCursorShape(cursor);
    if (!shape)
        return nullptr;
    SDL_Cursor* made = nullptr;
    if (shape->systemId != 0) {
        made = SDL_CreateSystemCursor(SystemCursor(shape->systemId));
    } else {
        // Drawn at the factor, as the windows it shows over.
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels = ScalePicture(
            SurfaceView{shape->pixels.data(), shape->width, shape->height, shape->width}, scale_, width, height);
        if (SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4,
                                                                    SDL_PIXELFORMAT_ARGB8888)) {
            made = SDL_CreateColorCursor(image, std::min(Device(shape->hotX), width - 1),
                                         std::min(Device(shape->hotY), height - 1));
            SDL_FreeSurface(image);
        }
    }
    if (made != nullptr)
        cursors_[cursor] = made;
    return made;
}

bool SdlDisplay::AnyWindowShowsAFrame() const
{
    return std::any_of(windows_.begin(), windows_.end(), [](const auto& entry) {
        return entry.second.presentedAFrame && (SDL_GetWindowFlags(entry.second.window) & SDL_WINDOW_SHOWN) != 0;
    });
}

void SdlDisplay::ApplyCursor(HCURSOR cursor, bool visible)
{
    if (!started_)
        return;
    // A cursor shows only over a window. Until one shows with a frame in it,
    // the choice is kept rather than made: the start-up sets the wait cursor
    // while it connects, before any window shows, and making that one reads a
    // theme's cursor of some sixty frames and sends them all to the X server;
    // the first cursor made also asks the X server and the resource files
    // about cursors, which the first frame need not wait for.
    if (!AnyWindowShowsAFrame()) {
        pendingCursor_ = CursorChoice{cursor, visible};
        return;
    }
    pendingCursor_.reset();
    SDL_Cursor* shown = cursor != nullptr ? CursorFor(cursor) : nullptr;
    if (shown != nullptr)
        SDL_SetCursor(shown);
    SDL_ShowCursor(visible && shown != nullptr ? SDL_ENABLE : SDL_DISABLE);
}

POINT SdlDisplay::CursorPos() { return InputRouter::MousePoint(); }

HWND SdlDisplay::ClipWindowFor(const RECT& clip) const
{
    SDL_Window* mouseWindow = SDL_GetMouseFocus();
    HWND meets = nullptr;
    for (const auto& [hwnd, native] : windows_) {
        if (native.window == mouseWindow)
            return hwnd;
        RECT rect;
        if (meets == nullptr && GetWindowRect(hwnd, &rect) && clip.left < rect.right && rect.left < clip.right &&
            clip.top < rect.bottom && rect.top < clip.bottom)
            meets = hwnd;
    }
    return meets;
}

void SdlDisplay::ReleaseCursorClip()
{
    if (auto it = windows_.find(clipWindow_); it != windows_.end())
        SDL_SetWindowMouseRect(it->second.window, nullptr);
    clipWindow_ = nullptr;
}

void SdlDisplay::ApplyCursorClip(const RECT* clip)
{
    if (!started_)
        return;
    ReleaseCursorClip();
    const HWND hwnd = clip != nullptr ? ClipWindowFor(*clip) : nullptr;
    RECT window;
    if (hwnd == nullptr || !GetWindowRect(hwnd, &window))
        return;
    // Window coordinates, cut to the window. SDL takes an empty rectangle for
    // "no confinement", so a clip that misses the window keeps its nearest pixel.
    const int width = window.right - window.left, height = window.bottom - window.top;
    const SDL_Rect local{clip->left - window.left, clip->top - window.top, clip->right - clip->left,
                         clip->bottom - clip->top};
    const SDL_Rect whole{0, 0, width, height};
    SDL_Rect area;
    if (!SDL_IntersectRect(&local, &whole, &area))
        area = SDL_Rect{std::clamp(local.x, 0, std::max(width - 1, 0)), std::clamp(local.y, 0, std::max(height - 1, 0)), 1, 1};
    area = SDL_Rect{Device(area.x), Device(area.y), std::max(Device(area.w), 1), std::max(Device(area.h), 1)};
    if (SDL_SetWindowMouseRect(windows_.at(hwnd).window, &area) == 0)
        clipWindow_ = hwnd;
}

void SdlDisplay::ReadScreenRect()
{
    RECT all{};
    bool first = true;
    for (int i = 0, count = SDL_GetNumVideoDisplays(); i < count; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) != 0)
            continue;
        const RECT display{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        all = first ? display
                    : RECT{std::min(all.left, display.left), std::min(all.top, display.top),
                           std::max(all.right, display.right), std::max(all.bottom, display.bottom)};
        first = false;
    }
    SDL_Rect usable;
    const bool haveUsable = SDL_GetDisplayUsableBounds(0, &usable) == 0;
    std::lock_guard lock(screenMutex_);
    deviceWorkArea_ = haveUsable ? RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h} : all;
    screen_ = ToLogical(all);
    workArea_ = ToLogical(deviceWorkArea_);
}

RECT SdlDisplay::ToLogical(const RECT& device) const
{
    return RECT{Logical(device.left), Logical(device.top), Logical(device.left) + Logical(device.right - device.left),
                Logical(device.top) + Logical(device.bottom - device.top)};
}

ScaleInputs SdlDisplay::DesktopScaleInputs()
{
    ScaleInputs inputs;
    if (!started_)
        return inputs;
    ReadDesktopScale(inputs);
    std::lock_guard lock(screenMutex_);
    inputs.workArea = PixelSize{deviceWorkArea_.right - deviceWorkArea_.left, deviceWorkArea_.bottom - deviceWorkArea_.top};
    return inputs;
}

bool SdlDisplay::SetScalePercent(int percent)
{
    if (!windows_.empty())
        return false;
    scale_ = percent;
    if (started_)
        ReadScreenRect();
    return true;
}

RECT SdlDisplay::ScreenRect()
{
    std::lock_guard lock(screenMutex_);
    return screen_;
}

RECT SdlDisplay::WorkArea()
{
    std::lock_guard lock(screenMutex_);
    return workArea_;
}

void SdlDisplay::FlashWindow(HWND hwnd)
{
    auto it = windows_.find(hwnd);
    if (it != windows_.end())
        SDL_FlashWindow(it->second.window, SDL_FLASH_BRIEFLY);
}

void SdlDisplay::RaiseWindow(HWND hwnd)
{
    auto it = windows_.find(hwnd);
    if (it != windows_.end())
        SDL_RaiseWindow(it->second.window);
}

void SdlDisplay::Pump()
{
    const std::uint64_t now = SDL_GetTicks64();
    if (PumpDue() || now >= lookedAtXMs_ + SHORT_WAIT_MS) {
        pumpDue_ = false;
        lookedAtXMs_ = now;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            Handle(event);
            followUp_ = true;
        }
    }
    // A cursor kept for a window's first frame is made once that frame is
    // out, at the pump after it.
    if (pendingCursor_ && AnyWindowShowsAFrame())
        ApplyCursor(pendingCursor_->cursor, pendingCursor_->visible);
    FollowMouseWithWindow();
}

bool SdlDisplay::PumpDue() const
{
    // Each pump reads the X socket whether or not it has data.
    return pumpDue_ || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

bool SdlDisplay::ShortWait() const
{
    // While a window follows the mouse, the mouse is looked at every few
    // milliseconds: SDL drops a motion whose point relative to the window
    // did not change, which is every motion of a window that keeps up.
    return InputRouter::MovingWindow() || followUp_ || (!windows_.empty() && !wait_.WatchesX());
}

void SdlDisplay::Wait(int timeoutMs)
{
    const bool shortWait = ShortWait();
    if (shortWait)
        timeoutMs = timeoutMs < 0 ? SHORT_WAIT_MS : std::min(timeoutMs, SHORT_WAIT_MS);
    followUp_ = false;
    // Events SDL queued itself (a window shown, resized) are taken now.
    if (PumpDue())
        return;
    const X11EventWait::Ended ended = wait_.Wait(timeoutMs);
    lookedAtXMs_ = SDL_GetTicks64();
    if (ended == X11EventWait::Ended::Input || shortWait)
        pumpDue_ = true;
}

void SdlDisplay::FollowMouseWithWindow()
{
    if (!InputRouter::MovingWindow() || windows_.empty())
        return;
    int x = 0, y = 0;
    if (X11PointerOf(windows_.begin()->second.window, x, y))
        InputRouter::MoveWindowWithMouse(Logical(POINT{x, y}));
}

void SdlDisplay::Wake() { wait_.Wake(); }

HWND SdlDisplay::FindHandle(std::uint32_t windowId) const
{
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    for (const auto& [hwnd, native] : windows_)
        if (native.window == window && window != nullptr)
            return hwnd;
    return nullptr;
}

void SdlDisplay::Handle(const SDL_Event& event)
{
    if (event.type == SDL_DISPLAYEVENT) {
        ReadScreenRect();
        return;
    }
    if (event.type == SDL_SYSWMEVENT) {
        NotePointerEvent(*event.syswm.msg);
        return;
    }
    HWND hwnd = FindHandle(WindowIdOf(event));
    if (hwnd == nullptr)
        return;
    switch (event.type) {
    case SDL_WINDOWEVENT:
        HandleWindowEvent(hwnd, event);
        break;
    case SDL_MOUSEMOTION:
        // A window that follows the mouse reads the screen point itself: the
        // event's point is relative to where the window was when the server
        // made it.
        if (InputRouter::MovingWindow())
            break;
        InputRouter::MouseMove(hwnd, Logical(event.motion.x), Logical(event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const Uint8 b = event.button.button;
        if (b != SDL_BUTTON_LEFT && b != SDL_BUTTON_RIGHT && b != SDL_BUTTON_MIDDLE)
            break;
        const auto button = b == SDL_BUTTON_LEFT    ? InputRouter::Button::Left
                            : b == SDL_BUTTON_RIGHT ? InputRouter::Button::Right
                                                    : InputRouter::Button::Middle;
        // SDL gives a button the last point it saw in the window, which is
        // old once the mouse went over a window it does not know (a web
        // view's) and came back: the point is the X event's own, else asked
        // of the X server.
        POINT point = Logical(POINT{event.button.x, event.button.y});
        const auto native = windows_.find(hwnd);
        int x = 0, y = 0;
        if (pointerEventPoint_) {
            point = Logical(*pointerEventPoint_);
            ScreenToClient(hwnd, &point);
        } else if (native != windows_.end() && X11PointerOf(native->second.window, x, y)) {
            point = Logical(POINT{x, y});
            ScreenToClient(hwnd, &point);
        }
        pointerEventPoint_.reset();
        if (event.type == SDL_MOUSEBUTTONDOWN && native != windows_.end())
            X11TakeKeyboard(native->second.window);
        InputRouter::MouseButton(hwnd, button, event.type == SDL_MOUSEBUTTONDOWN, point.x, point.y);
        break;
    }
    case SDL_MOUSEWHEEL: {
        int steps = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            steps = -steps;
        if (steps != 0)
            InputRouter::MouseWheel(hwnd, Logical(event.wheel.mouseX), Logical(event.wheel.mouseY), steps * WHEEL_DELTA);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (int key = VirtualKeyFromSdl(event.key.keysym.sym)) {
            FollowKeyboardFocus(hwnd);
            InputRouter::Key(key, event.type == SDL_KEYDOWN, event.key.repeat != 0, event.key.keysym.scancode);
        }
        break;
    case SDL_TEXTINPUT:
        FollowKeyboardFocus(hwnd);
        InputRouter::TextUtf8(event.text.text);
        break;
    default:
        break;
    }
}

void SdlDisplay::NotePointerEvent(const SDL_SysWMmsg& message)
{
    int x = 0, y = 0;
    if (!X11PointerEventPoint(message, x, y))
        return;
    pointerEventPoint_ = POINT{x, y};
    // A window that follows the mouse goes where each motion and the
    // release were made, in their order, however many the pump finds
    // together: the pointer asked after them would skip the last ones once
    // the release has ended the move.
    if (InputRouter::MovingWindow())
        InputRouter::MoveWindowWithMouse(Logical(*pointerEventPoint_));
}

void SdlDisplay::HandleWindowEvent(HWND hwnd, const SDL_Event& event)
{
    RECT rect;
    GetWindowRect(hwnd, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        // Without a compositing manager the X server keeps nothing of what
        // another window covered: the whole picture is sent again.
        if (auto it = windows_.find(hwnd); it != windows_.end())
            it->second.presentedWidth = 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        detail::NoteWindowRect(hwnd, RECT{rect.left, rect.top, rect.left + Logical(event.window.data1),
                                          rect.top + Logical(event.window.data2)},
                               SIZE_RESTORED);
        break;
    case SDL_WINDOWEVENT_MOVED:
        detail::NoteWindowRect(hwnd, RECT{Logical(event.window.data1), Logical(event.window.data2),
                                          Logical(event.window.data1) + width, Logical(event.window.data2) + height},
                               SIZE_RESTORED);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        detail::NoteWindowRect(hwnd, rect, SIZE_MINIMIZED);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        InputRouter::Activate(hwnd, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        InputRouter::Activate(hwnd, false);
        break;
    case SDL_WINDOWEVENT_LEAVE: {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        InputRouter::SetMousePoint(Logical(POINT{x, y}));
        break;
    }
    case SDL_WINDOWEVENT_CLOSE:
        PostMessage(hwnd, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

} // namespace platform
