// Parses a MIDI file and converts it to stream buffers to the end, once
// straight through and once looped for a few passes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/media/MidiSongConverter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MidiSongConverter converter([](uint32_t, const char*) {});
  if (!converter.Parse(std::vector<uint8_t>(data, data + size))) return 0;
  MidiStreamBuffer buffer;
  for (bool looped : {false, true}) {
    converter.Rewind();
    converter.SetLooped(looped);
    converter.RequestTempo();
    uint32_t flags = MIDI_CONVERT_RESET;
    for (int i = 0; i < 2000; ++i, flags = 0) {
      buffer.Reset();
      if (converter.ConvertToBuffer(flags, buffer) != MIDI_CONVERT_OK) break;
      if (buffer.bytesRecorded > buffer.maxLength) __builtin_trap();
    }
  }
  return 0;
}
