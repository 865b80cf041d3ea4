// The main window headless: its place and style, its timers on a manual
// clock, the road of a notification, the disconnection and the close flows.
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "MainWindowFixture.h"
#include "engine/core/EngineSystem.h"
#include "net/GameCommThread.h"
#include "platform/InputState.h"
#include "platform/MessageBox.h"
#include "platform/WindowApi.h"
#include "tests/support/ScreenWaits.h"

namespace mainwindow {
namespace {

using shell::CGameFrameWnd;

// Compares the window with the fixture's work area and checks that the application holds the same
// handle and frame object.
TEST_F(MainWindowTest, FillsTheWorkAreaAsAShownPopUpAndTheApplicationKnowsIt) {
  CreateWindow();
  const auto state = display_->State(Hwnd());
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->rect.left, 0);
  EXPECT_EQ(state->rect.top, 32);
  EXPECT_EQ(state->rect.right, 1280);
  EXPECT_EQ(state->rect.bottom, 992);
  // The mask requires these bits and leaves the others open. The cast keeps the comparison
  // unsigned, as the top bit is among them.
  EXPECT_EQ(uint32_t(state->style) & 0x830A0000u, 0x830A0000u);
  EXPECT_TRUE(state->shown);
  EXPECT_EQ(app_.GetMainWindow(), reinterpret_cast<uintptr_t>(Hwnd()));
  EXPECT_EQ(app_.GetMainFrame(), window_.get());
  // TimerId answers the timer's own number while it runs and 0 when it does not.
  EXPECT_EQ(window_->TimerId(CGameFrameWnd::TIMER_HALL_WATCH), CGameFrameWnd::TIMER_HALL_WATCH);
}

// The first second, with the hall alive, shows that the watch itself doesn't end the loop. The
// second one shows that it notices the loss.
TEST_F(MainWindowTest, TheHallGoneEndsTheMessageLoopWithinASecond) {
  CreateWindow();
  EXPECT_FALSE(Advance(1000));
  hall_.alive = false;
  EXPECT_TRUE(Advance(1000));
}

// Replay mode is set before the window is created, and three seconds give the watch ample time to
// end the loop if it ran.
TEST_F(MainWindowTest, OfflineTheHallIsNotWatched) {
  app_.SetReplayMode(true);
  CreateWindow();
  hall_.alive = false;
  EXPECT_FALSE(Advance(3000));
}

// The restart comes at 40 s, so 59 s later the clock is at 99 s. A timer still on its first period
// would have fired at 60 s. The pulses are due at 100 s and 160 s.
TEST_F(MainWindowTest, ThePulseComesEverySixtySecondsAndARestartBeginsThePeriodAgain) {
  CreateWindow();
  window_->StartPulseTimer();
  Advance(40000);
  window_->StartPulseTimer();
  Advance(59000);
  EXPECT_FALSE(Logged("pulse"));
  Advance(1000);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "pulse"), 1);
  Advance(60000);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "pulse"), 2);
}

TEST_F(MainWindowTest, WithoutASceneRootInitDoneEntersTheGameAndStartsThePulse) {
  CreateWindow(false);
  ASSERT_TRUE(platform::PostMessage(Hwnd(), CGameFrameWnd::WM_FRAME_INIT_DONE, 0, 0));
  Pump();
  // Without a scene root the game is entered at once.
  EXPECT_TRUE(Logged("enter game"));
  EXPECT_EQ(window_->TimerId(CGameFrameWnd::TIMER_PULSE), CGameFrameWnd::TIMER_PULSE);
}

// The whole log is compared, so this also shows that the window does not enter the game by itself
// when a scene root is there.
TEST_F(MainWindowTest, InitDoneGoesToTheSceneRootThenTheAdvertBar) {
  CreateWindow();
  ASSERT_TRUE(platform::PostMessage(Hwnd(), CGameFrameWnd::WM_FRAME_INIT_DONE, 0, 0));
  Pump();
  EXPECT_EQ(log_, (Log{"frame init done", "advert page"}));
}

