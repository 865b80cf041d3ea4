// The whole program under Xvfb, started with the hall's text: its main window
// comes up over the whole work area once the program is connected to the
// test game server, its run log notes the first frame shown once, and the
// session ends in order.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/core/EngineLog.h"
#include "tests/shell/ScratchFolder.h"
#include "net/GameRequestClient.h"
#include "platform/ProcessSpawn.h"
#include "tests/support/ChildWait.h"
#include "tests/support/ForeignLeaks.h"
#include "tests/support/TestGameServer.h"
#include "tests/support/XvfbSession.h"

namespace {

using platform::test::XvfbSession;
using testsupport::TestGameServer;

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr const char* TITLE = "Main Window Test";

// The id of the visible window with the title, empty until there is one.
std::string FindWindow(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    std::string found = XvfbSession::Capture({"xdotool", "search", "--onlyvisible", "--name", TITLE});
    if (!found.empty()) return found.substr(0, found.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

// The run log once it notes the first frame, or as it is when the limit passes.
std::string RunLogNotingFirstFrame(const ScratchFolder& folder, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string log = folder.Read(kRunLogName);
  while (log.find("first frame") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    log = folder.Read(kRunLogName);
  }
  return log;
}

TEST(ProgramWindowTest, ConnectedToTheServerItShowsItsWindowOverTheWholeWorkArea) {
  XvfbSession xvfb(SCREEN_WIDTH, SCREEN_HEIGHT);
  ASSERT_TRUE(xvfb.Started());
  ScratchFolder folder;
  const std::string program = folder.Path() + "qomi";
  std::filesystem::copy_file(QOMI_PROGRAM, program);
  // On a screen the program shows its skin, without one it ends.
  std::filesystem::create_directory_symlink(std::filesystem::path(QOMI_PROGRAM).parent_path() / "skins",
                                            folder.Path() + "skins");
  folder.Write("qomi.ini", "[NETKEYS]\r\nSlot2=0f1e2d3c4b5a69788796a5b4c3d2e1f0\r\n");
  testsupport::Key key;
  ASSERT_TRUE(TestGameServer::KeyFromSettings(folder.Path() + "qomi.ini", 2, key));
  TestGameServer server(key);
  server.AnswerFrameworkDefaults();
  ASSERT_TRUE(server.StartServing());

  testsupport::SuppressForeignLeaks(folder.Path());
  const int pid = platform::SpawnProcess(program, {"\"30|127.0.0.1|5|1234|0|777|3|1|0|0|" + std::string(TITLE) + "|" +
                                                   std::to_string(server.Port()) + "\""});
  testsupport::EndForeignLeakSuppression();
  ASSERT_GT(pid, 0);
  testsupport::WireMessage check;
  EXPECT_TRUE(server.TakeRequest(net::REQ_CHECK_VERSION, check, 20000));
  const std::string window = FindWindow(std::chrono::seconds(20));
  ASSERT_FALSE(window.empty());
  const std::string geometry = XvfbSession::Capture({"xdotool", "getwindowgeometry", window});
  EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << geometry;
  const std::string log = RunLogNotingFirstFrame(folder, std::chrono::seconds(20));
  const size_t noted = log.find("first frame ");
  EXPECT_NE(noted, std::string::npos) << log;
  if (noted != std::string::npos) {
    EXPECT_EQ(log.find("first frame", noted + 1), std::string::npos) << log;
  }

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(testsupport::WaitAtMost(pid, std::chrono::seconds(20)), 0);
  server.StopServing();
}

}  // namespace
