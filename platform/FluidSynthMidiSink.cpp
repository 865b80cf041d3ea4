/*
 * Plays MIDI short messages through libfluidsynth, which is loaded at run time, and mixes the
 * sound into a caller's buffer. Create finds a SoundFont, binds the library, builds settings and
 * synthesiser and hands both to the sink, which frees them. After that ShortMessage and
 * AllNotesOff change the synthesiser's state, and AddTo renders the next stretch of sound from
 * that state. When a step of the set-up fails, Create answers null and the program goes without
 * MIDI music.
 */
#include "platform/FluidSynthMidiSink.h"

#include <fluidsynth.h>
#include <sys/stat.h>

#include "platform/SharedLibrary.h"

// The synthesiser's functions the sink calls; its library (and the sound
// servers' and sound files' libraries it pulls in) loads with the first MIDI
// song that finds a SoundFont.
struct FluidSynthApi {
  decltype(&fluid_set_log_function) setLogFunction;
  decltype(&new_fluid_settings) newSettings;
  decltype(&fluid_settings_setnum) settingsSetnum;
  decltype(&delete_fluid_settings) deleteSettings;
  decltype(&new_fluid_synth) newSynth;
  decltype(&delete_fluid_synth) deleteSynth;
  decltype(&fluid_synth_sfload) sfload;
  decltype(&fluid_synth_set_gain) setGain;
  decltype(&fluid_synth_noteon) noteon;
  decltype(&fluid_synth_noteoff) noteoff;
  decltype(&fluid_synth_key_pressure) keyPressure;
  decltype(&fluid_synth_cc) cc;
  decltype(&fluid_synth_program_change) programChange;
  decltype(&fluid_synth_channel_pressure) channelPressure;
  decltype(&fluid_synth_pitch_bend) pitchBend;
  decltype(&fluid_synth_all_sounds_off) allSoundsOff;
  decltype(&fluid_synth_write_float) writeFloat;
};

namespace {

// The most frames rendered in one go; AddTo splits longer requests.
constexpr int kScratchFrames = 1024;
constexpr float kSynthGain = 0.4f;  // General MIDI songs mixed beside the sound effects

// SoundFonts of the system's General MIDI packages, the configured default first.
const char* const kSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf3/default-GM.sf3",
};

// Null when the library or one of its functions is missing: no MIDI music then.
const FluidSynthApi* FluidSynth() {
  // Runs once, on the first call. A failure is kept as well: later calls get the same null without
  // another try.
  static const FluidSynthApi* const loaded = []() -> const FluidSynthApi* {
    // Static, so the library object lives as long as the function pointers bound from it.
    static SharedLibrary library("libfluidsynth.so.3", "MIDI music");
    static FluidSynthApi api;
    // The chain stops at the first missing function; the half-filled table is then not handed out.
    const bool bound =
        library.Bind(api.setLogFunction, "fluid_set_log_function") &&
        library.Bind(api.newSettings, "new_fluid_settings") &&
        library.Bind(api.settingsSetnum, "fluid_settings_setnum") &&
        library.Bind(api.deleteSettings, "delete_fluid_settings") && library.Bind(api.newSynth, "new_fluid_synth") &&
        library.Bind(api.deleteSynth, "delete_fluid_synth") && library.Bind(api.sfload, "fluid_synth_sfload") &&
        library.Bind(api.setGain, "fluid_synth_set_gain") && library.Bind(api.noteon, "fluid_synth_noteon") &&
        library.Bind(api.noteoff, "fluid_synth_noteoff") && library.Bind(api.keyPressure, "fluid_synth_key_pressure") &&
        library.Bind(api.cc, "fluid_synth_cc") && library.Bind(api.programChange, "fluid_synth_program_change") &&
        library.Bind(api.channelPressure, "fluid_synth_channel_pressure") &&
        library.Bind(api.pitchBend, "fluid_synth_pitch_bend") &&
        library.Bind(api.allSoundsOff, "fluid_synth_all_sounds_off") &&
        library.Bind(api.writeFloat, "fluid_synth_write_float");
    return bound ? &api : nullptr;
  }();
  return loaded;
}

const char* FindSoundFont() {
  for (const char* path : kSoundFonts) {
    struct stat info {};
    // stat follows links, so a default font that links to a regular file counts. The first path
    // that fits wins.
    if (stat(path, &info) == 0 && S_ISREG(info.st_mode)) return path;
  }
  return nullptr;
}

