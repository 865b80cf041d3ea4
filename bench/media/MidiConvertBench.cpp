// Converting a whole song of 65536 notes spread over 1 to 65535 tracks: the
// merge costs log(tracks) per event, so the time grows slowly with the count.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/media/MidiSongConverter.h"

namespace {

std::vector<uint8_t> SongWithTracks(uint32_t trackCount) {
  constexpr uint32_t kNotes = 65536;
  // A format 1 header, big-endian, with 96 ticks to the quarter note. The track count has two
  // bytes, so 65535 is the most it can hold.
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1,
                               uint8_t(trackCount >> 8), uint8_t(trackCount), 0, 96};
  for (uint32_t t = 0; t < trackCount; ++t) {
    std::vector<uint8_t> body;
    // Deals the notes out in turn: of 65535 tracks, track 0 gets notes 0 and 65535, the others one
    // each. Each delta time is zero, so the notes all fall on tick 0.
    for (uint32_t n = t; n < kNotes; n += trackCount) {
      body.insert(body.end(), {0x00, 0x90, uint8_t(n % 128), 0x40});
    }
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    const uint32_t size = uint32_t(body.size());
    file.insert(file.end(), {'M', 'T', 'r', 'k', uint8_t(size >> 24), uint8_t(size >> 16),
                             uint8_t(size >> 8), uint8_t(size)});
    file.insert(file.end(), body.begin(), body.end());
  }
  return file;
}

void BM_ConvertWholeSong(benchmark::State& state) {
  const std::vector<uint8_t> file = SongWithTracks(uint32_t(state.range(0)));
  MidiSongConverter converter;
  converter.Parse(file);
  MidiStreamBuffer buffer;
  for (auto _ : state) {
    converter.Rewind();
    // The reset flag goes with the first call only: exchange passes it on and leaves 0 for the
    // calls that follow. Any result but OK ends the pass.
    uint32_t flags = MIDI_CONVERT_RESET;
    do {
      buffer.Reset();
    } while (converter.ConvertToBuffer(std::exchange(flags, 0), buffer) == MIDI_CONVERT_OK);
  }
  state.SetItemsProcessed(state.iterations() * 65536);
}
BENCHMARK(BM_ConvertWholeSong)->Arg(1)->Arg(16)->Arg(256)->Arg(4096)->Arg(65535)->Unit(benchmark::kMillisecond);

}  // namespace
