// Decoding a 256 x 256 eight-frame animation with a little change between
// frames, in each coding mode a skin may use.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/media/PpsCodec.h"

namespace {

std::vector<uint8_t> EncodedAnimation(uint8_t mode) {
  constexpr uint16_t kSide = 256, kFrames = 8;
  ImageRecord record;
  record.width = kSide;
  record.height = kSide;
  record.frameCount = kFrames;
  record.flags = IMAGE_FLAG_ALPHA;
  record.pixelBytes = kSide * kSide * 4 * kFrames;
  std::vector<uint8_t> pixels(record.pixelBytes);
  // The fixed seed gives each mode the same pixels to decode.
  std::mt19937 random(1);
  const size_t frameSize = size_t{kSide} * kSide * 4;
  // Of every 256 bytes the first 64 are random and the other 192 are 0x80, so a frame has both
  // noise and long runs.
  for (size_t i = 0; i < frameSize; ++i) pixels[i] = (i / 64) % 4 ? 0x80 : static_cast<uint8_t>(random());
  for (size_t f = 1; f < kFrames; ++f) {
    std::copy(pixels.begin() + (f - 1) * frameSize, pixels.begin() + f * frameSize, pixels.begin() + f * frameSize);
    // At most 500 of a frame's 262144 bytes differ from the frame before: a byte picked twice is
    // flipped back.
    for (int k = 0; k < 500; ++k) pixels[f * frameSize + random() % frameSize] ^= 0x33;
  }
  // Borrowed from the vector, so this record is not given to ImageRecord::Free.
  record.pixels = pixels.data();
  return EncodePps(&record, nullptr, mode);
}

void BM_DecodePps(benchmark::State& state) {
  const std::vector<uint8_t> pps = EncodedAnimation(static_cast<uint8_t>(state.range(0)));
  for (auto _ : state) {
    ImageRecord out;
    benchmark::DoNotOptimize(DecodePps(pps.data(), pps.size(), &out));
    ImageRecord::Free(&out);
  }
  // Counts decoded pixel bytes, 2 MiB a pass, so the modes compare whatever their encoded size.
  state.SetBytesProcessed(state.iterations() * 256 * 256 * 4 * 8);
}

}  // namespace

BENCHMARK(BM_DecodePps)->Arg(PPS_MODE_RAW)->Arg(PPS_MODE_RUN)->Arg(PPS_MODE_ZLIB)->Arg(PPS_MODE_BEST);