// A null handler makes the library drop messages of that level. The setting holds for the whole
// library, not for one synthesiser.
void QuietLogs(const FluidSynthApi& fluid) {
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid.setLogFunction(level, nullptr, nullptr);
}

}  // namespace

std::unique_ptr<FluidSynthMidiSink> FluidSynthMidiSink::Create(double sampleRate) {
  const char* soundFont = FindSoundFont();
  // Without a SoundFont the library is not even loaded.
  const FluidSynthApi* fluid = soundFont ? FluidSynth() : nullptr;
  if (!fluid) return nullptr;
  QuietLogs(*fluid);
  fluid_settings_t* settings = fluid->newSettings();
  if (!settings) return nullptr;
  // Has to come before newSynth, which takes the sample rate from the settings as it starts.
  fluid->settingsSetnum(settings, "synth.sample-rate", sampleRate);
  fluid_synth_t* synth = fluid->newSynth(settings);
  if (!synth) {
    fluid->deleteSettings(settings);
    return nullptr;
  }
  // From here the sink owns both objects, so the return after a failed font load frees them
  // through its destructor.
  std::unique_ptr<FluidSynthMidiSink> sink(new FluidSynthMidiSink(*fluid, settings, synth));
  // The 1 resets the channels' presets, so that they take their programs from the font just
  // loaded.
  if (fluid->sfload(synth, soundFont, 1) == FLUID_FAILED) return nullptr;
  fluid->setGain(synth, kSynthGain);
  return sink;
}

// The scratch buffer holds interleaved stereo, hence two floats per frame.
FluidSynthMidiSink::FluidSynthMidiSink(const FluidSynthApi& fluid, fluid_settings_t* settings, fluid_synth_t* synth)
    : fluid_(fluid),
      settings_(settings),
      synth_(synth),
      scratch_(new float[kScratchFrames * 2]),
      scratchFrames_(kScratchFrames) {}

FluidSynthMidiSink::~FluidSynthMidiSink() {
  // The synthesiser goes first because it refers to the settings for as long as it lives.
  fluid_.deleteSynth(synth_);
  fluid_.deleteSettings(settings_);
}

// Unpacks status, channel and two 7-bit data bytes from the low end up. 0x00643C90 gives status
// 0x90, channel 0, note 60 and velocity 100, so a note starts.
void FluidSynthMidiSink::ShortMessage(uint32_t message) {
  const int status = message & 0xF0;
  const int channel = message & 0x0F;
  const int data1 = message >> 8 & 0x7F;
  const int data2 = message >> 16 & 0x7F;
  switch (status) {
    case 0x80:
      fluid_.noteoff(synth_, channel, data1);
      break;
    case 0x90:
      // In MIDI a note-on with velocity 0 means note-off.
      if (data2 == 0)
        fluid_.noteoff(synth_, channel, data1);
      else
        fluid_.noteon(synth_, channel, data1, data2);
      break;
    case 0xA0:
      fluid_.keyPressure(synth_, channel, data1, data2);
      break;
    case 0xB0:
      fluid_.cc(synth_, channel, data1, data2);
      break;
    case 0xC0:
      fluid_.programChange(synth_, channel, data1);
      break;
    case 0xD0:
      fluid_.channelPressure(synth_, channel, data1);
      break;
    case 0xE0:
      // The 14-bit bend has its low 7 bits first: data bytes 0 and 64 give 64 << 7 = 8192, the
      // centre position.
      fluid_.pitchBend(synth_, channel, data1 | data2 << 7);
      break;
    // System messages (0xF0 and up) and words without a status byte are ignored.
    default:
      break;
  }
}

// Channel -1 means all channels. Sounds are cut at once, without their release phase.
void FluidSynthMidiSink::AllNotesOff() { fluid_.allSoundsOff(synth_, -1); }

// Renders in pieces that fit the scratch buffer: 2500 frames go as 1024, 1024 and 452. The
// synthesiser moves on by the frames rendered, so calls must follow the order of playback.
void FluidSynthMidiSink::AddTo(float* mix, int frames, float gain) {
  while (frames > 0) {
    const int chunk = frames < scratchFrames_ ? frames : scratchFrames_;
    float* out = scratch_.get();
    // Both channels go into one buffer, left from index 0 and right from index 1, each in steps of
    // 2, which interleaves them.
    fluid_.writeFloat(synth_, chunk, out, 0, 2, out, 1, 2);
    // Added, not assigned, since mix already holds the other sounds.
    for (int i = 0; i < chunk * 2; ++i) mix[i] += out[i] * gain;
    mix += chunk * 2;
    frames -= chunk;
  }
}
