#pragma once
// The application with the user's answers, the waits and the closing
// recorded instead of shown, slept and posted, and a hall that records what
// it is told: both write to one shared log.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/GameCommThread.h"
#include "platform/MessageBox.h"
#include "shell/app/DuoApp.h"

namespace testshell {

using Log = std::vector<std::string>;

class RecordingHall : public shell::HallNotifier {
 public:
  explicit RecordingHall(Log& log) : log_(log) {}
  void ReportStateToHall(uintptr_t window) override { log_.push_back("hall state " + std::to_string(window)); }
  void AnnounceGameWindow(uintptr_t window) override { log_.push_back("hall window " + std::to_string(window)); }
  void RelayToHall(uintptr_t window, uint32_t value) override {
    log_.push_back("hall relay " + std::to_string(window) + " " + std::to_string(value));
  }

 private:
  Log& log_;
};

class TestApp : public shell::CDuoApp {
 public:
  explicit TestApp(Log& log) : log_(log) {}
  int answer = platform::IDNO;

 protected:
  // Records the wait with the text the relay thread's wait dialog shows by then.
  void WaitOnUiThread(int ms) override {
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (CommThread() && std::chrono::steady_clock::now() < deadline) {
      const auto state = CommThread()->WaitDialogSnapshot();
      if (state.visible && state.statusText.find("正在连接") == std::string::npos) {
        shown = state.statusText;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    log_.push_back("wait " + std::to_string(ms) + " showing " + shown);
  }
  int AskUser(const std::string& text, unsigned) override {
    log_.push_back("ask " + text);
    return answer;
  }
  void CloseMainWindow() override { log_.push_back("close"); }
  void InstallCrashDumpWriter() override { log_.push_back("crash writer"); }
  void PostInitDone() override { log_.push_back("init done"); }

 private:
  Log& log_;
};

}  // namespace testshell
