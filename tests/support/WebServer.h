#pragma once
// The test's HTTP server (web_server.py), started on loopback for the
// life of the object; what it received is read back from its log.

#include "tests/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace platform::test {

class WebServer {
public:
    WebServer()
        : folder_(::testing::TempDir() + "web_server_" + std::to_string(getpid()) + "_" +
                  std::to_string(NextSerial()) + "/"),
          portFile_(folder_ + "port"), logFile_(folder_ + "requests.log")
    {
        XvfbSession::Run({"mkdir", "-p", folder_});
        std::remove(portFile_.c_str());
        std::remove(logFile_.c_str());
        pid_ = XvfbSession::Start({"/usr/bin/python3", std::string(std::getenv("PROJECT_SOURCE_DIR")) +
                                                  "/localgame/web_server.py", portFile_, logFile_});
        for (int i = 0; i < 3000 && port_ == 0; ++i) {
            std::ifstream file(portFile_);
            if (!(file >> port_)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~WebServer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            XvfbSession::Wait(pid_);
        }
        std::filesystem::remove_all(folder_);
    }

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // One JSON line per request received so far.
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> lines;
        std::ifstream file(logFile_);
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }
    // While held, every GET is recorded and its answer waits for the release.
    void Hold() const { std::ofstream(logFile_ + ".hold") << "held\n"; }
    void Release() const { std::remove((logFile_ + ".hold").c_str()); }
    // The first request line that holds `text`, or empty.
    std::string Find(const std::string& text) const
    {
        for (const std::string& line : Requests())
            if (line.find(text) != std::string::npos) return line;
        return {};
    }

private:
    // Servers of one test program each keep their own files.
    static int NextSerial()
    {
        static int serial = 0;
        return ++serial;
    }

    std::string folder_;
    std::string portFile_;
    std::string logFile_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace platform::test
