/*
 * Builds small .cur files byte by byte and follows them through decoding, loading from disk and
 * lookup by handle, then checks how the current cursor reaches the display. CurFile() lays out the
 * bytes, and TrueColourCursor() supplies the sample that the decoding, damage and file tests
 * share. A loaded handle is turned back into size, hot spot and pixels by GetCursorShape(). The
 * last two tests need a window first, because creating it makes the test's thread the display
 * thread.
 */
#include "WindowTestSupport.h"

#include "platform/Cursor.h"
#include "platform/CursorFile.h"
#include "platform/InputRouter.h"
#include "platform/ProgramFolder.h"

#include <filesystem>
#include <fstream>

namespace platform::test {
namespace {

using CursorTest = WindowFixture;

// Low byte first, as the file format stores numbers. The casts drop everything above bit 15, so
// 0x12345 would be written as 45 23.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A one-image .cur file: the bitmap rows as given (bottom row first, padded).
std::vector<std::uint8_t> CurFile(int width, int height, int bitsPerPixel, int hotX, int hotY,
                                  const std::vector<std::uint32_t>& palette, const std::vector<std::uint8_t>& colourRows,
                                  const std::vector<std::uint8_t>& maskRows)
{
    // The image is built before the file header because its size goes into the directory entry
    // that stands in front of it.
    std::vector<std::uint8_t> image;
    Put32(image, 40);
    Put32(image, static_cast<std::uint32_t>(width));
    // The stored height counts the colour rows and the mask rows together, so an image 2 high is
    // written as 4.
    Put32(image, static_cast<std::uint32_t>(height * 2));
    Put16(image, 1);
    Put16(image, static_cast<std::uint32_t>(bitsPerPixel));
    // The fields so far take 16 bytes; six zeros of 4 bytes bring the header to the 40 announced
    // in its first field.
    for (int i = 0; i < 6; ++i)
        Put32(image, 0); // compression, sizes, resolutions, colours used, important
    for (std::uint32_t colour : palette)
        Put32(image, colour);
    image.insert(image.end(), colourRows.begin(), colourRows.end());
    image.insert(image.end(), maskRows.begin(), maskRows.end());

    // The header takes 6 bytes and its one directory entry 16. The image therefore starts at byte
    // 22, the offset written last.
    std::vector<std::uint8_t> file;
    Put16(file, 0);
    Put16(file, 2);
    Put16(file, 1);
    file.push_back(static_cast<std::uint8_t>(width));
    file.push_back(static_cast<std::uint8_t>(height));
    file.push_back(0);
    file.push_back(0);
    // In a cursor's entry these two fields hold the hot spot; an icon file uses the same place for
    // planes and bit depth.
    Put16(file, static_cast<std::uint32_t>(hotX));
    Put16(file, static_cast<std::uint32_t>(hotY));
    Put32(file, static_cast<std::uint32_t>(image.size()));
    Put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

// 2 × 2, 24 bits: red, green / blue, masked out; hot spot (1, 0).
std::vector<std::uint8_t> TrueColourCursor()
{
    // Colours are stored blue, green, red, and each row is padded to 4 bytes: two pixels take 6
    // bytes, plus 2 of padding. In the mask a set bit means transparent, and 0x40 is the second
    // pixel of the bottom row.
    return CurFile(2, 2, 24, 1, 0, {},
                   {0xFF, 0, 0, 0, 0, 0, 0, 0, /* top row: */ 0, 0, 0xFF, 0, 0xFF, 0, 0, 0},
                   {0x40, 0, 0, 0, /* top row: */ 0, 0, 0, 0});
}

TEST_F(CursorTest, DecodesTrueColourPaletteAndAlphaImages)
{
    auto colour = DecodeCursorFile(TrueColourCursor().data(), TrueColourCursor().size());
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->width, 2);
    EXPECT_EQ(colour->hotX, 1);
    EXPECT_EQ(colour->hotY, 0);
    // Decoded pixels run from the top row down, with alpha in the highest byte. The masked pixel
    // is 0 altogether, not opaque black.
    EXPECT_EQ(colour->pixels, (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0}));

    // 1 bit with a black and white palette: a white pixel at top left.
    auto mono = CurFile(2, 2, 1, 0, 0, {0x000000, 0xFFFFFF}, {0x00, 0, 0, 0, 0x80, 0, 0, 0}, {0x40, 0, 0, 0, 0, 0, 0, 0});
    auto decodedMono = DecodeCursorFile(mono.data(), mono.size());
    ASSERT_TRUE(decodedMono);
    EXPECT_EQ(decodedMono->pixels, (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFF000000, 0xFF000000, 0}));

