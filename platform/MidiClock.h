#pragma once

#include <atomic>
#include <cstdint>

// Time source of the MIDI stream device. The real clock follows the steady
// clock; the manual clock only moves when a test advances it, so that event
// timing can be checked without depending on how fast the machine is.
class MidiClock {
 public:
  virtual ~MidiClock() = default;
  virtual int64_t NowUs() const = 0;
  // A manual clock never moves by itself: the device waits for a wake-up
  // instead of sleeping until the next event is due.
  virtual bool IsManual() const = 0;
};

class SteadyMidiClock final : public MidiClock {
 public:
  int64_t NowUs() const override;
  bool IsManual() const override { return false; }
};

class ManualMidiClock final : public MidiClock {
 public:
  int64_t NowUs() const override { return now_.load(); }
  bool IsManual() const override { return true; }
  void Set(int64_t us) { now_.store(us); }
  void Advance(int64_t us) { now_.fetch_add(us); }

 private:
  std::atomic<int64_t> now_{0};
};

// The clock used when the caller gives none.
MidiClock& DefaultMidiClock();
