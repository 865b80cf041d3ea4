#include "engine/media/MusicModule.h"

#include <vector>

#include "engine/core/EngineFiles.h"
#include "engine/core/EngineLog.h"
#include "engine/core/ObjectMessages.h"
#include "engine/media/MidiStreamPlayer.h"
#include "engine/media/ResourceModule.h"

namespace {

bool IsMidiExtension(uint32_t extensionHash) {
  return extensionHash == HashExtension(".mid") || extensionHash == HashExtension(".midi");
}

}  // namespace

MusicModule::MusicModule(MidiSink* midiOutput, const MidiClock* midiClock)
    : midiOutput_(midiOutput), midiClock_(midiClock) {}

// Records still playing go with the pool: nobody is left to hear of them.
MusicModule::~MusicModule() {
  midiPlayer_.reset();
  audio_.Shutdown();
}

int MusicModule::Init() {
  resources_ = dynamic_cast<ResourceModule*>(FindModule(MODULE_ID_RESOURCE));
  if (!resources_) return 0;
  SetInterval(MUSIC_UPDATE_INTERVAL);
  return 1;
}

// Opening the output loads the mixer and its decoders' libraries and starts
// the sound system: done for the first sound, off the first frame's path.
// A device that would not open is not tried again.
bool MusicModule::OpenOutput() {
  if (!outputTried_) {
    outputTried_ = true;
    audio_.Init();
  }
  return audio_.IsOpen();
}

// The MIDI player goes with the audio device: its synthesiser is part of it.
void MusicModule::Release() {
  midiPlayer_.reset();
  audio_.Shutdown();
  outputTried_ = false;
  sounds_.clear();
}

void MusicModule::Update() {
  PlayingRecord** link = &playing_;
  while (PlayingRecord* record = *link) {
    if (IsChannelActive(record->channel)) {
      link = &record->next;
      continue;
    }
    // A record started with 0 loops wraps round and practically never ends.
    if (--record->loops != 0) {
      ResumeChannel(record->channel, true);
      link = &record->next;
      continue;
    }
    FinishRecord(link);
  }
}

std::optional<uint32_t> MusicModule::WorkDelay(uint32_t now) const {
  if (EngineModule::WorkDelay(now) || playing_ != nullptr) return 0;
  return std::nullopt;
}

void MusicModule::SetMuted(bool muted) { muted_ = muted; }

NameKey MusicModule::SoundKey(std::string_view name) {
  return NameKey::FromName(GetFileTitle(name) + ".sound");
}

uint32_t MusicModule::PlaySoundByName(std::string_view name, uint32_t loops, const EngineEvent* callerData) {
  const NameKey key = SoundKey(name);
  NoteSoundLookup(name, key);
  if (muted_) return 0;
  return PlaySound(key, loops, callerData);
}

void MusicModule::NoteSoundLookup(std::string_view name, NameKey key) {
  if (!resources_) return;
  const bool found = resources_->HasResource(key);
  resources_->NoteLookup(GetFileTitle(name) + ".sound", found);
  // Once a name: a missing button sound would otherwise log every hover.
  if (!found && missingLogged_.insert(key).second) {
    WriteRunLog("sound \"%s\" does not exist", std::string(name).c_str());
  }
}

uint32_t MusicModule::PlaySound(NameKey key, uint32_t loops, const EngineEvent* callerData) {
  if (auto it = sounds_.find(key); it != sounds_.end())
    return PlayChannel(it->second.stream, loops, callerData);
  uint32_t channel = 0;
  if (!LoadSound(key, &channel)) return 0;
  if (channel == 0) {
    PlayMidi(loops, callerData);
    return 0;
  }
  return PlayChannel(channel, loops, callerData);
}

int MusicModule::LoadSound(NameKey key, uint32_t* outChannel) {
  if (!resources_ || !resources_->HasResource(key) || !OpenOutput()) return 0;
  ResourceEntry* entry = resources_->GetResourceEntry(key);
  if (!entry || !entry->data) return 0;
  *outChannel = 0;
  if (IsMidiExtension(entry->extensionHash)) {
    DeleteMidiPlayer();
    MidiSink& output = midiOutput_ ? *midiOutput_ : audio_.MidiOutput();
    auto player = std::make_unique<MidiStreamPlayer>(output, midiClock_ ? *midiClock_ : DefaultMidiClock());
    if (!player->Load(std::vector<uint8_t>(entry->data.get(), entry->data.get() + entry->size))) return 0;
    midiPlayer_ = std::move(player);
    entry->data.reset();
    return 1;
  }
  // A sound that does not decode is not loaded: channel 0 is the MIDI player's.
  const uint32_t stream = audio_.CreateStream(entry->data.get(), entry->size);
  if (stream == 0) return 0;
  sounds_[key] = Sound{stream, std::move(entry->data)};
  *outChannel = stream;
  return 1;
}

