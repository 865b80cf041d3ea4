#include "platform/sdl/SdlNativeWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform {

std::uint32_t X11WindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<std::uint32_t>(info.info.x11.window);
}

bool X11PointerOf(SDL_Window* window, int& x, int& y)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    ::Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    return XQueryPointer(info.info.x11.display, DefaultRootWindow(info.info.x11.display), &root, &child, &x, &y,
                         &windowX, &windowY, &buttons) != False;
}

} // namespace platform
