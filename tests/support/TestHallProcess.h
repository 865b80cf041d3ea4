#pragma once
// The local hall (localgame/hall.py) as a child process of a test:
// commands go to its standard input, its report lines are collected from its
// standard output by a thread of their own.

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class TestHallProcess {
public:
    // Starts the hall with these extra arguments (e.g. "--key", hex) and waits
    // for its "ready" line or its end.
    explicit TestHallProcess(const std::vector<std::string>& args = {});
    ~TestHallProcess();
    TestHallProcess(const TestHallProcess&) = delete;
    TestHallProcess& operator=(const TestHallProcess&) = delete;

    bool Started() const { return token_ != 0; }
    uint32_t Token() const { return token_; }
    pid_t Pid() const { return pid_; }

    void Command(const std::string& line);
    // Take's time-out that waits until the hall's output ends.
    static constexpr int kUntilClosed = -1;
    // The first report line starting with `prefix` not yet taken, waiting up
    // to timeoutMs while `idle` runs (a test's message pump); empty when none
    // came or the hall's output ended without it.
    std::string Take(const std::string& prefix, int timeoutMs, const std::function<void()>& idle = {});
    // Every line so far.
    std::vector<std::string> Lines();
    // Kills the hall (as a crash would) and collects it.
    void Kill();

private:
    void ReadLines(int fd);

    pid_t pid_ = -1;
    int input_ = -1;
    uint32_t token_ = 0;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> lines_;
    std::vector<bool> taken_;
    bool closed_ = false;
};

// The path of the local hall script.
std::string HallScript();

} // namespace testsupport
