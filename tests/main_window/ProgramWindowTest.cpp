// The whole program under Xvfb, started by the local hall: its main window
// comes up over the whole work area once the program is connected to the
// local game server, its run log notes the first frame shown once, and the
// session ends in order.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "engine/core/EngineLog.h"
#include "net/GameRequestClient.h"
#include "tests/support/ProgramUnderHallFixture.h"
#include "tests/support/ScreenWaits.h"
#include "localgame/GameServer.h"
#include "tests/support/XvfbSession.h"

namespace {

using platform::test::XvfbSession;

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
// The title the fixture's hall gives the client on its command line.
constexpr const char* TITLE = "Zhang San";

// The id of the visible window with the title, once there is one; empty
// when none came.
std::string FindWindow() {
  std::string found;
  testsupport::Until([&] {
    found = XvfbSession::Capture({"xdotool", "search", "--onlyvisible", "--name", TITLE});
    return !found.empty();
  });
  return found.substr(0, found.find('\n'));
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The hall starts the client, as a player's hall does: without a hall the
// client ends at its first check that the hall is still there.
class ProgramWindowTest : public testsupport::ProgramUnderHallFixture {
 protected:
  void SetUp() override {
    xvfb_ = std::make_unique<XvfbSession>(SCREEN_WIDTH, SCREEN_HEIGHT);
    ASSERT_TRUE(xvfb_->Started());
    // On a screen the program shows its skin, without one it ends.
    StartPeers(QOMI_PROGRAM, {"skins"});
  }
  void TearDown() override { EndPeers(); }

  std::unique_ptr<XvfbSession> xvfb_;
};

TEST_F(ProgramWindowTest, ConnectedToTheServerItShowsItsWindowOverTheWholeWorkArea) {
  ASSERT_TRUE(SpawnClient());
  localgame::WireMessage check;
  EXPECT_TRUE(server_->TakeRequest(net::REQ_CHECK_VERSION, check, 30000));
  const std::string window = FindWindow();
  ASSERT_FALSE(window.empty());
  const std::string geometry = XvfbSession::Capture({"xdotool", "getwindowgeometry", window});
  EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << geometry;
  testsupport::LogLinesReach(folder_ + kRunLogName, "first frame", 1);
  const std::string log = ReadFile(folder_ + kRunLogName);
  const size_t noted = log.find("first frame ");
  EXPECT_NE(noted, std::string::npos) << log;
  if (noted != std::string::npos) {
    EXPECT_EQ(log.find("first frame", noted + 1), std::string::npos) << log;
  }
  // EndPeers ends the client with SIGTERM and checks it ends in order.
}

}  // namespace