uint32_t MusicModule::PlayChannel(uint32_t channel, uint32_t loops, const EngineEvent* callerData) {
  audio_.Play(channel, false);
  AppendRecord(channel, loops, callerData);
  return channel;
}

int MusicModule::PlayMidi(uint32_t loops, const EngineEvent* callerData) {
  if (!midiPlayer_) return 0;
  midiPlayer_->Play(false);
  AppendRecord(0, loops, callerData);
  return 1;
}

void MusicModule::AppendRecord(uint32_t channel, uint32_t loops, const EngineEvent* callerData) {
  auto* record = static_cast<PlayingRecord*>(pool_.Alloc(sizeof(PlayingRecord)));
  if (!record) return;
  *record = PlayingRecord{channel, loops, callerData ? *callerData : EngineEvent{}, nullptr};
  PlayingRecord** link = &playing_;
  while (*link) link = &(*link)->next;
  *link = record;
}

void MusicModule::FinishRecord(PlayingRecord** link) {
  PlayingRecord* record = *link;
  *link = record->next;
  NotifyFinished(record->callerData);
  pool_.Free(record);
}

void MusicModule::FinishChannel(uint32_t channel) {
  PlayingRecord** link = &playing_;
  while (*link) {
    if ((*link)->channel == channel)
      FinishRecord(link);
    else
      link = &(*link)->next;
  }
}

void MusicModule::NotifyFinished(const EngineEvent& callerData) {
  if (callerData.eventId == 0) return;
  // ObjectModule delivers it and then deletes it (p2 = 0: no release callback).
  auto* event = new EngineEvent(callerData);
  if (PostMessage(MODULE_ID_OBJECT, OBJECT_MSG_DELIVER_AND_RELEASE, reinterpret_cast<uintptr_t>(event), 0) ==
      0)
    delete event;  // no core to take it
}

void MusicModule::StopChannel(uint32_t channel) {
  // Channel 0 loses its record too: a stopped song must not come back as
  // its next repetition.
  for (PlayingRecord** link = &playing_; *link; link = &(*link)->next) {
    if ((*link)->channel == channel) {
      FinishRecord(link);
      break;
    }
  }
  if (channel == 0) {
    if (midiPlayer_) midiPlayer_->Stop(true);
  } else {
    audio_.Stop(channel);
  }
}

void MusicModule::StopAll() {
  while (playing_) {
    if (playing_->channel == 0) {
      if (midiPlayer_) midiPlayer_->Stop(true);
    } else {
      audio_.Stop(playing_->channel);
    }
    FinishRecord(&playing_);
  }
}

void MusicModule::PauseChannel(uint32_t channel) {
  if (channel != 0)
    audio_.Pause(channel);
  else if (midiPlayer_)
    midiPlayer_->Pause();
}

void MusicModule::ResumeChannel(uint32_t channel, bool restart) {
  if (channel != 0)
    audio_.Play(channel, restart);
  else if (midiPlayer_)
    midiPlayer_->Play(false);  // also continues a paused song
}

uint32_t MusicModule::IsChannelActive(uint32_t channel) const {
  if (channel != 0) return audio_.IsActive(channel);
  return midiPlayer_ && midiPlayer_->IsPlaying() ? 1 : 0;
}

void MusicModule::UnloadSound(std::string_view name) {
  if (!IsLoaded() || muted_) return;
  auto it = sounds_.find(SoundKey(name));
  if (it == sounds_.end()) {
    DeleteMidiPlayer();
    return;
  }
  const uint32_t stream = it->second.stream;
  audio_.FreeStream(stream);
  sounds_.erase(it);
  FinishChannel(stream);
}

// The records of the song go with the player: nothing is left to repeat.
void MusicModule::DeleteMidiPlayer() {
  if (!midiPlayer_) return;
  midiPlayer_.reset();
  FinishChannel(0);
}

void MusicModule::SetVolume(float volume) { audio_.SetVolume(volume); }

float MusicModule::GetVolume() const { return audio_.GetVolume(); }

void MusicModule::SetChannelAttribute(uint32_t channel, uint32_t attribute, float value) {
  if (channel != 0)
    audio_.SetAttribute(channel, attribute, value);
  else if (attribute == AUDIO_ATTRIB_VOL)
    audio_.SetMidiVolume(value);
}

size_t MusicModule::GetPlayingCount() const {
  size_t count = 0;
  for (const PlayingRecord* record = playing_; record; record = record->next) ++count;
  return count;
}
