/*
 * Checks how the window's scale is chosen and how lengths convert between logical and device
 * pixels. ChooseWindowScale takes the first source that is named, in the order command line,
 * setting, GDK_SCALE, Xft.dpi, Wayland output, and falls back to 100 %. It holds the factor
 * between 100 and 400 % and lowers it further where the work area would not hold the least size.
 * The parsers that supply a percentage or a DPI have tests of their own.
 */
#include "platform/WindowScale.h"
#include "platform/sdl/DesktopScale.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

constexpr PixelSize kLeast{800, 600};

struct ScaleCase {
    const char* name;
    ScaleInputs inputs;
    int percent;
    ScaleSource source;
    // True only when the work area lowered the factor: the 500 % case is held at 400 % with this
    // false, since 8000 x 6000 has room for far more.
    bool capped;
};

// Zero means that a source names nothing. The units differ: gdk is a whole factor, dpi counts 96
// as 100 %, and the others are percentages.
ScaleInputs On(PixelSize work, int commandLine, int setting, int gdk, int dpi, int wayland)
{
    return ScaleInputs{commandLine, setting, gdk, dpi, wayland, work, kLeast};
}

// The cap is the smaller of width / 800 and height / 600, rounded down to a whole percent: 1199 /
// 800 = 1.498 gives 149, though 900 / 600 would allow 150.
const ScaleCase kCases[] = {
    {"nothing named: 100 %", On({1920, 1080}, 0, 0, 0, 0, 0), 100, ScaleSource::Default, false},
    {"GDK_SCALE 2 on a 4K screen", On({3840, 2160}, 0, 0, 2, 0, 0), 200, ScaleSource::GdkScale, false},
    {"GDK_SCALE before Xft.dpi", On({3840, 2160}, 0, 0, 3, 144, 0), 300, ScaleSource::GdkScale, false},
    {"Xft.dpi 144 is 150 %", On({2560, 1440}, 0, 0, 0, 144, 0), 150, ScaleSource::XftDpi, false},
    {"Xft.dpi 120 is 125 %", On({2560, 1440}, 0, 0, 0, 120, 0), 125, ScaleSource::XftDpi, false},
    {"Xft.dpi 192 is 200 %", On({3840, 2160}, 0, 0, 0, 192, 0), 200, ScaleSource::XftDpi, false},
    {"Xft.dpi 96 is 100 %", On({3840, 2160}, 0, 0, 0, 96, 0), 100, ScaleSource::XftDpi, false},
    {"Xft.dpi below 96 never shrinks", On({1920, 1080}, 0, 0, 0, 72, 0), 100, ScaleSource::XftDpi, false},
    {"Xft.dpi before the Wayland output", On({3840, 2160}, 0, 0, 0, 120, 200), 125, ScaleSource::XftDpi, false},
    {"the Wayland output alone", On({3840, 2160}, 0, 0, 0, 0, 200), 200, ScaleSource::WaylandOutput, false},
    {"the setting before the desktop", On({3840, 2160}, 0, 150, 2, 192, 0), 150, ScaleSource::Setting, false},
    {"the setting at 100 % on a scaled desktop", On({3840, 2160}, 0, 100, 2, 0, 0), 100, ScaleSource::Setting, false},
    {"the command line before the setting", On({3840, 2160}, 300, 150, 2, 0, 0), 300, ScaleSource::CommandLine, false},
    // 1920 x 1080 at 200 % would be 960 x 540: 1080 / 600 = 1.8 is the most.
    {"200 % on 1920 x 1080 is cut to 180 %", On({1920, 1080}, 200, 0, 0, 0, 0), 180, ScaleSource::CommandLine, true},
    // 3840 x 2160 at 300 % is 1280 x 720; at 400 % it would be 960 x 540.
    {"GDK_SCALE 4 on 3840 x 2160 is cut to 360 %", On({3840, 2160}, 0, 0, 4, 0, 0), 360, ScaleSource::GdkScale, true},
    {"a work area already below the least size stays at 100 %", On({640, 480}, 0, 150, 0, 0, 0), 100,
     ScaleSource::Setting, true},
    {"exactly the least size at 150 %", On({1200, 900}, 150, 0, 0, 0, 0), 150, ScaleSource::CommandLine, false},
    {"one pixel short of it", On({1199, 900}, 150, 0, 0, 0, 0), 149, ScaleSource::CommandLine, true},
    {"Xft.dpi 480 (500 %) is held at the largest factor", On({8000, 6000}, 0, 0, 0, 480, 0), 400, ScaleSource::XftDpi,
     false},
};

