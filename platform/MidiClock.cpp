#include "platform/MidiClock.h"

#include <time.h>

// Read directly: <chrono> does not compile with the GBK execution charset.
int64_t SteadyMidiClock::NowUs() const {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

MidiClock& DefaultMidiClock() {
  static SteadyMidiClock clock;
  return clock;
}
