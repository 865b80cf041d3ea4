#pragma once
// Runs a piece of work in a forked child and reports how much memory and
// processor time it took and whether it finished in time, so that a test can
// hold a decoder to a bound without the test process itself swelling or
// hanging. The processor time is the work's own, whatever else the machine
// runs meanwhile. The child's
// peak resident size is reset before the work and read after it; the
// difference is what the work added (pages it touched, whatever allocator
// served them: also under the sanitizers, where address-space limits do not
// work).

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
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
  std::chrono::milliseconds cpuTime{0};  // user and system time of the work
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

inline int64_t CpuMicroseconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto micros = [](const timeval& t) { return int64_t{t.tv_sec} * 1000000 + t.tv_usec; };
  return micros(usage.ru_utime) + micros(usage.ru_stime);
}

// What the child reports through its pipe.
struct Report {
  uint64_t addedPeakBytes;
  int64_t cpuMicroseconds;
};

}  // namespace bounded_child

inline ChildRun RunBounded(const std::function<int()>& work, std::chrono::milliseconds timeout) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    bounded_child::ResetPeak();
    const uint64_t before = bounded_child::StatusBytes("VmRSS");
    const int64_t cpuBefore = bounded_child::CpuMicroseconds();
    const int code = work();
    const int64_t cpu = bounded_child::CpuMicroseconds() - cpuBefore;
    const uint64_t peak = bounded_child::StatusBytes("VmHWM");
    const bounded_child::Report report{peak > before ? peak - before : 0, cpu};
    (void)!::write(pipeFds[1], &report, sizeof(report));
    ::_exit(code);
  }
  ::close(pipeFds[1]);
  ChildRun run;
  bounded_child::Report report{};
  pollfd wait{pipeFds[0], POLLIN, 0};
  if (child > 0 && ::poll(&wait, 1, static_cast<int>(timeout.count())) == 1 &&
      ::read(pipeFds[0], &report, sizeof(report)) == sizeof(report)) {
    run.finished = true;
    run.addedPeakBytes = report.addedPeakBytes;
    run.cpuTime = std::chrono::milliseconds(report.cpuMicroseconds / 1000);
  }
  if (child > 0 && !run.finished) ::kill(child, SIGKILL);
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
  if (run.finished) run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ::close(pipeFds[0]);
  return run;
}