// Whether a thread of this process sleeps (state S: waiting, here for a lock).
bool Sleeps(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The state letter follows the thread's name, which stands in parentheses and may itself hold
  // blanks or parentheses, so the last ")" is searched. In "41 (a) b) S 1" that finds the S two
  // places on. An unreadable file gives an empty line and the answer false.
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

// A second thread asks for the lock from inside the dispatch. If the lock were free, the log line
// would end in " unlocked" and the comparison below would fail.
TEST_F(MainWindowTest, NotificationsAreDispatchedUnderTheEngineLockThenRecorded) {
  CreateWindow();
  std::atomic<bool> acquired{false};
  // Zero means that the prober has not yet told its id, so Sleeps is not asked too early.
  std::atomic<pid_t> proberThread{0};
  std::thread prober;
  sink_.lockFree = [&] {
    // Another thread tries the engine lock while the handler runs: it falls
    // asleep in it, and gets it only once the dispatch is over.
    prober = std::thread([&] {
      // The kernel's thread id, since that is what names the folder under /proc/self/task.
      proberThread = gettid();
      window_->GetCore()->Lock();
      acquired = true;
      window_->GetCore()->Unlock();
    });
    // Ends on either outcome: the prober got the lock, or it sleeps waiting for it.
    EXPECT_TRUE(testsupport::Until([&] { return acquired || (proberThread != 0 && Sleeps(proberThread)); }));
    return acquired.load();
  };
  PostNotify(Hwnd(), CLIENT_OBJECT_ID, 211030, 12);
  Pump();
  // Joined after Pump has returned. Joining within the dispatch would wait for a thread that
  // itself waits for the dispatch to end.
  prober.join();
  EXPECT_TRUE(acquired);
  EXPECT_EQ(log_, (Log{"dispatch 211030 12", "record 211030"}));
  // The probe refers to locals of this test, while the sink outlives them.
  sink_.lockFree = nullptr;
}

// Sends an ordinary notification and a closing event under id 78. The empty log shows that neither
// was dispatched and that the foreign closing did not disconnect.
TEST_F(MainWindowTest, ANotificationOfAnotherConnectionIsFreedUnread) {
  CreateWindow();
  PostNotify(Hwnd(), CLIENT_OBJECT_ID + 1, 211030);
  PostNotify(Hwnd(), CLIENT_OBJECT_ID + 1, net::SOCKET_EVENT_CLOSED);
  Pump();
  EXPECT_TRUE(log_.empty());  // the sanitizer's leak check sees the records freed
}

// The order matters: the failure is reported while the connection still stands, the notification
// is recorded, and then come the disconnection and the box.
TEST_F(MainWindowTest, AThrowingHandlerIsReportedLoggedAndClosesTheConnection) {
  CreateWindow();
  PostNotify(Hwnd(), CLIENT_OBJECT_ID, THROWING_ID, 40);
  PostNotify(Hwnd(), CLIENT_OBJECT_ID, 211030);  // after the close: not handled
  Pump();
  EXPECT_EQ(log_, (Log{"dispatch 211400 40", "failure report 211400 40", "record 211400", "disconnect",
                       "quit box 与服务器连接断开。 | 30 49 jqf大哭"}));
  // The engine lock was given back.
  std::atomic<bool> acquired{false};
  // The lock is tried from another thread, because the one that dispatched might be let in again
  // even if it still held it. A lock not given back would leave the join waiting.
  std::thread prober([&] {
    window_->GetCore()->Lock();
    acquired = true;
    window_->GetCore()->Unlock();
  });
  prober.join();
  EXPECT_TRUE(acquired);
}

// Welcome name and location are joined by an underscore in the box. The log holds one disconnect
// and one box although two socket events were posted.
TEST_F(MainWindowTest, ADroppedConnectionDuringAGameNamesTheRoomAndMarksTheStateRecord) {
  CreateWindow();
  app_.SetGameRunning();
  shell::SetFieldText(app_.Room().welcomeName, std::string("新手房"));
  shell::SetFieldText(app_.Room().location, std::string("上海"));
  PostNotify(Hwnd(), CLIENT_OBJECT_ID, net::SOCKET_EVENT_ERROR);
  PostNotify(Hwnd(), CLIENT_OBJECT_ID, net::SOCKET_EVENT_CLOSED);  // told once only
  Pump();
  EXPECT_EQ(log_, (Log{"disconnect", "quit box 断线了！请尽快重入房间续玩。\r\n\r\n您的位置【新手房_上海】。 | 30 49 jqf大哭"}));
  EXPECT_TRUE(app_.IsDisconnectedInGame());
}

// The box names the seat by what the room gives: never a bare separator.
TEST_F(MainWindowTest, TheDisconnectBoxNamesTheSeatByWhatTheRoomGives) {
  struct Case {
    const char* welcome;
    const char* location;
    int tableNo;
    const char* place;
  };
  // Names win over the number, and the table number is used when both names are empty. It counts
  // from zero, so 6 is shown as 第7桌 and 0 as 第1桌.
  const Case cases[] = {{"新手房", "上海", 6, "新手房_上海"},
                        {"新手房", "", 6, "新手房"},
                        {"", "上海", 6, "上海"},
                        {"", "", 6, "第7桌"},
                        {"", "", 0, "第1桌"}};
  CreateWindow();
  app_.SetGameRunning();
  for (const Case& c : cases) {
    shell::SetFieldText(app_.Room().welcomeName, std::string(c.welcome));
    shell::SetFieldText(app_.Room().location, std::string(c.location));
    app_.Table().tableNo = c.tableNo;
    // Logged searches the whole log, so a line of an earlier case must not remain. OnDisconnected
    // is called directly and shows its box again for each case.
    log_.clear();
    window_->OnDisconnected();
    EXPECT_TRUE(Logged(std::string("quit box 断线了！请尽快重入房间续玩。\r\n\r\n您的位置【") + c.place +
                       "】。 | 30 49 jqf大哭"))
        << c.place;
  }
}

// The game is running here too, so it is the looker-on flag that selects the general text without
// a place.
TEST_F(MainWindowTest, ALookerOnIsToldTheConnectionEndedWithoutTheSeat) {
  CreateWindow();
  app_.SetGameRunning();
  app_.CmdLine().lookerOn = 1;
  window_->OnDisconnected();
  EXPECT_TRUE(Logged("quit box 与服务器连接断开。 | 30 49 jqf大哭"));
}

TEST_F(MainWindowTest, ThePartnerLeavingClosesTheWindowAfterThreeSeconds) {
  // The wait dialog read below belongs to the communication thread, so that thread must run.
  ASSERT_TRUE(app_.StartCommThread());
  CreateWindow();
  app_.CmdLine().lookerOn = 1;  // the close then leaves without asking
  app_.CmdLine().userId = 555;
  app_.CmdLine().chair = 0;
  app_.Seat(1).userId = 900;
  app_.Table().playerCount = 2;
  shell::SetFieldText(app_.Seat(1).name, std::string("李四"));
  // Sixteen bytes are four 32-bit words. Byte 12 is the low byte of word 3, so the value is chair
  // 1 and the name comes from seat 1.
  std::vector<uint8_t> record(16, 0);
  record[12] = 1;  // word 3: the chair
  window_->OnPartnerQuit(record);
  // The dialog appears on another thread in real time. The manual clock stands still meanwhile, so
  // none of the three seconds is used up.
  ASSERT_TRUE(PumpUntil([this] { return app_.CommThread()->WaitDialogSnapshot().visible; }));
  EXPECT_EQ(app_.CommThread()->WaitDialogSnapshot().statusText, "李四已经退出,游戏结束。");
  // 2900 ms is just short of the limit, and the 200 ms below pass it at 3000.
  EXPECT_FALSE(Advance(2900));
  EXPECT_FALSE(Logged("quit table 555 0"));
  EXPECT_TRUE(Advance(200));  // closed: the loop ends
  EXPECT_TRUE(Logged("quit table 555 0"));
  EXPECT_FALSE(platform::IsWindow(Hwnd()));
}

// With the flag cleared, OnPartnerQuit starts no timer, so 3500 ms pass without a close.
TEST_F(MainWindowTest, OnceTheServerEndedMyGameAPartnerLeavingNoLongerClosesTheWindow) {
  CreateWindow();
  app_.CmdLine().lookerOn = 1;
  services_.ClearActiveTableFlag();
  window_->OnPartnerQuit(std::vector<uint8_t>(16, 0));
  EXPECT_FALSE(Advance(3500));
  EXPECT_TRUE(platform::IsWindow(Hwnd()));
  EXPECT_EQ(window_->TimerId(CGameFrameWnd::TIMER_PARTNER_QUIT), 0u);
}

// The call before the window exists shows nothing, hence one recorded request from two calls.
TEST_F(MainWindowTest, TheServersMessageIsAStandardBoxOfTheMainWindowOnceThereIsOne) {
  std::vector<platform::MessageBoxRequest> shown;
  platform::SetMessageBoxBackend([&](const platform::MessageBoxRequest& request) {
    shown.push_back(request);
    return platform::IDOK;
  });
  services_.ShowServerMessageBox("before the window");
  CreateWindow();
  services_.ShowServerMessageBox("比赛将在10分钟后开始");
  // The backend is process-wide and its function refers to the local vector, so it is taken out
  // before the test ends.
  platform::SetMessageBoxBackend({});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].owner, static_cast<void*>(Hwnd()));
  EXPECT_EQ(shown[0].text, "比赛将在10分钟后开始");
  EXPECT_EQ(shown[0].caption, "");
  EXPECT_EQ(shown[0].style, platform::MB_OK);
}

