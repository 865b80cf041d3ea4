/*
 * Checks CompressBuffer and UncompressBuffer against zlib itself in both directions, then the
 * failures. The caller of UncompressBuffer gives the room for the output, and the vector ends up
 * with just the bytes produced, or empty in the failures where it is checked.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "engine/core/ZlibBuffer.h"

namespace {

std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(random());
  return out;
}

TEST(ZlibBuffer, RoundTripsTextRandomAndEmptyData) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "replay body line " + std::to_string(i) + "\n";
  const std::vector<std::vector<uint8_t>> inputs = {
      std::vector<uint8_t>(text.begin(), text.end()),
      RandomBytes(10000, 1),  // incompressible: output longer than input
      RandomBytes(1, 2),
      {},
  };
  for (const auto& input : inputs) {
    std::vector<uint8_t> packed = CompressBuffer(input.data(), input.size());
    // Even empty input gives a stream, since zlib writes a header and a check value around no
    // data.
    ASSERT_FALSE(packed.empty());
    // zlib itself reads our stream back.
    std::vector<uint8_t> check(input.size() + 1);
    // On entry this is the room, on return the bytes written; the spare byte lets an output one
    // byte too long show up in the size.
    uLongf checkSize = check.size();
    ASSERT_EQ(uncompress(check.data(), &checkSize, packed.data(), packed.size()), Z_OK);
    ASSERT_EQ(checkSize, input.size());

    std::vector<uint8_t> out;
    ASSERT_EQ(UncompressBuffer(out, input.size(), packed.data(), packed.size()), Z_OK);
    EXPECT_EQ(out, input);
  }
}

TEST(ZlibBuffer, ReadsStreamsMadeByZlib) {
  std::string text(5000, 'a');
  std::vector<uint8_t> packed(compressBound(text.size()));
  // compress2 lowers this from the worst-case bound to the stream's real length, so packedSize,
  // not packed.size(), is passed on below.
  uLongf packedSize = packed.size();
  ASSERT_EQ(compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9), Z_OK);
  std::vector<uint8_t> out;
  // A larger size than needed: cut to the bytes produced.
  ASSERT_EQ(UncompressBuffer(out, 8000, packed.data(), packedSize), Z_OK);
  EXPECT_EQ(std::string(out.begin(), out.end()), text);
}

TEST(ZlibBuffer, FailuresAreReported) {
  std::string text(1000, 'b');
  std::vector<uint8_t> packed = CompressBuffer(text.data(), text.size());
  // Filled beforehand, so that the empty checks prove a failure clears what was there.
  std::vector<uint8_t> out{1, 2, 3};

  // One byte short of the 1000 the stream holds.
  EXPECT_EQ(UncompressBuffer(out, 999, packed.data(), packed.size()), Z_BUF_ERROR);  // too small
  EXPECT_TRUE(out.empty());

  std::vector<uint8_t> damaged = packed;
  damaged.back() ^= 0x01;  // the data whole, only its Adler-32 check wrong
  EXPECT_EQ(UncompressBuffer(out, 1000, damaged.data(), damaged.size()), Z_DATA_ERROR);
  EXPECT_TRUE(out.empty());
  damaged = packed;
  damaged[damaged.size() / 2] ^= 0xFF;
  damaged.back() ^= 0xFF;  // the Adler-32 check
  // Which error the flipped middle byte brings depends on what it encodes, so any failure will do.
  EXPECT_NE(UncompressBuffer(out, 1000, damaged.data(), damaged.size()), Z_OK);
  EXPECT_TRUE(out.empty());

  EXPECT_NE(UncompressBuffer(out, 1000, packed.data(), packed.size() / 2), Z_OK);  // cut short
  const char garbage[] = "not a zlib stream";
  // The first byte, 0x6E, has 14 in its low four bits where a zlib header has 8 for deflate, so
  // the header is refused.
  EXPECT_EQ(UncompressBuffer(out, 1000, garbage, sizeof garbage), Z_DATA_ERROR);
  EXPECT_NE(UncompressBuffer(out, 1000, nullptr, 0), Z_OK);
}

}  // namespace
