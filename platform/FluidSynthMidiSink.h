#pragma once

#include <memory>

#include "platform/MidiSink.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct FluidSynthApi;

// A General MIDI synthesiser over libfluidsynth with a SoundFont installed by
// the system. It renders into the caller's mix (the audio layer), so it is as
// silent as the audio device it feeds.
class FluidSynthMidiSink final : public MidiSink {
 public:
  // Null when no SoundFont is installed or the synthesiser cannot start.
  static std::unique_ptr<FluidSynthMidiSink> Create(double sampleRate);
  ~FluidSynthMidiSink() override;

  void ShortMessage(uint32_t message) override;
  void AllNotesOff() override;
  // Adds frames of interleaved stereo samples times gain to mix (the audio thread).
  void AddTo(float* mix, int frames, float gain);

 private:
  FluidSynthMidiSink(const FluidSynthApi& fluid, _fluid_hashtable_t* settings, _fluid_synth_t* synth);

  const FluidSynthApi& fluid_;
  _fluid_hashtable_t* settings_;
  _fluid_synth_t* synth_;
  std::unique_ptr<float[]> scratch_;
  int scratchFrames_ = 0;
};
