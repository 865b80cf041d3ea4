/*
 * Runs one main window against doubles that append lines to a shared vector, so a test can compare
 * the order of effects across different neighbours of the window. A test calls CreateWindow first,
 * then posts a message or moves the clock. Pump dispatches what is queued, the window calls the
 * doubles, and the test reads the log or the window's state. The doubles hold references to the
 * log, and the window holds references to the application and its services, so the fixture's
 * declaration order and its teardown order both matter.
 */
#pragma once
// A main window over the headless display on a manual clock, with the
// request client, the notification sink, the server link, the scene root's
// calls, its prompts and the hall all recorded into one log.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/ScratchFolder.h"
#include "engine/scene/CEngineArea.h"
#include "net/MahjongNotifySink.h"
#include "net/MahjongRequestClient.h"
#include "net/WireFormat.h"
#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "platform/ProgramFolder.h"
#include "platform/TimerClock.h"
#include "platform/headless/HeadlessDisplay.h"
#include "shell/app/DuoApp.h"
#include "shell/app/GameAppServices.h"
#include "shell/frame/GameFrameCalls.h"
#include "shell/hall/HallPeer.h"
#include "shell/frame/MainFrame.h"

namespace mainwindow {

using Log = std::vector<std::string>;

// The recording client carries this id and tests put it in a notification's header. A header with
// another id, such as 78, is dropped by the window.
constexpr int CLIENT_OBJECT_ID = 77;
// RecordingSink throws for this id after it has logged the dispatch.
constexpr uint32_t THROWING_ID = 211400;

// Turns requests into log lines. The two answer fields let a test steer the close flow without a
// server.
class RecordingClient : public net::CMahjongRequestClient {
 public:
  explicit RecordingClient(Log& log) : log_(log) { SetObjectId(CLIENT_OBJECT_ID); }
  // With 1 the close flow stops at a box; with 0 it goes on to leave, or to the leave request if
  // the room's option asks for one.
  int leaveCheckAnswer = 1;
  // A value other than 0 is a refusal and comes with a text for the user.
  int leaveGameAnswer = 0;

  int RequestPulse() override { return Record("pulse"); }
  int RequestLeaveCheck() override {
    Record("leave check");
    return leaveCheckAnswer;
  }
  // The text is written on refusal alone, so an accepted request leaves the caller's string as it
  // was. User 555 on chair 1 is logged as "leave game 555 1".
  int RequestLeaveGame(std::string& text, uint32_t userId, int32_t chair) override {
    Record("leave game " + std::to_string(userId) + " " + std::to_string(chair));
    if (leaveGameAnswer != 0) text = "离开游戏失败，请等待本局结果提交。";
    return leaveGameAnswer;
  }
  int RequestQuitTable(uint32_t userId, int32_t chair) override {
    return Record("quit table " + std::to_string(userId) + " " + std::to_string(chair));
  }
  // Logs the size and not the bytes: 40 bytes of id 211400 give "failure report 211400 40".
  int ReportNotifyFailure(uint32_t id, const uint8_t*, uint32_t size) override {
    return Record("failure report " + std::to_string(id) + " " + std::to_string(size));
  }

 private:
  // Answers 1 so that a request can log and report success in one return statement.
  int Record(const std::string& line) {
    log_.push_back(line);
    return 1;
  }
  Log& log_;
};

// Records each dispatch and whether another thread could take the engine
// lock meanwhile; throws for THROWING_ID.
class RecordingSink : public net::CMahjongNotifySink {
 public:
  explicit RecordingSink(Log& log) : log_(log) {}
  // Called in the middle of a dispatch. Left empty it counts as not free, so ordinary tests get no
  // " unlocked" suffix.
  std::function<bool()> lockFree;

  bool Dispatch(uint32_t id, const uint8_t*, uint32_t size) override {
    const bool free = lockFree && lockFree();
    // Logged before the throw below, so that a failing dispatch still shows its place in the
    // order.
    log_.push_back("dispatch " + std::to_string(id) + " " + std::to_string(size) + (free ? " unlocked" : ""));
    if (id == THROWING_ID) throw std::runtime_error("bad payload");
    return true;
  }
  void RecordNotify(uint32_t id, const uint8_t*, uint32_t) override {
    log_.push_back("record " + std::to_string(id));
  }

