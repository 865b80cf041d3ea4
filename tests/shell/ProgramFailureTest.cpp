// The client program where it cannot work: each time a line on its error
// stream saying why, the same line in its daily log and a failure status,
// within the time the failure takes to find and no longer; and each time its
// own run log, the run before's kept beside it, however early it stopped.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ScratchFolder.h"
#include "engine/core/EngineLog.h"
#include "platform/LocalTime.h"
#include "platform/PathName.h"
#include "platform/ProcessSpawn.h"
#include "platform/TextEncoding.h"
#include "tests/support/ChildWait.h"
#include "tests/support/ForeignLeaks.h"
#include "tests/support/Loopback.h"
#include "localgame/GameServer.h"
#include "tests/support/XvfbSession.h"

namespace {

using namespace std::chrono_literals;

// One way the program cannot work: how it is brought about, what the program
// says, and the time it may take at most.
struct FailureCase {
  const char* name;
  // Sets up the folder and the environment; answers the program's arguments.
  std::function<std::vector<std::string>(const ScratchFolder&)> prepare;
  // In the error stream and in the log.
  const char* said;
  const char* logged;
  std::chrono::seconds limit;
  // In the run log, when the failure showed a box without a screen.
  const char* noted = nullptr;
  // A file of the folder the program must not have written.
  const char* notWritten = nullptr;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

std::string HallText(int port) {
  return "30|127.0.0.1|5|1234|0|777|3|1|0|0|Zhang San|" + std::to_string(port);
}

// A port that takes connections (the system's backlog completes them) and
// never says a word.
int SilentServerPort() {
  static int port = 0;
  static const int listening = localgame::ListenOnLoopback(&port);
  return listening >= 0 ? port : 0;
}

// A game server whose game key is not the client's default.
int OtherKeyServerPort() {
  static localgame::GameServer server(localgame::Key{0x11, 0x22, 0x33});
  static const bool serving = [] {
    server.AnswerFrameworkDefaults();
    return server.StartServing();
  }();
  return serving ? server.Port() : 0;
}

std::string NoXServerDisplay() {
  for (int n = 900;; ++n) {
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
  }
}

// The hall's text, with DISPLAY naming the display (unset when null) and no
// other way to a screen.
std::vector<std::string> OnlyOnDisplay(const char* display) {
  if (display != nullptr) {
    setenv("DISPLAY", display, 1);
  } else {
    unsetenv("DISPLAY");
  }
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  return {HallText(SilentServerPort())};
}

// The program folder's skins/ holding the built skin's files but one (its GBK name).
std::vector<std::string> SkinsWithout(const ScratchFolder& folder, const std::string& leftOut) {
  const std::filesystem::path built = std::filesystem::path(QOMI_PROGRAM).parent_path() / "skins";
  std::filesystem::create_directory(folder.Path() + "skins");
  for (const auto& entry : std::filesystem::directory_iterator(built)) {
    const std::filesystem::path name = entry.path().filename();
    if (name.string() != platform::ToDiskPath(leftOut)) {
      std::filesystem::create_symlink(entry.path(), std::filesystem::path(folder.Path() + "skins") / name);
    }
  }
  return {HallText(SilentServerPort())};
}

const FailureCase kCases[] = {
    {"NoDisplayNamed", [](const ScratchFolder&) { return OnlyOnDisplay(nullptr); },
     "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)", "no display (", 20s},
    // The line says which display failed, with the reason the X attempt gave
    // and why: no server listens where the name points.
    {"ADisplayWithoutAServer", [](const ScratchFolder&) { return OnlyOnDisplay(NoXServerDisplay().c_str()); },
     "no display (the X display \":9", "no X server listens at /tmp/.X11-unix/X9", 20s},
    {"AServerThatNeverAnswers",
     [](const ScratchFolder&) {
       setenv("QOMI_HEADLESS", "1", 1);
       return std::vector<std::string>{HallText(SilentServerPort())};
     },
     "服务器繁忙，请稍候再试。 127.0.0.1:", " 127.0.0.1:", 40s},
    {"AServerWithAnotherGameKey",
     [](const ScratchFolder&) {
       setenv("QOMI_HEADLESS", "1", 1);
       return std::vector<std::string>{HallText(OtherKeyServerPort())};
     },
     localgame::kOtherGameKeyText, " 127.0.0.1:", 20s},
    {"ASettingsFileQomiIniNamesThatIsNotThere",
     [](const ScratchFolder& folder) {
       setenv("QOMI_HEADLESS", "1", 1);
       setenv("QOMI_INI", (folder.Path() + "gone.ini").c_str(), 1);
       return std::vector<std::string>{HallText(SilentServerPort())};
     },
     "gone.ini that QOMI_INI names does not exist", "gone.ini that QOMI_INI names does not exist", 20s, nullptr,
     "gone.ini"},
    {"AMissingReplayFile",
     [](const ScratchFolder& folder) {
       setenv("QOMI_HEADLESS", "1", 1);
       return std::vector<std::string>{folder.Path() + "gone.kvrep"};
     },
     "gone.kvrep\" cannot be played: it is not a readable regular file", "gone.kvrep\" cannot be played", 20s},
    {"AReplayPathWithBlanksGivenUnquoted",
     [](const ScratchFolder& folder) {
       setenv("QOMI_HEADLESS", "1", 1);
       return std::vector<std::string>{folder.Path() + "my", "last game.kvrep"};
     },
     "my last game.kvrep\" cannot be played", "my last game.kvrep\" cannot be played", 20s},
    {"ADamagedReplayFile",
     [](const ScratchFolder& folder) {
       setenv("QOMI_HEADLESS", "1", 1);
       folder.Write("cut.kvrep", "KV");
       return std::vector<std::string>{folder.Path() + "cut.kvrep"};
     },
     "cut.kvrep\" cannot be played: 录像文件不完整，无法观看!", "cut.kvrep\" cannot be played", 20s},
    {"FewerThanNineFieldsAndNoHall",
     [](const ScratchFolder&) {
       // Headless, the hall prompt takes its default answer: start the hall.
       setenv("QOMI_HEADLESS", "1", 1);
       return std::vector<std::string>{"30|127.0.0.1|5|1234|0|777|3|1"};
     },
     "the command line is not the hall's (it has fewer than 9 fields separated by '|'), and the hall program",
     "could not be started", 20s, "headless box: 该程序必须从游戏大厅中启动"},
    {"NoSkinPackage",
     [](const ScratchFolder&) { return std::vector<std::string>{HallText(SilentServerPort())}; },
     "skins/frame.jqr is missing (", "skins/frame.jqr is missing (", 20s},
    {"TheLastSkinPackageMissing", [](const ScratchFolder& folder) { return SkinsWithout(folder, "TickAct.jqr"); },
     "skins/TickAct.jqr is missing (", "skins/TickAct.jqr is missing (", 20s},
    {"ASkinPackageWithAChineseNameMissing",
     [](const ScratchFolder& folder) { return SkinsWithout(folder, "聊天框资源包.jqr"); },
     "skins/聊天框资源包.jqr is missing (", "skins/聊天框资源包.jqr is missing (", 20s},
    {"NoSkinDescription", [](const ScratchFolder& folder) { return SkinsWithout(folder, "skin.ini"); },
     "skins/skin.ini is missing and [SKIN] Path names no file", "skins/skin.ini is missing", 20s},
};

// Whether the process blocks SIGTERM (its "SigBlk" mask in /proc).
bool QuitSignalsBlocked(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigBlk:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1) & 1) != 0;
  }
  return false;
}

