#include "platform/sdl/DesktopScale.h"

#include "platform/WindowScale.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

int GdkScale()
{
    const char* text = std::getenv("GDK_SCALE");
    if (text == nullptr)
        return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *end == '\0' && value > 0 && value <= 16 ? static_cast<int>(value) : 0;
}

// Asked of the X server that DISPLAY names: the resources are a property of
// its root window, read when a connection opens.
int XftDpi()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 0;
    const int dpi = XftDpiOfResources(XResourceManagerString(display));
    XCloseDisplay(display);
    return dpi;
}

// SDL counts a Wayland output's bounds in the desktop's scaled pixels and its
// mode in the output's own.
int WaylandPercent()
{
    SDL_DisplayMode mode;
    SDL_Rect bounds;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0)
        return 0;
    return mode.w * 100 / bounds.w;
}

} // namespace

int XftDpiOfResources(const char* resources)
{
    if (resources == nullptr)
        return 0;
    std::string_view rest(resources);
    constexpr std::string_view kName = "Xft.dpi:";
    while (!rest.empty()) {
        const std::size_t endOfLine = rest.find('\n');
        std::string_view line = rest.substr(0, endOfLine);
        rest = endOfLine == std::string_view::npos ? std::string_view{} : rest.substr(endOfLine + 1);
        if (line.substr(0, kName.size()) != kName)
            continue;
        line.remove_prefix(kName.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        // A fraction ("144.5") counts by its whole part.
        int dpi = 0;
        std::size_t digits = 0;
        for (; digits < line.size() && line[digits] >= '0' && line[digits] <= '9' && dpi < 100000; ++digits)
            dpi = dpi * 10 + (line[digits] - '0');
        return digits > 0 ? dpi : 0;
    }
    return 0;
}

void ReadDesktopScale(ScaleInputs& inputs)
{
    inputs.gdkScale = GdkScale();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0)
        inputs.xftDpi = XftDpi();
    else if (driver != nullptr && std::strcmp(driver, "wayland") == 0)
        inputs.waylandPercent = WaylandPercent();
}

} // namespace platform
