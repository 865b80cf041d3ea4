#pragma once
// Sound files written by the tests themselves: mono 16-bit PCM wave files and
// standard MIDI files from raw track bodies.

#include <cstdint>
#include <vector>

namespace test_sound {

// frames samples of value at rate Hz.
inline std::vector<uint8_t> MakeWave(uint32_t frames, int16_t value, uint32_t rate = 44100) {
  const uint32_t dataBytes = frames * 2;
  std::vector<uint8_t> file;
  file.reserve(44 + dataBytes);
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) file.push_back(uint8_t(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    file.push_back(uint8_t(v));
    file.push_back(uint8_t(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) file.push_back(uint8_t(t[i]));
  };
  tag("RIFF");
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(rate);
  put32(rate * 2);
  put16(2);
  put16(16);
  tag("data");
  put32(dataBytes);
  for (uint32_t i = 0; i < frames; ++i) put16(uint16_t(value));
  return file;
}

// A format 1 file (format 0 with one track is read the same way) holding
// the given track bodies as they are.
inline std::vector<uint8_t> MakeSmf(const std::vector<std::vector<uint8_t>>& tracks, uint16_t division = 96) {
  std::vector<uint8_t> file = {'M',
                               'T',
                               'h',
                               'd',
                               0,
                               0,
                               0,
                               6,
                               0,
                               1,
                               0,
                               uint8_t(tracks.size()),
                               uint8_t(division >> 8),
                               uint8_t(division)};
  for (const auto& body : tracks) {
    const uint32_t n = uint32_t(body.size());
    file.insert(file.end(),
                {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    file.insert(file.end(), body.begin(), body.end());
  }
  return file;
}

}  // namespace test_sound