 private:
  Log& log_;
};

// Entering the game and disconnecting leave a line. The other calls succeed silently, so they
// don't disturb tests that compare the whole log.
class RecordingServerLink : public shell::ServerLink {
 public:
  explicit RecordingServerLink(Log& log) : log_(log) {}
  void LoadProxySettings(const std::string&) override {}
  void InitCodec() override {}
  void SetNotifyThread(uint32_t) override {}
  bool ConnectServer(const std::string&, const std::string&, int, bool&) override { return true; }
  std::string GetProxyHost() const override { return {}; }
  bool RequestCheckVersion(std::string&, int32_t&, int32_t&) override { return true; }
  bool RequestEnterGame(std::string&) override {
    log_.push_back("enter game");
    return true;
  }
  bool RequestEnterMatch(std::string&) override { return true; }
  bool RequestQuitTable(int32_t, int32_t) override { return true; }
  void Disconnect() override { log_.push_back("disconnect"); }

 private:
  Log& log_;
};

class RecordingPrompts : public shell::PromptTarget {
 public:
  explicit RecordingPrompts(Log& log) : log_(log) {}
  // The line reads text, first event's number or "-", value, style, face. An empty face leaves a
  // trailing blank, which expected lines must contain. The second event is not logged.
  void ShowMessageBox(const std::string& text, const EngineEvent* first, const EngineEvent*, int value,
                      uint32_t style, const std::string& face) override {
    log_.push_back("box " + text + " | " + (first ? std::to_string(first->eventId) : "-") + " " +
                   std::to_string(value) + " " + std::to_string(style) + " " + face);
  }
  void ShowRechargeMessageBox(const std::string&, const EngineEvent*, const EngineEvent*, int, uint32_t,
                              const std::string&) override {}
  void ShowQuitBox(const std::string& text, int seconds, uint32_t style, const std::string& face) override {
    log_.push_back("quit box " + text + " | " + std::to_string(seconds) + " " + std::to_string(style) + " " + face);
  }
  void AddChatLine(const std::string&) override {}
  uint32_t InputBarId() override { return 0; }
  uint32_t TableViewId() override { return 0; }
  int CheckSubsidyEligibility(std::span<const uint8_t>) override { return 0; }
  void RequestSubsidy(int, int) override {}
  void SendToTableView(const EngineEvent&) override {}

 private:
  Log& log_;
};

class RecordingFrame : public shell::GameFrameCalls {
 public:
  explicit RecordingFrame(Log& log) : log_(log) {}
  void OnInitDone() override { log_.push_back("frame init done"); }
  void LoadAdvertPage() override { log_.push_back("advert page"); }
  void ShowQuitBoard() override { log_.push_back("quit board"); }
  // The record arrives as raw bytes and must be laid out as a PlayerRecord for the id to be read.
  void OnLookerOnArrived(uint8_t* userRecord) override {
    log_.push_back("frame looker-on " + std::to_string(reinterpret_cast<shell::PlayerRecord*>(userRecord)->userId));
  }
  void ShowHallPlayerDetail(const shell::PlayerRecord& record) override {
    log_.push_back("frame detail " + std::to_string(record.userId));
  }

 private:
  Log& log_;
};

// Keeps what it receives in its own vector instead of the log, and lets a test end the hall by
// clearing a flag.
class TestHall : public shell::HallPeer {
 public:
  bool alive = true;
  bool IsHallAlive() override { return alive; }
  void OnCopyData(const platform::COPYDATASTRUCT& record) override { copied.push_back(record.dwData); }
  // A fixed suffix stands for the signature, so a test can tell from the address whether the hall
  // was asked to sign.
  std::string BuildSignedUrl(const std::string& url, bool withSign) override {
    return withSign ? url + "&sign=abc" : url;
  }
  std::vector<uintptr_t> copied;
};

// The side panel stand-in: records the texts of the events it receives.
class SubSystemStandIn : public CEngineArea {
 public:
  SubSystemStandIn() { SetName("SubSystem"); }
  // The two text events carry a C string's address in param1. It is copied here, so the sender's
  // buffer may go afterwards.
  int32_t HandleEvent(EngineEvent* event) override {
    if (event->eventId == shell::CGameFrameWnd::EVENT_SHOW_NOTICE_TEXT ||
        event->eventId == shell::CGameFrameWnd::EVENT_SUBSYSTEM_CHAT_LINE) {
      texts.push_back(std::to_string(event->eventId) + " " + reinterpret_cast<const char*>(event->param1));
    }
    return 1;
  }
  std::vector<std::string> texts;
};

class MainWindowTest : public testing::Test {
 protected:
  // Smaller than the 1280 by 1024 screen at top and bottom, so a window that filled the screen
  // instead would be noticed.
  static constexpr platform::RECT WORK_AREA{0, 32, 1280, 992};