// Word 3 occupies bytes 12 to 15, so 15 bytes lack the last byte of the chair.
TEST_F(MainWindowTest, AShortPartnerRecordIsIgnored) {
  CreateWindow();
  window_->OnPartnerQuit(std::vector<uint8_t>(15, 0));
  EXPECT_EQ(window_->TimerId(CGameFrameWnd::TIMER_PARTNER_QUIT), 0u);
}

// The calls go through the HallEvents interface, as which the hall's side sees the window. The
// differing ids 42 and 43 keep the two routes apart.
TEST_F(MainWindowTest, TheHallsLookersOnAndPlayerDetailsReachTheSceneRoot) {
  CreateWindow();
  shell::HallEvents& events = *window_;
  app_.LookerOn(3).userId = 42;
  events.OnLookerOnArrived(app_.LookerOn(3));
  shell::PlayerRecord detail{};
  detail.userId = 43;
  events.ShowPlayerDetail(detail);
  EXPECT_TRUE(Logged("frame looker-on 42"));
  EXPECT_TRUE(Logged("frame detail 43"));
}

TEST_F(MainWindowTest, WithoutASceneRootTheHallsRecordsGoNowhere) {
  CreateWindow(false);
  shell::HallEvents& events = *window_;
  events.OnLookerOnArrived(app_.LookerOn(0));
  events.ShowPlayerDetail(app_.Seat(0));
  EXPECT_TRUE(log_.empty());
}