class WindowScaleRule : public testing::TestWithParam<ScaleCase> {};

TEST_P(WindowScaleRule, ChoosesTheFactor)
{
    const ScaleCase& c = GetParam();
    const WindowScale scale = ChooseWindowScale(c.inputs);
    EXPECT_EQ(scale.percent, c.percent);
    EXPECT_EQ(scale.source, c.source);
    EXPECT_EQ(scale.capped, c.capped);
    // Whatever it chose, the work area holds the least size in logical pixels
    // unless it did not hold it at 100 % either.
    if (c.inputs.workArea.width >= kLeast.width && c.inputs.workArea.height >= kLeast.height) {
        // This is why the cap rounds down: 1080 at 180 % is exactly 600 logical pixels, while 181
        // % would leave 596.
        EXPECT_GE(ToLogicalPixels(c.inputs.workArea.width, scale.percent), kLeast.width);
        EXPECT_GE(ToLogicalPixels(c.inputs.workArea.height, scale.percent), kLeast.height);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowScaleRule, testing::ValuesIn(kCases), [](const auto& info) {
    // GoogleTest accepts only letters, digits and underscores in a test name, and the names must
    // still differ once the other characters are replaced.
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(WindowScaleParse, ReadsPercentsAndAuto)
{
    // Zero is a valid result meaning automatic, while nullopt means the text is refused. The long
    // row of digits doesn't fit an int and must be refused, not wrapped into range.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"auto", 0}, {"0", 0}, {"100", 100}, {"125", 125}, {"150%", 150}, {"300", 300}, {"400", 400},
        {"99", std::nullopt}, {"401", std::nullopt}, {"", std::nullopt}, {"%", std::nullopt}, {"1.5", std::nullopt},
        {"150 ", std::nullopt}, {"-150", std::nullopt}, {"abc", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseScalePercent(text), expected) << '"' << text << '"';
}

TEST(WindowScalePixels, LogicalAndDevicePixels)
{
    EXPECT_EQ(ToDevicePixels(1920, 200), 3840);
    EXPECT_EQ(ToDevicePixels(1706, 150), 2559);
    EXPECT_EQ(ToDevicePixels(1707, 150), 2561); // 2560.5 rounds up
    EXPECT_EQ(ToDevicePixels(1093, 125), 1367); // 1366.25 too
    // The round trip works because device pixels round to nearest and logical pixels round down:
    // 1707 at 150 % gives 2561, and 2561 / 1.5 = 1707.3 gives 1707 again. Had 2560.5 become 2560,
    // the result would be 1706.
    for (int percent = 100; percent <= 400; ++percent)
        for (int logical : {0, 1, 2, 3, 599, 600, 799, 800, 1093, 1706, 1920})
            ASSERT_EQ(ToLogicalPixels(ToDevicePixels(logical, percent), percent), logical) << logical << " at " << percent;
    EXPECT_EQ(ToLogicalPixels(2560, 150), 1706);
    EXPECT_EQ(ToLogicalPixels(3840, 200), 1920);
    EXPECT_EQ(ToLogicalPixels(3, 200), 1);
    // Rounding goes towards minus infinity; plain integer division would turn -1 / 2 into 0 and -3
    // / 2 into -1.
    EXPECT_EQ(ToLogicalPixels(-1, 200), -1); // left of the origin stays left of it
    EXPECT_EQ(ToLogicalPixels(-2, 200), -1);
    EXPECT_EQ(ToLogicalPixels(-3, 200), -2);
}

TEST(WindowScaleDesktop, ReadsXftDpiFromTheResources)
{
    // The name must begin its line and match exactly, so a longer name or a leading asterisk
    // doesn't count. A fraction is dropped, and a value that is no number gives 0, which
    // ScaleInputs reads as not named.
    const std::pair<const char*, int> cases[] = {
        {"Xft.dpi:\t192\n", 192},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
        {"Xft.dpi: 120", 120},
        {"Xft.dpi:\t144.5\n", 144},
        {"Xft.dpi:\t\n", 0},
        {"Xft.dpi:\tlarge\n", 0},
        {"Xft.dpix:\t192\n", 0},
        {"*Xft.dpi:\t192\n", 0},
        {"Xcursor.size:\t48\n", 0},
        {"", 0},
    };
    for (const auto& [resources, dpi] : cases)
        EXPECT_EQ(XftDpiOfResources(resources), dpi) << resources;
    // A null pointer is accepted and gives the same 0 as text without the name.
    EXPECT_EQ(XftDpiOfResources(nullptr), 0);
}

} // namespace
} // namespace platform
