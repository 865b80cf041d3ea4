#include "platform/FluidSynthMidiSink.h"

#include <fluidsynth.h>
#include <sys/stat.h>

namespace {

constexpr int kScratchFrames = 1024;
constexpr float kSynthGain = 0.4f;  // General MIDI songs mixed beside the sound effects

// SoundFonts of the system's General MIDI packages, the configured default first.
const char* const kSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf3/default-GM.sf3",
};

const char* FindSoundFont() {
  for (const char* path : kSoundFonts) {
    struct stat info {};
    if (stat(path, &info) == 0 && S_ISREG(info.st_mode)) return path;
  }
  return nullptr;
}

void QuietLogs() {
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, nullptr, nullptr);
}

}  // namespace

std::unique_ptr<FluidSynthMidiSink> FluidSynthMidiSink::Create(double sampleRate) {
  const char* soundFont = FindSoundFont();
  if (!soundFont) return nullptr;
  QuietLogs();
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) return nullptr;
  fluid_settings_setnum(settings, "synth.sample-rate", sampleRate);
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (!synth) {
    delete_fluid_settings(settings);
    return nullptr;
  }
  std::unique_ptr<FluidSynthMidiSink> sink(new FluidSynthMidiSink(settings, synth));
  if (fluid_synth_sfload(synth, soundFont, 1) == FLUID_FAILED) return nullptr;
  fluid_synth_set_gain(synth, kSynthGain);
  return sink;
}

FluidSynthMidiSink::FluidSynthMidiSink(fluid_settings_t* settings, fluid_synth_t* synth)
    : settings_(settings),
      synth_(synth),
      scratch_(new float[kScratchFrames * 2]),
      scratchFrames_(kScratchFrames) {}

FluidSynthMidiSink::~FluidSynthMidiSink() {
  delete_fluid_synth(synth_);
  delete_fluid_settings(settings_);
}

void FluidSynthMidiSink::ShortMessage(uint32_t message) {
  const int status = message & 0xF0;
  const int channel = message & 0x0F;
  const int data1 = message >> 8 & 0x7F;
  const int data2 = message >> 16 & 0x7F;
  switch (status) {
    case 0x80:
      fluid_synth_noteoff(synth_, channel, data1);
      break;
    case 0x90:
      if (data2 == 0)
        fluid_synth_noteoff(synth_, channel, data1);
      else
        fluid_synth_noteon(synth_, channel, data1, data2);
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth_, channel, data1, data2);
      break;
    case 0xB0:
      fluid_synth_cc(synth_, channel, data1, data2);
      break;
    case 0xC0:
      fluid_synth_program_change(synth_, channel, data1);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth_, channel, data1);
      break;
    case 0xE0:
      fluid_synth_pitch_bend(synth_, channel, data1 | data2 << 7);
      break;
    default:
      break;
  }
}

void FluidSynthMidiSink::AllNotesOff() { fluid_synth_all_sounds_off(synth_, -1); }

void FluidSynthMidiSink::AddTo(float* mix, int frames, float gain) {
  while (frames > 0) {
    const int chunk = frames < scratchFrames_ ? frames : scratchFrames_;
    float* out = scratch_.get();
    fluid_synth_write_float(synth_, chunk, out, 0, 2, out, 1, 2);
    for (int i = 0; i < chunk * 2; ++i) mix[i] += out[i] * gain;
    mix += chunk * 2;
    frames -= chunk;
  }
}
