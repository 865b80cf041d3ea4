#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/MidiSink.h"

class FluidSynthMidiSink;
struct Mix_Chunk;

// Channel states answered by AudioDevice::IsActive.
constexpr uint32_t AUDIO_STOPPED = 0;
constexpr uint32_t AUDIO_PLAYING = 1;
constexpr uint32_t AUDIO_PAUSED = 3;

// Channel attributes of AudioDevice::SetAttribute.
constexpr uint32_t AUDIO_ATTRIB_VOL = 2;

// The program's audio output: sound streams decoded from memory (any format
// SDL2_mixer reads: wave, Ogg Vorbis, MP3 ...) mixed with a General MIDI
// synthesiser onto one SDL2 audio device. Streams are numbered from 1; a stream
// played to its end stops there and plays again from the start. The headless
// backend opens SDL's dummy driver: everything plays, at its real pace, and
// nothing is heard. Calls come from one thread; the mixing runs on SDL's.
//
// The output (and with it the mixing thread, which wakes for every block) is
// there only while something sounds: after a second of silence a keeper
// thread of the device closes it, and the next stream made or played, or
// MIDI message sent, opens it again before anything of that sound is mixed.
class AudioDevice {
 public:
  AudioDevice();
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Process-wide choice of the output that Init opens: headless until the
  // program picks the real one (as with the display backend).
  static void UseRealOutput(bool real);

  // Opens the output (SDL's dummy driver when headless, or when no other
  // driver opens). Answers false when no audio output can be had at all.
  bool Init();
  // Closes the output and frees every stream.
  void Shutdown();
  bool IsOpen() const { return open_; }
  // Whether the output (its mixing thread) runs now; false after a silence.
  bool IsOutputRunning() const;

  void SetVolume(float volume);
  float GetVolume() const;

  // Decodes a whole sound file held in memory; 0 when it cannot be decoded.
  uint32_t CreateStream(const uint8_t* data, uint32_t size);
  void FreeStream(uint32_t stream);
  // Plays from where the stream stands (from the start once it has ended),
  // or from the start with restart. Continues a paused stream.
  bool Play(uint32_t stream, bool restart);
  bool Pause(uint32_t stream);
  bool Stop(uint32_t stream);
  uint32_t IsActive(uint32_t stream) const;
  bool SetAttribute(uint32_t stream, uint32_t attribute, float value);

  // The synthesiser for MIDI streams (started on first use), or a silent sink
  // when the output is closed or no SoundFont is installed.
  MidiSink& MidiOutput();
  void SetMidiVolume(float volume);

  // Mixes frames of interleaved 16-bit stereo (SDL's audio thread).
  void Mix(int16_t* out, int frames);
  // Sees every block the output is given, on the mixing thread (tests).
  void SetOutputTap(std::function<void(const int16_t* samples, int frames)> tap);

 private:
  class SynthInput;

  struct Stream {
    Mix_Chunk* chunk = nullptr;
    uint32_t frames = 0;
    uint32_t position = 0;
    uint32_t state = AUDIO_STOPPED;
    float volume = 1.0f;
  };

  static void MixCallback(void* device, uint8_t* stream, int length);
  bool OpenOutput(const char* driver);
  bool OpenMixer();
  // Opens the output when a silence closed it (outputMutex_ held).
  void RunOutput();
  // The keeper thread: closes the output each time the mix falls silent.
  void CloseOutputsAfterSilence();
  void StopKeeper();
  // Counts a mixed block towards the silence that closes the output (mutex_ held).
  void NoteSilence(bool sounding, uint32_t frames);

  // Opening and closing the output; taken before mutex_, never while the
  // mixing thread is waited for with mutex_ held.
  mutable std::mutex outputMutex_;
  bool outputRunning_ = false;
  std::thread keeper_;

  mutable std::mutex mutex_;
  std::condition_variable silence_;  // with mutex_: the keeper's wake-up
  uint32_t silentFrames_ = 0;
  bool silent_ = false;  // long enough for the keeper to close the output
  bool stopKeeper_ = false;
  std::function<void(const int16_t*, int)> tap_;
  bool open_ = false;
  float volume_ = 1.0f;
  float midiVolume_ = 1.0f;
  uint32_t nextHandle_ = 1;
  std::map<uint32_t, Stream> streams_;
  std::vector<float> mix_;
  std::unique_ptr<FluidSynthMidiSink> synth_;
  std::unique_ptr<SynthInput> synthInput_;
  bool synthTried_ = false;
  SilentMidiSink silentSink_;
};
