/*
 * Makes the sounds and music of a skin in memory. Tones are computed sample by sample into 16-bit
 * mono wave files, melodies become MIDI files with one track, and speech comes from espeak-ng and
 * sox run as child processes. Tones and melodies share one note reader, which takes the pitch as
 * hertz for the first and as a key number for the second. On failure the drawing functions return
 * an empty vector and put a message with the entry's line in error.
 */
#include "tools/skingen/SkinSound.h"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include "platform/LittleEndian.h"
#include "platform/TextEncoding.h"

// POSIX leaves this declaration to the program; RunTool passes it on so that the tools inherit
// this process's environment.
extern char** environ;

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Note {
  double frequency;
  int ms;
};

// Notes of "pitch:ms" (pitch at most highest, 0 a rest), each at most 5 s.
bool ParseNotes(const std::string& text, double highest, std::vector<Note>* notes) {
  size_t start = 0;
  while (start < text.size()) {
    // min turns npos into the end of the text, so the last note needs no comma. "988:140,0:50"
    // gives a note of 140 ms and a rest of 50 ms; an empty part between two commas fails.
    const size_t comma = std::min(text.find(',', start), text.size());
    double frequency = 0;
    int ms = 0;
    if (std::sscanf(text.substr(start, comma - start).c_str(), "%lf:%d", &frequency, &ms) != 2 || ms <= 0 ||
        ms > 5000 || frequency < 0 || frequency > highest) {
      return false;
    }
    notes->push_back({frequency, ms});
    start = comma + 1;
  }
  // An empty text is a failure too, which is how a missing notes option gets reported.
  return !notes->empty();
}

// One sample of a note t seconds after it began.
double Voice(const std::string& wave, double frequency, double t, double length) {
  // Rises from 0 to full in 4 ms, about 88 samples, because a sudden start would be heard as a
  // click.
  const double attack = std::min(1.0, t / 0.004);
  const double phase = 2 * kPi * frequency * t;
  if (wave == "click") return attack * std::exp(-t * 90) * std::sin(phase);
  if (wave == "bell") {
    const double decay = std::exp(-t * 4.5);
    // The two upper partials fade faster than the base tone. Their weights 1, 0.45 and 0.25 add up
    // to 1.7, so the division keeps the result within -1..1.
    return attack * decay * (std::sin(phase) + 0.45 * std::sin(2.0 * phase) * std::exp(-t * 6) +
                             0.25 * std::sin(3.01 * phase) * std::exp(-t * 9)) / 1.7;
  }
  // sine: held, then a short release at the end of the note.
  const double release = std::min(1.0, (length - t) / 0.03);
  // Any wave name but click and bell ends up here. The release falls in a line to 0 over the last
  // 30 ms.
  return attack * std::max(release, 0.0) * std::exp(-t * 2.0) * std::sin(phase);
}

std::string LineOf(const SkinEntry& entry) { return "line " + std::to_string(entry.line) + ": "; }

// Runs a tool with these arguments (no shell) and waits for it; true when it
// ended with status 0.
bool RunTool(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers refer to the strings in argv, which outlive the call; the cast only satisfies the
  // signature of posix_spawnp.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  int status = 0;
  // A tool that could not be executed may show up only here, as exit status 127. One ended by a
  // signal counts as failed too.
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A word spoken in Mandarin by espeak-ng, resampled to the skin's rate and
// trimmed of the silence around it by sox. A tile's word serves its four
// copies, so each spoken text is made once.
std::vector<uint8_t> Speak(const std::string& utf8, bool female, std::string* error) {
  static std::map<std::pair<std::string, bool>, std::vector<uint8_t>> spoken;
  const auto key = std::make_pair(utf8, female);
  if (const auto found = spoken.find(key); found != spoken.end()) return found->second;
  std::string folder = (std::filesystem::temp_directory_path() / "skingen-XXXXXX").string();
  // mkdtemp writes the final name into folder itself, so the file paths must be built after it.
  if (mkdtemp(folder.data()) == nullptr) {
    *error = "no temporary folder for the speech tools";
    return {};
  }
  const std::string raw = folder + "/raw.wav", trimmed = folder + "/trimmed.wav";
  const std::string rate = std::to_string(kRate);
  std::vector<uint8_t> wave;
  // The "--" keeps a text that begins with a dash from being read as an option. In the sox call,
  // silence trims only the start of the sound, so the wave is reversed, trimmed again and reversed
  // back to clean its end as well.
  if (!RunTool({"espeak-ng", "-v", female ? "cmn+f3" : "cmn", "-s", "190", "-w", raw, "--", utf8})) {
    *error = "espeak-ng could not speak \"" + utf8 + "\" (is it installed?)";
  } else if (!RunTool({"sox", raw, "-r", rate, "-c", "1", "-b", "16", trimmed, "silence", "1", "0.01", "0.5%",
                       "reverse", "silence", "1", "0.01", "0.5%", "reverse"})) {
    *error = "sox could not trim \"" + utf8 + "\" (is it installed?)";
  } else {
    std::ifstream in(trimmed, std::ios::binary);
    wave.assign(std::istreambuf_iterator<char>(in), {});
    if (wave.empty()) *error = "the speech tools left no sound for \"" + utf8 + "\"";
  }
  std::error_code ignored;
  // Runs after success and failure alike; with the error code, a folder that cannot be removed
  // does not throw or cost the finished wave.
  std::filesystem::remove_all(folder, ignored);
  // Only successes are kept, so a word that failed is tried again at the next call.
  if (!wave.empty()) spoken[key] = wave;
  return wave;
}

std::vector<uint8_t> DrawSpeech(const SkinEntry& entry, std::string* error) {
  const std::string voice = entry.Option("voice", "male");
  // Options hold GBK, while the speech tool is given UTF-8.
  const std::optional<std::string> text = platform::GbkToUtf8(entry.Option("text"));
  if ((voice != "male" && voice != "female") || !text || text->empty()) {
    *error = LineOf(entry) + "speech needs text=\"...\" and voice=male|female";
    return {};
  }
  std::vector<uint8_t> wave = Speak(*text, voice == "female", error);
  // Speak does not know the entry, so its line is put before the message here.
  if (wave.empty()) *error = LineOf(entry) + *error;
  return wave;
}

void AppendBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A MIDI delta time: seven bits a byte, the high bit on all but the last.
void AppendVariableLength(std::vector<uint8_t>& out, uint32_t v) {
  // Five groups of seven bits hold any 32-bit value. The groups are collected lowest first and
  // written in reverse: 200 becomes 0x81 0x48.
  uint8_t bytes[5];
  int n = 0;
  do {
    bytes[n++] = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v != 0);
  while (n > 1) out.push_back(bytes[--n] | 0x80);
  out.push_back(bytes[0]);
}

}  // namespace