    // 32 bits with alpha of its own: the mask is not used.
    auto alpha = CurFile(1, 1, 32, 0, 0, {}, {0x10, 0x20, 0x30, 0x80}, {0x80, 0, 0, 0});
    auto decodedAlpha = DecodeCursorFile(alpha.data(), alpha.size());
    ASSERT_TRUE(decodedAlpha);
    // The four bytes read low byte first give 0x80302010. The mask bit for this pixel is set, so
    // using the mask would have made it 0.
    EXPECT_EQ(decodedAlpha->pixels, (std::vector<std::uint32_t>{0x80302010}));
}

TEST_F(CursorTest, RefusesEveryTruncationAndDamagedHeaders)
{
    const auto good = TrueColourCursor();
    // The sample is 22 + 40 + 16 + 8 = 86 bytes, so lengths 0 to 85 are tried; even missing mask
    // padding is refused.
    for (std::size_t length = 0; length < good.size(); ++length)
        EXPECT_FALSE(DecodeCursorFile(good.data(), length)) << length;

    struct Damage {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
    };
    // One byte is changed at a time. Offsets below 22 lie in the file header and entry, the others
    // in the image header. At 18 the image offset turns from 22 into 240, past the end of the 86
    // bytes.
    for (const Damage d : {Damage{"file type", 2, 3}, Damage{"no entries", 4, 0}, Damage{"image offset", 18, 0xF0},
                           Damage{"width 0", 26, 0}, Damage{"bit depth", 36, 7}, Damage{"compressed", 38, 1},
                           Damage{"header size", 22, 8}}) {
        auto bad = good;
        bad[d.offset] = d.value;
        EXPECT_FALSE(DecodeCursorFile(bad.data(), bad.size())) << d.name;
    }
    EXPECT_EQ(LoadCursorFromFile("/nonexistent/cursor.cur"), nullptr);
}

TEST_F(CursorTest, LoadedCursorFileBecomesAShape)
{
    const std::string path = std::string(::testing::TempDir()) + "platform_cursor_test.cur";
    const auto bytes = TrueColourCursor();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    HCURSOR cursor = LoadCursorFromFile(path);
    ASSERT_NE(cursor, nullptr);
    auto shape = GetCursorShape(cursor);
    ASSERT_TRUE(shape);
    // A cursor from a file has systemId 0 and carries its own pixels, while a standard cursor
    // carries its IDC number.
    EXPECT_EQ(shape->systemId, 0);
    EXPECT_EQ(shape->pixels.size(), 4u);
    EXPECT_TRUE(DestroyCursor(cursor));
    EXPECT_FALSE(GetCursorShape(cursor));
    std::remove(path.c_str());
}

