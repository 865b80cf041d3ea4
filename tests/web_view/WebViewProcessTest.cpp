// The client's side of the web view program, against a stand-in program
// (fake_web_view.py): the hook's answer goes back to the program, a
// program that floods the client is cut off instead of filling its memory,
// and one that ends on its own is collected, logged and started again.

#include "platform/WebViewProcess.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/EngineLog.h"
#include "platform/LocalTime.h"
#include "platform/PathName.h"
#include "platform/ProgramFolder.h"
#include "platform/TimerClock.h"
#include "shell/web/BrowserRestarts.h"
#include "shell/web/FixHtmlView.h"
#include "tests/engine_media/BoundedChild.h"
#include "tests/platform/WindowTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/web_view/AllowListFile.h"

namespace platform::test {
namespace {

// How often the day's log holds the text.
int DayLogCount(const std::string& text) {
  std::ifstream file(ToDiskPath(LogFolder() + DailyLogName(GetLocalTime())));
  const std::string log(std::istreambuf_iterator<char>(file), {});
  int n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

// Whether the child has ended (it is left to be collected).
bool Ended(int pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Kills the child and waits until it has ended; false when it did not in 20 s.
bool KillAndAwaitEnd(int pid) {
  kill(pid, SIGKILL);
  for (int i = 0; i < 2000 && !Ended(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return Ended(pid);
}

class WebViewProcessTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    SetWebViewProgram(std::string(std::getenv("PROJECT_SOURCE_DIR")) + "/tests/web_view/fake_web_view.py");
    ASSERT_TRUE(parent.Create());
  }
  void TearDown() override {
    SetWebViewProgram({});
    unsetenv("FAKE_WEB_VIEW");
    WindowFixture::TearDown();
  }
  RecordingWindow parent;
};

TEST_F(WebViewProcessTest, TheHookDecidesEachNavigationTheProgramAsksAbout) {
  for (const bool allow : {false, true}) {
    const std::string answerFile = shell::test::RunPath("fake_web_view_answer");
    std::remove(answerFile.c_str());
    setenv("FAKE_WEB_VIEW", ("ask:" + answerFile).c_str(), 1);
    std::vector<std::string> asked;
    WebViewProcess::Handlers handlers;
    handlers.beforeNavigate = [&](const std::string& address, bool) {
      asked.push_back(address);
      return allow;
    };
    WebViewProcess process(std::move(handlers));
    ASSERT_TRUE(process.Start(parent.GetSafeHwnd(), RECT{0, 0, 10, 10}));
    ASSERT_TRUE(PumpUntil([&] { return !asked.empty(); }));
    EXPECT_EQ(asked, std::vector<std::string>{"http://a.com/x"});
    std::string answer;
    ASSERT_TRUE(PumpUntil([&] {
      std::ifstream file(answerFile);
      return static_cast<bool>(std::getline(file, answer));
    }));
    EXPECT_EQ(answer, allow ? "41 1" : "41 0");
  }
}

TEST_F(WebViewProcessTest, AProgramThatFloodsTheClientIsCutOff) {
  const std::string doneFile = shell::test::RunPath("fake_web_view_flooded");
  std::remove(doneFile.c_str());
  setenv("FAKE_WEB_VIEW", ("flood:" + doneFile).c_str(), 1);
  int loaded = 0;
  bool ended = false;
  WebViewProcess::Handlers handlers;
  handlers.loaded = [&](const std::string&) { ++loaded; };
  handlers.ended = [&] { ended = true; };
  WebViewProcess process(std::move(handlers));
  ASSERT_TRUE(process.Start(parent.GetSafeHwnd(), RECT{0, 0, 10, 10}));
  // The owner thread is busy elsewhere until the program has sent all it
  // could.
  for (int i = 0; i < 2000 && !std::ifstream(doneFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(PumpUntil([&] { return ended; }));
  EXPECT_LT(loaded, 6000);
  EXPECT_FALSE(process.Running());
  EXPECT_FALSE(process.Navigate("http://a.com/", {}, nullptr));
}

// Few frames, each of the longest length: what is held counts in bytes, so
// the program is cut off after two of them, not after 4096 (64 GiB). Run in
// a child held to 100 MB of growth.
TEST_F(WebViewProcessTest, AProgramSendingTheLongestFramesIsCutOffByBytesHeld) {
  const std::string doneFile = shell::test::RunPath("fake_web_view_flooded_big");
  std::remove(doneFile.c_str());
  setenv("FAKE_WEB_VIEW", ("flood-big:" + doneFile).c_str(), 1);
  const HWND parentWindow = parent.GetSafeHwnd();
  const auto start = std::chrono::steady_clock::now();
  const ChildRun run = RunBounded(
      [&] {
        int loaded = 0;
        bool ended = false;
        WebViewProcess::Handlers handlers;
        handlers.loaded = [&](const std::string&) { ++loaded; };
        handlers.ended = [&] { ended = true; };
        WebViewProcess process(std::move(handlers));
        if (!process.Start(parentWindow, RECT{0, 0, 10, 10})) return 2;
        // The owner thread is busy elsewhere until the program has sent all it could.
        for (int i = 0; i < 2000 && !std::ifstream(doneFile); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!PumpUntil([&] { return ended; }, 10)) return 3;
        return loaded <= 2 ? 0 : 4;
      },
      std::chrono::seconds(30));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_LT(run.addedPeakBytes, 100u << 20);
  std::printf("web view flood of 16 MiB frames: cut off in %lld ms, peak growth %.1f MB\n",
              static_cast<long long>(took.count()), double(run.addedPeakBytes) / (1 << 20));
}

// A program that has ended is seen as ended at once, even while a process it
// left behind still holds its socket: the view's next navigation starts a
// new program instead of writing to one that is gone.
TEST_F(WebViewProcessTest, ANavigationAfterTheProgramEndedStartsANewOne) {
  setenv("FAKE_WEB_VIEW", "orphan", 1);
  shell::CFixHtmlView view;
  ASSERT_TRUE(view.Create(parent.GetSafeHwnd(), RECT{0, 0, 10, 10}));
  ASSERT_TRUE(view.Navigate("http://a.com/"));
  const int first = view.BrowserProcessId();
  ASSERT_GT(first, 0);
  ASSERT_TRUE(PumpUntil([&] {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(first), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == first;
  }));
  EXPECT_TRUE(view.Navigate("http://a.com/"));
  EXPECT_NE(view.BrowserProcessId(), first);
  EXPECT_GT(view.BrowserProcessId(), 0);
}

struct ProgramEnd {
  const char* name;
  const char* mode;  // FAKE_WEB_VIEW, the record file appended after a ':'
  bool killed;       // else it ends by itself, a process of its own holding the socket
  int status;
};

void PrintTo(const ProgramEnd& end, std::ostream* out) { *out << end.name; }

class WebViewProgramEnd : public WebViewProcessTest, public testing::WithParamInterface<ProgramEnd> {};

// A program that ends on its own is seen to end without any call of the
// view, even while a process it left holds its socket: it is collected (no
// zombie stays), the day's log says how it ended, the page is gone (the
// listener told once) until the next navigation starts a new program and
// that program's page shows.
TEST_P(WebViewProgramEnd, TheProgramIsCollectedLoggedAndStartedAgainAtTheNextNavigation) {
  const std::string recordFile = shell::test::RunPath("fake_web_view_ended");
  std::remove(recordFile.c_str());
  const std::string mode = GetParam().mode;
  setenv("FAKE_WEB_VIEW", (mode.ends_with(':') ? mode + recordFile : mode).c_str(), 1);
  const std::string line = "web view program ended (exit status " + std::to_string(GetParam().status) + ")";
  const int logged = DayLogCount(line);
  shell::CFixHtmlView view;
  int told = 0;
  view.SetPageGoneListener([&] { ++told; });
  ASSERT_TRUE(view.Create(parent.GetSafeHwnd(), RECT{0, 0, 10, 10}, false));
  ASSERT_TRUE(view.Navigate("http://a.com/"));
  const int first = view.BrowserProcessId();
  ASSERT_GT(first, 0);
  if (GetParam().killed) {
    ASSERT_EQ(kill(first, SIGKILL), 0);
  }
  ASSERT_TRUE(PumpUntil([&] { return view.PageGone(); }));
  EXPECT_EQ(told, 1);
  EXPECT_EQ(view.BrowserProcessId(), -1);
  siginfo_t info{};
  EXPECT_EQ(waitid(P_PID, static_cast<id_t>(first), &info, WEXITED | WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(DayLogCount(line), logged + 1);

  setenv("FAKE_WEB_VIEW", ("load:" + recordFile).c_str(), 1);
  ASSERT_TRUE(view.Navigate("http://b.com/"));
  EXPECT_GT(view.BrowserProcessId(), 0);
  EXPECT_NE(view.BrowserProcessId(), first);
  EXPECT_TRUE(view.PageGone());
  ASSERT_TRUE(PumpUntil([&] { return !view.PageGone(); }));
  EXPECT_EQ(told, 2);
}

INSTANTIATE_TEST_SUITE_P(Ends, WebViewProgramEnd,
                         testing::Values(ProgramEnd{"Killed", "record:", true, 128 + SIGKILL},
                                         ProgramEnd{"EndedLeavingItsSocketHeld", "orphan", false, 0}),
                         [](const testing::TestParamInfo<ProgramEnd>& info) { return info.param.name; });

// A program that keeps ending is started again at the next navigation at
// most three times within a minute; the navigations between are refused
// and logged, and a minute after a restart its turn comes back.
TEST_F(WebViewProcessTest, AProgramThatKeepsEndingIsStartedAgainAtMostThreeTimesAMinute) {
  setenv("FAKE_WEB_VIEW", ("record:" + shell::test::RunPath("fake_web_view_restarts")).c_str(), 1);
  TimerClock::UseManual(1000);
  shell::CFixHtmlView view;
  ASSERT_TRUE(view.Create(parent.GetSafeHwnd(), RECT{0, 0, 10, 10}, false));
  ASSERT_TRUE(view.Navigate("http://a.com/"));
  const int refusals = DayLogCount("web view program not started again");
  struct Step {
    uint64_t advanceMs;
    bool started;
  };
  // Restarts at 0, 1 s and 2 s after the first end; refused at 3 s and
  // 59.999 s; at 60 s the first restart's minute is over.
  const Step steps[] = {{0, true}, {1000, true}, {1000, true}, {1000, false}, {56999, false}, {1, true}, {0, false}};
  int refused = 0;
  for (const Step& step : steps) {
    const int running = view.BrowserProcessId();
    if (running > 0) {
      ASSERT_TRUE(KillAndAwaitEnd(running));
    }
    TimerClock::Advance(step.advanceMs);
    EXPECT_EQ(view.Navigate("http://a.com/"), step.started) << step.advanceMs;
    EXPECT_EQ(view.BrowserProcessId() > 0, step.started) << step.advanceMs;
    EXPECT_TRUE(view.PageGone());
    refused += step.started ? 0 : 1;
  }
  EXPECT_EQ(DayLogCount("web view program not started again"), refusals + refused);
}

TEST(BrowserRestartsTest, AtMostThreeWithinAnyMinute) {
  shell::BrowserRestarts restarts;
  struct Step {
    uint64_t atMs;
    bool allowed;
  };
  const Step steps[] = {{0, true},      {10, true},     {59999, true},  {59999, false}, {60000, true},
                        {60009, false}, {60010, true},  {119998, false}, {119999, true}, {500000, true}};
  for (const Step& step : steps) EXPECT_EQ(restarts.Take(step.atMs), step.allowed) << step.atMs;
}

// A hidden view starts no program until its first navigation (the side
// panel's view is made before the window's first frame); a shown one starts
// it at once.
TEST_F(WebViewProcessTest, AHiddenViewStartsTheProgramAtItsFirstNavigation) {
  setenv("FAKE_WEB_VIEW", "orphan", 1);
  shell::CFixHtmlView hidden, shown;
  ASSERT_TRUE(hidden.Create(parent.GetSafeHwnd(), RECT{0, 0, 10, 10}, false));
  ASSERT_TRUE(shown.Create(parent.GetSafeHwnd(), RECT{0, 0, 10, 10}, true));
  EXPECT_EQ(hidden.BrowserProcessId(), -1);
  EXPECT_GT(shown.BrowserProcessId(), 0);
  EXPECT_TRUE(hidden.Navigate("http://a.com/"));
  EXPECT_GT(hidden.BrowserProcessId(), 0);
}

// Only web addresses reach the program, whatever the view's filter says:
// "javascript:" would run in the page shown without the browser asking anyone.
TEST_F(WebViewProcessTest, OnlyHttpAndHttpsAddressesAreSentToTheProgram) {
  const std::string recordFile = shell::test::RunPath("fake_web_view_navigations");
  std::remove(recordFile.c_str());
  setenv("FAKE_WEB_VIEW", ("record:" + recordFile).c_str(), 1);
  for (const bool filterOn : {false, true}) {
    shell::CFixHtmlView view;
    view.SetFilterOn(filterOn);
    ASSERT_TRUE(view.Create(parent.GetSafeHwnd(), RECT{0, 0, 10, 10}));
    for (const char* refused : {"javascript:alert(1)", "JavaScript:alert(1)", " javascript:alert(1)",
                                "\tjavascript:alert(1)", "java\tscript:alert(1)", "file:///etc/passwd",
                                "FILE:///etc/passwd", "data:text/html,<b>x</b>", "ftp://a.com/", "about:blank",
                                "http:", "https://", "", "view-source:http://a.com/"}) {
      EXPECT_FALSE(view.Navigate(refused)) << refused;
      const char post[] = "a=1";
      EXPECT_FALSE(view.Navigate(refused, 0, {}, {}, post, 3)) << refused;
    }
    for (const char* allowed : {"http://a.com/", "HTTPS://a.com/x"}) EXPECT_TRUE(view.Navigate(allowed)) << allowed;
  }
  std::string recorded;
  ASSERT_TRUE(PumpUntil([&] {
    std::ifstream file(recordFile);
    recorded.assign(std::istreambuf_iterator<char>(file), {});
    return recorded.size() >= 2 * std::string("http://a.com/\nHTTPS://a.com/x\n").size();
  }));
  EXPECT_EQ(recorded, "http://a.com/\nHTTPS://a.com/x\nhttp://a.com/\nHTTPS://a.com/x\n");
}

}  // namespace
}  // namespace platform::test
