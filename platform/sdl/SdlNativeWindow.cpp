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

} // namespace platform
