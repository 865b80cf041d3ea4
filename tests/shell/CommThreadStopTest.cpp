#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "ScratchFolder.h"
#include "net/GameCommThread.h"
#include "platform/DisplayBackend.h"
#include "platform/ProgramFolder.h"
#include "platform/WindowApi.h"
#include "platform/headless/HeadlessDisplay.h"
#include "shell/app/DuoApp.h"

namespace {

// Keeps the relay thread busy: the wait dialog's change notice, which runs
// on that thread, waits until the test opens the gate.
class Gate {
 public:
  std::function<void()> Waiter() const {
    return [opened = opened_] { opened.wait(); };
  }
  void Open() { open_.set_value(); }

 private:
  std::promise<void> open_;
  std::shared_future<void> opened_ = open_.get_future().share();
};

TEST(CommThreadStop, AThreadThatDoesNotStopInTimeIsLeftRunningAndExitGoesOn) {
  ScratchFolder folder;
  platform::SetProgramFolder(folder.Path());
  {
    shell::CDuoApp app;
    ASSERT_TRUE(app.StartCommThread());
    Gate gate;
    app.CommThread()->WaitDialog().SetChangeNotice(gate.Waiter());
    // The skin's change is noticed on the relay thread, which now waits.
    app.CommThread()->PostSkinIniPath(folder.Path() + "skin.ini");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    const auto start = std::chrono::steady_clock::now();
    app.StopCommThread(200);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
    EXPECT_EQ(app.CommThread(), nullptr);
    gate.Open();  // the thread now reads its quit message and ends by itself
  }
  platform::SetProgramFolder("");
}

TEST(CommThreadStop, AThreadThatStopsIsJoined) {
  shell::CDuoApp app;
  ASSERT_TRUE(app.StartCommThread());
  // Given a minute, a thread that ends at once is joined in a small part of
  // it, however loaded the machine; one given up on would take the minute.
  const auto start = std::chrono::steady_clock::now();
  app.StopCommThread(60000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(app.CommThread(), nullptr);
}

}  // namespace

namespace {

class WaitingApp : public shell::CDuoApp {
 public:
  using shell::CDuoApp::StartCommThread;
  using shell::CDuoApp::StopCommThread;
  using shell::CDuoApp::WaitOnUiThread;
};

TEST(UiThreadWait, WithAScreenTheRelayThreadsWaitDialogIsShownAndGoesWithTheThread) {
  platform::HeadlessDisplay::Install();
  {
    WaitingApp app;
    app.SetRealOutput(true);
    ASSERT_TRUE(app.StartCommThread());
    EXPECT_NE(platform::FindWindow("CommWaitDlgView", nullptr), nullptr);
    app.PaintWaitDialog();  // paints the dialog's window, not a stand-in
    app.StopCommThread();
    EXPECT_EQ(platform::FindWindow("CommWaitDlgView", nullptr), nullptr);
  }
  {
    WaitingApp app;  // without a screen nothing is shown
    ASSERT_TRUE(app.StartCommThread());
    EXPECT_EQ(platform::FindWindow("CommWaitDlgView", nullptr), nullptr);
    app.StopCommThread();
  }
  platform::SetDisplayBackend(nullptr);
}

TEST(UiThreadWait, KeepsTheWaitDialogPaintingForTheWholeTime) {
  WaitingApp app;
  int paints = 0;
  app.SetWaitPainter([&paints] { ++paints; });
  const auto start = std::chrono::steady_clock::now();
  app.WaitOnUiThread(400);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
  EXPECT_GE(paints, 5);  // one every 40 ms
}

}  // namespace
