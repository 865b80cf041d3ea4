// The local game ends as a whole when its script is told to end: SIGTERM to
// the script alone ends the client in order (through the hall), its web
// view, the hall and the servers, and the script ends after them. When the
// client ends, the session ends with the client's status. What the player
// set in an earlier session (the settings board's choices, the amounts the
// safe box's dialogs remember) is the client's again in the next one.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ChildWait.h"
#include "tests/support/ForeignLeaks.h"
#include "tests/support/LocalSessionRun.h"

namespace {

using namespace std::chrono_literals;
using testsupport::LiveProcessesOf;
using testsupport::WaitForText;

// The session's ini as an earlier session left it: the player's settings
// and remembered amounts, and a game key the program's ini has since changed.
constexpr const char* kEarlierSessionIni =
    "[NETKEYS]\r\nSlot2=00000000000000000000000000000000\r\n"
    "[GAMESET]\r\nSoundEffect=1\r\nKeepSilence=1\r\nSoundVolume=7\r\n[DEPOSIT]\r\nSave=20000,300\r\n";

// A local session on a screen of its own, started up to the client's first
// frame, after an earlier session of the player.
class LocalSessionEnd : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.Started());
    std::filesystem::create_directories(folder_.Path() + "session");
    folder_.Write("session/qomi.ini", kEarlierSessionIni);
    session_ =
        testsupport::StartLocalSessionToFirstFrame(folder_, QOMI_PROGRAM, LOCAL_SESSION_SCRIPT, TABLE_SERVER_PROGRAM);
    ASSERT_GT(session_, 0) << folder_.Read("session.log");
  }

  platform::test::XvfbSession screen_{1024, 768};
  ScratchFolder folder_;
  pid_t session_ = -1;
};

TEST_F(LocalSessionEnd, SigtermToTheScriptEndsTheHallTheClientItsWebViewAndTheServers) {
  const pid_t session = session_;
  // The client drew its window and its web view asked for the advert page.
  ASSERT_TRUE(WaitForText(folder_, "session/web_requests.log", "/advert/window/30/jq.htm")) << folder_.Read("session.log");
  EXPECT_GE(LiveProcessesOf(session).size(), 5u);

  ASSERT_EQ(kill(session, SIGTERM), 0);
  EXPECT_EQ(testsupport::WaitAtMost(session, 10s), 128 + SIGTERM) << folder_.Read("session.log");
  // The script ended after the client had ended in order: its settings are
  // saved, and they are the ones the player set in the earlier session, which
  // the client read at its start. The game key is this session's own:
  // neither the earlier session's nor the program's.
  const std::string ini = folder_.Read("session/qomi.ini");
  for (const char* kept : {"[GAMESET]", "SoundEffect=1", "KeepSilence=1", "SoundVolume=7", "Save=20000,300", "Slot2="}) {
    EXPECT_NE(ini.find(kept), std::string::npos) << kept << " in\n" << ini << folder_.Read("session.log");
  }
  for (const char* other : {"Slot2=00000000000000000000000000000000", "Slot2=0f1e2d3c4b5a69788796a5b4c3d2e1f0"})
    EXPECT_EQ(ini.find(other), std::string::npos) << other << " in\n" << ini;
  const std::vector<std::string> left = testsupport::WaitForNoLiveProcesses(session, 10s);
  EXPECT_EQ(left, std::vector<std::string>{});
  for (const std::string& process : left) kill(std::stoi(process), SIGKILL);
  testsupport::EndForeignLeakSuppression();
}

struct ClientEnd {
  const char* name;
  int signal;  // sent to the client alone
  int sessionStatus;
};

void PrintTo(const ClientEnd& end, std::ostream* out) { *out << end.name; }

class LocalSessionStatus : public LocalSessionEnd, public testing::WithParamInterface<ClientEnd> {};

TEST_P(LocalSessionStatus, TheSessionEndsWithTheClientsStatus) {
  const pid_t session = session_;
  // The hall reports the client it started on its output, the session's log.
  const std::string log = folder_.Read(testsupport::kHallLog);
  const size_t spawned = log.find("spawned ");
  ASSERT_NE(spawned, std::string::npos) << log;
  const pid_t client = std::stoi(log.substr(spawned + 8));
  ASSERT_EQ(kill(client, GetParam().signal), 0);
  EXPECT_EQ(testsupport::WaitAtMost(session, 20s), GetParam().sessionStatus) << folder_.Read("session.log");
  kill(-session, SIGKILL);
  testsupport::EndForeignLeakSuppression();
}

// SIGTERM ends the client in order (status 0); SIGKILL ends it as a crash does.
INSTANTIATE_TEST_SUITE_P(ClientEnds, LocalSessionStatus,
                         testing::Values(ClientEnd{"InOrder", SIGTERM, 0}, ClientEnd{"Killed", SIGKILL, 128 + SIGKILL}),
                         [](const testing::TestParamInfo<ClientEnd>& info) { return info.param.name; });

}  // namespace