class ProgramFailure : public testing::TestWithParam<FailureCase> {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(QOMI_PROGRAM, program_);
    testsupport::SuppressForeignLeaks(folder_.Path());
    // The leak check's count of what it left out is no line of the program's.
    setenv("LSAN_OPTIONS", (std::string(getenv("LSAN_OPTIONS")) + ":print_suppressions=0").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QOMI_HEADLESS");
    unsetenv("QOMI_INI");
    testsupport::EndForeignLeakSuppression();
  }
  std::string Log() const { return folder_.Read(DailyLogName(platform::GetLocalTime())); }

  ScratchFolder folder_;
  const std::string program_ = folder_.Path() + "qomi";
};

TEST_P(ProgramFailure, SaysWhyOnItsErrorStreamAndInItsLogAndFails) {
  const FailureCase& c = GetParam();
  // An X server for the cases that need one; the others take the display away again.
  platform::test::XvfbSession screen(320, 240);
  ASSERT_TRUE(screen.Started());
  std::vector<std::string> argv{"-c", "err=$1; shift; exec \"$@\" 2>\"$err\"", "sh", folder_.Path() + "stderr",
                                program_};
  for (const std::string& argument : c.prepare(folder_)) argv.push_back(argument);
  folder_.Write(kRunLogName, "the run before\r\n");
  const int pid = platform::SpawnProcess("/bin/sh", argv);
  ASSERT_GT(pid, 0);
  const int status = testsupport::WaitAtMost(pid, c.limit);
  const std::string said = folder_.Read("stderr");
  EXPECT_EQ(status, 1) << said;
  // The error stream speaks UTF-8, the log the program's GBK.
  const size_t line = said.find("qomi: ");
  ASSERT_NE(line, std::string::npos) << said;
  EXPECT_NE(said.find(platform::GbkToUtf8(c.said).value_or(""), line), std::string::npos) << said;
  // That line alone: no library's own line before it, no box's text.
  EXPECT_EQ(line, 0u) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
  if (c.noted != nullptr) {
    EXPECT_NE(folder_.Read(kRunLogName).find(c.noted), std::string::npos);
  }
  if (c.notWritten != nullptr) {
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() + c.notWritten));
  }
  EXPECT_EQ(folder_.Read(kRunLogName).find("the run before"), std::string::npos);
  EXPECT_EQ(folder_.Read("GameRun.previous.log"), "the run before\r\n");
}

