#pragma once
// How many device pixels a logical pixel of the client's windows takes: the
// scene is laid out and drawn at the logical size, and the screen shows it
// scaled by this factor. Factors are whole percents (150 = 1.5).

#include "platform/WinTypes.h"

#include <optional>
#include <string_view>

namespace platform {

struct PixelSize {
    int width = 0;
    int height = 0;
};

// Where the factor came from, the first that names one in this order.
enum class ScaleSource { CommandLine, Setting, GdkScale, XftDpi, WaylandOutput, Default };

// What the factor is chosen from; 0 = not given (or "automatic").
struct ScaleInputs {
    int commandLinePercent = 0;
    int settingPercent = 0;
    int gdkScale = 0;     // GDK_SCALE, a whole factor
    int xftDpi = 0;       // the X resource Xft.dpi; 96 is 100 %
    int waylandPercent = 0; // the output's scale where the window is native Wayland
    PixelSize workArea;   // the usable screen, in device pixels
    PixelSize leastLogical; // the least window size the scene is laid out for
};

struct WindowScale {
    int percent = 100;
    ScaleSource source = ScaleSource::Default;
    // The factor asked for would have made the work area smaller than the
    // least logical size: it was lowered to the largest that keeps it.
    bool capped = false;
};

inline constexpr int SCALE_PERCENT_MIN = 100;
inline constexpr int SCALE_PERCENT_MAX = 400;

// The window scale rule: the first source that names a factor wins (the
// command line, the setting, GDK_SCALE, Xft.dpi / 96, the Wayland output's
// scale, else 100 %); never below 100 %, and never so large that the work
// area, counted in logical pixels, is smaller than the least logical size.
WindowScale ChooseWindowScale(const ScaleInputs& inputs);

// A factor as the command line or the ini gives it: "auto" or "0" is 0 (the
// desktop's), "150" or "150%" a percent between SCALE_PERCENT_MIN and
// SCALE_PERCENT_MAX; anything else is not a factor.
std::optional<int> ParseScalePercent(std::string_view text);

// Device pixels of `logical` ones at a factor, rounded up, and the logical
// pixels that `device` ones hold, rounded down: the logical pixels of a
// length's device pixels are that length again.
int ToDevicePixels(int logical, int percent);
int ToLogicalPixels(int device, int percent);

} // namespace platform
