#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

class MidiClock;

// Where the MIDI stream device sends the channel messages it plays: a
// synthesiser, nothing at all, or a recorder in tests. Called from the
// device's timing thread.
class MidiSink {
 public:
  virtual ~MidiSink() = default;
  // status | data1 << 8 | data2 << 16
  virtual void ShortMessage(uint32_t message) = 0;
  // Silence every channel (stop and reset of a stream).
  virtual void AllNotesOff() = 0;
};

class SilentMidiSink final : public MidiSink {
 public:
  void ShortMessage(uint32_t) override {}
  void AllNotesOff() override {}
};

// Keeps every message with the clock time at which it was played.
class RecordingMidiSink final : public MidiSink {
 public:
  struct Entry {
    int64_t timeUs;
    uint32_t message;  // 0 marks an all-notes-off
    bool operator==(const Entry&) const = default;
  };

  explicit RecordingMidiSink(const MidiClock& clock) : clock_(clock) {}

  void ShortMessage(uint32_t message) override;
  void AllNotesOff() override;
  std::vector<Entry> Entries() const;
  void Clear();

 private:
  const MidiClock& clock_;
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};
