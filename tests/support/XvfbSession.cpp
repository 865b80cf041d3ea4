#include "tests/support/XvfbSession.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::test {
namespace {

// Spawns argv with the given descriptor actions; -1 when it fails.
pid_t Spawn(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ) != 0)
        return -1;
    return pid;
}

int WaitFor(pid_t pid)
{
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads what a pipe carries until it closes or, with a time-out, until a line
// is complete.
std::string ReadAll(int fd, int timeoutMs)
{
    std::string text;
    char buffer[256];
    for (;;) {
        if (timeoutMs >= 0) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0)
                break;
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (timeoutMs >= 0 && text.find('\n') != std::string::npos)
            break;
    }
    return text;
}

} // namespace

XvfbSession::XvfbSession(int width, int height) : width_(width), height_(height)
{
    int report[2];
    if (pipe(report) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, report[1], 3);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -noreset: a desktop's server lives on when a program leaves; a reset
    // would rebuild the keymap (xkbcomp) between one client and the next and
    // charge that to whichever runs then.
    server_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-br", "-nolisten", "tcp", "-noreset"},
                    &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(report[1]);
    // The server writes its display number once it accepts connections; a
    // generous wait, since a loaded machine may start it slowly.
    const std::string number = server_ > 0 ? ReadAll(report[0], 30000) : std::string{};
    close(report[0]);
    if (number.empty() || number.find('\n') == std::string::npos)
        return;
    display_ = std::stoi(number);
    std::string name = ":"; // appended, not concatenated: g++ 12 warns falsely on the latter
    name += std::to_string(display_);
    setenv("DISPLAY", name.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
}

XvfbSession::~XvfbSession()
{
    if (server_ > 0) {
        kill(server_, SIGTERM);
        WaitFor(server_);
    }
}

int XvfbSession::Run(const std::vector<std::string>& argv) { return WaitFor(Spawn(argv, nullptr)); }

pid_t XvfbSession::Start(const std::vector<std::string>& argv) { return Spawn(argv, nullptr); }

bool XvfbSession::Xdotool(std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    return Run(args) == 0;
}

int XvfbSession::Wait(pid_t pid) { return WaitFor(pid); }

std::string XvfbSession::Capture(const std::vector<std::string>& argv)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0); // "not found" while polling
    pid_t pid = Spawn(argv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text = ReadAll(out[0], -1);
    close(out[0]);
    WaitFor(pid);
    return text;
}

std::vector<unsigned char> XvfbSession::Screenshot(const std::string& scratchPath) const
{
    if (Run({"import", "-window", "root", "-depth", "8", "rgb:" + scratchPath}) != 0)
        return {};
    // Read at once: the waits of window tests take many shots in a row.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width_) * height_ * 3);
    std::ifstream file(scratchPath, std::ios::binary);
    file.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    const bool whole = file.gcount() == static_cast<std::streamsize>(pixels.size()) && file.peek() == EOF;
    std::remove(scratchPath.c_str());
    if (!whole)
        return {};
    return pixels;
}

std::vector<unsigned char> XvfbSession::KeepScreenshot(const std::string& base) const
{
    std::vector<unsigned char> pixels = Screenshot(base + ".rgb");
    if (!pixels.empty())
        Keep(pixels, base);
    return pixels;
}

void XvfbSession::Keep(const std::vector<unsigned char>& pixels, const std::string& base) const
{
    std::ofstream ppm(base + ".ppm", std::ios::binary);
    ppm << "P6\n" << width_ << " " << height_ << "\n255\n";
    ppm.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
}

} // namespace platform::test