  MainWindowTest() {
    platform::SetProgramFolder(folder_.Path());
    platform::TimerClock::UseManual(0);
    display_ = &platform::HeadlessDisplay::Install();
    display_->SetScreenRect({0, 0, 1280, 1024});
    display_->SetWorkArea(WORK_AREA);
  }
  // The window goes first, while the doubles it calls still live. Pump then empties the queue,
  // WM_QUIT included, so nothing reaches the next test. The clock and the program folder are
  // process-wide and are put back last.
  ~MainWindowTest() override {
    window_.reset();
    Pump();
    app_.StopCommThread();
    platform::TimerClock::UseSteady();
    platform::SetProgramFolder("");
  }

  // Creates the main window through the application, as the program does.
  void CreateWindow(bool withFrame = true) {
    app_.SetServerLink(&serverLink_);
    app_.SetPromptTarget(&prompts_);
    app_.SetHallPeer(&hall_);
    // The factory runs inside CreateMainFrame, so the link, prompts and hall are set before that
    // call. A zero handle reports that the window could not be made.
    app_.SetMainFrameFactory([this, withFrame](shell::CGameApp& app) -> uintptr_t {
      window_ = std::make_unique<shell::CMainFrame>(app, services_);
      if (withFrame) window_->SetGameFrame(&frame_);
      subSystem_ = new SubSystemStandIn;  // the object module owns it
      if (!window_->CreateAndShow("麻将", subSystem_)) return 0;
      return reinterpret_cast<uintptr_t>(window_->GetSafeHwnd());
    });
    ASSERT_TRUE(app_.CreateMainFrame());
  }
  platform::HWND Hwnd() const { return window_->GetSafeHwnd(); }

  // Handles what is queued; answers whether WM_QUIT came.
  bool Pump() {
    platform::MSG msg;
    bool quit = false;
    // WM_QUIT is noted but neither dispatched nor counted, and the loop goes on until the queue is
    // empty. Other messages are counted after their dispatch, so a count above zero means a
    // handler has returned.
    while (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) {
      if (msg.message == platform::WM_QUIT) {
        quit = true;
        continue;
      }
      platform::DispatchMessage(&msg);
      ++handled_[msg.message];
    }
    return quit;
  }
  // How many messages of this number the window has handled.
  int Handled(platform::UINT message) const {
    const auto found = handled_.find(message);
    return found == handled_.end() ? 0 : found->second;
  }
  // Moves the manual clock on in engine ticks and handles what comes.
  bool Advance(uint64_t ms) {
    bool quit = false;
    // Steps of at most 100 ms let timers fire in between: 250 ms becomes 100, 100 and 50.
    for (uint64_t done = 0; done < ms; done += 100) {
      platform::TimerClock::Advance(std::min<uint64_t>(100, ms - done));
      // Pump stands on the left so that it still runs once quit is true.
      quit = Pump() || quit;
    }
    return quit;
  }
  // Pumps until the condition holds (other threads take part), for up to 10 s.
  bool PumpUntil(const std::function<bool()>& done) {
    // Uses the real clock, because the manual one stands still while other threads work.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // A notification as the relay thread hands it over.
  static void PostNotify(platform::HWND window, int objectId, uint32_t id, size_t size = 3) {
    // Header and body are heap records whose addresses travel in the message; the window that
    // handles it frees them. A size of 0 gives a null data pointer.
    auto* header = new net::SocketNotifyHeader;
    header->objectId = objectId;
    auto* body = new net::SocketNotifyBody;
    body->messageHeader[1] = id;
    body->length = int32_t(size);
    body->data = size != 0 ? new uint8_t[size]{} : nullptr;
    ASSERT_TRUE(platform::PostMessage(window, net::WM_SOCKET_NOTIFY, reinterpret_cast<platform::WPARAM>(header),
                                      reinterpret_cast<platform::LPARAM>(body)));
  }

  // Matches a whole line at any position. To check order or absence of other lines, compare log_
  // itself.
  bool Logged(const std::string& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }

  ScratchFolder folder_;
  platform::HeadlessDisplay* display_ = nullptr;
  // Declared before the doubles that keep a reference to it, so it is destroyed after them.
  Log log_;
  shell::CDuoApp app_;
  RecordingClient client_{log_};
  RecordingSink sink_{log_};
  shell::GameAppServices services_{app_, &client_, &sink_};
  RecordingServerLink serverLink_{log_};
  RecordingPrompts prompts_{log_};
  RecordingFrame frame_{log_};
  TestHall hall_;
  // Not owned here; usable while the window's objects live.
  SubSystemStandIn* subSystem_ = nullptr;
  std::unique_ptr<shell::CMainFrame> window_;
  std::map<platform::UINT, int> handled_;
};

}  // namespace mainwindow
