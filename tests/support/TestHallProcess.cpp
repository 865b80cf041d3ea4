/*
 * Runs the hall script with a pipe on its input and another on its output. A reader thread cuts
 * the output into lines and stores them under the mutex; Take hands each out once, while Lines
 * shows them all. The constructor itself uses Take to wait for the hall's token, so the reader has
 * to be running by then. The end of the output is what stops the reader and releases a waiting
 * Take.
 */
#include "tests/support/TestHallProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

extern char** environ;

namespace testsupport {

// Without the variable the path is relative to the current folder.
std::string HallScript() {
    const char* root = std::getenv("PROJECT_SOURCE_DIR");
    return std::string(root != nullptr ? root : ".") + "/localgame/hall.py";
}

TestHallProcess::TestHallProcess(const std::vector<std::string>& args) {
    int toHall[2], fromHall[2];
    // O_CLOEXEC keeps these descriptors out of other programs the test starts; a stray copy of an
    // output's write end would keep the reader from seeing its end. The dup2 actions below give
    // the hall copies that stay open.
    if (pipe2(toHall, O_CLOEXEC) != 0) return;
    if (pipe2(fromHall, O_CLOEXEC) != 0) {
        close(toHall[0]);
        close(toHall[1]);
        return;
    }
    // The interpreter the set-up installs the hall's modules for, whatever
    // python3 comes first on PATH.
    std::vector<std::string> argv = {"/usr/bin/python3", "-u", HallScript()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // The pointers are taken once argv is complete, since adding arguments could move the strings.
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toHall[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromHall[1], 1);
    if (posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, pointers.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(toHall[0]);
    // With this end still open here, read would never report the end of the output, even after the
    // hall died.
    close(fromHall[1]);
    input_ = toHall[1];
    // The thread owns this descriptor and closes it. It is started even when the spawn failed, and
    // then meets the end at once.
    reader_ = std::thread([this, fd = fromHall[0]] { ReadLines(fd); });
    if (pid_ < 0) return;
    // However long a loaded machine takes: a hall that dies ends its output,
    // and the test's own time-out bounds the rest.
    const std::string ready = Take("ready ", kUntilClosed);
    // "ready 1234" gives 1234, the 6 being the length of the prefix. Without the line the token
    // stays 0 and Started is false.
    if (!ready.empty()) token_ = uint32_t(std::stoul(ready.substr(6)));
}

TestHallProcess::~TestHallProcess() {
    // Killing comes before the join: the reader leaves when the output ends, and a live hall would
    // keep it waiting.
    Kill();
    if (input_ >= 0) close(input_);
    if (reader_.joinable()) reader_.join();
}

void TestHallProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // Makes a second call do nothing, such as the destructor's after a test's own Kill, so a
    // number the system has reused is not signalled.
    pid_ = -1;
}

void TestHallProcess::Command(const std::string& line) {
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        // A pipe may take part of the text, so the rest is sent in further rounds. When write
        // reports an error the remainder is dropped and the caller is not told.
        const ssize_t put = write(input_, text.data() + done, text.size() - done);
        if (put <= 0) return;
        done += size_t(put);
    }
}

void TestHallProcess::ReadLines(int fd) {
    std::string pending;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
        pending.append(buffer, size_t(got));
        // A read can end inside a line: "rea" and then "dy 7\ntu" store "ready 7" and keep "tu"
        // for the next read.
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            std::lock_guard lock(mutex_);
            lines_.push_back(pending.substr(0, end));
            // Grows together with lines_ under the same lock, as Take uses one index for both.
            taken_.push_back(false);
            arrived_.notify_all();
        }
    }
    close(fd);
    std::lock_guard lock(mutex_);
    // Set after the last line is stored, so a Take that sees it has nothing more to wait for.
    closed_ = true;
    arrived_.notify_all();
}

std::string TestHallProcess::Take(const std::string& prefix, int timeoutMs, const std::function<void()>& idle) {
    const auto deadline = timeoutMs == kUntilClosed
                              ? std::chrono::steady_clock::time_point::max()
                              : std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(mutex_);
    for (;;) {
        for (size_t i = 0; i < lines_.size(); ++i) {
            // Matches at the start of a line only. Lines passed over stay available to a later
            // Take with another prefix.
            if (!taken_[i] && lines_[i].rfind(prefix, 0) == 0) {
                taken_[i] = true;
                return lines_[i];
            }
        }
        // Checked after the search, so lines already here can be taken with a time-out of 0 or
        // after the hall has ended.
        if (closed_ || std::chrono::steady_clock::now() >= deadline) return {};
        if (idle) {
            // The lock is released so that the reader can add lines meanwhile and `idle` may
            // itself call Take or Lines. There is no sleep here; `idle` sets the pace.
            lock.unlock();
            idle();
            lock.lock();
        } else {
            // Waiting frees the mutex, and any wake-up, even a spurious one, just leads to another
            // search.
            arrived_.wait_until(lock, deadline);
        }
    }
}

std::vector<std::string> TestHallProcess::Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
}

} // namespace testsupport
