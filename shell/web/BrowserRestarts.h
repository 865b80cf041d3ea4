#pragma once
// How often a web view program that ended on its own (killed, crashed) is
// started again: at the view's next navigation, at most kMostRestarts times
// within any kWindowMs, so that a program that dies at once is not started
// over and over.

#include <cstdint>
#include <deque>

namespace shell {

class BrowserRestarts {
 public:
  static constexpr int kMostRestarts = 3;
  static constexpr uint64_t kWindowMs = 60 * 1000;

  // Whether a restart may happen at nowMs (milliseconds of a clock that
  // never goes back); one that may is counted.
  bool Take(uint64_t nowMs);

 private:
  std::deque<uint64_t> restarts_;  // of the last kWindowMs, oldest first
};

}  // namespace shell
