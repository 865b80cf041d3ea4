/*
 * Answers the local date and time from a replaceable source, or from the system clock when none is
 * set.
 */
#include "platform/LocalTime.h"

#include <time.h>

#include <ctime>
#include <mutex>

namespace platform {

namespace {

std::mutex sourceMutex;
std::function<LocalTime()> timeSource;

LocalTime SystemLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm parts{};
  localtime_r(&now.tv_sec, &parts);
  LocalTime t;
  // tm counts years from 1900 and months from 0: 126 and 0 become 2026 and 1.
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.dayOfWeek = parts.tm_wday;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  t.millisecond = static_cast<int>(now.tv_nsec / 1000000);
  return t;
}

}  // namespace

LocalTime GetLocalTime() {
  std::function<LocalTime()> source;
  {
    std::lock_guard<std::mutex> guard(sourceMutex);
    // Copied under the lock and called after it, so a source may itself call SetLocalTimeSource
    // without deadlock.
    source = timeSource;
  }
  return source ? source() : SystemLocalTime();
}

void SetLocalTimeSource(std::function<LocalTime()> source) {
  std::lock_guard<std::mutex> guard(sourceMutex);
  timeSource = std::move(source);
}

}  // namespace platform
