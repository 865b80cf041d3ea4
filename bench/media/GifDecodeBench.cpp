// Decoding an animated GIF of 1,000 frames of 64 x 64, each drawn whole with
// a moving pattern: the most frames of that size an animation's budget
// takes. peak_MiB is what one decode adds to the resident size at its peak.
// And one of 1,000 frames of 512 x 512 on a 1 x 1 screen, past the budget
// of the frames' own pixels: refused is 1 when it was.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/media/ImageFileDecoder.h"
#include "tests/engine_media/BoundedChild.h"
#include "tests/engine_media/GifWriter.h"

namespace {

void BM_DecodeGif64x64x1000(benchmark::State& state) {
  const std::vector<uint8_t> gif = EncodeGif(64, 64, 64, 64, 1000, [](uint32_t frame, int x, int y) {
    return static_cast<uint8_t>((x / 4 + y / 4 + frame) % 4);
  });
  auto decode = [&] {
    ImageRecord record;
    const bool decoded = DecodeImageFile(gif.data(), gif.size(), ImageFileFormat::Gif, &record);
    ImageRecord::Free(&record);
    return decoded ? 0 : 1;
  };
  // Once, in a child of the process before it decoded anything: the
  // allocator keeps freed pages for later decodes, shared with a child.
  static const ChildRun once = RunBounded(decode, std::chrono::seconds(60));
  if (!once.finished || once.exitCode != 0) state.SkipWithError("refused");
  for (auto _ : state) {
    benchmark::DoNotOptimize(decode());
  }
  state.counters["peak_MiB"] = static_cast<double>(once.addedPeakBytes) / (1 << 20);
  state.counters["file_KiB"] = static_cast<double>(gif.size()) / 1024;
  state.SetItemsProcessed(state.iterations() * 64 * 64 * 1000);
}

void BM_DecodeGifOfFramesPastItsScreen(benchmark::State& state) {
  const std::vector<uint8_t> gif =
      RepeatFrame(EncodeGif(1, 1, 512, 512, 1, [](uint32_t, int, int) { return uint8_t{1}; }), 1000);
  bool decoded = false;
  for (auto _ : state) {
    ImageRecord record;
    decoded = DecodeImageFile(gif.data(), gif.size(), ImageFileFormat::Gif, &record);
    ImageRecord::Free(&record);
  }
  state.counters["refused"] = decoded ? 0 : 1;
  state.counters["file_KiB"] = static_cast<double>(gif.size()) / 1024;
}

}  // namespace

BENCHMARK(BM_DecodeGif64x64x1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeGifOfFramesPastItsScreen)->Unit(benchmark::kMicrosecond);
