#pragma once
// The X11 side of SDL windows, kept apart because the window-system header
// brings X11's macros along.

#include <cstdint>

struct SDL_Window;

namespace platform {

// 0 when the window is not an X11 window.
std::uint32_t X11WindowOf(SDL_Window* window);
// The mouse on the screen of the window's X display, asked of the X server
// (SDL keeps a copy that may be old); false when it is not an X11 window.
bool X11PointerOf(SDL_Window* window, int& x, int& y);

} // namespace platform
