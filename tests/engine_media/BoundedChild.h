#pragma once
// Runs a piece of work in a forked child and reports how much memory it
// took and whether it finished in time, so that a test can hold a decoder to
// a bound without the test process itself swelling or hanging. The child's
// peak resident size is reset before the work and read after it; the
// difference is what the work added (pages it touched, whatever allocator
// served them: also under the sanitizers, where address-space limits do not
// work).

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

struct ChildRun {
  bool finished = false;   // ended by itself before the time-out
  int exitCode = -1;       // the work's answer, when finished
  uint64_t addedPeakBytes = 0;
  std::chrono::milliseconds elapsed{0};  // from the fork to the child's report
};

namespace bounded_child {

// A field of /proc/self/status in bytes (VmRSS, VmHWM).
inline uint64_t StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
      return std::stoull(line.substr(length + 1)) * 1024;
    }
  }
  return 0;
}

inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace bounded_child

inline ChildRun RunBounded(const std::function<int()>& work, std::chrono::milliseconds timeout) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    bounded_child::ResetPeak();
    const uint64_t before = bounded_child::StatusBytes("VmRSS");
    const int code = work();
    const uint64_t peak = bounded_child::StatusBytes("VmHWM");
    const uint64_t added = peak > before ? peak - before : 0;
    (void)!::write(pipeFds[1], &added, sizeof(added));
    ::_exit(code);
  }
  ::close(pipeFds[1]);
  ChildRun run;
  pollfd wait{pipeFds[0], POLLIN, 0};
  if (child > 0 && ::poll(&wait, 1, static_cast<int>(timeout.count())) == 1 &&
      ::read(pipeFds[0], &run.addedPeakBytes, sizeof(run.addedPeakBytes)) == sizeof(run.addedPeakBytes)) {
    run.finished = true;
  }
  run.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  if (child > 0 && !run.finished) ::kill(child, SIGKILL);
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
  if (run.finished) run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ::close(pipeFds[0]);
  return run;
}
