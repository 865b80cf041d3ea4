#include "tools/skingen/SkinSound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/LittleEndian.h"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Note {
  double frequency;
  int ms;
};

bool ParseNotes(const std::string& text, std::vector<Note>* notes) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    double frequency = 0;
    int ms = 0;
    if (std::sscanf(text.substr(start, comma - start).c_str(), "%lf:%d", &frequency, &ms) != 2 || ms <= 0 ||
        ms > 5000 || frequency < 0 || frequency > 10000) {
      return false;
    }
    notes->push_back({frequency, ms});
    start = comma + 1;
  }
  return !notes->empty();
}

// One sample of a note t seconds after it began.
double Voice(const std::string& wave, double frequency, double t, double length) {
  const double attack = std::min(1.0, t / 0.004);
  const double phase = 2 * kPi * frequency * t;
  if (wave == "click") return attack * std::exp(-t * 90) * std::sin(phase);
  if (wave == "bell") {
    const double decay = std::exp(-t * 4.5);
    return attack * decay * (std::sin(phase) + 0.45 * std::sin(2.0 * phase) * std::exp(-t * 6) +
                             0.25 * std::sin(3.01 * phase) * std::exp(-t * 9)) / 1.7;
  }
  // sine: held, then a short release at the end of the note.
  const double release = std::min(1.0, (length - t) / 0.03);
  return attack * std::max(release, 0.0) * std::exp(-t * 2.0) * std::sin(phase);
}

}  // namespace

std::vector<uint8_t> DrawSkinSound(const SkinEntry& entry, std::string* error) {
  std::vector<Note> notes;
  if (!ParseNotes(entry.Option("notes"), &notes)) {
    *error = "line " + std::to_string(entry.line) + ": notes are freq:ms,freq:ms...";
    return {};
  }
  const std::string wave = entry.Option("wave", "sine");
  const double volume = std::clamp(entry.IntOption("volume", 50), 0, 100) / 100.0;
  std::vector<int16_t> samples;
  for (const Note& note : notes) {
    const int count = note.ms * kRate / 1000;
    const double length = note.ms / 1000.0;
    for (int i = 0; i < count; ++i) {
      const double value = note.frequency > 0 ? Voice(wave, note.frequency, i / double(kRate), length) : 0.0;
      samples.push_back(static_cast<int16_t>(std::lround(std::clamp(value * volume, -1.0, 1.0) * 32767)));
    }
  }
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
  platform::AppendLe32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  platform::AppendLe32(out, 16);
  platform::AppendLe16(out, 1);  // PCM
  platform::AppendLe16(out, 1);  // mono
  platform::AppendLe32(out, kRate);
  platform::AppendLe32(out, kRate * 2);
  platform::AppendLe16(out, 2);
  platform::AppendLe16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  platform::AppendLe32(out, dataBytes);
  for (int16_t sample : samples) platform::AppendLe16(out, static_cast<uint16_t>(sample));
  return out;
}
