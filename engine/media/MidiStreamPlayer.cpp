/*
 * Plays a MIDI song by passing buffers between MidiSongConverter, which fills them, and a stream
 * device, which plays them. Load parses the song and queues the first buffers, Play starts the
 * device, and a buffer that comes back through StreamCallback is refilled and sent again until the
 * song ends. mutex_ guards the state that callers and callbacks share; methods that take a Lock or
 * end in Locked expect it held. callbackStatus_ moves from in use to song ended or stopping, and
 * to finished once the buffers are back.
 */
#include "engine/media/MidiStreamPlayer.h"

#include <cstring>

#include "platform/MidiSink.h"

namespace {

constexpr uint8_t kVolumeController = 7;

}  // namespace

// The converter's error handler and the stream's callback both keep this pointer, so the player
// must stay at one address.
MidiStreamPlayer::MidiStreamPlayer(MidiSink& output, const MidiClock& clock)
    : output_(output),
      clock_(clock),
      converter_([this](uint32_t track, const char* text) { OnParseError(track, text); }) {}

MidiStreamPlayer::~MidiStreamPlayer() {
  Lock lock(mutex_);
  StopLocked(lock, false);
  // StopLocked returns early when the device reports an error, with the stream still open; after a
  // normal stop this call finds no stream and does nothing.
  CloseStream(lock);
}

void MidiStreamPlayer::OnMidiError(uint32_t) {}
void MidiStreamPlayer::OnParseError(uint32_t, const char*) {}
void MidiStreamPlayer::OnStreamOpen() {}
void MidiStreamPlayer::OnStreamClose() {}

bool MidiStreamPlayer::Load(std::vector<uint8_t> image) {
  // Reading the file costs time in proportion to its size: done before the
  // lock is taken, so the stream's callbacks never wait for it.
  MidiSongConverter song([this](uint32_t track, const char* text) { OnParseError(track, text); });
  if (!song.Parse(std::move(image))) return false;
  Lock lock(mutex_);
  if (converter_.IsLoaded()) return false;
  // The tracks point into the song's file image, whose heap block passes along with the move, so
  // they stay valid.
  converter_ = std::move(song);
  channelVolumes_.fill(100);
  if (!SetupStreamBuffers(lock)) {
    CloseStream(lock);
    converter_.Unload();
    return false;
  }
  return true;
}

bool MidiStreamPlayer::SetupStreamBuffers(Lock&) {
  if (!stream_)
    stream_ = MidiStreamDevice::Open(output_, clock_, &MidiStreamPlayer::StreamCallback,
                                     reinterpret_cast<uintptr_t>(this));
  if (uint32_t result = stream_->SetTimeDivision(converter_.GetTimeDivision())) {
    OnMidiError(result);
    return false;
  }
  emptyBuffers_ = 0;
  for (uint32_t i = 0; i < buffers_.size(); ++i) {
    MidiStreamBuffer& buffer = buffers_[i];
    buffer.Reset();
    const int converted = converter_.ConvertToBuffer(i == 0 ? MIDI_CONVERT_RESET : 0, buffer);
    // Damage met in the first buffer, or before the second holds an event, fails the setup. Damage
    // further on lets the song start and ends it in OnBufferDone.
    if (converted != MIDI_CONVERT_OK && converted != MIDI_CONVERT_DONE) return false;
    buffer.header.bytesRecorded = buffer.bytesRecorded;
    // Prepared once for the life of the stream: OnBufferDone sends the same header again without
    // preparing it, and CloseStream undoes this.
    stream_->PrepareHeader(&buffer.header);
    if (uint32_t result = stream_->Out(&buffer.header)) {
      OnMidiError(result);
      break;
    }
    if (converted == MIDI_CONVERT_DONE) break;  // the song ends in this buffer
  }
  buffersPrepared_ = true;
  currentBuffer_ = 0;
  return true;
}

