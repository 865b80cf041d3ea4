/*
 * Derives MIDI time from the performance counter divided by 1000, fractions dropped.
 */
#include "platform/MidiClock.h"

#include "platform/MonotonicClock.h"

int64_t SteadyMidiClock::NowUs() const { return platform::PerformanceCounter() / 1000; }

MidiClock& DefaultMidiClock() {
  static SteadyMidiClock clock;
  return clock;
}
