#pragma once
// What the whole-program window tests wait for, never for a fixed time: a
// condition (a request the test server received, a process), a line of the
// client's run log, or a screen area that changed and then settled. Every
// wait has a generous deadline for a loaded machine; one that passes fails
// the test with a message naming what never came.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "tests/support/XvfbSession.h"

namespace testsupport {

using Screen = std::vector<unsigned char>;

// A rectangle of the screen, right and bottom exclusive.
struct Area {
  int left, top, right, bottom;
};

// How long a window test waits for anything before it gives up.
constexpr std::chrono::seconds kWindowWaitLimit{30};

// Waits until the condition holds, looking at it every 20 ms; whether it did before `limit`.
bool Until(const std::function<bool()>& condition, std::chrono::seconds limit = kWindowWaitLimit);

// The process has ended: it is gone, or all its threads have ended and it
// waits as a zombie to be collected.
bool ProcessEnded(pid_t pid);

// The lines of a log file that hold `marker`.
size_t LogLinesWith(const std::string& path, const std::string& marker);
// Waits until at least `count` lines of the log hold `marker`.
bool LogLinesReach(const std::string& path, const std::string& marker, size_t count);

// Pixels of the area (clipped to the screen) that differ between two screens
// `width` pixels wide by more than `by` in a channel; none when one is missing.
int ChangedPixels(const Screen& a, const Screen& b, int width, const Area& area, int by);

// Screenshots of an X server, kept as <folder>/<name><suffix>.ppm for
// whoever looks into a failure, and the waits on what they show.
class ScreenWaits {
 public:
  ScreenWaits(const platform::test::XvfbSession& xvfb, std::string folder, std::string suffix = "");

  int Width() const { return xvfb_.Width(); }
  int Height() const { return xvfb_.Height(); }
  Area Whole() const { return {0, 0, Width(), Height()}; }

  // The screen now; empty when it could not be taken.
  Screen Shot(const std::string& name) const;
  int Changed(const Screen& a, const Screen& b, const Area& area, int by) const {
    return ChangedPixels(a, b, Width(), area, by);
  }
  // The first screen for which `shows` holds; a deadline passed fails the
  // test and answers the last screen taken.
  Screen ShotWhere(const std::string& name, const std::function<bool(const Screen&)>& shows) const;
  // The screen once the area shows the same in two shots in a row, the first
  // of them `last` when given: the frames the last input brought are drawn.
  Screen SettledShot(const std::string& name, const Area& area, Screen last = {}) const;
  // The screen once the area shows at least `pixels` changed from `before`
  // (by more than `by` in a channel) and then stays as it is.
  Screen ShotAfterChange(const std::string& name, const Screen& before, const Area& area, int pixels,
                         int by = 8) const;

 private:
  const platform::test::XvfbSession& xvfb_;
  std::string folder_;
  std::string suffix_;
};

}  // namespace testsupport