// Closes the stream without the lock: its callbacks may still need it.
void MidiStreamPlayer::CloseStream(Lock& lock) {
  if (!stream_) return;
  if (buffersPrepared_) {
    for (MidiStreamBuffer& buffer : buffers_) stream_->UnprepareHeader(&buffer.header);
    buffersPrepared_ = false;
  }
  // Emptying stream_ before the unlock lets other threads see that there is no stream while this
  // one closes it. Callers get the lock back, but must expect shared state to have changed
  // meanwhile.
  std::unique_ptr<MidiStreamDevice> stream = std::move(stream_);
  lock.unlock();
  stream->Close();
  stream.reset();
  lock.lock();
}

bool MidiStreamPlayer::Play(bool looped) {
  Lock lock(mutex_);
  // A paused song resumes where it stopped and keeps its earlier loop setting; the argument is not
  // used.
  if (paused_) {
    ContinueLocked();
    return true;
  }
  if (!converter_.IsLoaded()) return false;
  // A song that ended is set up again here, outside the callback.
  if ((playing_ || callbackStatus_ == MIDI_CALLBACK_FINISHED) && !StopLocked(lock, true)) return false;
  if (!stream_) return false;
  callbackStatus_ = MIDI_CALLBACK_IN_USE;
  if (!converter_.IsLooped()) converter_.RequestTempo();
  if (uint32_t result = stream_->Restart()) {
    OnMidiError(result);
    return false;
  }
  playing_ = true;
  converter_.SetLooped(looped);
  return true;
}

bool MidiStreamPlayer::Stop(bool reopen) {
  Lock lock(mutex_);
  return StopLocked(lock, reopen);
}

bool MidiStreamPlayer::StopLocked(Lock& lock, bool reopen) {
  if (playing_ || callbackStatus_ != MIDI_CALLBACK_FINISHED) {
    playing_ = paused_ = false;
    if (callbackStatus_ != MIDI_CALLBACK_FINISHED && callbackStatus_ != MIDI_CALLBACK_SONG_ENDED)
      callbackStatus_ = MIDI_CALLBACK_STOPPING;
    if (!stream_) {
      callbackStatus_ = MIDI_CALLBACK_FINISHED;
    } else {
      // Both calls are made before either result is looked at, so the device is reset even when
      // Stop reports an error.
      for (uint32_t result : {stream_->Stop(), stream_->Reset()}) {
        if (result) {
          OnMidiError(result);
          return false;
        }
      }
      // The wait releases the mutex, which OnBufferDone needs to count the buffers home. If they
      // do not arrive in time, the player is declared finished anyway.
      const bool back = buffersBack_.wait_for(lock, std::chrono::milliseconds(MIDI_STOP_WAIT_MS),
                                              [&] { return callbackStatus_ == MIDI_CALLBACK_FINISHED; });
      if (!back) callbackStatus_ = MIDI_CALLBACK_FINISHED;
    }
  }
  if (callbackStatus_ == MIDI_CALLBACK_FINISHED) {
    CloseStream(lock);
    // Set only after the close: while CloseStream has the mutex released the status still reads
    // finished, so OnBufferDone ignores buffers returned by the closing stream.
    callbackStatus_ = MIDI_CALLBACK_IN_USE;
    if (reopen) {
      // Rewound first, so the new buffers hold the start of the song.
      if (!converter_.IsLooped()) {
        converter_.Rewind();
        converter_.ClearStatus();
      }
      if (!SetupStreamBuffers(lock)) return false;
    }
  }
  return true;
}

void MidiStreamPlayer::Pause() {
  Lock lock(mutex_);
  if (!paused_ && playing_ && converter_.IsLoaded() && stream_) {
    stream_->Pause();
    // playing_ stays true during a pause, so IsPlaying also answers true for a paused song.
    paused_ = true;
  }
}

void MidiStreamPlayer::Continue() {
  Lock lock(mutex_);
  ContinueLocked();
}

void MidiStreamPlayer::ContinueLocked() {
  if (paused_ && playing_ && converter_.IsLoaded() && stream_) {
    stream_->Restart();
    paused_ = false;
  }
}

bool MidiStreamPlayer::Rewind() {
  Lock lock(mutex_);
  return converter_.Rewind();
}

bool MidiStreamPlayer::IsPlaying() const {
  std::lock_guard lock(mutex_);
  return playing_;
}

bool MidiStreamPlayer::IsPaused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

