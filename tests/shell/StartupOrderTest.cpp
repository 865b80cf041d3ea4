/*
 * Checks the order of the application's start-up, exit and relaunch steps with a scripted link in
 * place of the network. The link, hall, application and window factory append to one shared log,
 * so a test can compare a whole sequence across objects. Tests call Run for start-up, message loop
 * and exit together, or InitInstance and later ExitInstance to act in between. The relaunch tests
 * destroy the application and then read the arguments that a recorder program, started in its
 * place, wrote to a file. The last test needs no fixture and checks the screen width limit.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ScratchFolder.h"
#include "net/GameCommThread.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/ProcessSpawn.h"
#include "platform/ProgramFolder.h"
#include "platform/DisplayBackend.h"
#include "platform/headless/HeadlessDisplay.h"
#include "RecordingApp.h"

namespace {

using testshell::Log;
using testshell::RecordingHall;
using testshell::TestApp;

// Stands in for the request client: records each call in the shared log.
class RecordingLink : public shell::ServerLink {
 public:
  explicit RecordingLink(Log& log) : log_(log) {}
  // These switches script the server's answers and have to be set before the call they affect. The
  // defaults let everything succeed.
  bool connects = true;
  bool proxyFails = false;
  bool versionOk = true;
  bool entersTable = true;

  void LoadProxySettings(const std::string& path) override { log_.push_back("proxy settings " + path); }
  void InitCodec() override { log_.push_back("codec"); }
  // A thread id differs from run to run, so only whether there is one goes into the log.
  void SetNotifyThread(uint32_t id) override { log_.push_back(id != 0 ? "notify relay" : "notify none"); }
  bool ConnectServer(const std::string& name, const std::string& host, int port, bool& proxyFailed) override {
    log_.push_back("connect '" + name + "' " + host + ":" + std::to_string(port));
    // The flag is written only for a proxy failure; otherwise the caller's value stays. A proxy
    // failure also fails the connection, whatever connects says.
    if (proxyFails) proxyFailed = true;
    return connects && !proxyFails;
  }
  std::string GetProxyHost() const override { return "proxy.example"; }
  bool RequestCheckVersion(std::string& text, int32_t& major, int32_t&) override {
    log_.push_back("check version");
    // On success text and major stay as the caller left them. On failure the text is the one the
    // wait dialog must show, and the 9 must come back from NewerVersionMajor.
    if (versionOk) return true;
    text = "您的游戏程序太旧了,必须下载新的程序才能玩游戏。";
    major = 9;
    return false;
  }
  bool RequestEnterGame(std::string& text) override {
    log_.push_back("enter table");
    if (!entersTable) text = "桌子已满。";
    return entersTable;
  }
  // Leaves no entry, so a test can't see this call in the log.
  bool RequestEnterMatch(std::string&) override { return true; }
  bool RequestQuitTable(int32_t user, int32_t chair) override {
    log_.push_back("quit table " + std::to_string(user) + " " + std::to_string(chair));
    return true;
  }
  void Disconnect() override { log_.push_back("disconnect"); }

 private:
  Log& log_;
};

// Names no port, and the tests below expect 21475 then. Compare the eight fields without quotes,
// which lead to the hall prompt.
const char* const NINE_FIELDS = "\"30|127.0.0.1|5|1234|0|777|3|1|0\"";

class StartupTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetProgramFolder(folder_.Path());
    // Held by pointer so that a test can destroy the application midway, which the relaunch tests
    // need.
    app_ = std::make_unique<TestApp>(log_);
    app_->SetServerLink(&link_);
    app_->SetHallNotifier(&hall_);
    // A relaunch starts this path, so the recorder runs instead of a second client.
    app_->SetProgramPath(HelperProgram("argv_recorder"));
    app_->SetMainFrameFactory([this](shell::CGameApp&) -> uintptr_t {
      log_.push_back("main window");
      platform::PostQuitMessage(0);  // the message loop ends at once
      return 0x1234;
    });
    // The recorder inherits this variable and writes its arguments to the file named here.
    setenv("ARGV_RECORD_FILE", (folder_.Path() + "argv.txt").c_str(), 1);
  }
  void TearDown() override {
    // The application goes first, since its destruction may still start the recorder, which needs
    // the variable.
    app_.reset();
    unsetenv("ARGV_RECORD_FILE");
    platform::SetProgramFolder("");
  }

  ScratchFolder folder_;
  Log log_;
  RecordingLink link_{log_};
  RecordingHall hall_{log_};
  // Declared last, so it is also destroyed before the link, hall and log it uses.
  std::unique_ptr<TestApp> app_;
};

TEST_F(StartupTest, VersionOkCreatesTheMainWindowAfterConnectAndCheck) {
  // The twelfth field, 21480, is the port that the connect entry must show.
  app_->SetCommandLineText("\"30|127.0.0.1|5|1234|0|777|3|1|0|0|Zhang San|21480\"");
  EXPECT_EQ(app_->Run(), 0);
  const Log expected = {"crash writer",
                        // no hall in the machine file: beside the program
                        "proxy settings " + folder_.Path() + "DizoViro.ini",
                        "codec",
                        "notify relay",
                        "connect '' 127.0.0.1:21480",
                        "check version",
                        "main window",
                        "hall window 4660"};
  EXPECT_EQ(log_, expected);
  // Exit saved the settings and stopped the relay thread.
  EXPECT_NE(folder_.Read("qomi.ini").find("[GAMESET]"), std::string::npos);
  EXPECT_EQ(app_->CommThread(), nullptr);
}

TEST_F(StartupTest, TooOldAVersionShowsTheTextForThreeSecondsAndTellsTheHall) {
  link_.versionOk = false;
  app_->SetCommandLineText(NINE_FIELDS);
  EXPECT_EQ(app_->Run(), EXIT_FAILURE);
  const Log expected = {"crash writer", "proxy settings " + folder_.Path() + "DizoViro.ini", "codec", "notify relay",
                        "connect '' 127.0.0.1:21475", "check version",
                        "wait 3000 showing 您的游戏程序太旧了,必须下载新的程序才能玩游戏。", "hall state 0"};
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(app_->NewerVersionMajor(), 9);
  EXPECT_EQ(app_->GetMainWindow(), 0u);
  EXPECT_EQ(app_->CommThread(), nullptr);
}

TEST_F(StartupTest, AFailedConnectionNamesTheServerOrTheProxy) {
  link_.connects = false;
  app_->SetCommandLineText(NINE_FIELDS);
  EXPECT_EQ(app_->Run(), EXIT_FAILURE);
  // The hall's entry comes last, so the wait is the one before it.
  EXPECT_EQ(log_.at(log_.size() - 2), "wait 2000 showing 无法连接游戏服务器，请稍后再试。");
  EXPECT_EQ(log_.back(), "hall state 0");

  // A second application with its own log and link. It has no hall notifier, so here the wait
  // itself is the last entry.
  Log proxyLog;
  RecordingLink proxyLink(proxyLog);
  proxyLink.proxyFails = true;
  TestApp second(proxyLog);
  second.SetServerLink(&proxyLink);
  second.SetCommandLineText(NINE_FIELDS);
  second.Run();
  EXPECT_EQ(proxyLog.back(), "wait 2000 showing 无法连接代理服务器【proxy.example】，请检查设置是否正确。");
}

TEST_F(StartupTest, EightFieldsAskForTheHallAndStartNothingElse) {
  // The answer is IDNO by default, so the program asks, starts nothing and fails.
  app_->SetCommandLineText("30|127.0.0.1|5|1234|0|777|3|1");
  EXPECT_EQ(app_->Run(), EXIT_FAILURE);
  const Log expected = {"crash writer", "ask 该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(rizez2.0)"};
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(app_->CommThread(), nullptr);
  // The exit still ran.
  EXPECT_NE(folder_.Read("qomi.ini").find("[GAMESET]"), std::string::npos);
}

TEST_F(StartupTest, YesToTheHallPromptStartsTheHallProgram) {
  // The machine file's ExePath names the hall program; the recorder takes its place.
  folder_.Write("wqtz.ini", "[SYSTEM]\nExePath=" + HelperProgram("argv_recorder") + "\n");
  app_->answer = platform::IDYES;
  app_->SetCommandLineText("");
  // The hall was what was asked for: no failure.
  EXPECT_EQ(app_->Run(), 0);
  // The test never learns the child's pid. It has to wait for the child's end, or the file might
  // not be written yet.
  platform::WaitForChild(-1);
  // One entry only: the program's own path, with no further arguments.
  EXPECT_EQ(folder_.Read("argv.txt"), std::to_string(HelperProgram("argv_recorder").size()) + ":" +
                                          HelperProgram("argv_recorder") + "\n");
}

TEST_F(StartupTest, AfterANetworkErrorTheProgramStartsAgainAtExitWithoutTellingTheHall) {
  app_->SetCommandLineText("\"30|127.0.0.1|5|1234|7|777|3|1|1|0|Zhang San|0|4|64|0\"");
  ASSERT_EQ(app_->Run(), 0);
  app_->OnNetworkError();
  // Cleared after the error, so the empty log at the end speaks only for the destruction.
  log_.clear();
  // The relaunch has happened by the time the application is destroyed, hence the reset before
  // waiting for the child.
  app_.reset();
  platform::WaitForChild(-1);
  const std::string recorder = HelperProgram("argv_recorder");
  // Against the first text, the ninth field went from 1 to 0, the tenth from 0 to 1, and the
  // twelfth from 0 to the port in use, 21475. The rest is passed on unchanged.
  const std::string text = "\"30|127.0.0.1|5|1234|7|777|3|1|0|1|Zhang San|21475|4|64|0\"";
  EXPECT_EQ(folder_.Read("argv.txt"), std::to_string(recorder.size()) + ":" + recorder +
                                          std::to_string(text.size()) + ":" + text + "\n");
  EXPECT_TRUE(log_.empty());
}

// The recorder's line: each argument as its length, a colon and itself.
std::string RecordedArguments(const std::vector<std::string>& args) {
  // The arguments "ab" and "c" give "2:ab1:c", so spaces or quotes inside an argument can't blur
  // where it ends.
  std::string line;
  for (const std::string& arg : args) line += std::to_string(arg.size()) + ":" + arg;
  return line + "\n";
}

TEST_F(StartupTest, TheScaleTheCommandLineNamedIsNamedAgainAheadOfTheRelaunchsText) {
  // The scale is set apart from the command line text, so it must return as an argument of its
  // own, before the text.
  app_->SetScaleOption(150);
  app_->SetCommandLineText("\"30|127.0.0.1|5|1234|7|777|3|1|0|0|Zhang San|0|4|64|0\"");
  ASSERT_EQ(app_->Run(), 0);
  app_->OnNetworkError();
  app_.reset();
  platform::WaitForChild(-1);
  EXPECT_EQ(folder_.Read("argv.txt"), RecordedArguments({HelperProgram("argv_recorder"), "--scale=150",
                                                         "\"30|127.0.0.1|5|1234|7|777|3|1|0|1|Zhang San|21475|4|64|0\""}));
}

TEST_F(StartupTest, EnteringFailsWithTheTextThenClosesTheWindow) {
  link_.entersTable = false;
  app_->SetCommandLineText(NINE_FIELDS);
  ASSERT_TRUE(app_->InitInstance());
  // Drops the start-up's entries, leaving only what entering the table adds.
  log_.clear();
  EXPECT_FALSE(app_->EnterGame());
  const Log expected = {"enter table", "wait 2000 showing 桌子已满。", "close"};
  EXPECT_EQ(log_, expected);
  // Run was not used, so the exit has to be called here to end what InitInstance started.
  app_->ExitInstance();
}

TEST_F(StartupTest, TextAndQuitShowsTheTextForFiveSecondsThenCloses) {
  app_->SetCommandLineText(NINE_FIELDS);
  ASSERT_TRUE(app_->InitInstance());
  log_.clear();
  app_->ShowTextAndQuit("比赛结束");
  const Log expected = {"wait 5000 showing 比赛结束", "close"};
  EXPECT_EQ(log_, expected);
  app_->ExitInstance();
}

TEST_F(StartupTest, QuittingTheTableSendsTheNoticeThenDisconnects) {
  app_->SetCommandLineText(NINE_FIELDS);
  // The exit inside Run doesn't disconnect, so the link is still there for QuitTable to use.
  ASSERT_EQ(app_->Run(), 0);
  log_.clear();
  EXPECT_TRUE(app_->QuitTable());
  // User 777 and chair 1 are the sixth and eighth fields of the command line; the notice must go
  // out while still connected.
  const Log expected = {"quit table 777 1", "disconnect"};
  EXPECT_EQ(log_, expected);
}

TEST_F(StartupTest, ReplayModeStartsWithoutHallOrServerAndInitsAtOnce) {
  // Has to be set before Run. No command line text is given, yet no prompt, connection or version
  // check appears in the log.
  app_->SetReplayMode(true);
  EXPECT_TRUE(app_->IsOffline());
  EXPECT_EQ(app_->Run(), 0);
  const Log expected = {"crash writer", "main window", "hall window 4660", "init done"};
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(app_->GetTablePlayerCount(), 2);
}

TEST(SmallScreen, IsAScreenOfAtMost800PixelsWide) {
  platform::HeadlessDisplay& display = platform::HeadlessDisplay::Install();
  display.SetScreenRect({0, 0, 800, 600});
  EXPECT_TRUE(shell::CDuoApp().IsSmallScreen());
  // One pixel over the limit: 800 still counts as small, 801 doesn't.
  display.SetScreenRect({0, 0, 801, 600});
  EXPECT_FALSE(shell::CDuoApp().IsSmallScreen());
  // Takes the headless display out again, so that it doesn't stay in place for later tests in the
  // same process.
  platform::SetDisplayBackend(nullptr);
}

}  // namespace
