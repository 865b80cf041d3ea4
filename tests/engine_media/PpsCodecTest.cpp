/*
 * Tests the PPS image codec from its innermost layer outwards: run coding, joining of colour and
 * alpha layers, then whole images. Most image tests fill a record with reproducible noise, encode
 * it, and either decode it again or look at single fields of the bytes. The others change, cut or
 * replace parts of an encoded image, or load damaged fixtures, and expect a result of 0 and no
 * pixel buffer. Records hold raw buffers, so a small wrapper frees them when a test ends, early or
 * not.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "engine/media/PpsCodec.h"
#include "tests/engine_media/MediaFixtures.h"
#include "tests/engine_media/MediaTempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads lowest byte first. The top byte is widened to unsigned before its shift, since shifting it
// as an int could run into the sign bit.
uint32_t Field32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// An image whose buffers the test owns through the record (freed by Free).
struct TestImage {
  ImageRecord record;
  // Runs also when an ASSERT leaves the test early, and frees what Fill or a decoder put into the
  // record.
  ~TestImage() { ImageRecord::Free(&record); }
};

// Frames that differ from each other in a few pixels, with short equal runs
// among noise, so that both run coding and the XOR delta pay off.
void Fill(TestImage& t, uint32_t flags, uint16_t w, uint16_t h, uint16_t frames) {
  // Expects an empty record: the buffers are allocated here and anything already in the record
  // would be lost.
  ImageRecord& r = t.record;
  r.flags = flags | IMAGE_FLAG_OWNS_DELAYS;
  r.width = w;
  r.height = h;
  r.frameCount = frames;
  r.colourKey = 0xFF00FF;
  // An extra block counts as palette data too. Palette pixels take one byte, or two with alpha;
  // the others take four.
  const bool palette = flags & (PPS_FLAG_EXTRA_BLOCK | IMAGE_FLAG_OWNS_PALETTE);
  const size_t bpp = palette ? ((flags & IMAGE_FLAG_ALPHA) ? 2 : 1) : 4;
  r.pixelBytes = static_cast<uint32_t>(w * h * bpp * frames);
  r.pixels = new uint8_t[r.pixelBytes];
  // Seeded from the arguments, so a failing case gives the same pixels on each run.
  std::mt19937 random(flags * 7 + frames);
  const size_t frameSize = w * h * bpp;
  // Of every 24 bytes the first 8 are zero and the next 16 are noise.
  for (size_t i = 0; i < frameSize; ++i) r.pixels[i] = (i / 8) % 3 ? static_cast<uint8_t>(random()) : 0;
  for (uint16_t f = 1; f < frames; ++f) {
    std::memcpy(r.pixels + f * frameSize, r.pixels + (f - 1) * frameSize, frameSize);
    // At most three bytes differ from the frame before, so the XOR of the two is almost all zeros.
    for (int k = 0; k < 3; ++k) r.pixels[f * frameSize + random() % frameSize] ^= 0x5A;
  }
  r.delays = new uint32_t[frames];
  // Gives 100, 200, 300, so a delay read from the wrong frame shows.
  for (uint16_t f = 0; f < frames; ++f) r.delays[f] = 100 * (f + 1);
  if (palette) {
    r.flags |= IMAGE_FLAG_OWNS_PALETTE;
    // The flag and the count are set before PaletteBytes is asked, because the size depends on the
    // record; 16 colours come to 48 bytes.
    r.paletteCount = 16;
    r.palette = new uint8_t[r.PaletteBytes()]();
    for (size_t i = 0; i < r.PaletteBytes(); ++i) r.palette[i] = static_cast<uint8_t>(i * 3);
  }
  if (flags & PPS_FLAG_CAP_SIZES) {
    // A negative width shows whether the sign survives the 16-bit field.
    r.capWidth = -3;
    r.capHeight = 5;
  }
}

// What a decoder must give back for a source frame: 32-bit frames without
// an alpha layer come back opaque in the layered modes.
Bytes Expected(const ImageRecord& r, uint8_t mode) {
  Bytes b(r.pixels, r.pixels + r.pixelBytes);
  const bool palette = r.flags & (PPS_FLAG_EXTRA_BLOCK | IMAGE_FLAG_OWNS_PALETTE);
  // Raw mode keeps the fourth byte of a pixel as it was. The other modes store colour and alpha
  // apart, so without an alpha layer that byte is lost and comes back as 0xFF.
  if (!palette && !(r.flags & IMAGE_FLAG_ALPHA) && mode != PPS_MODE_RAW) {
    for (size_t i = 3; i < b.size(); i += 4) b[i] = 0xFF;
  }
  return b;
}

}  // namespace

// The low two bits of an op give its kind: 0 a run, 1 a literal, 2 a long run, 3 a long literal;
// the rest is the count. 0xFC is 63 << 2, a run of 63. A long op has two bytes, low one first:
// 0x02 0x01 is 0x0102, and 0x0102 >> 2 is 64.
TEST(PpsRunCoding, GoldenVectors) {
  struct Case {
    Bytes input;
    Bytes coded;
  };
  // These sit on the limits: 63 is the longest count of a one-byte op, and 16383 the longest of a
  // two-byte op. So 16384 equal bytes need a second run of one, 0x04.
  Bytes sixtyFour(64, 7), sixtyThree(63, 7), many(16384, 9);
  const Case cases[] = {
      {sixtyFour, {0x02, 0x01, 7}},
      {sixtyThree, {0xFC, 7}},
      {many, {0xFE, 0xFF, 9, 0x04, 9}},
      {{1, 2, 3}, {0x0D, 1, 2, 3}},
      {{1, 2, 2, 2, 3}, {0x05, 1, 0x0C, 2, 0x05, 3}},
      {{4, 4, 5, 5}, {0x08, 4, 0x08, 5}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunEncode8(c.input.data(), c.input.size()), c.coded);
    Bytes decoded(c.input.size());
    EXPECT_TRUE(RunDecode(c.coded.data(), c.coded.size(), decoded.data(), decoded.size(), 1));
    EXPECT_EQ(decoded, c.input);
  }
  // 3-byte units: two equal triples then one other.
  const Bytes triples = {1, 2, 3, 1, 2, 3, 4, 5, 6};
  // Counts are in units, not bytes: 0x08 repeats one triple twice, and 0x05 is a literal of one
  // triple.
  EXPECT_EQ(RunEncode24(triples.data(), triples.size()), (Bytes{0x08, 1, 2, 3, 0x05, 4, 5, 6}));
}

TEST(PpsRunCoding, LongLiteralRoundTrip) {
  Bytes input(20000);
  // Neighbours differ by 7, or by 8 at each multiple of 256, so there are no runs. And 20000 is
  // over the 16383 units of one op, so the literal has to be split.
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<uint8_t>(i * 7 + i / 256);
  const Bytes coded = RunEncode8(input.data(), input.size());
  EXPECT_EQ(coded[0] & 3, 3);  // a long literal op
  Bytes decoded(input.size());
  ASSERT_TRUE(RunDecode(coded.data(), coded.size(), decoded.data(), decoded.size(), 1));
  EXPECT_EQ(decoded, input);
}

// The decoder must both stay within its input and output and fill the output exactly; each case
// breaks one of these.
TEST(PpsRunCoding, DamagedOpsAreRefused) {
  // Exactly as large as the layers below, so the sanitizers can see a write beyond it.
  uint8_t out[8];
  struct Case {
    const char* what;
    Bytes coded;
    size_t outSize;
  };
  const Case cases[] = {
      {"run past the layer", {0x24, 1}, 8},  // 9 units into 8
      {"literal past the layer", {0x25, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 8},
      {"literal past the input", {0x0D, 1, 2}, 8},
      {"run without its unit", {0x0C}, 8},
      {"long op without its second byte", {0x02}, 8},
      {"layer not filled", {0x08, 1}, 8},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(RunDecode(c.coded.data(), c.coded.size(), out, c.outSize, 1)) << c.what;
  }
}

// Joining a colour layer (3-byte colours or palette indices) and an alpha
// layer into pixels, against the plain per-pixel join: from separate layers
// and from a colour layer in the tail of the pixels themselves (as a frame
// is decoded), with and without alpha, at every length round a step's width.
TEST(PpsLayers, JoinMatchesThePlainJoinApartAndInPlace) {
  std::mt19937 random(83);
  // Three-byte colours join into 32-bit pixels, one-byte indices into 16-bit ones; the format
  // passed on is that of the colour depth, 32 or 8.
  for (const size_t unit : {3, 1}) {
    const int format = unit == 3 ? 32 : 8;
    const size_t pixelBytes = unit + 1;
    for (int seed = 0; seed < 20; ++seed) {
      for (size_t count = 0; count <= 37; ++count) {
        Bytes colour(unit * count), alpha(count);
        for (uint8_t& b : colour) b = static_cast<uint8_t>(random());
        for (uint8_t& b : alpha) b = static_cast<uint8_t>(random());
        for (const bool withAlpha : {true, false}) {
          Bytes plain;
          for (size_t i = 0; i < count; ++i) {
            plain.insert(plain.end(), colour.begin() + static_cast<std::ptrdiff_t>(unit * i),
                         colour.begin() + static_cast<std::ptrdiff_t>(unit * (i + 1)));
            plain.push_back(withAlpha ? alpha[i] : 0xFF);
          }
          const uint8_t* alphaLayer = withAlpha ? alpha.data() : nullptr;
          // The filler 0xEE gives away bytes that the join did not write.
          Bytes apart(pixelBytes * count, 0xEE);
          JoinLayers(apart.data(), colour.data(), alphaLayer, count, format);
          EXPECT_EQ(apart, plain) << format << "-bit, " << count << " pixels, seed " << seed;
          Bytes inPlace(pixelBytes * count, 0xEE);
          // The colours lie at the end of the buffer, one byte per pixel further on than its
          // start. With 4 pixels of 4 bytes they start at byte 4 of 16. Written front to back,
          // pixel i ends at 4(i + 1), and the next unread colour is at 4 + 3(i + 1), so nothing is
          // overwritten before it is read.
          const size_t tail = inPlace.size() - colour.size();
          std::copy(colour.begin(), colour.end(), inPlace.begin() + static_cast<std::ptrdiff_t>(tail));
          JoinLayers(inPlace.data(), inPlace.data() + tail, alphaLayer, count, format);
          EXPECT_EQ(inPlace, plain) << format << "-bit, " << count << " pixels in place, seed " << seed;
        }
      }
    }
  }
}

// Takes each of five formats through each of five modes. The odd size of 13 x 7 keeps rows and
// layers off round lengths.
TEST(PpsCodec, RoundTripsEveryModeAndFormat) {
  const uint32_t formats[] = {
      IMAGE_FLAG_ALPHA,
      IMAGE_FLAG_KEYED,
      IMAGE_FLAG_OWNS_PALETTE | IMAGE_FLAG_KEYED,
      IMAGE_FLAG_OWNS_PALETTE | IMAGE_FLAG_ALPHA,
      PPS_FLAG_EXTRA_BLOCK | PPS_FLAG_CAP_SIZES,
  };
  const uint8_t modes[] = {PPS_MODE_RAW, PPS_MODE_RUN, PPS_MODE_RUN_ZALPHA, PPS_MODE_ZLIB, PPS_MODE_BEST};
  for (uint32_t flags : formats) {
    for (uint8_t mode : modes) {
      SCOPED_TRACE(testing::Message() << "flags " << flags << " mode " << int(mode));
      TestImage source;
      Fill(source, flags, 13, 7, 3);
      uint8_t extra[PPS_EXTRA_BLOCK_SIZE];
      // Differs from the palette Fill makes, so the check further down can tell which of the two
      // was stored.
      for (size_t i = 0; i < sizeof extra; ++i) extra[i] = static_cast<uint8_t>(200 + i);
      const Bytes pps = EncodePps(&source.record, extra, mode);
      ASSERT_GE(pps.size(), PPS_HEADER_SIZE);
      EXPECT_EQ(Field32(pps, PPS_TOTAL_SIZE_OFFSET), pps.size());

      // Reading the layout alone answers the byte count the pixels would need, but allocates none
      // and leaves pixelBytes at 0.
      TestImage layout;
      ASSERT_EQ(ReadPpsLayout(pps.data(), pps.size(), &layout.record), source.record.pixelBytes);
      EXPECT_EQ(layout.record.pixels, nullptr);
      EXPECT_EQ(layout.record.pixelBytes, 0u);
      EXPECT_EQ(layout.record.frameCount, 3);
      TestImage decoded;
      ASSERT_EQ(DecodePps(pps.data(), pps.size(), &decoded.record), source.record.pixelBytes);
      const ImageRecord& r = decoded.record;
      EXPECT_EQ(Bytes(r.pixels, r.pixels + r.pixelBytes), Expected(source.record, mode));
      // The first frame alone: the others read zero.
      TestImage first;
      // The last argument limits how many frames are decoded. The buffer and the result still have
      // the full size.
      ASSERT_EQ(DecodePps(pps.data(), pps.size(), &first.record, 1), source.record.pixelBytes);
      Bytes firstOnly = Expected(source.record, mode);
      std::fill(firstOnly.begin() + static_cast<std::ptrdiff_t>(firstOnly.size() / 3), firstOnly.end(), 0);
      EXPECT_EQ(Bytes(first.record.pixels, first.record.pixels + first.record.pixelBytes), firstOnly);
      EXPECT_EQ(r.width, 13);
      EXPECT_EQ(r.height, 7);
      ASSERT_EQ(r.frameCount, 3);
      ASSERT_NE(r.delays, nullptr);
      EXPECT_EQ(r.delays[2], 300u);
      // With an extra block the palette pointer of the decoded record holds that block, not the
      // source's palette.
      if (flags & PPS_FLAG_EXTRA_BLOCK) {
        EXPECT_EQ(std::memcmp(r.palette, extra, sizeof extra), 0);
        EXPECT_EQ(r.capWidth, -3);
        EXPECT_EQ(r.capHeight, 5);
      } else if (flags & IMAGE_FLAG_OWNS_PALETTE) {
        EXPECT_EQ(std::memcmp(r.palette, source.record.palette, 48), 0);
      }
      const bool palette = flags & (PPS_FLAG_EXTRA_BLOCK | IMAGE_FLAG_OWNS_PALETTE);
      // A palette image that is not keyed comes back with the no-key index instead of the stored
      // key.
      if (palette && !(flags & IMAGE_FLAG_KEYED)) {
        EXPECT_EQ(r.colourKey, IMAGE_NO_KEY_INDEX);
      } else {
        EXPECT_EQ(r.colourKey, 0xFF00FFu);
      }
    }
  }
}

// Walks the frame records by hand. Each has 20 bytes: flags at 0, delay at 4, the two section
// sizes at 8 and 12, and the unpacked size at 16. Both sections follow it, colour first and then
// alpha.
TEST(PpsCodec, FrameRecordsOfAnAnimation) {
  TestImage source;
  Fill(source, IMAGE_FLAG_ALPHA, 40, 30, 3);
  const Bytes pps = EncodePps(&source.record, nullptr, PPS_MODE_BEST);
  size_t at = PPS_HEADER_SIZE;
  bool xorUsed = false;
  for (int f = 0; f < 3; ++f) {
    const uint16_t frameFlags = pps[at] | (pps[at + 1] << 8);
    EXPECT_EQ(frameFlags & PPS_FRAME_ALPHA, PPS_FRAME_ALPHA);
    EXPECT_NE(frameFlags & (PPS_FRAME_RUN | PPS_FRAME_ZLIB), 0);
    // The first frame has no predecessor to be XORed with.
    if (f == 0) {
      EXPECT_EQ(frameFlags & PPS_FRAME_XOR, 0);
    }
    xorUsed |= (frameFlags & PPS_FRAME_XOR) != 0;
    EXPECT_EQ(Field32(pps, at + 4), 100u * (f + 1));
    EXPECT_EQ(Field32(pps, at + 16), 40u * 30 * 4);
    const uint32_t section1 = Field32(pps, at + 8), section2 = Field32(pps, at + 12);
    // The alpha section is a zlib stream that zlib itself reads back.
    Bytes alpha(40 * 30);
    uLongf length = alpha.size();
    // The alpha section begins after the record and the colour section, and unpacks to one byte
    // per pixel, 1200 here.
    ASSERT_EQ(uncompress(alpha.data(), &length, &pps[at + 20 + section1], section2), Z_OK);
    EXPECT_EQ(length, alpha.size());
    at += 20 + section1 + section2;
  }
  EXPECT_TRUE(xorUsed);  // frames that differ in a few pixels code smaller as deltas
  // Without cap sizes there is no trailer, so the last section ends the file.
  EXPECT_EQ(at, pps.size());
}

// Fill gave the frame a delay of 100, but an image of one frame is written with 0.
TEST(PpsCodec, SingleFrameHasNoDelayNorDelta) {
  TestImage source;
  Fill(source, IMAGE_FLAG_ALPHA, 4, 4, 1);
  const Bytes pps = EncodePps(&source.record, nullptr, PPS_MODE_RUN);
  EXPECT_EQ(Field32(pps, PPS_HEADER_SIZE + 4), 0u);
  EXPECT_EQ(pps[PPS_HEADER_SIZE] & PPS_FRAME_XOR, 0);
}

// A reserved mode carries no pixels: such a file is refused before its
// pixel buffer exists, and nothing writes one.
TEST(PpsCodec, ReservedModesAreRefused) {
  TestImage source;
  Fill(source, 0, 4, 4, 2);  // no alpha layer: the run-coded colour layer alone would decode
  Bytes pps = EncodePps(&source.record, nullptr, PPS_MODE_RUN);
  for (uint8_t mode : {0, 2, 7, 255}) {
    EXPECT_TRUE(EncodePps(&source.record, nullptr, mode).empty()) << int{mode};
    // Byte 3 of the header is the mode. The rest is a valid run-coded image, so the mode alone
    // causes the refusal.
    pps[3] = mode;
    TestImage decoded;
    EXPECT_EQ(DecodePps(pps.data(), pps.size(), &decoded.record), 0u) << int{mode};
    EXPECT_EQ(decoded.record.pixels, nullptr);
  }
}

// Covers input that is no PPS image, no input at all, and an image without frames or height; each
// must leave the record without pixels.
TEST(PpsCodec, NotPpsOrEmpty) {
  TestImage decoded;
  const Bytes notPps(64, 'x');
  EXPECT_EQ(DecodePps(notPps.data(), notPps.size(), &decoded.record), 0u);
  EXPECT_EQ(DecodePps(nullptr, 0, &decoded.record), 0u);
  TestImage empty;
  empty.record.width = 5;
  const Bytes pps = EncodePps(&empty.record, nullptr, PPS_MODE_RUN);
  EXPECT_EQ(DecodePps(pps.data(), pps.size(), &decoded.record), 0u);
  EXPECT_EQ(decoded.record.pixels, nullptr);

  TestImage shortBuffer;
  Fill(shortBuffer, 0, 4, 4, 2);
  // Two frames of 4 x 4 at 4 bytes need 128. The encoder has to check this before it reads the
  // frames.
  shortBuffer.record.pixelBytes = 40;  // less than its two frames
  EXPECT_TRUE(EncodePps(&shortBuffer.record, nullptr, PPS_MODE_RUN).empty());
}

TEST(PpsCodec, EveryTruncationIsRefused) {
  TestImage source;
  // Cap sizes add a four-byte trailer, so cuts within the last four bytes are tested as well.
  Fill(source, IMAGE_FLAG_ALPHA | PPS_FLAG_CAP_SIZES, 9, 9, 2);
  for (uint8_t mode : {PPS_MODE_RAW, PPS_MODE_RUN, PPS_MODE_BEST}) {
    const Bytes pps = EncodePps(&source.record, nullptr, mode);
    for (size_t length = 0; length < pps.size(); ++length) {
      // A copy of the exact length, so a read beyond the cut leaves the allocation and the
      // sanitizers notice it.
      const Bytes cut(pps.begin(), pps.begin() + length);
      TestImage decoded;
      EXPECT_EQ(DecodePps(cut.data(), cut.size(), &decoded.record), 0u) << "length " << length;
      EXPECT_EQ(decoded.record.pixels, nullptr);
      EXPECT_EQ(ReadPpsLayout(cut.data(), cut.size(), &decoded.record), 0u) << "length " << length;
    }
  }
}

// A zlib layer must inflate to exactly its layer's size and pass its
// Adler-32 check; streams made here by zlib itself, each put in place of the
// layer of a one-frame palette image (whose frame is that layer alone).
TEST(PpsCodec, ZlibLayersMustFillTheirLayerExactly) {
  TestImage source;
  Fill(source, IMAGE_FLAG_OWNS_PALETTE | IMAGE_FLAG_KEYED, 8, 4, 1);
  const Bytes pps = EncodePps(&source.record, nullptr, PPS_MODE_ZLIB);
  // The first frame record comes after the header and the palette of 16 three-byte colours.
  const size_t record = PPS_HEADER_SIZE + 16 * 3;
  // Makes sure that the layer is the last thing in the file, as the cases below replace everything
  // after the record.
  ASSERT_EQ(Field32(pps, record + 8), pps.size() - record - PPS_FRAME_RECORD_SIZE);
  // 8 x 4 pixels of one byte each make a layer of 32 bytes.
  const Bytes layer(source.record.pixels, source.record.pixels + 32);
  auto zlibOf = [](const Bytes& bytes, int level) {
    uLongf length = compressBound(bytes.size());
    Bytes out(length);
    EXPECT_EQ(compress2(out.data(), &length, bytes.data(), bytes.size(), level), Z_OK);
    // compress2 sets length to the bytes it used, so the spare room is cut off; otherwise the
    // stream would have a tail.
    out.resize(length);
    return out;
  };
  Bytes badAdler = zlibOf(layer, 6);
  // A zlib stream ends with its four-byte Adler-32, so this harms the checksum and not the data.
  badAdler.back() ^= 1;
  Bytes cut = zlibOf(layer, 6);
  cut.pop_back();
  Bytes plusOne = layer;
  plusOne.push_back(7);
  const struct {
    const char* what;
    Bytes stream;
    bool decodes;
  } cases[] = {
      {"another level, same bytes", zlibOf(layer, 9), true},
      {"one byte short", zlibOf(Bytes(layer.begin(), layer.end() - 1), 6), false},
      {"one byte over", zlibOf(plusOne, 6), false},
      {"checksum wrong", badAdler, false},
      {"checksum cut", cut, false},
      {"empty stream", {}, false},
  };
  for (const auto& c : cases) {
    Bytes changed(pps.begin(), pps.begin() + record + PPS_FRAME_RECORD_SIZE);
    // Writing the low byte of the section size is enough: these streams are far below 256 bytes,
    // as is the one they replace, so the upper bytes are already zero.
    changed[record + 8] = static_cast<uint8_t>(c.stream.size());
    changed.insert(changed.end(), c.stream.begin(), c.stream.end());
    TestImage decoded;
    const uint32_t bytes = DecodePps(changed.data(), changed.size(), &decoded.record);
    EXPECT_EQ(bytes, c.decodes ? 32u : 0u) << c.what;
    if (c.decodes) {
      EXPECT_EQ(Bytes(decoded.record.pixels, decoded.record.pixels + 32), layer) << c.what;
    }
  }
}

// Damaged files, hand-made and found by fuzzing: each refused, none read
// past its end (the sanitizers watch).
TEST(PpsCodec, DamagedFixturesAreRefused) {
  const auto files = FixtureFiles("bad-pps");
  // An empty or misplaced fixture folder would otherwise pass without testing anything.
  ASSERT_GE(files.size(), 10u);
  for (const auto& path : files) {
    const std::vector<uint8_t> data = ReadFixture(path);
    ASSERT_FALSE(data.empty()) << path;
    TestImage decoded;
    EXPECT_EQ(DecodePps(data.data(), data.size(), &decoded.record), 0u) << path.filename();
    EXPECT_EQ(decoded.record.pixels, nullptr);
  }
}

// The length written comes from the total size in the header, not from the buffer. A buffer
// shorter than that, or without the PPS signature, answers 0.
TEST(PpsCodec, WritePpsFileWritesWhatTheHeaderSays) {
  TestImage source;
  Fill(source, IMAGE_FLAG_ALPHA, 3, 3, 1);
  Bytes pps = EncodePps(&source.record, nullptr, PPS_MODE_BEST);
  MediaTempDir dir;
  const std::string path = (dir.Path() / "icon.pps").string();
  pps.push_back(0xEE);  // a byte beyond the image is not written
  ASSERT_EQ(WritePpsFile(pps.data(), pps.size(), path.c_str()), 1);
  pps.pop_back();
  EXPECT_EQ(ReadFixture(path), pps);

  const std::string other = (dir.Path() / "none.pps").string();
  EXPECT_EQ(WritePpsFile(pps.data(), pps.size() - 1, other.c_str()), 0);  // header claims more
  Bytes notPps = pps;
  notPps[0] = 'x';
  EXPECT_EQ(WritePpsFile(notPps.data(), notPps.size(), other.c_str()), 0);
  // Both refusals used this path, so neither may have created the file before its check.
  EXPECT_FALSE(std::filesystem::exists(other));
}

TEST(PpsCodec, HeaderFieldsAtTheirOffsets) {
  TestImage source;
  Fill(source, IMAGE_FLAG_OWNS_PALETTE | IMAGE_FLAG_KEYED | PPS_FLAG_CAP_SIZES, 5, 3, 2);
  source.record.colourKey = 7;
  const Bytes pps = EncodePps(&source.record, nullptr, PPS_MODE_RUN);
  auto field16 = [&](size_t at) { return pps[at] | (pps[at + 1] << 8); };
  EXPECT_EQ(Bytes(pps.begin(), pps.begin() + 4), (Bytes{'p', 'p', 's', PPS_MODE_RUN}));
  // Stored as they are in the record, including the bits that Fill added for delays and palette.
  EXPECT_EQ(Field32(pps, 4), source.record.flags);
  EXPECT_EQ(field16(8), 2);
  EXPECT_EQ(field16(10), 5);
  EXPECT_EQ(field16(12), 3);
  EXPECT_EQ(field16(14), 0);
  EXPECT_EQ(Field32(pps, 16), 7u);
  // One byte per pixel over both frames: 30, the unpacked size of the whole image.
  EXPECT_EQ(Field32(pps, 20), 5u * 3 * 2);
  EXPECT_EQ(field16(28), 16);
  EXPECT_EQ(field16(30), 0);
  // The palette follows the header; the first frame record follows it.
  EXPECT_EQ(std::memcmp(&pps[32], source.record.palette, 48), 0);
  // The whole flag word is compared, so a run-coded palette frame without alpha or delta carries
  // this flag and no other. Its offset is 32 for the header plus 48 for the palette.
  EXPECT_EQ(field16(32 + 48), PPS_FRAME_PALETTE);
  // The trailer: capWidth in the high half, capHeight in the low one.
  EXPECT_EQ(Field32(pps, pps.size() - 4), 0xFFFD0005u);
}
