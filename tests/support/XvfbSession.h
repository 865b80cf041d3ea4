#pragma once
// Starts Xvfb on a free display number (the server picks it and reports it),
// points DISPLAY at it, and runs X tools there with argv (no shell).

#include <string>
#include <vector>

#include <sys/types.h>

namespace platform::test {

class XvfbSession {
public:
    // An X server of width × height × 24 bits with a black root window.
    XvfbSession(int width, int height);
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    bool Started() const { return display_ >= 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The X server's process id (-1 when it did not start).
    pid_t ServerPid() const { return server_; }

    // Runs a program to its end; answers its exit status (-1 when it could not run).
    static int Run(const std::vector<std::string>& argv);
    // Starts a program and answers its process id (-1 when it could not);
    // Wait collects it and answers its exit status.
    static pid_t Start(const std::vector<std::string>& argv);
    static int Wait(pid_t pid);
    // Runs a program and answers what it wrote to its standard output.
    static std::string Capture(const std::vector<std::string>& argv);
    // Runs xdotool with these arguments; true when it succeeded.
    static bool Xdotool(std::vector<std::string> args);

    // The whole screen as 8-bit R, G, B triples, row by row; empty on failure.
    std::vector<unsigned char> Screenshot(const std::string& scratchPath) const;
    // The same, also kept as <base>.ppm for whoever looks into a failure
    // (<base>.rgb is its scratch file); nothing is written on failure.
    std::vector<unsigned char> KeepScreenshot(const std::string& base) const;
    // A screen of this size kept as <base>.ppm.
    void Keep(const std::vector<unsigned char>& pixels, const std::string& base) const;

private:
    int width_;
    int height_;
    int display_ = -1;
    pid_t server_ = -1;
};

} // namespace platform::test