// Destroying the window posts WM_QUIT, which the first Pump takes. The 61 s that follow exceed the
// pulse's 60 s, so a surviving pulse timer would show in the log.
TEST_F(MainWindowTest, TheTimersStopWithTheWindow) {
  CreateWindow();
  window_->StartPulseTimer();
  window_->StartNoticeTimer(30);
  window_->DestroyWindow();
  EXPECT_TRUE(Pump());
  for (platform::UINT_PTR timer : {CGameFrameWnd::TIMER_HALL_WATCH, CGameFrameWnd::TIMER_NOTICE,
                                   CGameFrameWnd::TIMER_PARTNER_QUIT, CGameFrameWnd::TIMER_PULSE}) {
    EXPECT_EQ(window_->TimerId(timer), 0u) << timer;
  }
  EXPECT_FALSE(Advance(61000));
  EXPECT_FALSE(Logged("pulse"));
}

TEST_F(MainWindowTest, ANoticePeriodOfZeroStartsNoDownloads) {
  CreateWindow();
  window_->StartNoticeTimer(0);
  EXPECT_EQ(window_->TimerId(CGameFrameWnd::TIMER_NOTICE), 0u);
}

// SendMessage returns after the handler has run, so the record may lie on the stack and no Pump is
// needed.
TEST_F(MainWindowTest, CopyDataGoesToTheHall) {
  CreateWindow();
  const char bytes[4] = {1, 2, 3, 4};
  platform::COPYDATASTRUCT record{7, sizeof bytes, bytes};
  platform::SendMessage(Hwnd(), platform::WM_COPYDATA, 0, reinterpret_cast<platform::LPARAM>(&record));
  EXPECT_EQ(hall_.copied, (std::vector<uintptr_t>{7}));
}