// SIGTERM as soon as the program can take it: the start-up stops where it
// is and the program ends in order (its settings saved), not by the signal.
TEST_F(ProgramFailure, ASignalDuringTheStartUpEndsItInOrder) {
  setenv("QOMI_HEADLESS", "1", 1);
  const int pid = platform::SpawnProcess(program_, {HallText(SilentServerPort())});
  ASSERT_GT(pid, 0);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!QuitSignalsBlocked(pid) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(testsupport::WaitAtMost(pid, 10s), 0);
  EXPECT_NE(folder_.Read("qomi.ini").find("[GAMESET]"), std::string::npos);
}

// SIGTERM while the start-up connects to a server that does not answer: the
// connect ends at once, not at its ten-second time-out, and the program ends
// in order.
TEST_F(ProgramFailure, ASignalDuringAnUnansweredConnectEndsItAtOnce) {
  setenv("QOMI_HEADLESS", "1", 1);
  testsupport::UnansweredPort unanswered;
  ASSERT_NE(unanswered.Port(), 0);
  const int pid = platform::SpawnProcess(program_, {HallText(unanswered.Port())});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(unanswered.AwaitConnectUnderWay(10000));
  ASSERT_TRUE(QuitSignalsBlocked(pid));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(testsupport::WaitAtMost(pid, 5s), 0);
}

// On a screen without a sound device (a damaged replay's box sounds before
// the program ends): one line says sound is off, the system's sound
// library's own search says nothing.
TEST_F(ProgramFailure, WithoutASoundDeviceOneLineSaysSoundIsOff) {
  if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound device";
  platform::test::XvfbSession screen(1024, 768);
  ASSERT_TRUE(screen.Started());
  std::filesystem::create_directory_symlink(std::filesystem::path(QOMI_PROGRAM).parent_path() / "skins",
                                            folder_.Path() + "skins");
  folder_.Write("cut.kvrep", "KV");
  const int pid = platform::SpawnProcess("/bin/sh", {"-c", "exec \"$0\" \"$1\" 2>\"$2\"", program_,
                                                    folder_.Path() + "cut.kvrep", folder_.Path() + "stderr"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(testsupport::WaitAtMost(pid, 30s), 1);
  const std::string said = folder_.Read("stderr");
  const size_t line = said.find("sound is off: no sound device");
  ASSERT_NE(line, std::string::npos) << said;
  EXPECT_EQ(said.find("sound is off", line + 1), std::string::npos) << said;
  EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramFailure, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
