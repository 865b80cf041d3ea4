/*
 * Synthesises the program's short chimes as complete wave files in memory, all of them on the
 * first lookup, and keeps them for later lookups. A play request goes to one shared player, which
 * finds the file by id, opens the device when it isn't open yet, makes a stream the first time an
 * id is played and replays that stream afterwards. The player's mutex serialises play requests,
 * while the table of files relies on the one-time initialisation of function statics.
 */
#include "shell/app/SoundResources.h"

#include <array>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/AudioDevice.h"

namespace shell {

namespace {

constexpr uint32_t SAMPLE_RATE = 22050;
constexpr double PI = 3.14159265358979323846;

struct Chime {
  double firstHz;
  double secondHz;  // 0: one note only
  int noteMs;
};

// One chime per id: distinct pitches so that each prompt is told apart.
constexpr std::array<Chime, SOUND_RESOURCE_LAST - SOUND_RESOURCE_FIRST + 1> chimes = {{
    {880.0, 0.0, 120},
    {660.0, 880.0, 90},
    {523.25, 659.25, 110},
    {440.0, 330.0, 120},
    {987.77, 1318.5, 70},
    {392.0, 0.0, 200},
}};

// Low byte first, as wave files need on any host: 22050 is 0x5622 and is written as 0x22, 0x56.
void Put16(std::vector<uint8_t>& file, uint16_t value) {
  file.push_back(uint8_t(value));
  file.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& file, uint32_t value) {
  Put16(file, uint16_t(value));
  Put16(file, uint16_t(value >> 16));
}

void PutTag(std::vector<uint8_t>& file, const char (&tag)[5]) { file.insert(file.end(), tag, tag + 4); }

// A sine note with a short attack and a decaying tail, so it does not click.
void AppendNote(std::vector<int16_t>& samples, double hz, int ms) {
  const uint32_t count = SAMPLE_RATE * uint32_t(ms) / 1000;
  // The attack is 110 samples, about 5 ms. A 120 ms note has 2646 samples, and its decay ends near
  // exp(-4), so the amplitude falls from below 9000 to about 165, well within 16 bits.
  const uint32_t attack = SAMPLE_RATE / 200;
  for (uint32_t i = 0; i < count; ++i) {
    const double t = double(i) / SAMPLE_RATE;
    const double envelope = (i < attack ? double(i) / attack : 1.0) * std::exp(-4.0 * double(i) / count);
    samples.push_back(int16_t(std::lround(9000.0 * envelope * std::sin(2.0 * PI * hz * t))));
  }
}

std::vector<uint8_t> MakeWaveFile(const std::vector<int16_t>& samples) {
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  std::vector<uint8_t> file;
  file.reserve(44 + dataBytes);
  PutTag(file, "RIFF");
  // The RIFF size leaves out the tag and the size field itself: 44 header bytes less 8 is 36. A
  // 120 ms note has 5292 data bytes, so 5328 is written here.
  Put32(file, 36 + dataBytes);
  PutTag(file, "WAVE");
  PutTag(file, "fmt ");
  Put32(file, 16);
  Put16(file, 1);  // PCM
  Put16(file, 1);  // mono
  Put32(file, SAMPLE_RATE);
  Put32(file, SAMPLE_RATE * 2);
  Put16(file, 2);
  Put16(file, 16);
  PutTag(file, "data");
  Put32(file, dataBytes);
  for (int16_t sample : samples) Put16(file, uint16_t(sample));
  return file;
}

std::vector<uint8_t> MakeChime(const Chime& chime) {
  std::vector<int16_t> samples;
  AppendNote(samples, chime.firstHz, chime.noteMs);
  if (chime.secondHz > 0) AppendNote(samples, chime.secondHz, chime.noteMs);
  return MakeWaveFile(samples);
}

// The device and the streams made from the resources, one per id.
class ResourceSoundPlayer {
 public:
  bool Play(int id) {
    std::lock_guard<std::mutex> guard(mutex_);
    const std::vector<uint8_t>& file = FindSoundResource(id);
    if (file.empty()) return false;
    if (!device_.IsOpen() && !device_.Init()) return false;
    uint32_t& stream = streams_[id];
    // Zero stands for "no stream", so a failed creation leaves zero in the map and the next call
    // for this id tries again.
    if (stream == 0) stream = device_.CreateStream(file.data(), uint32_t(file.size()));
    return stream != 0 && device_.Play(stream, true);
  }

 private:
  std::mutex mutex_;
  AudioDevice device_;
  std::map<int, uint32_t> streams_;
};

}  // namespace

const std::vector<uint8_t>& FindSoundResource(int id) {
  static const std::vector<uint8_t> none;
  static const auto files = [] {
    std::array<std::vector<uint8_t>, chimes.size()> made;
    for (size_t i = 0; i < chimes.size(); ++i) made[i] = MakeChime(chimes[i]);
    return made;
  }();
  if (id < SOUND_RESOURCE_FIRST || id > SOUND_RESOURCE_LAST) return none;
  return files[size_t(id - SOUND_RESOURCE_FIRST)];
}

bool PlaySoundFromResource(int id, unsigned /*flags: always asynchronous, never a default sound*/) {
  static ResourceSoundPlayer player;
  return player.Play(id);
}

}  // namespace shell
