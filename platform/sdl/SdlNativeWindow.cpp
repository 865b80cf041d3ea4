/*
 * Talks to the X server directly over the connection and window that SDL owns, for things SDL's
 * own calls do not give. Each function that is handed an SDL window fetches the X handles afresh
 * through X11InfoOf and keeps nothing between calls; on a window that is not X11 it answers 0,
 * null or false, or does nothing. For drawing, X11TakesArgbWords has to have answered true before
 * X11PutArgbRects is used, because the latter assumes that pixel layout without asking.
 */
#include "platform/sdl/SdlNativeWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <bit>

namespace platform {
namespace {

bool X11InfoOf(SDL_Window* window, SDL_SysWMinfo& info)
{
    // SDL compares this version with its own before filling the struct, so it must be set first.
    // The rest of info holds nothing usable until the call succeeds, which is why subsystem is
    // tested last.
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

// Shared by the check in X11TakesArgbWords and the image in X11PutArgbRects, so that what was
// tested is what gets sent.
constexpr unsigned long kRedMask = 0xFF0000, kGreenMask = 0x00FF00, kBlueMask = 0x0000FF;
constexpr int kColourDepth = 24;

} // namespace

std::uint32_t X11WindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!X11InfoOf(window, info))
        return 0;
    // Nothing is lost here: X ids fit in 32 bits, though Xlib's type for them is an unsigned long.
    return static_cast<std::uint32_t>(info.info.x11.window);
}

_XDisplay* X11DisplayOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    return X11InfoOf(window, info) ? info.info.x11.display : nullptr;
}

bool X11PointerOf(SDL_Window* window, int& x, int& y)
{
    SDL_SysWMinfo info;
    if (!X11InfoOf(window, info))
        return false;
    ::Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    // Asked of the root window, so x and y are screen points. The call waits for the server's
    // answer, and gives False when the pointer is on another screen of the display.
    return XQueryPointer(info.info.x11.display, DefaultRootWindow(info.info.x11.display), &root, &child, &x, &y,
                         &windowX, &windowY, &buttons) != False;
}

void X11DropRootTransience(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!X11InfoOf(window, info))
        return;
    _XDisplay* display = info.info.x11.display;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* owner = nullptr;
    // Only a mark naming the root window is deleted; a real owner window stays. Xlib hands back
    // format 32 items as longs, hence the read through a Window pointer, and count is 0 when the
    // property is absent.
    if (XGetWindowProperty(display, info.info.x11.window, XA_WM_TRANSIENT_FOR, 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &owner) == Success &&
        count == 1 && format == 32 && *reinterpret_cast<::Window*>(owner) == DefaultRootWindow(display))
        XDeleteProperty(display, info.info.x11.window, XA_WM_TRANSIENT_FOR);
    if (owner != nullptr)
        XFree(owner);
    // False makes the server create the atom if it is missing; the returned value is not needed.
    XInternAtom(display, "_MOTIF_WM_HINTS", False);
}

void X11TakeKeyboard(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!X11InfoOf(window, info))
        return;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(info.info.x11.display, &focus, &revert);
    if (focus == info.info.x11.window)
        return;
    // X answers with a BadMatch error if the window is not viewable at this moment.
    XSetInputFocus(info.info.x11.display, info.info.x11.window, RevertToParent, CurrentTime);
    XFlush(info.info.x11.display);
}

bool X11PointerEventPoint(const SDL_SysWMmsg& message, int& x, int& y)
{
    if (message.subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& event = message.msg.x11.event;
    switch (event.type) {
    case ButtonPress:
    case ButtonRelease:
        x = event.xbutton.x_root;
        y = event.xbutton.y_root;
        return true;
    case MotionNotify:
        x = event.xmotion.x_root;
        y = event.xmotion.y_root;
        return true;
    default:
        return false;
    }
}

bool X11WindowManagerRuns(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!X11InfoOf(window, info))
        return false;
    Display* display = info.info.x11.display;
    // True means do not create: if the atom does not exist, no window manager can have set the
    // property, and the second request is spared.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data != nullptr)
        XFree(data);
    return named;
}

bool X11TakesArgbWords(SDL_Window* window)
{
    SDL_SysWMinfo info;
    XWindowAttributes attributes;
    if (!X11InfoOf(window, info) || !XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return false;
    Display* display = info.info.x11.display;
    const Visual* visual = attributes.visual;
    const bool littleEndian = std::endian::native == std::endian::little;
    int formats = 0;
    bool wordPixels = false;
    if (XPixmapFormatValues* format = XListPixmapFormats(display, &formats)) {
        // Depth counts the meaningful bits, not the storage: a 24-bit depth may also be packed
        // into 3 bytes per pixel, which would not match whole words.
        for (int i = 0; i < formats; ++i)
            wordPixels = wordPixels || (format[i].depth == kColourDepth && format[i].bits_per_pixel == 32);
        XFree(format);
    }
    // The screen's default graphics context serves windows of its depth.
    return wordPixels && attributes.depth == kColourDepth && DefaultDepthOfScreen(attributes.screen) == kColourDepth &&
           (visual->c_class == TrueColor || visual->c_class == DirectColor) && visual->red_mask == kRedMask && visual->green_mask == kGreenMask &&
           visual->blue_mask == kBlueMask && (ImageByteOrder(display) == LSBFirst) == littleEndian &&
           attributes.screen == DefaultScreenOfDisplay(display);
}

void X11PutArgbRects(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch,
                     std::span<const SDL_Rect> rects)
{
    SDL_SysWMinfo info;
    if (!X11InfoOf(window, info))
        return;
    Display* display = info.info.x11.display;
    // An image over the caller's pixels: nothing is copied before the
    // request, and nothing of it is kept after.
    XImage image{};
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(pixels));
    image.byte_order = ImageByteOrder(display);
    image.bitmap_unit = 32;
    image.bitmap_bit_order = BitmapBitOrder(display);
    image.bitmap_pad = 32;
    image.depth = kColourDepth;
    // Pitch counts pixels: 800 gives 3200 bytes per row.
    image.bytes_per_line = pitch * 4;
    image.bits_per_pixel = 32;
    image.red_mask = kRedMask;
    image.green_mask = kGreenMask;
    image.blue_mask = kBlueMask;
    // Fills in the image's function pointers, which XPutImage needs.
    if (XInitImage(&image) == 0)
        return;
    GC context = DefaultGC(display, DefaultScreen(display));
    // Source and target offsets are the same: a rectangle at 10, 20 starts at pixels[20 * pitch +
    // 10] and lands at 10, 20 in the window.
    for (const SDL_Rect& r : rects)
        XPutImage(display, info.info.x11.window, context, &image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                  static_cast<unsigned>(r.h));
    // Sent now, shown as soon as the server takes it; no answer is awaited.
    XFlush(display);
}

} // namespace platform
