// The image file decoders on damaged and oversized files: each header is
// refused before any pixel buffer exists (checked in a forked child with a
// memory bound), every chunk is checked, and data is decoded as what its
// signature says it is.

#include "engine/media/ImageFileDecoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine_media/BoundedChild.h"
#include "tests/engine_media/GifWriter.h"
#include "platform/ProgramFolder.h"
#include "tests/engine_media/MediaFixtures.h"
#include "tests/engine_media/MediaTempDir.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr uint64_t kDecodeMemoryBound = 32u << 20;
constexpr auto kDecodeTimeBound = 20s;

void Append(Bytes& b, std::initializer_list<uint8_t> bytes) { b.insert(b.end(), bytes); }
void Le16(Bytes& b, uint32_t v) { Append(b, {uint8_t(v), uint8_t(v >> 8)}); }
void Le32(Bytes& b, uint32_t v) { Append(b, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
void Be32(Bytes& b, uint32_t v) { Append(b, {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }

// PNG chunks with their CRC computed by zlib.
void PngChunk(Bytes& png, const char* type, const Bytes& data) {
  Be32(png, static_cast<uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  Be32(png, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// An 8-bit RGB PNG of the given size whose image data holds `rows` zero rows.
Bytes Png(uint32_t width, uint32_t height, uint32_t rows) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  Be32(header, width);
  Be32(header, height);
  Append(header, {8, 2, 0, 0, 0});
  PngChunk(png, "IHDR", header);
  const Bytes raw(static_cast<size_t>(rows) * (1 + width * 3), 0);
  Bytes packed(compressBound(static_cast<uLong>(raw.size())));
  uLongf length = static_cast<uLongf>(packed.size());
  compress(packed.data(), &length, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(length);
  PngChunk(png, "IDAT", packed);
  PngChunk(png, "IEND", {});
  return png;
}

// A GIF of a width x height screen holding `frames` one-pixel images.
Bytes Gif(uint32_t width, uint32_t height, uint32_t frames) {
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
  Le16(gif, width);
  Le16(gif, height);
  Append(gif, {0x80, 0, 0, 0, 0, 0, 255, 255, 255});  // two colours
  for (uint32_t i = 0; i < frames; ++i) {
    Append(gif, {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0});  // 1 x 1 at 0, 0
    Append(gif, {2, 2, 0x44, 0x01, 0});                 // LZW: clear, 0, end
  }
  gif.push_back(0x3B);
  return gif;
}

// LZW data of a 2-bit GIF image that clears the table before every index,
// so every code stays 3 bits wide: clear (4), index, ..., end (5).
Bytes LzwOfIndices(const std::vector<uint8_t>& indices) {
  std::vector<uint8_t> codes;
  for (uint8_t index : indices) codes.insert(codes.end(), {4, index});
  codes.push_back(5);
  Bytes packed((codes.size() * 3 + 7) / 8, 0);
  for (size_t i = 0; i < codes.size(); ++i) {
    for (int bit = 0; bit < 3; ++bit) {
      if (codes[i] >> bit & 1) packed[(i * 3 + bit) / 8] |= 1 << ((i * 3 + bit) % 8);
    }
  }
  Bytes out = {2, static_cast<uint8_t>(packed.size())};
  out.insert(out.end(), packed.begin(), packed.end());
  out.push_back(0);
  return out;
}

struct GifFrame {
  uint8_t disposal;
  int transparent;  // -1: none
  uint8_t left, width;
  std::vector<uint8_t> indices;  // one row
};

// A 2 x 1 screen over the palette black, red, green, blue, with the frames.
Bytes AnimatedGif(const std::vector<GifFrame>& frames) {
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x81, 0, 0};
  Append(gif, {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
  for (const GifFrame& f : frames) {
    const uint8_t packed = static_cast<uint8_t>(f.disposal << 2 | (f.transparent >= 0 ? 1 : 0));
    Append(gif, {0x21, 0xF9, 4, packed, 0, 0, static_cast<uint8_t>(f.transparent >= 0 ? f.transparent : 0), 0});
    Append(gif, {0x2C, f.left, 0, 0, 0, f.width, 0, 1, 0, 0});
    const Bytes lzw = LzwOfIndices(f.indices);
    gif.insert(gif.end(), lzw.begin(), lzw.end());
  }
  gif.push_back(0x3B);
  return gif;
}

// A baseline JPEG header claiming the size, with no scan after it.
Bytes Jpeg(uint32_t width, uint32_t height) {
  Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8};
  Append(jpeg, {uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width), 1, 1, 0x11, 0});
  Append(jpeg, {0xFF, 0xD9});
  return jpeg;
}

Bytes Bmp(int32_t width, int32_t height) {
  Bytes bmp = {'B', 'M'};
  Le32(bmp, 54);
  Le32(bmp, 0);
  Le32(bmp, 54);
  Le32(bmp, 40);
  Le32(bmp, static_cast<uint32_t>(width));
  Le32(bmp, static_cast<uint32_t>(height));
  Le16(bmp, 1);
  Le16(bmp, 24);
  bmp.resize(54, 0);
  return bmp;
}

// An icon whose one entry claims 16 x 16 but whose bitmap claims the size.
Bytes Icon(int32_t width, int32_t height) {
  Bytes ico = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
  Le32(ico, 40);
  Le32(ico, 22);
  Le32(ico, 40);
  Le32(ico, static_cast<uint32_t>(width));
  Le32(ico, static_cast<uint32_t>(height * 2));
  Le16(ico, 1);
  Le16(ico, 32);
  ico.resize(22 + 40, 0);
  return ico;
}

// An 8-bit grey TIFF of the given size in deflated strips of up to 16 rows,
// every strip the same few bytes of zeros: small however large the image.
Bytes Tiff(uint32_t width, uint32_t height) {
  const uint32_t rows = std::min<uint32_t>(16, height);
  const uint32_t strips = (height + rows - 1) / rows;
  const Bytes zeros(static_cast<size_t>(width) * rows, 0);
  Bytes strip(compressBound(static_cast<uLong>(zeros.size())));
  uLongf length = static_cast<uLongf>(strip.size());
  compress2(strip.data(), &length, zeros.data(), static_cast<uLong>(zeros.size()), 9);
  strip.resize(length);
  Bytes tif = {'I', 'I', 42, 0};
  const uint32_t offsetsAt = 8 + static_cast<uint32_t>(strip.size());
  const uint32_t countsAt = offsetsAt + 4 * strips;
  Le32(tif, countsAt + 4 * strips);  // the directory after the strip arrays
  tif.insert(tif.end(), strip.begin(), strip.end());
  for (uint32_t i = 0; i < strips; ++i) Le32(tif, 8);
  for (uint32_t i = 0; i < strips; ++i) Le32(tif, static_cast<uint32_t>(strip.size()));
  const uint32_t entries[][3] = {{256, 1, width}, {257, 1, height},        {258, 1, 8},    {259, 1, 8},
                                 {262, 1, 1},     {273, strips, offsetsAt}, {277, 1, 1},    {278, 1, rows},
                                 {279, strips, countsAt}};
  Le16(tif, 9);
  for (const auto& [tag, count, value] : entries) {
    Le16(tif, tag);
    Le16(tif, 4);  // LONG
    Le32(tif, count);
    Le32(tif, count == 1 && (tag == 273 || tag == 279) ? (tag == 273 ? 8 : static_cast<uint32_t>(strip.size()))
                                                         : value);
  }
  Le32(tif, 0);
  return tif;
}

Bytes Tga(uint32_t width, uint32_t height, uint8_t type) {
  Bytes tga = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Le16(tga, width);
  Le16(tga, height);
  Append(tga, {32, 0x28});
  tga.resize(64, 0);
  return tga;
}

Bytes Pcx(uint32_t width, uint32_t height) {
  Bytes pcx = {0x0A, 5, 1, 8, 0, 0, 0, 0};
  Le16(pcx, width - 1);
  Le16(pcx, height - 1);
  pcx.resize(128 + 64, 0);
  pcx[65] = 3;  // planes
  pcx[66] = static_cast<uint8_t>(width);
  pcx[67] = static_cast<uint8_t>(width >> 8);
  return pcx;
}

bool Decodes(const Bytes& data, ImageFileFormat format) {
  ImageRecord record;
  const bool decoded = DecodeImageFile(data.data(), data.size(), format, &record);
  ImageRecord::Free(&record);
  return decoded;
}

}  // namespace

// 6000 x 6000 x 4 bytes is 137 MB, above the limit; every header claiming it
// is refused quickly and without taking the memory.
TEST(ImageFileDecoder, OversizedHeadersAreRefusedBeforeAllocating) {
  struct Case {
    const char* name;
    Bytes data;
    ImageFileFormat format;
  };
  const Case cases[] = {
      {"PNG", Png(6000, 6000, 1), ImageFileFormat::Png},
      {"PNG wider than the record", Png(70000, 1, 1), ImageFileFormat::Png},
      {"GIF screen x frames", Gif(1000, 1000, 20), ImageFileFormat::Gif},
      // 62.5 MB of pixels for 4,000 frames of one pixel: within the limit of an image, past an animation's.
      {"GIF of 4,000 frames on a 64 x 64 screen", Gif(64, 64, 4000), ImageFileFormat::Gif},
      {"GIF of 1,025 frames of one pixel", Gif(1, 1, 1025), ImageFileFormat::Gif},
      {"GIF frame", [] {
         Bytes gif = Gif(1, 1, 1);
         gif[13 + 6 + 5] = 0x28, gif[13 + 6 + 6] = 0x23;  // the image 9000 wide
         gif[13 + 6 + 7] = 0x28, gif[13 + 6 + 8] = 0x23;  // and high (one byte a pixel)
         return gif;
       }(), ImageFileFormat::Gif},
      {"JPEG", Jpeg(6000, 6000), ImageFileFormat::Jpeg},
      {"BMP", Bmp(6000, 6000), ImageFileFormat::Bmp},
      {"BMP top-down", Bmp(6000, -6000), ImageFileFormat::Bmp},
      {"ICO", Icon(6000, 6000), ImageFileFormat::Ico},
      {"TIFF", Tiff(6000, 6000), ImageFileFormat::Tif},
      {"TGA run-coded", Tga(6000, 6000, 10), ImageFileFormat::Tga},
      {"TGA short of its pixels", Tga(100, 100, 2), ImageFileFormat::Tga},
      {"PCX", Pcx(6000, 6000), ImageFileFormat::Pcx},
      // Data without a signature is only taken for a format without one.
      {"PNM named TGA", [] {
         const std::string pnm = "P6\n30000 30000\n255\n";
         Bytes data(pnm.begin(), pnm.end());
         data.resize(64, 0);
         return data;
       }(), ImageFileFormat::Tga},
  };
  for (const Case& c : cases) {
    const ChildRun run = RunBounded([&] { return Decodes(c.data, c.format) ? 1 : 0; }, kDecodeTimeBound);
    EXPECT_TRUE(run.finished) << c.name;
    EXPECT_EQ(run.exitCode, 0) << c.name << " was not refused";
    EXPECT_LT(run.addedPeakBytes, kDecodeMemoryBound) << c.name;
  }
}

// The same headers at a size within the limit get as far as decoding: the
// refusals above are the limit's, not the builders'.
TEST(ImageFileDecoder, SmallVersionsOfTheTestFilesDecode) {
  EXPECT_TRUE(Decodes(Png(3, 2, 2), ImageFileFormat::Png));
  EXPECT_TRUE(Decodes(Gif(4, 4, 3), ImageFileFormat::Gif));
  EXPECT_TRUE(Decodes(Gif(1, 1, 1), ImageFileFormat::Gif));
  EXPECT_TRUE(Decodes(Gif(64, 64, 1000), ImageFileFormat::Gif));  // 16,384,000 bytes of frames
  EXPECT_TRUE(Decodes(Gif(1, 1, 1024), ImageFileFormat::Gif));
  EXPECT_TRUE(Decodes(Tiff(3, 2), ImageFileFormat::Tif));
  EXPECT_TRUE(Decodes(Tiff(100, 40), ImageFileFormat::Tif));
}

// The formats left to SDL2_image are checked by the fields its loaders read,
// wherever the header puts them: a TGA's pixels after its info field and
// colour map, raw or in the fewest run-coded bytes; an icon's bitmaps in
// either order; a bitmap's core or info header; a PCX window's signed corners.
TEST(ImageFileDecoder, HeaderChecksReadTheFieldsTheLoadersRead) {
  auto tga = [](uint8_t type, uint32_t width, uint8_t infoLength, uint16_t colours, const Bytes& pixels) {
    Bytes data = {infoLength, colours ? uint8_t{1} : uint8_t{0}, type, 0, 0};
    Le16(data, colours);
    Append(data, {24, 0, 0, 0, 0});
    Le16(data, width);
    Le16(data, 1);
    Append(data, {32, 0x28});
    data.resize(data.size() + infoLength + colours * 3u, 0);
    data.insert(data.end(), pixels.begin(), pixels.end());
    return data;
  };
  const Bytes twoPixels(8, 0x40);
  // 300 pixels in three repeat packets (128, 128, 44) of a count byte and one pixel each.
  const Bytes runs = {0xFF, 1, 2, 3, 4, 0xFF, 1, 2, 3, 4, 0x80 | 43, 1, 2, 3, 4};
  auto cut = [](Bytes data) {
    data.pop_back();
    return data;
  };
  auto bitmap = [](uint32_t width, uint32_t height) {  // a 32-bit icon bitmap: pixels and mask
    Bytes info;
    Le32(info, 40);
    Le32(info, width);
    Le32(info, height * 2);
    Le16(info, 1);
    Le16(info, 32);
    info.resize(40 + width * height * 4 + height * 4, 0);
    return info;
  };
  auto icon = [](const std::vector<Bytes>& bitmaps) {
    Bytes ico = {0, 0, 1, 0, static_cast<uint8_t>(bitmaps.size()), 0};
    uint32_t at = 6 + 16 * static_cast<uint32_t>(bitmaps.size());
    for (const Bytes& b : bitmaps) {
      Append(ico, {16, 16, 0, 0, 1, 0, 32, 0});
      Le32(ico, static_cast<uint32_t>(b.size()));
      Le32(ico, at);
      at += static_cast<uint32_t>(b.size());
    }
    for (const Bytes& b : bitmaps) ico.insert(ico.end(), b.begin(), b.end());
    return ico;
  };
  auto coreBmp = [](uint32_t width, uint32_t height) {
    Bytes bmp = {'B', 'M'};
    Le32(bmp, 26 + 8 * 2);
    Le32(bmp, 0);
    Le32(bmp, 26);
    Le32(bmp, 12);
    Le16(bmp, width);
    Le16(bmp, height);
    Le16(bmp, 1);
    Le16(bmp, 24);
    bmp.resize(26 + 8 * 2, 0x7F);  // two rows of two pixels, padded
    return bmp;
  };
  // Two pixels a line, of `bits` bits in `planes` planes, each plane's line `lineBytes` long.
  auto pcxOf = [](int16_t xMin, int16_t xMax, int16_t yMax, uint8_t bits, uint8_t planes, uint16_t lineBytes) {
    Bytes data = {0x0A, 5, 1, bits};
    Le16(data, static_cast<uint16_t>(xMin));
    Le16(data, 0);
    Le16(data, static_cast<uint16_t>(xMax));
    Le16(data, static_cast<uint16_t>(yMax));
    data.resize(128, 0);
    data[65] = planes;
    data[66] = static_cast<uint8_t>(lineBytes);
    data[67] = static_cast<uint8_t>(lineBytes >> 8);
    data.resize(data.size() + size_t{planes} * 2, 1);
    Append(data, {12});
    data.resize(data.size() + 768, 0);
    return data;
  };
  auto pcx = [&](int16_t xMin, int16_t xMax, int16_t yMax) { return pcxOf(xMin, xMax, yMax, 8, 1, 2); };
  // 63 pixels a line, 100 lines of one 8-bit plane: raw (encoding 0), or one run of 63 bytes a line.
  auto pcxLines = [](uint8_t encoding, size_t cutBytes) {
    Bytes data = {0x0A, 5, encoding, 8, 0, 0, 0, 0, 62, 0, 99, 0};
    data.resize(128, 0);
    data[65] = 1;
    data[66] = 63;
    for (int line = 0; line < 100; ++line) {
      if (encoding == 0) {
        data.resize(data.size() + 63, 7);
      } else {
        Append(data, {0xFF, 7});
      }
    }
    data.resize(data.size() - cutBytes);
    Append(data, {12});
    data.resize(data.size() + 768, 0);
    return data;
  };
  // 4096 x 4096 in three planes, all header: a 48 MB surface for no pixels.
  Bytes pcxHeaderOnly = {0x0A, 5, 1, 8, 0, 0, 0, 0, 0xFF, 0x0F, 0xFF, 0x0F};
  pcxHeaderOnly.resize(128, 0);
  pcxHeaderOnly[65] = 3;
  pcxHeaderOnly[67] = 0x10;
  struct Case {
    const char* name;
    Bytes data;
    ImageFileFormat format;
    bool decodes;
  };
  const Case cases[] = {
      {"TGA raw, every pixel", tga(2, 2, 0, 0, twoPixels), ImageFileFormat::Tga, true},
      {"TGA raw, a byte short", tga(2, 2, 0, 0, cut(twoPixels)), ImageFileFormat::Tga, false},
      {"TGA raw after info and colour map", tga(2, 2, 5, 2, twoPixels), ImageFileFormat::Tga, true},
      {"TGA raw after info and colour map, a byte short", cut(tga(2, 2, 5, 2, twoPixels)), ImageFileFormat::Tga,
       false},
      {"TGA run-coded, fewest bytes", tga(10, 300, 0, 0, runs), ImageFileFormat::Tga, true},
      {"TGA run-coded, a byte short", tga(10, 300, 0, 0, cut(runs)), ImageFileFormat::Tga, false},
      {"TGA run-coded after info and colour map, a byte short", tga(10, 300, 3, 4, cut(runs)), ImageFileFormat::Tga,
       false},
      {"ICO, two small bitmaps", icon({bitmap(16, 16), bitmap(16, 16)}), ImageFileFormat::Ico, true},
      {"ICO, the large bitmap first", icon({bitmap(6000, 0), bitmap(16, 16)}), ImageFileFormat::Ico, false},
      {"ICO, the large bitmap last", icon({bitmap(16, 16), bitmap(6000, 0)}), ImageFileFormat::Ico, false},
      {"BMP core header", coreBmp(2, 2), ImageFileFormat::Bmp, true},
      {"BMP core header, large", coreBmp(6000, 6000), ImageFileFormat::Bmp, false},
      {"PCX from -1 to 0", pcx(-1, 0, 0), ImageFileFormat::Pcx, true},
      {"PCX from -20000 to 20000", pcx(-20000, 20000, 20000), ImageFileFormat::Pcx, false},
      {"PCX of three planes", pcxOf(0, 1, 0, 8, 3, 2), ImageFileFormat::Pcx, true},
      {"PCX of four 1-bit planes", pcxOf(0, 1, 0, 1, 4, 1), ImageFileFormat::Pcx, true},
      {"PCX with a negative line", pcxOf(0, 1, 0, 8, 1, 0xFF01), ImageFileFormat::Pcx, false},
      {"PCX with an empty line", pcxOf(0, 1, 0, 8, 1, 0), ImageFileFormat::Pcx, false},
      {"PCX line short of its pixels", pcxOf(0, 1, 0, 8, 3, 1), ImageFileFormat::Pcx, false},
      {"PCX of two 8-bit planes", pcxOf(0, 1, 0, 8, 2, 2), ImageFileFormat::Pcx, false},
      {"PCX of no plane", pcxOf(0, 1, 0, 1, 0, 1), ImageFileFormat::Pcx, false},
      {"PCX raw, every line", pcxLines(0, 0), ImageFileFormat::Pcx, true},
      {"PCX raw, a byte short", pcxLines(0, 1), ImageFileFormat::Pcx, false},
      {"PCX run-coded, fewest bytes", pcxLines(1, 0), ImageFileFormat::Pcx, true},
      {"PCX run-coded, a byte short", pcxLines(1, 1), ImageFileFormat::Pcx, false},
      {"PCX of 4096 x 4096 x 3 planes with no pixels", pcxHeaderOnly, ImageFileFormat::Pcx, false},
  };
  for (const Case& c : cases) {
    const ChildRun run = RunBounded([&] { return Decodes(c.data, c.format) ? 1 : 0; }, kDecodeTimeBound);
    EXPECT_TRUE(run.finished) << c.name;
    EXPECT_EQ(run.exitCode, c.decodes ? 1 : 0) << c.name;
    EXPECT_LT(run.addedPeakBytes, kDecodeMemoryBound) << c.name;
  }
}

TEST(ImageFileDecoder, DamagedPngChunksAreErrors) {
  const Bytes good = Png(3, 2, 2);
  ASSERT_TRUE(Decodes(good, ImageFileFormat::Png));
  // A flipped bit in any chunk's CRC (IHDR, IDAT, IEND) ends the decoding.
  for (size_t crcAt : {size_t{29}, good.size() - 16, good.size() - 1}) {
    Bytes bad = good;
    bad[crcAt] ^= 1;
    EXPECT_FALSE(Decodes(bad, ImageFileFormat::Png)) << crcAt;
  }
  // So does a CRC error in an ancillary chunk.
  Bytes withText(good.begin(), good.begin() + 33);
  PngChunk(withText, "tEXt", {'k', 0, 'v'});
  withText[withText.size() - 1] ^= 1;
  withText.insert(withText.end(), good.begin() + 33, good.end());
  EXPECT_FALSE(Decodes(withText, ImageFileFormat::Png));
  // Every truncation is refused, never retried.
  for (size_t length = 1; length < good.size(); ++length) {
    EXPECT_FALSE(Decodes(Bytes(good.begin(), good.begin() + length), ImageFileFormat::Png)) << length;
  }
}

TEST(ImageFileDecoder, SignatureChoosesTheDecoder) {
  const Bytes png = ReadFixture(MediaFixtureDir("images") / "rgba.png");
  ImageRecord record;
  ASSERT_TRUE(DecodeImageFile(png.data(), png.size(), ImageFileFormat::Bmp, &record));
  EXPECT_EQ(record.width, 3);
  EXPECT_EQ(record.flags, IMAGE_FLAG_ALPHA);
  ImageRecord::Free(&record);
  const Bytes junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  for (ImageFileFormat format : {ImageFileFormat::Png, ImageFileFormat::Gif, ImageFileFormat::Jpeg,
                                 ImageFileFormat::Bmp, ImageFileFormat::Ico, ImageFileFormat::Tif,
                                 ImageFileFormat::Mng, ImageFileFormat::Wmf}) {
    EXPECT_FALSE(Decodes(junk, format));
  }
}

// Frames drawn over the previous ones, then disposed of as each says:
// kept (1), cleared to transparent (2) or restored to what was before (3).
TEST(ImageFileDecoder, AnimatedGifFramesFollowTheirDisposal) {
  const Bytes gif = AnimatedGif({
      {1, -1, 0, 2, {1, 1}},  // red, red; kept
      {2, 0, 1, 1, {3}},      // blue over the right one; then cleared
      {3, 0, 0, 1, {2}},      // green over the left one; then undone
      {0, 0, 0, 2, {0, 0}},   // all transparent: shows what is left
  });
  ImageRecord r;
  ASSERT_TRUE(DecodeImageFile(gif.data(), gif.size(), ImageFileFormat::Gif, &r));
  ASSERT_EQ(r.frameCount, 4);
  ASSERT_EQ(r.width, 2);
  ASSERT_EQ(r.height, 1);
  const uint32_t expected[4][2] = {{0xFFFF0000, 0xFFFF0000},
                                   {0xFFFF0000, 0xFF0000FF},
                                   {0xFF00FF00, 0x00000000},
                                   {0xFFFF0000, 0x00000000}};
  for (int f = 0; f < 4; ++f) {
    for (int x = 0; x < 2; ++x) {
      const uint8_t* p = r.pixels + (f * 2 + x) * 4;
      const uint32_t word = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
      EXPECT_EQ(word, expected[f][x]) << "frame " << f << ", x " << x;
    }
  }
  EXPECT_EQ(r.flags, IMAGE_FLAG_KEYED | IMAGE_FLAG_OWNS_DELAYS);
  EXPECT_EQ(r.delays[0], kDefaultFrameDelay);
  ImageRecord::Free(&r);
}

// An animation's frames have a budget of decoded pixels, as its screens have
// one of memory (4,194,304 pixels each), checked before any frame is
// decoded: frames drawn whole on their screen fit both, frames past a tiny
// screen only the second.
TEST(ImageFileDecoder, AnimationFramesDecodeWithinTheirPixelBudget) {
  struct Case {
    const char* name;
    int screenWidth, screenHeight, frameWidth, frameHeight;
    uint32_t frames;
    bool decodes;
  };
  const Case cases[] = {
      {"1,000 frames of 64 x 64 drawn whole", 64, 64, 64, 64, 1000, true},
      {"2 frames of 2048 x 1024 on a 1 x 1 screen", 1, 1, 2048, 1024, 2, true},
      {"2 frames of 2048 x 1025 on a 1 x 1 screen", 1, 1, 2048, 1025, 2, false},
      {"300 frames of 128 x 128 on a 2 x 2 screen", 2, 2, 128, 128, 300, false},
  };
  for (const Case& c : cases) {
    const Bytes gif = RepeatFrame(
        EncodeGif(c.screenWidth, c.screenHeight, c.frameWidth, c.frameHeight, 1,
                  [](uint32_t, int x, int y) { return static_cast<uint8_t>((x / 4 + y / 4) % 4); }),
        c.frames);
    ImageRecord r;
    ASSERT_EQ(DecodeImageFile(gif.data(), gif.size(), ImageFileFormat::Gif, &r), c.decodes) << c.name;
    if (c.decodes) {
      EXPECT_EQ(r.frameCount, c.frames) << c.name;
      const uint8_t* last = r.pixels + (c.frames - 1) * c.screenWidth * c.screenHeight * 4;
      EXPECT_EQ(std::vector<uint8_t>(last, last + 4), (std::vector<uint8_t>{0, 0, 0, 0xFF})) << c.name;
    }
    ImageRecord::Free(&r);
  }
}

// Each decoded or refused file costs at most one log line, however many
// warnings its decoder raised (the 45-byte PNG once raised millions).
TEST(ImageFileDecoder, AFileIsLoggedOnceWhateverItsDecoderSays) {
  MediaTempDir dir;
  const std::string previous = platform::ProgramFolder();
  platform::SetProgramFolder(dir.Path().string());
  Bytes noisy = Png(3, 2, 2);
  Bytes times;
  for (int i = 0; i < 50; ++i) PngChunk(times, "tIME", {0x07, 0xE6, 1, 2, 3, 4, 5});  // duplicates warn
  noisy.insert(noisy.begin() + 33, times.begin(), times.end());
  EXPECT_TRUE(Decodes(noisy, ImageFileFormat::Png));
  EXPECT_FALSE(Decodes(ReadFixture(MediaFixtureDir("hostile") / "png-45-bytes-hang.png"), ImageFileFormat::Png));
  platform::SetProgramFolder(previous);

  size_t lines = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    std::ifstream log(entry.path());
    for (std::string line; std::getline(log, line);) ++lines;
  }
  EXPECT_EQ(lines, 2u);
}

// A JPEG that ends early is refused, not padded out with grey.
TEST(ImageFileDecoder, TruncatedJpegIsRefused) {
  const Bytes jpeg = ReadFixture(MediaFixtureDir("images") / "image.jpg");
  ASSERT_TRUE(Decodes(jpeg, ImageFileFormat::Jpeg));
  EXPECT_FALSE(Decodes(Bytes(jpeg.begin(), jpeg.end() - 4), ImageFileFormat::Jpeg));  // inside the scan
}
