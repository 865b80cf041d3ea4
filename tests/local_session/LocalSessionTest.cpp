// The local game as scripts/run.sh starts it once it has built the programs:
// scripts/local_session.sh with the client and the rules-driven test game
// server. The client must come up in its window at the table, seated where
// the hall put it, with its game requests answered by that server and the
// bot's board beside its own; the screenshot stays in shots/.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/shell/ScratchFolder.h"
#include "tests/support/ChildWait.h"
#include "tests/support/ForeignLeaks.h"
#include "tests/support/XvfbSession.h"

namespace {

using platform::test::XvfbSession;
namespace fs = std::filesystem;

constexpr auto kLimit = std::chrono::seconds(30);

// Waits until the named file of the folder holds the text; false when the
// limit passed first.
bool WaitForText(const ScratchFolder& folder, const std::string& name, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  while (folder.Read(name).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// Saves the screen as a PPM picture in shots/; false when it could not be taken.
bool SaveScreen(const XvfbSession& screen, const std::string& name) {
  fs::create_directories(SHOTS_DIR);
  const std::string base = std::string(SHOTS_DIR) + "/" + name;
  const std::vector<unsigned char> pixels = screen.Screenshot(base + ".rgb");
  if (pixels.empty()) return false;
  std::ofstream ppm(base + ".ppm", std::ios::binary);
  ppm << "P6\n" << screen.Width() << " " << screen.Height() << "\n255\n";
  ppm.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
  return bool(ppm);
}

TEST(LocalSession, TheClientReachesTheTableSeatedAndServedByTheRulesDrivenServer) {
  XvfbSession screen(1366, 768);
  ASSERT_TRUE(screen.Started());
  // The program's own folder, as the build lays it out: the skin, the
  // cursors and the hall folder's shared pictures beside the client.
  ScratchFolder folder;
  const fs::path built = fs::path(QOMI_PROGRAM).parent_path();
  fs::copy_file(QOMI_PROGRAM, folder.Path() + "qomi");
  fs::create_directory_symlink(built / "skins", folder.Path() + "skins");
  fs::create_directory_symlink(built / "cursors", folder.Path() + "cursors");
  fs::create_directories(folder.Path() + "hall");
  fs::create_directory_symlink(built / "hall" / "Share", folder.Path() + "hall/Share");
  folder.Write("qomi.ini", "[NETKEYS]\r\nSlot2=0f1e2d3c4b5a69788796a5b4c3d2e1f0\r\n"
                           "[HALL]\r\nKey=00112233445566778899aabbccddeeff\r\n");
  testsupport::SuppressForeignLeaks(folder.Path());

  // The session's output (the server's log among it) goes to a file the test
  // reads; the session is a process group of its own, ended as one.
  const pid_t session = XvfbSession::Start(
      {"setsid", "bash", "-c", "exec \"$0\" \"$1\" \"$2\" >\"$3\" 2>&1", LOCAL_SESSION_SCRIPT, folder.Path() + "qomi",
       TABLE_SERVER_PROGRAM, folder.Path() + "session.log"});
  ASSERT_GT(session, 0);

  EXPECT_TRUE(WaitForText(folder, "GameRun.log", "first frame")) << folder.Read("session.log");
  // The hall seated the player in chair 0; the server took that seat from
  // the enter request and answers the client's game requests there.
  EXPECT_TRUE(WaitForText(folder, "session.log", "chair 0 request ")) << folder.Read("session.log");
  // The hall's command line names the server the script started: the
  // machine file names the hall program and the hall folder has users/.
  EXPECT_NE(folder.Read("wqtz.ini").find("ExePath="), std::string::npos);
  EXPECT_TRUE(fs::is_directory(folder.Path() + "hall/users"));

  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(SaveScreen(screen, "local_session-1366x768"));

  // The client ends in order on SIGTERM, the hall with it, and the script
  // ends the server.
  kill(-session, SIGTERM);
  EXPECT_NE(testsupport::WaitAtMost(session, std::chrono::seconds(20)), -1);
  testsupport::EndForeignLeakSuppression();
}

}  // namespace
