#pragma once
// The X11 side of SDL windows, kept apart because the window-system header
// brings X11's macros along.

#include <cstdint>
#include <span>

struct SDL_Rect;
struct SDL_SysWMmsg;
struct SDL_Window;
struct _XDisplay;

namespace platform {

// 0 when the window is not an X11 window.
std::uint32_t X11WindowOf(SDL_Window* window);
// The window's X connection; null when it is not an X11 window.
_XDisplay* X11DisplayOf(SDL_Window* window);
// The mouse on the screen of the window's X display, asked of the X server
// (SDL keeps a copy that may be old); false when it is not an X11 window.
bool X11PointerOf(SDL_Window* window, int& x, int& y);
// Gives the window the X keyboard focus unless it has it. A window of another
// program inside it (a web view's) keeps the focus it took when pressed, and
// without a window manager nothing else gives it back: the press on the
// window's own part does.
void X11TakeKeyboard(SDL_Window* window);
// The screen point an X pointer event (a press, a release or a motion)
// carries as the server made it; false for any other message.
bool X11PointerEventPoint(const SDL_SysWMmsg& message, int& x, int& y);
// Whether a window manager runs on the window's X display (one that follows
// the desktop conventions names its window on the root window); false when
// it is not an X11 window.
bool X11WindowManagerRuns(SDL_Window* window);
// Whether the window's X pixels are the engine's 0xAARRGGBB words as they
// are (a colour window of the screen's 24-bit depth with 8-bit red, green
// and blue fields in that order, 32-bit pixels in the machine's byte order;
// what SDL's own images for the window take too); asks the X server.
bool X11TakesArgbWords(SDL_Window* window);
// SDL marks a borderless window transient for the root window when the X
// server has no _MOTIF_WM_HINTS atom yet (before any window manager made
// it): a desktop then takes the window for a dialog of nothing. The mark
// goes, and the atom is made, so that later windows get the Motif hints.
void X11DropRootTransience(SDL_Window* window);
// Sends rectangles of 0xAARRGGBB pixels (pitch in pixels) to the same places
// of a window that takes them, without waiting for the server to answer.
void X11PutArgbRects(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch,
                     std::span<const SDL_Rect> rects);

} // namespace platform
