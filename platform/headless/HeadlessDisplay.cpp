/*
 * Keeps windows, their pictures and the cursor state in memory instead of on a screen, so that
 * they can be read back. The window calls update a record per handle, and Present copies surface
 * pixels into that record's picture. Expose discards the picture and requests a repaint, after
 * which the next Present rebuilds it in full. mutex_ guards the stored state, and the readers
 * return copies, so a result does not change after the call.
 */
#include "platform/headless/HeadlessDisplay.h"

#include "platform/InputRouter.h"
#include "platform/WindowApi.h"

#include <algorithm>

namespace platform {

HeadlessDisplay& HeadlessDisplay::Install()
{
    auto backend = std::make_unique<HeadlessDisplay>();
    HeadlessDisplay& display = *backend;
    // Moving the pointer does not move the object, so the reference stays good for as long as the
    // installed backend lives.
    SetDisplayBackend(std::move(backend));
    return display;
}

void HeadlessDisplay::AttachDisplayThread(MessageQueue& queue) { (void)queue; }

bool HeadlessDisplay::CreateWindow(HWND hwnd, const std::string& title, const RECT& rect, LONG style, DWORD exStyle)
{
    std::lock_guard lock(mutex_);
    // A handle that already has a record keeps its picture and counts; only the fields below are
    // replaced.
    WindowState& state = windows_[hwnd];
    state.title = title;
    state.rect = rect;
    state.style = style;
    state.exStyle = exStyle;
    return true;
}

void HeadlessDisplay::DestroyWindow(HWND hwnd)
{
    std::lock_guard lock(mutex_);
    windows_.erase(hwnd);
}

void HeadlessDisplay::ShowWindow(HWND hwnd, bool shown)
{
    std::lock_guard lock(mutex_);
    // find rather than operator[], so that a call for an unknown or destroyed window does not
    // create a record.
    if (auto it = windows_.find(hwnd); it != windows_.end())
        it->second.shown = shown;
}

void HeadlessDisplay::MoveWindow(HWND hwnd, const RECT& rect)
{
    std::lock_guard lock(mutex_);
    // Only the rectangle changes here. The picture keeps its size until Present brings a surface
    // of another size.
    if (auto it = windows_.find(hwnd); it != windows_.end())
        it->second.rect = rect;
}

void HeadlessDisplay::SetTitle(HWND hwnd, const std::string& title)
{
    std::lock_guard lock(mutex_);
    if (auto it = windows_.find(hwnd); it != windows_.end())
        it->second.title = title;
}

// Returns false when the window has no record. Otherwise it updates the picture and counts the
// call, even when dirty is empty.
bool HeadlessDisplay::Present(HWND hwnd, const SurfaceView& surface, std::span<const RECT> dirty)
{
    std::lock_guard lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end())
        return false;
    WindowState& state = it->second;
    // A picture of a new size starts from the whole surface, as a new texture does.
    const RECT all{0, 0, surface.width, surface.height};
    // A span owns nothing, so `all` is declared outside the branch below to be still alive in the
    // copy loop.
    std::span<const RECT> copied = dirty;
    if (state.width != surface.width || state.height != surface.height) {
        state.width = surface.width;
        state.height = surface.height;
        state.picture.assign(static_cast<std::size_t>(surface.width) * surface.height, 0);
        copied = {&all, 1};
    }
    for (const RECT& r : copied) {
        RECT area;
        if (!ClipToSurface(r, surface, area))
            continue;
        // Surface rows are pitch pixels apart, while picture rows are packed at the surface's
        // width. With a width of 640, row 2 and left 10 start at picture index 1290.
        for (int y = area.top; y < area.bottom; ++y)
            std::copy_n(surface.pixels + static_cast<std::size_t>(y) * surface.pitch + area.left, area.right - area.left,
                        state.picture.begin() + static_cast<std::ptrdiff_t>(y) * surface.width + area.left);
    }
    // Records the rectangles as the caller gave them, unclipped, even when the whole surface was
    // copied instead.
    state.lastDirty.assign(dirty.begin(), dirty.end());
    ++state.presentCount;
    return true;
}

void HeadlessDisplay::Expose(HWND hwnd)
{
    {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(hwnd);
        if (it == windows_.end())
            return;
        // A picture of no size: the next present starts it from the whole surface.
        it->second.picture.clear();
        // Zero sizes differ from those of any surface with pixels, which forces the full copy in
        // Present. They also make Pixel answer 0 until then, so it never indexes the empty
        // picture.
        it->second.width = it->second.height = 0;
    }
    // Called after the block has released mutex_, so that window code reached from here can call
    // this backend without deadlock.
    InvalidateRect(hwnd, nullptr, FALSE);
}

void HeadlessDisplay::ApplyCursor(HCURSOR cursor, bool visible)
{
    std::lock_guard lock(mutex_);
    cursor_ = cursor;
    cursorVisible_ = visible;
}

POINT HeadlessDisplay::CursorPos() { return InputRouter::MousePoint(); }

void HeadlessDisplay::ApplyCursorClip(const RECT* clip)
{
    std::lock_guard lock(mutex_);
    // The rectangle is copied, so the caller's need not outlive the call; null removes the clip.
    cursorClip_ = clip != nullptr ? std::optional<RECT>(*clip) : std::nullopt;
}

RECT HeadlessDisplay::ScreenRect()
{
    std::lock_guard lock(mutex_);
    return screen_;
}

void HeadlessDisplay::SetScreenRect(const RECT& screen)
{
    std::lock_guard lock(mutex_);
    screen_ = screen;
}

RECT HeadlessDisplay::WorkArea()
{
    std::lock_guard lock(mutex_);
    // Follows the screen rectangle, including later changes to it, until SetWorkArea stores an
    // area of its own.
    return workArea_.value_or(screen_);
}

void HeadlessDisplay::SetWorkArea(const RECT& area)
{
    std::lock_guard lock(mutex_);
    workArea_ = area;
}

void HeadlessDisplay::FlashWindow(HWND hwnd)
{
    std::lock_guard lock(mutex_);
    auto it = windows_.find(hwnd);
    // Nothing flashes; the request is only counted, for State to report.
    if (it != windows_.end())
        ++it->second.flashCount;
}

void HeadlessDisplay::RaiseWindow(HWND hwnd)
{
    std::lock_guard lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it != windows_.end())
        ++it->second.raiseCount;
}

// The copy includes the whole picture; Pixel reads a single point without that cost.
std::optional<HeadlessDisplay::WindowState> HeadlessDisplay::State(HWND hwnd) const
{
    std::lock_guard lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end())
        return std::nullopt;
    return it->second;
}

std::uint32_t HeadlessDisplay::Pixel(HWND hwnd, int x, int y) const
{
    std::lock_guard lock(mutex_);
    auto it = windows_.find(hwnd);
    // The picture holds width × height pixels, so these bounds keep the index inside it. An answer
    // of 0 can also be a real pixel value.
    if (it == windows_.end() || x < 0 || y < 0 || x >= it->second.width || y >= it->second.height)
        return 0;
    return it->second.picture[static_cast<std::size_t>(y) * it->second.width + x];
}

// The cursor last applied, even if it was applied as not visible; CursorVisible tells which.
HCURSOR HeadlessDisplay::ShownCursor() const
{
    std::lock_guard lock(mutex_);
    return cursor_;
}

bool HeadlessDisplay::CursorVisible() const
{
    std::lock_guard lock(mutex_);
    return cursorVisible_;
}

std::optional<RECT> HeadlessDisplay::CursorClip() const
{
    std::lock_guard lock(mutex_);
    return cursorClip_;
}

} // namespace platform