std::vector<uint8_t> DrawSkinMusic(const SkinEntry& entry, std::string* error) {
  std::vector<Note> notes;
  if (!ParseNotes(entry.Option("notes"), 127, &notes)) {
    *error = LineOf(entry) + "notes are key:ms,key:ms... (MIDI keys 0-127)";
    return {};
  }
  const int program = std::clamp(entry.IntOption("program", 0), 0, 127);
  // The lower limit of 1 keeps the velocity above 0, since MIDI reads a note-on with velocity 0 as
  // a note-off. The default 70 gives 88.
  const int velocity = std::clamp(entry.IntOption("volume", 70), 1, 100) * 127 / 100;
  // 500 ticks a quarter note of 500,000 us: a tick is a millisecond.
  std::vector<uint8_t> track;
  AppendVariableLength(track, 0);
  track.insert(track.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
  AppendVariableLength(track, 0);
  track.insert(track.end(), {0xC0, static_cast<uint8_t>(program)});
  uint32_t rest = 0;
  for (const Note& note : notes) {
    if (note.frequency == 0) {
      // Rests write no event; they add up and become the delta time of the next one.
      // "60:200,0:100,64:200" writes the delta times 0, 200, 100 and 200 for its notes.
      rest += static_cast<uint32_t>(note.ms);
      continue;
    }
    const auto key = static_cast<uint8_t>(note.frequency);
    AppendVariableLength(track, rest);
    track.insert(track.end(), {0x90, key, static_cast<uint8_t>(velocity)});
    AppendVariableLength(track, static_cast<uint32_t>(note.ms));
    track.insert(track.end(), {0x80, key, 0x40});
    rest = 0;
  }
  // A rest at the end of the melody is kept as the delay before the end-of-track event.
  AppendVariableLength(track, rest);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xF4};
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  AppendBe32(out, static_cast<uint32_t>(track.size()));
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

std::vector<uint8_t> DrawSkinSound(const SkinEntry& entry, std::string* error) {
  if (entry.kind == "speech") return DrawSpeech(entry, error);
  std::vector<Note> notes;
  if (!ParseNotes(entry.Option("notes"), 10000, &notes)) {
    *error = LineOf(entry) + "notes are freq:ms,freq:ms...";
    return {};
  }
  const std::string wave = entry.Option("wave", "sine");
  const double volume = std::clamp(entry.IntOption("volume", 50), 0, 100) / 100.0;
  std::vector<int16_t> samples;
  for (const Note& note : notes) {
    // 140 ms gives 3087 samples; the fraction of a sample is dropped.
    const int count = note.ms * kRate / 1000;
    const double length = note.ms / 1000.0;
    for (int i = 0; i < count; ++i) {
      const double value = note.frequency > 0 ? Voice(wave, note.frequency, i / double(kRate), length) : 0.0;
      // The clamp comes before the scaling, so a sample cannot leave the 16-bit range and wrap
      // around.
      samples.push_back(static_cast<int16_t>(std::lround(std::clamp(value * volume, -1.0, 1.0) * 32767)));
    }
  }
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
  // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
  // data header make 36.
  platform::AppendLe32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  platform::AppendLe32(out, 16);
  platform::AppendLe16(out, 1);  // PCM
  platform::AppendLe16(out, 1);  // mono
  platform::AppendLe32(out, kRate);
  // Bytes a second, then bytes a sample and bits a sample; all three must agree with the 16-bit
  // mono data.
  platform::AppendLe32(out, kRate * 2);
  platform::AppendLe16(out, 2);
  platform::AppendLe16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  platform::AppendLe32(out, dataBytes);
  for (int16_t sample : samples) platform::AppendLe16(out, static_cast<uint16_t>(sample));
  return out;
}
