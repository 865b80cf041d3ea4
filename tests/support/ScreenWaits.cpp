/*
 * Builds the waits on one polling loop, Until, which the log and screen waits hand a condition
 * that takes a fresh look each time. Screens are compared by ChangedPixels, which treats a missing
 * screen as unchanged, so the waits check for empty shots themselves. ShotAfterChange chains the
 * other two screen waits: first the change, then the settling. A screen wait that runs out records
 * a test failure and still returns its last shot, so the caller carries on.
 */
#include "tests/support/ScreenWaits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

namespace testsupport {

// The condition is tried before the deadline is checked, so it gets at least one look even with a
// limit of zero. A slow condition can overrun the limit, as it is never interrupted.
bool Until(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool ProcessEnded(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid);
  std::ifstream stat(folder + "/stat");
  std::string line;
  // No readable stat line means the process is gone and already collected.
  if (!std::getline(stat, line)) return true;
  // The state follows the name, which is in brackets and may hold blanks.
  const size_t close = line.rfind(')');
  // The last bracket is searched for because the name may hold brackets too: in "41 (a) b) Z 1" it
  // is at 8, and the state at 10 is Z.
  if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z') return false;
  // Its first thread waits as a zombie while the others still end: until
  // they have, its parent cannot collect it and its descriptors stay open.
  std::error_code error;
  const auto threads = std::distance(std::filesystem::directory_iterator(folder + "/task", error),
                                     std::filesystem::directory_iterator());
  // An error means the process was collected between the two reads, so it has ended as well.
  return error || threads <= 1;
}

// A log that is not there yet reads as empty and counts 0, so a wait may begin before the client
// creates it.
size_t LogLinesWith(const std::string& path, const std::string& marker) {
  std::ifstream in(path, std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  size_t lines = 0;
  for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) ++lines;
  return lines;
}

bool LogLinesReach(const std::string& path, const std::string& marker, size_t count) {
  return Until([&] { return LogLinesWith(path, marker) >= count; });
}

int ChangedPixels(const Screen& a, const Screen& b, int width, const Area& area, int by) {
  if (a.empty() || a.size() != b.size() || width <= 0) return 0;
  // Three bytes make a pixel: 921600 bytes at width 640 give 480 rows.
  const int height = int(a.size() / 3 / size_t(width));
  int n = 0;
  for (int y = std::max(area.top, 0); y < std::min(area.bottom, height); ++y) {
    for (int x = std::max(area.left, 0); x < std::min(area.right, width); ++x) {
      const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
      for (size_t c = 0; c < 3; ++c) {
        // The difference must exceed `by`: with 8, 100 against 108 is the same and 100 against 109
        // is changed. The break counts a pixel once however many channels differ.
        if (std::abs(int(a[i + c]) - int(b[i + c])) > by) {
          ++n;
          break;
        }
      }
    }
  }
  return n;
}

// The session is kept by reference and must outlive this object.
ScreenWaits::ScreenWaits(const platform::test::XvfbSession& xvfb, std::string folder, std::string suffix)
    : xvfb_(xvfb), folder_(std::move(folder)), suffix_(std::move(suffix)) {
  // A clean build has no shots folder yet, and a shot that cannot be kept is no shot.
  std::filesystem::create_directories(folder_);
}

// A later shot of the same name replaces the kept file, so after a wait the file shows the last
// screen taken.
Screen ScreenWaits::Shot(const std::string& name) const { return xvfb_.KeepScreenshot(folder_ + "/" + name + suffix_); }

Screen ScreenWaits::ShotWhere(const std::string& name, const std::function<bool(const Screen&)>& shows) const {
  Screen now;
  const bool shown = Until([&] {
    now = Shot(name);
    return !now.empty() && shows(now);
  });
  EXPECT_TRUE(shown) << name << ": the screen never showed what was awaited";
  return now;
}

Screen ScreenWaits::SettledShot(const std::string& name, const Area& area, Screen last) const {
  if (last.empty()) last = Shot(name);
  Screen now = Shot(name);
  const bool settled = Until([&] {
    // Without the checks for empty, a missing shot would count 0 changed pixels and pass as
    // settled.
    if (!last.empty() && !now.empty() && Changed(last, now, area, 0) == 0) return true;
    // Each shot is compared with the one just before it: A, B, B settles on the third.
    last = std::move(now);
    now = Shot(name);
    return false;
  });
  EXPECT_TRUE(settled) << name << ": the screen never settled";
  return now;
}

Screen ScreenWaits::ShotAfterChange(const std::string& name, const Screen& before, const Area& area, int pixels,
                                    int by) const {
  // The shot that showed the change becomes the first of the settling pair. Each of the two waits
  // has its own full time limit.
  Screen now = ShotWhere(name, [&](const Screen& shot) { return Changed(before, shot, area, by) >= pixels; });
  return SettledShot(name, area, std::move(now));
}

}  // namespace testsupport
