#include "engine/media/MidiSongConverter.h"

#include <cstring>
#include <utility>

namespace {

constexpr uint32_t kHeaderLength = 6;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kControllerVolume = 7;

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t BigEndian16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

// Program change and channel pressure carry one data byte, the others two.
uint32_t DataBytesOf(uint8_t status) {
  const uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

}  // namespace

MidiStreamBuffer::MidiStreamBuffer() {
  header.data = data.data();
  header.bufferLength = MIDI_STREAM_BUFFER_SIZE;
}

void MidiStreamBuffer::Reset() {
  maxLength = MIDI_STREAM_BUFFER_SIZE;
  bytesRecorded = 0;
  startTick = 0;
  timeUp = false;
}

MidiSongConverter::MidiSongConverter(ParseErrorHandler onParseError)
    : onParseError_(std::move(onParseError)) {}

void MidiSongConverter::Fail(uint32_t track, const char* text) {
  if (onParseError_) onParseError_(track, text);
}

bool MidiSongConverter::Parse(std::vector<uint8_t> image) {
  if (IsLoaded()) return false;
  const size_t size = image.size();
  const uint8_t* data = image.data();
  if (size < 8 + kHeaderLength || std::memcmp(data, "MThd", 4) != 0 || BigEndian32(data + 4) != kHeaderLength)
    return false;
  // The format word (bytes 8-9) does not matter: tracks are merged by time either way.
  const uint32_t trackCount = BigEndian16(data + 10);
  const uint32_t division = BigEndian16(data + 12);
  // Every track takes at least its 8-byte chunk header: a count the file
  // cannot hold is refused before anything is allocated for it.
  if (trackCount > (size - 8 - kHeaderLength) / 8) return false;

  std::vector<MidiTrack> tracks(trackCount);
  size_t offset = 8 + kHeaderLength;
  for (MidiTrack& track : tracks) {
    if (size - offset < 8 || std::memcmp(data + offset, "MTrk", 4) != 0) return false;
    // A last track cut short keeps the bytes that are there.
    const size_t length = std::min<size_t>(BigEndian32(data + offset + 4), size - offset - 8);
    track.start = data + offset + 8;
    track.end = track.start + length;
    offset += 8 + length;
  }
  // The vector's heap block does not move with it, so the tracks' pointers hold.
  image_ = std::move(image);
  timeDivision_ = division;
  tracks_ = std::move(tracks);
  if (!Rewind()) {
    Unload();
    return false;
  }
  return true;
}

void MidiSongConverter::Unload() {
  image_.clear();
  image_.shrink_to_fit();
  tracks_.clear();
  trackQueue_ = {};
  timeDivision_ = 0;
  ClearStatus();
}

bool MidiSongConverter::ResetTrack(MidiTrack& track) {
  track.cursor = track.start;
  track.runningStatus = 0;
  track.nextTick = 0;
  track.finished = track.start == track.end;
  return track.finished || ReadVarLen(track, track.nextTick);
}

bool MidiSongConverter::Rewind() {
  if (!IsLoaded()) return false;
  // Deltas after a rewind count from the start of the song again.
  currentTick_ = 0;
  eventsSinceRewind_ = 0;
  for (MidiTrack& track : tracks_) {
    if (!ResetTrack(track)) return false;
  }
  QueueTracks();
  return true;
}

void MidiSongConverter::QueueTracks() {
  std::vector<TrackOrder> order;
  for (uint32_t i = 0; i < tracks_.size(); ++i) {
    if (!tracks_[i].finished) order.emplace_back(tracks_[i].nextTick, i);
  }
  trackQueue_ = decltype(trackQueue_)(std::greater<>(), std::move(order));
}

bool MidiSongConverter::NextTrack(uint32_t& index) {
  while (!trackQueue_.empty()) {
    const auto [tick, candidate] = trackQueue_.top();
    const MidiTrack& track = tracks_[candidate];
    if (!track.finished && track.nextTick == tick) {
      index = candidate;
      return true;
    }
    // Read past by a direct GetTrackEvent: queued again where it stands now.
    trackQueue_.pop();
    if (!track.finished) trackQueue_.emplace(track.nextTick, candidate);
  }
  return false;
}

void MidiSongConverter::ClearStatus() {
  status_ = 0;
  waiting_ = {};
}

bool MidiSongConverter::ReadVarLen(MidiTrack& track, uint32_t& value) {
  value = 0;
  for (;;) {
    if (track.finished || track.cursor >= track.end) return false;
    const uint8_t byte = *track.cursor++;
    value = value << 7 | (byte & 0x7F);
    if (!(byte & 0x80)) return true;
  }
}

// A length, then that many bytes of the track as the event's long data.
bool MidiSongConverter::ReadLongData(uint32_t index, MidiEvent& event, const char* lengthError,
                                     const char* dataError) {
  MidiTrack& track = tracks_[index];
  if (!ReadVarLen(track, event.length)) {
    Fail(index, lengthError);
    return false;
  }
  if (uint32_t(track.end - track.cursor) < event.length) {
    Fail(index, dataError);
    return false;
  }
  event.longData = track.cursor;
  track.cursor += event.length;
  return true;
}

bool MidiSongConverter::GetTrackEvent(uint32_t index, MidiEvent& event) {
  MidiTrack& track = tracks_[index];
  event = {};
  if (track.finished || track.cursor >= track.end) return false;
  auto remaining = [&] { return uint32_t(track.end - track.cursor); };
  const uint8_t status = *track.cursor++;

  if (status <= 0xEF) {
    uint32_t dataBytes;
    if (status < 0x80) {
      if (!track.runningStatus) {
        Fail(index, "Reference to missing running status.");
        return false;
      }
      event.bytes[0] = track.runningStatus;
      event.bytes[1] = status;
      dataBytes = DataBytesOf(track.runningStatus) - 1;
    } else {
      track.runningStatus = status;
      event.bytes[0] = status;
      dataBytes = DataBytesOf(status);
    }
    if (remaining() < dataBytes) {
      Fail(index, "Channel event truncated");
      return false;
    }
    const uint32_t first = status < 0x80 ? 2 : 1;
    for (uint32_t i = 0; i < dataBytes; ++i) event.bytes[first + i] = *track.cursor++;
    event.length = first + dataBytes;
  } else if (status == 0xF0 || status == 0xF7) {
    event.bytes[0] = status;
    if (!ReadLongData(index, event, "SysEx event truncated (length)", "SysEx event truncated")) return false;
  } else if (status == 0xFF) {
    event.bytes[0] = status;
    if (remaining() < 1) {
      Fail(index, "Meta event truncated (length)");
      return false;
    }
    event.bytes[1] = *track.cursor++;
    if (!ReadLongData(index, event, "Meta event truncated (length)", "Meta event truncated")) return false;
    if (event.IsEndOfTrack()) track.finished = true;
  } else {
    return false;  // 0xF1-0xFE have no place in a file
  }

  event.tick = track.nextTick;
  if (!track.finished) {
    // A track whose data ends without an end-of-track event ends here.
    uint32_t delta = 0;
    if (ReadVarLen(track, delta))
      track.nextTick += delta;
    else
      track.finished = true;
  }
  return true;
}

void MidiSongConverter::WriteStreamEvent(MidiStreamBuffer& buffer, uint32_t delta, uint32_t word) {
  const uint32_t event[3] = {delta, 0, word};
  std::memcpy(buffer.data.data() + buffer.bytesRecorded, event, sizeof event);
  buffer.bytesRecorded += MIDI_STREAM_EVENT_SIZE;
}

int MidiSongConverter::AddEventToBuffer(const MidiEvent& event, MidiStreamBuffer& buffer) {
  const bool room = buffer.maxLength - buffer.bytesRecorded >= MIDI_STREAM_EVENT_SIZE;
  if (buffer.bytesRecorded == 0) buffer.startTick = currentTick_;
  if (currentTick_ - buffer.startTick > bufferTickLength_) {
    // The first event past the span still goes in; the next one closes
    // the buffer.
    buffer.timeUp = !buffer.timeUp;
    if (!buffer.timeUp) return MIDI_CONVERT_BUFFER_FULL;
  }

  if (insertTempo_) {
    if (!room) return MIDI_CONVERT_BUFFER_FULL;
    insertTempo_ = false;
    if (currentTempo_ != 0)
      WriteStreamEvent(buffer, 0, MEVT_TEMPO << 24 | currentTempo_ * 100 / kTempoMultiplier);
  }
  const bool roomNow = buffer.maxLength - buffer.bytesRecorded >= MIDI_STREAM_EVENT_SIZE;
  const uint8_t status = event.bytes[0];
  // The delta counts from the last event written, so dropped events keep
  // no time of their own and lose none of the others'.
  const uint32_t delta = event.tick - currentTick_;

  if (status < 0xF0) {
    if (!roomNow) return MIDI_CONVERT_BUFFER_FULL;
    uint32_t word = status | uint32_t(event.bytes[1]) << 8 | uint32_t(event.bytes[2]) << 16;
    if ((status & 0xF0) == 0xB0 && event.bytes[1] == kControllerVolume) word |= MEVT_F_CALLBACK;
    WriteStreamEvent(buffer, delta, word);
  } else if (status == 0xF0 || status == 0xF7) {
    return MIDI_CONVERT_OK;  // SysEx is not sent to the device
  } else {
    if (event.bytes[1] != kMetaTempo || event.length != 3) return MIDI_CONVERT_META_SKIPPED;
    const uint32_t tempo =
        uint32_t(event.longData[0]) << 16 | uint32_t(event.longData[1]) << 8 | event.longData[2];
    if (tempo == 0) return MIDI_CONVERT_META_SKIPPED;  // no tempo; the one before stays
    if (!roomNow) return MIDI_CONVERT_BUFFER_FULL;
    currentTempo_ = tempo;
    WriteStreamEvent(buffer, delta, MEVT_TEMPO << 24 | tempo * 100 / kTempoMultiplier);
    // About 60 ms of music per buffer.
    bufferTickLength_ = uint32_t(uint64_t(timeDivision_) * 60000 / tempo);
  }
  currentTick_ = event.tick;
  ++eventsSinceRewind_;
  return MIDI_CONVERT_OK;
}

int MidiSongConverter::ConvertToBuffer(uint32_t flags, MidiStreamBuffer& buffer) {
  buffer.bytesRecorded = 0;
  if (flags & MIDI_CONVERT_RESET) ClearStatus();
  if (status_ & STATUS_DONE) {
    // A looped song without a single event to play would spin forever.
    if (!looped_ || eventsSinceRewind_ == 0) return MIDI_CONVERT_DONE;
    Rewind();
    ClearStatus();
  }
  if (status_ & STATUS_STUCK) return MIDI_CONVERT_STUCK;
  if (status_ & STATUS_WAITING) {
    status_ &= ~STATUS_WAITING;
    if (!waiting_.IsEndOfTrack() && AddEventToBuffer(waiting_, buffer) == MIDI_CONVERT_BUFFER_FULL) {
      status_ |= STATUS_WAITING;
      return MIDI_CONVERT_OK;
    }
  }
  for (;;) {
    uint32_t next = 0;
    if (!NextTrack(next)) {
      status_ |= STATUS_DONE;
      return MIDI_CONVERT_OK;
    }
    MidiEvent event;
    const bool read = GetTrackEvent(next, event);
    trackQueue_.pop();
    if (!tracks_[next].finished) trackQueue_.emplace(tracks_[next].nextTick, next);
    if (!read) {
      // What came before the damage still plays; the next call reports it.
      status_ |= STATUS_STUCK;
      return buffer.bytesRecorded ? MIDI_CONVERT_OK : MIDI_CONVERT_CORRUPT;
    }
    if (event.IsEndOfTrack()) continue;
    if (AddEventToBuffer(event, buffer) == MIDI_CONVERT_BUFFER_FULL) {
      waiting_ = event;
      status_ |= STATUS_WAITING;
      return MIDI_CONVERT_OK;
    }
  }
}