// Cursor paths are the program's GBK texts with Windows separators, like
// every file name it opens.
TEST_F(CursorTest, CursorFilePathsAreConvertedForTheDisk)
{
    // The names on disk are written from u8 literals, while the path given to the loader is an
    // ordinary literal with a backslash. The load finds the file only if both the encoding and the
    // separator are converted.
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                         reinterpret_cast<const char*>(u8"光标测试");
    std::filesystem::create_directories(folder);
    const auto bytes = TrueColourCursor();
    std::ofstream(folder / reinterpret_cast<const char*>(u8"手形.cur"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string gbkPath = std::string(::testing::TempDir()) + "光标测试\\手形.cur";
    HCURSOR cursor = LoadCursorFromFile(gbkPath);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(GetCursorShape(cursor)->hotX, 1);
    DestroyCursor(cursor);
    std::filesystem::remove_all(folder);
}

TEST_F(CursorTest, OversizedCursorFilesAreRefusedUnread)
{
    const std::string path = std::string(::testing::TempDir()) + "platform_cursor_big.cur";
    auto bytes = TrueColourCursor();
    bytes.resize(kMaxCursorFileBytes, 0); // still a good cursor, at the bound
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    HCURSOR atBound = LoadCursorFromFile(path);
    EXPECT_NE(atBound, nullptr);
    DestroyCursor(atBound);
    // One zero more puts the file just over the bound. The content is otherwise what loaded a
    // moment ago, so only the size can cause the refusal.
    std::ofstream(path, std::ios::binary | std::ios::app).put(0);
    EXPECT_EQ(LoadCursorFromFile(path), nullptr);
    std::remove(path.c_str());
}

// The program's own cursors ship as files beside it; 288 is the arrow with
// its hot spot at the tip, 291 the hand with its hot spot on the finger.
TEST_F(CursorTest, ProgramCursorsComeFromTheProgramFolder)
{
    const std::string previous = ProgramFolder();
    SetProgramFolder(PROGRAM_FILES_DIR);
    HCURSOR arrow = LoadCursor(ProgramInstance(), 288);
    HCURSOR hand = LoadCursor(ProgramInstance(), 291);
    EXPECT_EQ(LoadCursor(ProgramInstance(), 999), nullptr);
    // Put back before the assertions below, because a failed ASSERT leaves the test at once and
    // the changed folder would stay set.
    SetProgramFolder(previous);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(hand, nullptr);
    // The folder has already been put back here, so the same handle shows that the first load is
    // remembered.
    EXPECT_EQ(LoadCursor(ProgramInstance(), 288), arrow); // kept, not read again
    EXPECT_NE(LoadCursor(nullptr, IDC_ARROW), arrow);

    struct Point {
        int x, y;
        std::uint32_t pixel;
    };
    const auto arrowShape = GetCursorShape(arrow);
    ASSERT_EQ(arrowShape->width, 32);
    ASSERT_EQ(arrowShape->height, 32);
    EXPECT_EQ(arrowShape->hotX, 0);
    EXPECT_EQ(arrowShape->hotY, 0);
    // Pixels lie row by row, 32 to a row: the point (1, 2) is at index 2 * 32 + 1 = 65.
    for (const Point p : {Point{0, 0, 0xFF000000}, Point{1, 2, 0xFFFFFFFF}, Point{2, 0, 0}, Point{20, 20, 0}})
        EXPECT_EQ(arrowShape->pixels[p.y * 32 + p.x], p.pixel) << p.x << "," << p.y;
    const auto handShape = GetCursorShape(hand);
    EXPECT_EQ(handShape->hotX, 5);
    EXPECT_EQ(handShape->hotY, 0);
    for (const Point p : {Point{5, 0, 0xFF000000}, Point{5, 1, 0xFFFFFFFF}, Point{0, 0, 0}})
        EXPECT_EQ(handShape->pixels[p.y * 32 + p.x], p.pixel) << p.x << "," << p.y;
}

TEST_F(CursorTest, StandardCursorsAreSharedHandles)
{
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
    HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
    EXPECT_NE(hand, arrow);
    EXPECT_EQ(GetCursorShape(hand)->systemId, IDC_HAND);
    EXPECT_EQ(LoadCursor(nullptr, 12345), nullptr);
    // Everyone who loads a standard cursor gets the same handle, so destroying it is refused.
    EXPECT_FALSE(DestroyCursor(arrow));
}

TEST_F(CursorTest, SetCursorAndTheShowCounterReachTheDisplay)
{
    RecordingWindow window;
    ASSERT_TRUE(window.Create()); // makes this the display thread
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW), hand = LoadCursor(nullptr, IDC_HAND);
    SetCursor(arrow);
    // SetCursor() returns the cursor it replaces, which is why the arrow is set first.
    EXPECT_EQ(SetCursor(hand), arrow);
    EXPECT_EQ(display().ShownCursor(), hand);
    EXPECT_EQ(GetCursor(), hand);

    // The counter starts at 0 and the cursor shows while it is not negative. Two hides bring it to
    // -2, so one show is not enough; the second brings it back to 0, where the test found it.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(display().CursorVisible());
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_FALSE(display().CursorVisible());
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(display().CursorVisible());
    SetCursor(arrow);
}

TEST_F(CursorTest, DefaultSetCursorAppliesTheClassCursor)
{
    HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
    RegisterClass(WNDCLASS{0, DefWindowProc, hand, "PlatformTestHandWindow"});
    RecordingWindow window;
    ASSERT_TRUE(window.Create(WS_VISIBLE, nullptr, "PlatformTestHandWindow"));
    // The arrow is set first so that the hand found below can only come from the mouse move.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    // The checks stand before Pump(), so the class cursor has to be applied within this call and
    // not when queued messages are read.
    InputRouter::MouseMove(window.GetSafeHwnd(), 3, 3);
    EXPECT_EQ(GetCursor(), hand);
    EXPECT_EQ(display().ShownCursor(), hand);
    Pump();
}

} // namespace
} // namespace platform::test
