#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/media/MidiSongConverter.h"
#include "platform/MidiClock.h"
#include "platform/MidiStream.h"

class MidiSink;

// Callback status of the player.
constexpr uint32_t MIDI_CALLBACK_IN_USE = 0;
constexpr uint32_t MIDI_CALLBACK_STOPPING = 100;  // waiting for the buffers
constexpr uint32_t MIDI_CALLBACK_FINISHED = 200;
constexpr uint32_t MIDI_CALLBACK_SONG_ENDED = 300;  // waiting for the buffers

constexpr uint32_t MIDI_STOP_WAIT_MS = 2000;

// Plays one standard MIDI file held in memory on a MIDI stream device: two
// stream buffers stay queued and each is refilled on the device's callback
// thread when it comes back. Play, Pause, Continue, Stop and Load run on the
// caller's thread; the state both sides touch is kept under one lock.
class MidiStreamPlayer {
 public:
  // The stream plays into output, timed by clock; both outlive the player.
  explicit MidiStreamPlayer(MidiSink& output, const MidiClock& clock = DefaultMidiClock());
  virtual ~MidiStreamPlayer();
  MidiStreamPlayer(const MidiStreamPlayer&) = delete;
  MidiStreamPlayer& operator=(const MidiStreamPlayer&) = delete;

  // Takes the file image; opens the stream with two buffers queued, paused.
  // Fails, keeping nothing, when a file is loaded already or this one is
  // damaged.
  bool Load(std::vector<uint8_t> image);
  bool Play(bool looped);
  bool Stop(bool reopen);
  void Pause();
  void Continue();
  bool Rewind();

  bool IsPlaying() const;
  bool IsPaused() const;
  bool IsLoaded() const;
  uint32_t GetCallbackStatus() const;
  // Percent of the channel's main volume (controller 7) last played.
  uint32_t GetChannelVolume(uint32_t channel) const;
  // Waits until the stream has played what is due at the clock's present
  // time and its callbacks have run (tests that drive a manual clock).
  void SyncStream();

  static void StreamCallback(MidiStreamDevice* stream, uint32_t message, uintptr_t instance, uintptr_t param1,
                             uintptr_t param2);

 protected:
  // OnMidiError and OnParseError run with the player's lock held and must not
  // call the player back; the other hooks run on the stream's callback
  // thread. A class that overrides them calls Stop(false) in its destructor,
  // which closes the stream, so that no callback reaches it half destroyed.
  virtual void OnMidiError(uint32_t result);
  virtual void OnParseError(uint32_t track, const char* text);
  virtual void OnStreamOpen();
  virtual void OnStreamClose();
  virtual void OnBufferDone(MidiHeader* header);
  virtual void OnPositionEvent(MidiHeader* header, const uint8_t* event);

 private:
  using Lock = std::unique_lock<std::mutex>;

  bool SetupStreamBuffers(Lock& lock);
  bool StopLocked(Lock& lock, bool reopen);
  void CloseStream(Lock& lock);
  void ContinueLocked();
  void FinishWhenBuffersBack();

  MidiSink& output_;
  const MidiClock& clock_;

  mutable std::mutex mutex_;
  std::condition_variable buffersBack_;
  MidiSongConverter converter_;
  bool playing_ = false;
  bool paused_ = false;
  uint32_t callbackStatus_ = MIDI_CALLBACK_IN_USE;
  bool buffersPrepared_ = false;
  uint32_t currentBuffer_ = 0;
  uint32_t emptyBuffers_ = 0;
  std::array<uint32_t, 16> channelVolumes_{};
  std::array<MidiStreamBuffer, 2> buffers_;
  // Last member: closed (its thread joined) before the buffers go.
  std::unique_ptr<MidiStreamDevice> stream_;
};
