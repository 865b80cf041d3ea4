/*
 * Chooses one scale factor in whole percents and converts lengths with it. A choice takes the
 * first source that is given, clamps it to the permitted range, then lowers it if the work area
 * would no longer hold the least logical size. The parser yields 0 for "automatic", which the
 * choice treats as not given. The two conversions round in opposite directions so that they undo
 * each other.
 */
#include "platform/WindowScale.h"

#include <algorithm>
#include <charconv>

namespace platform {
namespace {

// A whole percent from dots per inch, to the nearest.
int PercentOfDpi(int dpi) { return (dpi * 100 + 48) / 96; }

// The largest factor at which the work area still holds the least size.
int LargestFitting(const ScaleInputs& inputs)
{
    // With no least size there is nothing to fit, and the divisions below would divide by zero.
    if (inputs.leastLogical.width <= 0 || inputs.leastLogical.height <= 0)
        return SCALE_PERCENT_MAX;
    // A work area of 1920 × 1080 and a least size of 1024 × 768 give 187 and 140, so 140 is the
    // answer.
    const long across = 100L * inputs.workArea.width / inputs.leastLogical.width;
    const long down = 100L * inputs.workArea.height / inputs.leastLogical.height;
    return static_cast<int>(std::clamp<long>(std::min(across, down), SCALE_PERCENT_MIN, SCALE_PERCENT_MAX));
}

} // namespace

WindowScale ChooseWindowScale(const ScaleInputs& inputs)
{
    WindowScale scale;
    if (inputs.commandLinePercent > 0)
        scale = {inputs.commandLinePercent, ScaleSource::CommandLine};
    else if (inputs.settingPercent > 0)
        scale = {inputs.settingPercent, ScaleSource::Setting};
    else if (inputs.gdkScale > 0)
        scale = {inputs.gdkScale * 100, ScaleSource::GdkScale};
    else if (inputs.xftDpi > 0)
        scale = {PercentOfDpi(inputs.xftDpi), ScaleSource::XftDpi};
    else if (inputs.waylandPercent > 0)
        scale = {inputs.waylandPercent, ScaleSource::WaylandOutput};
    // Clamping here does not set capped: a gdkScale of 5 becomes 400 with capped still false,
    // unless the work area lowers it further.
    scale.percent = std::clamp(scale.percent, SCALE_PERCENT_MIN, SCALE_PERCENT_MAX);
    const int largest = LargestFitting(inputs);
    if (scale.percent > largest) {
        scale.percent = largest;
        scale.capped = true;
    }
    return scale;
}

std::optional<int> ParseScalePercent(std::string_view text)
{
    if (text == "auto")
        return 0;
    if (!text.empty() && text.back() == '%')
        text.remove_suffix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits followed by other text leave end short of the text's end, so "150x" is refused.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    if (value == 0 || (value >= SCALE_PERCENT_MIN && value <= SCALE_PERCENT_MAX))
        return value;
    return std::nullopt;
}

int ToDevicePixels(int logical, int percent)
{
    const long scaled = static_cast<long>(logical) * percent;
    // 101 at 125 % is 126.25, rounded up to 127; ToLogicalPixels turns 127 into 101.6 and so back
    // to 101.
    return static_cast<int>(scaled >= 0 ? (scaled + 99) / 100 : -(-scaled / 100));
}

int ToLogicalPixels(int device, int percent)
{
    const long scaled = static_cast<long>(device) * 100;
    // Rounded towards minus infinity, so points left of the origin stay left of it.
    return static_cast<int>(scaled >= 0 ? scaled / percent : -((-scaled + percent - 1) / percent));
}

} // namespace platform
