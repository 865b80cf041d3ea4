#pragma once
// The X11 id of an SDL window, kept apart because the window-system header
// that tells it brings X11's macros along.

#include <cstdint>

struct SDL_Window;

namespace platform {

// 0 when the window is not an X11 window.
std::uint32_t X11WindowOf(SDL_Window* window);

} // namespace platform
