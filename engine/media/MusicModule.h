#pragma once
// Engine module 1004: all sound of the program. Sounds live in ResourceModule
// under the type class ".sound"; wave, Ogg and MP3 sounds become streams of
// the audio device, MIDI files go to the one MIDI stream player. Channel 0
// always means the MIDI player; every other channel is a stream. Endings are
// found by polling in Update, which counts repetitions down and posts the
// caller's completion event to ObjectModule when a sound has finished.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "engine/core/EngineEvent.h"
#include "engine/core/EngineModule.h"
#include "engine/core/MemoryPool.h"
#include "engine/core/NameKey.h"
#include "platform/AudioDevice.h"

class MidiClock;
class MidiSink;
class MidiStreamPlayer;
class ResourceModule;

constexpr uint32_t MUSIC_QUEUE_LIMIT = 8096;
constexpr uint32_t MUSIC_UPDATE_INTERVAL = 100;

// One sound being played, kept in start order.
struct PlayingRecord {
  uint32_t channel;        // 0: the MIDI player
  uint32_t loops;          // plays still to go; 0 at the start means until stopped
  EngineEvent callerData;  // posted when the sound ends; event id 0 posts nothing
  PlayingRecord* next;
};

class MusicModule : public EngineModule {
 public:
  // MIDI plays into midiOutput (the audio device's synthesiser when null),
  // timed by midiClock (the steady clock when null); both outlive the module.
  explicit MusicModule(MidiSink* midiOutput = nullptr, const MidiClock* midiClock = nullptr);
  ~MusicModule() override;

  // Needs ResourceModule; the audio output opens with the first sound.
  int Init() override;
  void Release() override;
  void Update() override;
  // Work while a sound plays: its end is found by polling.
  std::optional<uint32_t> WorkDelay(uint32_t now) const override;
  uint32_t GetID() const override { return MODULE_ID_MUSIC; }
  const char* GetName() const override { return "MusicModule"; }
  int OnMessage(uint32_t, uintptr_t, uintptr_t) override { return 1; }
  uint32_t GetQueueLimit() const override { return MUSIC_QUEUE_LIMIT; }

  // While muted, play and unload by name do nothing; sounds playing go on.
  virtual void SetMuted(bool muted);
  virtual uint32_t PlaySound(NameKey key, uint32_t loops, const EngineEvent* callerData);
  // Plays name's file title + ".sound"; answers its channel, 0 for MIDI music
  // and when nothing plays.
  virtual uint32_t PlaySoundByName(std::string_view name, uint32_t loops, const EngineEvent* callerData);
  virtual void SetVolume(float volume);
  virtual float GetVolume() const;
  virtual void UnloadSound(std::string_view name);
  virtual void PauseChannel(uint32_t channel);
  virtual void StopChannel(uint32_t channel);
  virtual void ResumeChannel(uint32_t channel, bool restart);
  virtual void StopAll();
  virtual uint32_t IsChannelActive(uint32_t channel) const;
  virtual int LoadSound(NameKey key, uint32_t* outChannel);
  virtual uint32_t PlayChannel(uint32_t channel, uint32_t loops, const EngineEvent* callerData);
  virtual int PlayMidi(uint32_t loops, const EngineEvent* callerData);
  virtual void NotifyFinished(const EngineEvent& callerData);

  // Attribute 2 (AUDIO_ATTRIB_VOL) is the volume, 0.0-1.0; on channel 0 it
  // sets the MIDI music's volume.
  virtual void SetChannelAttribute(uint32_t channel, uint32_t attribute, float value);

  bool IsLoaded() const { return audio_.IsOpen(); }
  size_t GetPlayingCount() const;
  MidiStreamPlayer* GetMidiPlayer() const { return midiPlayer_.get(); }

 private:
  struct Sound {
    uint32_t stream = 0;
    std::unique_ptr<uint8_t[]> data;
  };

  static NameKey SoundKey(std::string_view name);
  // Opens the audio output on first need; false when there is none.
  bool OpenOutput();
  // Tells the resource module's observer of the lookup; logs a missing name once.
  void NoteSoundLookup(std::string_view name, NameKey key);
  void AppendRecord(uint32_t channel, uint32_t loops, const EngineEvent* callerData);
  // Unlinks the record, posts its completion event and frees it.
  void FinishRecord(PlayingRecord** link);
  // Finishes every record of the channel (its sound is gone).
  void FinishChannel(uint32_t channel);
  void DeleteMidiPlayer();

  bool muted_ = false;
  bool outputTried_ = false;
  AudioDevice audio_;
  PlayingRecord* playing_ = nullptr;
  MemoryPool pool_{sizeof(PlayingRecord), 32};
  ResourceModule* resources_ = nullptr;
  std::map<NameKey, Sound> sounds_;
  std::set<NameKey> missingLogged_;
  MidiSink* midiOutput_;
  const MidiClock* midiClock_;
  // After the audio device: goes first, while the synthesiser is there.
  std::unique_ptr<MidiStreamPlayer> midiPlayer_;
};