bool MidiStreamPlayer::IsLoaded() const {
  std::lock_guard lock(mutex_);
  return converter_.IsLoaded();
}

uint32_t MidiStreamPlayer::GetCallbackStatus() const {
  std::lock_guard lock(mutex_);
  return callbackStatus_;
}

uint32_t MidiStreamPlayer::GetChannelVolume(uint32_t channel) const {
  std::lock_guard lock(mutex_);
  return channel < channelVolumes_.size() ? channelVolumes_[channel] : 0;
}

void MidiStreamPlayer::SyncStream() {
  MidiStreamDevice* stream;
  {
    std::lock_guard lock(mutex_);
    stream = stream_.get();
  }
  if (stream) stream->Sync();
}

void MidiStreamPlayer::StreamCallback(MidiStreamDevice*, uint32_t message, uintptr_t instance,
                                      uintptr_t param1, uintptr_t) {
  auto* player = reinterpret_cast<MidiStreamPlayer*>(instance);
  auto* header = reinterpret_cast<MidiHeader*>(param1);
  switch (message) {
    case MOM_OPEN:
      player->OnStreamOpen();
      break;
    case MOM_CLOSE:
      player->OnStreamClose();
      break;
    case MOM_DONE:
      player->OnBufferDone(header);
      break;
    case MOM_POSITIONCB:
      player->OnPositionEvent(header, header->data + header->offset);
      break;
    default:
      break;
  }
}

// Both buffers back after the song's end or a stop: the player is finished.
void MidiStreamPlayer::FinishWhenBuffersBack() {
  // With two buffers, the first one back raises the count to 1 and the player waits; the second
  // makes it 2 and finishes.
  if (emptyBuffers_ <= 1) return;
  if (callbackStatus_ == MIDI_CALLBACK_SONG_ENDED) playing_ = false;
  callbackStatus_ = MIDI_CALLBACK_FINISHED;
  buffersBack_.notify_all();
}

void MidiStreamPlayer::OnBufferDone(MidiHeader*) {
  Lock lock(mutex_);
  if (callbackStatus_ == MIDI_CALLBACK_FINISHED) return;
  // In steady play the count goes from 0 to 1 here and back to 0 once the refilled buffer is sent.
  // After the song's end nothing lowers it.
  ++emptyBuffers_;
  if (callbackStatus_ == MIDI_CALLBACK_SONG_ENDED || callbackStatus_ == MIDI_CALLBACK_STOPPING) {
    FinishWhenBuffersBack();
    return;
  }
  if (!playing_ || !stream_) return;
  // Buffers are sent in turn, so currentBuffer_ names the oldest one, and the header passed in is
  // not needed.
  MidiStreamBuffer& buffer = buffers_[currentBuffer_];
  buffer.Reset();
  if (converter_.ConvertToBuffer(0, buffer) != MIDI_CONVERT_OK) {
    // The song is over, or the rest of a track turned out damaged.
    callbackStatus_ = MIDI_CALLBACK_SONG_ENDED;
    FinishWhenBuffersBack();
    return;
  }
  buffer.header.bytesRecorded = buffer.bytesRecorded;
  if (uint32_t result = stream_->Out(&buffer.header)) {
    OnMidiError(result);
    return;
  }
  currentBuffer_ = (currentBuffer_ + 1) % buffers_.size();
  --emptyBuffers_;
}

void MidiStreamPlayer::OnPositionEvent(MidiHeader*, const uint8_t* event) {
  uint32_t word;
  // WriteStreamEvent lays out delta, stream id and event word at four bytes each, so the word
  // starts at byte 8.
  std::memcpy(&word, event + 8, sizeof word);
  const uint32_t status = word & 0xFF;
  if ((status & 0xF0) != 0xB0 || (word >> 8 & 0x7F) != kVolumeController) return;
  std::lock_guard lock(mutex_);
  // Scales the controller's 0 to 127 to a percentage, rounded down: status 0xB3 with value 64
  // stores 6400 / 127 = 50 for channel 3.
  channelVolumes_[status & 0x0F] = (word >> 16 & 0x7F) * 100 / 127;
}
