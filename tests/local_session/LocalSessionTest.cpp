// The local game as scripts/run.sh starts it once it has built the programs:
// scripts/local_session.sh with the client and the rules-driven test game
// server. The client must come up in its window at the table, seated where
// the hall put it, with its game requests answered by that server and the
// bot's board beside its own, and the side panel showing the advert page of
// the session's web server; the screenshot stays in shots/.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/ChildWait.h"
#include "tests/support/ForeignLeaks.h"
#include "tests/support/LocalSessionRun.h"

namespace {

using platform::test::XvfbSession;
using testsupport::WaitForText;
namespace fs = std::filesystem;

TEST(LocalSession, TheClientReachesTheTableSeatedAndServedByTheRulesDrivenServer) {
  XvfbSession screen(1366, 768);
  ASSERT_TRUE(screen.Started());
  // The program's own folder, as the build lays it out: the skin, the
  // cursors and the hall folder's shared pictures beside the client.
  ScratchFolder folder;
  testsupport::LayOutClientFolder(folder, QOMI_PROGRAM, true);
  testsupport::SuppressForeignLeaks(folder.Path());

  // The session's output (the server's log among it) goes to a file the test
  // reads; the session is a process group of its own, ended as one.
  const pid_t session = testsupport::StartLocalSession(folder, LOCAL_SESSION_SCRIPT, TABLE_SERVER_PROGRAM);
  ASSERT_GT(session, 0);

  EXPECT_TRUE(WaitForText(folder, "GameRun.log", "first frame")) << folder.Read("session.log");
  // The hall seated the player in chair 0; the server took that seat from
  // the enter request and answers the client's game requests there.
  EXPECT_TRUE(WaitForText(folder, "session.log", "chair 0 request 401020")) << folder.Read("session.log");
  // The hall's command line names the server the script started: the
  // machine file names the hall program and the hall folder has users/.
  EXPECT_NE(folder.Read("wqtz.ini").find("ExePath="), std::string::npos);
  EXPECT_TRUE(fs::is_directory(folder.Path() + "hall/users"));
  // The room names the web server as its advert host; the allow-list lets
  // the page in (the frames its links load come from there too).
  EXPECT_TRUE(WaitForText(folder, "web_requests.log", "\"path\": \"/advert/window/30/jq.htm\""))
      << folder.Read("GameRun.log");

  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_FALSE(testsupport::SaveScreen(screen, SHOTS_DIR, "local_session-1366x768").empty());

  // The client ends in order on SIGTERM, the hall with it, and the script
  // ends the server.
  kill(-session, SIGTERM);
  EXPECT_NE(testsupport::WaitAtMost(session, std::chrono::seconds(20)), -1);
  testsupport::EndForeignLeakSuppression();
}

}  // namespace
