#pragma once
// The local calendar time, in the fields of a Windows SYSTEMTIME.

#include <functional>

namespace platform {

struct LocalTime {
  int year = 0;       // four digits
  int month = 0;      // 1-12
  int dayOfWeek = 0;  // 0 = Sunday
  int day = 0;        // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

LocalTime GetLocalTime();

// Replaces the time source (tests fix the date and time); an empty function
// returns to the system clock.
void SetLocalTimeSource(std::function<LocalTime()> source);

}  // namespace platform