TEST_F(MainWindowTest, TheSubsystemEventBecomesAChatLineOfTheSidePanel) {
  CreateWindow();
  const std::string line = "欢迎";
  // The text's address travels in the first parameter. The string has to live until SendMessage
  // returns, which it does here.
  platform::SendMessage(Hwnd(), CGameFrameWnd::WM_FRAME_SUBSYSTEM_EVENT, reinterpret_cast<platform::WPARAM>(line.c_str()), 0);
  EXPECT_EQ(subSystem_->texts, (std::vector<std::string>{"80000057 欢迎"}));
}

// The active window is set by hand, and the display's counter tells whether a flash got through:
// it stays 0 while the window is active and becomes 1 afterwards.
TEST_F(MainWindowTest, FlashingReachesTheWindowOnlyWhenItIsNotActive) {
  CreateWindow();
  platform::detail::SetActiveWindow(Hwnd());
  FlashMainWindow();
  EXPECT_EQ(display_->State(Hwnd())->flashCount, 0);
  platform::detail::SetActiveWindow(nullptr);
  FlashMainWindow();
  EXPECT_EQ(display_->State(Hwnd())->flashCount, 1);
  window_->DestroyWindow();
  FlashMainWindow();  // nothing installed any more
}

TEST_F(MainWindowTest, RaisingReachesTheMainWindow) {
  CreateWindow();
  EXPECT_EQ(display_->State(Hwnd())->raiseCount, 0);
  app_.RaiseMainWindow();
  EXPECT_EQ(display_->State(Hwnd())->raiseCount, 1);
}

// Closing: what the user sees and what the server is asked, case by case.
struct CloseCase {
  const char* name;
  bool match;
  // States from 500 to 599 count as a running match and bring up the quit board; 499 and 600 on
  // either side leave at once.
  int matchState;
  bool lookerOn;
  // What the leave check answers. Matches and lookers-on do not get as far as asking it.
  int leaveCheck;
  // The bit 0x4000 turns the penalty question into a refusal to leave, once the leave check has
  // answered 1.
  int32_t roomType;
  // The bit 0x40 makes the window send a leave request after the leave check has answered 0.
  int32_t optionA;
  // Matters where a leave request is sent: 0 closes the window, 1 shows the refusal text and keeps
  // it open.
  int leaveGameAnswer;
  // The complete log in order, so an extra request or box fails the case.
  Log expected;
  bool closes;
};

class CloseFlowTest : public MainWindowTest, public testing::WithParamInterface<CloseCase> {};

// The room, match and player values are set after the window exists and before WM_CLOSE is posted,
// so they are in place when the close is decided.
TEST_P(CloseFlowTest, ClosingDecidesAsTheRoomAndTheGameSay) {
  const CloseCase& c = GetParam();
  ASSERT_TRUE(app_.StartCommThread());
  CreateWindow();
  app_.SetMatchMode(c.match);
  app_.SetMatchState(c.matchState);
  app_.CmdLine().lookerOn = c.lookerOn ? 1 : 0;
  app_.CmdLine().userId = 555;
  app_.CmdLine().chair = 1;
  app_.Room().roomType = c.roomType;
  app_.Room().optionA = c.optionA;
  client_.leaveCheckAnswer = c.leaveCheck;
  client_.leaveGameAnswer = c.leaveGameAnswer;
  ASSERT_TRUE(platform::PostMessage(Hwnd(), platform::WM_CLOSE, 0, 0));
  const bool quit = Pump();
  EXPECT_EQ(log_, c.expected);
  EXPECT_EQ(quit, c.closes);
  // Compares the handle with the quit flag checked above: a closed window must both be gone and
  // have ended the loop.
  EXPECT_EQ(platform::IsWindow(Hwnd()) == 0, c.closes);
  EXPECT_EQ(app_.CommThread() == nullptr, c.closes);  // the relay thread stops on leaving
}

