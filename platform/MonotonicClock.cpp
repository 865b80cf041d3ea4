#include "platform/MonotonicClock.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace platform {

// CLOCK_MONOTONIC in nanoseconds: the clock std::chrono::steady_clock reads.
int64_t PerformanceCounter() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int64_t PerformanceFrequency() { return 1'000'000'000; }

int64_t ProcessAgeMs() {
  std::ifstream file("/proc/self/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold blanks and parentheses itself: fields
  // are counted from the last ')', which ends it; the state is field 3 and
  // the start time (clock ticks after boot) field 22.
  const size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return -1;
  std::istringstream fields(stat.substr(nameEnd + 1));
  std::string skipped;
  for (int field = 3; field < 22; ++field) fields >> skipped;
  long long startTicks = -1;
  fields >> startTicks;
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  timespec now{};
  if (!fields || startTicks < 0 || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
  const int64_t nowMs = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
  return nowMs - startTicks * 1000 / ticksPerSecond;
}

uint64_t MonotonicMs() { return static_cast<uint64_t>(PerformanceCounter() / 1'000'000); }

uint32_t GetTickCount() { return static_cast<uint32_t>(MonotonicMs()); }

}  // namespace platform
