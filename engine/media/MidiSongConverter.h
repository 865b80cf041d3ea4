#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "platform/MidiStream.h"

// Results of the converter.
constexpr int MIDI_CONVERT_OK = 0;
constexpr int MIDI_CONVERT_CORRUPT = -101;
constexpr int MIDI_CONVERT_STUCK = -102;
constexpr int MIDI_CONVERT_DONE = -103;
constexpr int MIDI_CONVERT_BUFFER_FULL = -104;
constexpr int MIDI_CONVERT_META_SKIPPED = -105;

// ConvertToBuffer flag: start a fresh conversion.
constexpr uint32_t MIDI_CONVERT_RESET = 1;

constexpr uint32_t MIDI_STREAM_BUFFER_SIZE = 1024;

// One of the player's two stream buffers: the header the device sees and the
// bookkeeping of the conversion that filled it.
struct MidiStreamBuffer {
  MidiHeader header;
  std::array<uint8_t, MIDI_STREAM_BUFFER_SIZE> data{};
  uint32_t maxLength = MIDI_STREAM_BUFFER_SIZE;
  uint32_t bytesRecorded = 0;
  uint32_t startTick = 0;
  bool timeUp = false;

  MidiStreamBuffer();
  void Reset();
};

// A track of the song: a bounded window on the file image.
struct MidiTrack {
  bool finished = false;
  const uint8_t* start = nullptr;
  const uint8_t* end = nullptr;
  const uint8_t* cursor = nullptr;
  uint32_t nextTick = 0;  // absolute tick of the next event
  uint8_t runningStatus = 0;
};

// One event read from a track. Long data (SysEx, meta) points into the file
// image and is never copied.
struct MidiEvent {
  uint32_t tick = 0;
  std::array<uint8_t, 4> bytes{};  // status, data bytes; 0xFF and the type for meta events
  uint32_t length = 0;             // of the long data, or of the short message
  const uint8_t* longData = nullptr;

  bool IsEndOfTrack() const { return bytes[0] == 0xFF && bytes[1] == 0x2F; }
};

// Reads a standard MIDI file from memory and turns its tracks, merged in time
// order, into buffers of stream events (delta ticks, stream id 0, event word).
// Every read is bounded by the file image: a damaged file is refused or ends
// the song, never read past.
class MidiSongConverter {
 public:
  using ParseErrorHandler = std::function<void(uint32_t track, const char* text)>;

  explicit MidiSongConverter(ParseErrorHandler onParseError = {});

  // Header and track chunks. Keeps nothing when it fails.
  bool Parse(std::vector<uint8_t> image);
  void Unload();
  bool IsLoaded() const { return !image_.empty(); }
  bool Rewind();

  int ConvertToBuffer(uint32_t flags, MidiStreamBuffer& buffer);

  uint32_t GetTrackCount() const { return uint32_t(tracks_.size()); }
  uint32_t GetTimeDivision() const { return timeDivision_; }
  uint32_t GetCurrentTempo() const { return currentTempo_; }
  uint32_t GetBufferTickLength() const { return bufferTickLength_; }
  bool IsLooped() const { return looped_; }
  void SetLooped(bool looped) { looped_ = looped; }
  // Put the current tempo at the head of the next buffer.
  void RequestTempo() { insertTempo_ = true; }
  // Forget where the last conversion stopped (the next one starts fresh).
  void ClearStatus();

  static bool ReadVarLen(MidiTrack& track, uint32_t& value);
  bool GetTrackEvent(uint32_t index, MidiEvent& event);
  int AddEventToBuffer(const MidiEvent& event, MidiStreamBuffer& buffer);

 private:
  enum : uint32_t { STATUS_DONE = 1, STATUS_STUCK = 2, STATUS_WAITING = 4 };

  bool ResetTrack(MidiTrack& track);
  void QueueTracks();
  // The unfinished track whose next event comes first, the lowest index on a
  // tie; false when every track is done.
  bool NextTrack(uint32_t& index);
  bool ReadLongData(uint32_t index, MidiEvent& event, const char* lengthError, const char* dataError);
  void Fail(uint32_t track, const char* text);
  static void WriteStreamEvent(MidiStreamBuffer& buffer, uint32_t delta, uint32_t word);

  ParseErrorHandler onParseError_;
  std::vector<uint8_t> image_;
  uint32_t timeDivision_ = 0;
  std::vector<MidiTrack> tracks_;
  // The unfinished tracks by (next tick, index), so that merging costs
  // log(tracks) per event however many tracks a file declares.
  using TrackOrder = std::pair<uint32_t, uint32_t>;
  std::priority_queue<TrackOrder, std::vector<TrackOrder>, std::greater<>> trackQueue_;

  bool looped_ = false;
  uint32_t currentTick_ = 0;  // tick of the last event written to the stream
  uint32_t bufferTickLength_ = 0;
  uint32_t currentTempo_ = 0;
  static constexpr uint32_t kTempoMultiplier = 100;  // percent applied to tempo events
  bool insertTempo_ = false;
  uint32_t status_ = 0;
  MidiEvent waiting_;
  uint32_t eventsSinceRewind_ = 0;
};