// As RecordingPrompts writes it: "-" means that no event follows the box, then come value 5, style
// 49 and the face.
const char* const NO_LEAVING_BOX =
    "box 生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出) | - 5 49 jqf打牌";
// Unlike the refusal box this one carries an event, 80000090, for the first answer. The window
// stays open until then.
const char* const CONFIRM_BOX = "box 游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？ | 80000090 5 53 jqf疑问";

// The match cases take both edges of the running range. The looker-on case has no "leave check"
// line, which shows that the question is skipped. The names become part of the test names, so they
// must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseFlowTest,
    testing::Values(
        CloseCase{"MatchRunningShowsTheQuitBoard", true, 500, false, 1, 0, 0, 0, {"quit board"}, false},
        CloseCase{"MatchLastRunningState", true, 599, false, 1, 0, 0, 0, {"quit board"}, false},
        CloseCase{"MatchNotStartedLeaves", true, 499, false, 1, 0, 0, 0, {"quit table 555 1"}, true},
        CloseCase{"MatchEndedLeaves", true, 600, false, 1, 0, 0, 0, {"quit table 555 1"}, true},
        CloseCase{"LookerOnNeverAsked", false, 0, true, 1, 0, 0, 0, {"quit table 555 1"}, true},
        CloseCase{"LeaveCheckRefusedLeaves", false, 0, false, 0, 0, 0, 0, {"leave check", "quit table 555 1"}, true},
        CloseCase{"NoLeavingRoom", false, 0, false, 1, 0x4000, 0, 0, {"leave check", NO_LEAVING_BOX}, false},
        CloseCase{"PenaltyConfirmation", false, 0, false, 1, 0, 0, 0, {"leave check", CONFIRM_BOX}, false},
        CloseCase{"LeaveRequestAccepted", false, 0, false, 0, 0, 0x40, 0, {"leave check", "leave game 555 1"}, true},
        CloseCase{"LeaveRequestRefused", false, 0, false, 0, 0, 0x40, 1,
                  {"leave check", "leave game 555 1", "box 离开游戏失败，请等待本局结果提交。 | - 5 0 "}, false}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// The notifications go to the relay thread while no window exists yet. They have to be held there
// and handed over in the order they came.
TEST_F(MainWindowTest, NotificationsPushedBeforeTheWindowArriveInTheirOrder) {
  ASSERT_TRUE(app_.StartCommThread());
  const platform::DWORD relay = app_.CommThread()->GetThreadId();
  for (uint32_t id : {211011u, 211030u, 211150u}) {
    auto* header = new net::SocketNotifyHeader;
    header->objectId = CLIENT_OBJECT_ID;
    auto* body = new net::SocketNotifyBody;
    // Length and data are left at their defaults, which is why the log shows a size of 0.
    body->messageHeader[1] = id;
    ASSERT_TRUE(platform::PostThreadMessage(relay, net::WM_SOCKET_NOTIFY, reinterpret_cast<platform::WPARAM>(header),
                                            reinterpret_cast<platform::LPARAM>(body)));
  }
  CreateWindow();
  // Three notifications give two lines each, a dispatch and a record.
  ASSERT_TRUE(PumpUntil([this] { return log_.size() >= 6; }));
  EXPECT_EQ(log_, (Log{"dispatch 211011 0", "record 211011", "dispatch 211030 0", "record 211030",
                       "dispatch 211150 0", "record 211150"}));
}

}  // namespace
}  // namespace mainwindow
