// A game in the real client's window: the local session (the test hall, the
// rules-driven server with its bot in chair 1, the player in chair 0) deals
// a scripted wall on which the player can win in a few turns. The pointer
// clicks where the table's layout puts the start button and "不加"; the
// server's log tells what the client asked.
//
// The frame folds the side panel away on a 1024 screen: the table's area
// spans x 1 to W - 9 and y 25 to H - 4 (1014 x 739). Hand tiles are 78 high
// there.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildWait.h"
#include "tests/support/ForeignLeaks.h"
#include "tests/support/LocalSessionRun.h"
#include "tests/support/table_server/ScriptedWall.h"

namespace {

using platform::test::XvfbSession;
using Shot = std::vector<unsigned char>;
using namespace std::chrono_literals;

constexpr int kW = 1024, kH = 768;
constexpr int kLeft = 1, kTop = 25, kWidth = kW - 9 - kLeft, kHeight = kH - 4 - kTop;
constexpr int kHandTileH = 78;

// The start button (120 x 44) centred on the area, its middle the hand's
// height + 35 + 22 - 10 above the area's bottom.
constexpr std::array<int, 2> kStart{kLeft + kWidth / 2, kTop + kHeight - kHandTileH - 35 - 22 + 10};
// "加倍"/"换牌" and "不加"/"不换" (80 x 34) 80 apart around the middle,
// 35 + 11 + the hand's height + 17 above the bottom: the second is on the right.
constexpr std::array<int, 2> kKeep{kLeft + kWidth / 2 + (80 + 80 + 80) / 2 - 40,
                                   kTop + kHeight - 35 - 11 - kHandTileH - 17};
// Player (chair 0, the banker): east x3, south x3, 1 2 3, 4 4, 7 8 and a
// white dragon, the last tile dealt, to throw: then it waits on 6 or 9.
// The bot: west x3, north x3, red x3, green x2, 7 8; it draws a white
// dragon, which it throws, and the player draws the 9. Banker 0, dice 3 and
// 4 break the wall at 50; the bot's seed 2 neither doubles nor exchanges.
std::string ScriptedWinWall() {
  tableserver::ScriptedDeal deal;
  deal.wallStart = 50;
  deal.banker = {108, 115, 122, 109, 116, 123, 0, 1, 2, 3, 12, 6, 7, 114};
  deal.other = {110, 117, 124, 111, 118, 125, 112, 119, 126, 113, 120, 15, 16};
  deal.front = {121, 8};
  return "0 3 4\n" + tableserver::ScriptedWallText(deal) + "\n";
}

class TableGame : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::LayOutClientFolder(folder_, QOMI_PROGRAM);
    testsupport::SuppressForeignLeaks(folder_.Path());
  }
  void TearDown() override {
    if (session_ > 0) {
      kill(-session_, SIGTERM);
      EXPECT_NE(testsupport::WaitAtMost(session_, 20s), -1);
    }
    testsupport::EndForeignLeakSuppression();
  }

  // An X server of the size for the client; false when it did not start.
  bool StartScreen(int w, int h) {
    screen_ = std::make_unique<XvfbSession>(w, h);
    return screen_->Started();
  }

  std::string Log() const { return folder_.Read("session.log"); }
  // The number of times the log holds the line.
  int Count(const std::string& line) const {
    const std::string log = Log();
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }
  // Clicks at the point until the log holds the line `times` times: a button
  // shows once the table's animations before it are done.
  bool ClickUntil(std::array<int, 2> at, const std::string& line, int times = 1, std::chrono::seconds limit = 40s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Count(line) < times) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (!XvfbSession::Xdotool({"mousemove", std::to_string(at[0]), std::to_string(at[1])})) return false;
      std::this_thread::sleep_for(200ms);
      if (!XvfbSession::Xdotool({"click", "1"})) return false;
      const auto wait = std::chrono::steady_clock::now() + 1500ms;
      while (Count(line) < times && std::chrono::steady_clock::now() < wait) std::this_thread::sleep_for(100ms);
    }
    return true;
  }
  Shot Take(const std::string& name) const { return testsupport::SaveScreen(*screen_, SHOTS_DIR, name); }

  std::unique_ptr<XvfbSession> screen_;
  ScratchFolder folder_;
  pid_t session_ = -1;
};

TEST_F(TableGame, ThePlayerStartsTheScriptedRoundAndKeepsTheStake) {
  ASSERT_TRUE(StartScreen(kW, kH));
  folder_.Write("table.wall", ScriptedWinWall());
  session_ = testsupport::StartLocalSession(folder_, LOCAL_SESSION_SCRIPT, TABLE_SERVER_PROGRAM,
                                            {"--seed", "2", "--wall", folder_.Path() + "table.wall"});
  ASSERT_GT(session_, 0);
  ASSERT_TRUE(testsupport::WaitForText(folder_, "session.log", "chair 0 request 401020")) << Log();

  ASSERT_TRUE(ClickUntil(kStart, "chair 0 request 201160: 10")) << Log();
  Take("table_game-doubling");
  ASSERT_TRUE(ClickUntil(kKeep, "chair 0 request 229616: 10")) << Log();
  // The client's requests in the order played; the bot played its chair.
  const std::string log = Log();
  const size_t start = log.find("chair 0 request 201160: 10");
  EXPECT_LT(start, log.find("chair 0 request 229616: 10"));
  EXPECT_NE(log.find("chair 1 request 201160: 10"), std::string::npos) << log;
  EXPECT_NE(log.find("chair 1 request 229616: 10"), std::string::npos) << log;
}

// The start button on the screen: the middle of the rows of the lower half's
// middle where at least 70 pixels are the button's gold (the slogan under it
// has fewer); {-1, -1} when there are none.
std::array<int, 2> FindStartButton(const Shot& shot, int w, int h) {
  long sumX = 0, sumY = 0, n = 0;
  for (int y = h / 2; y < h - 30; ++y) {
    long rowX = 0, rowN = 0;
    for (int x = w / 4; x < w * 3 / 4; ++x) {
      const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
      const int r = shot[i], g = shot[i + 1], b = shot[i + 2];
      if (r > 190 && g > 130 && b < 160 && r - b > 80) {
        rowX += x;
        ++rowN;
      }
    }
    if (rowN < 70) continue;
    sumX += rowX;
    sumY += long(y) * rowN;
    n += rowN;
  }
  if (n == 0) return {-1, -1};
  return {int(sumX / n), int(sumY / n)};
}

// The table during a real game at the four screen sizes the layout tells
// apart (below 1024 wide, below 1366, below 1600, and wider): the table
// before the start, the doubling choice, and play after the exchange. The
// shots stay in shots/ for a look; the checks are the server's.
class TableSizes : public TableGame, public ::testing::WithParamInterface<std::array<int, 2>> {};

TEST_P(TableSizes, ARoundStartsAtTheScreenSize) {
  const int w = GetParam()[0], h = GetParam()[1];
  ASSERT_TRUE(StartScreen(w, h));
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  folder_.Write("table.wall", ScriptedWinWall());
  session_ = testsupport::StartLocalSession(folder_, LOCAL_SESSION_SCRIPT, TABLE_SERVER_PROGRAM,
                                            {"--seed", "2", "--wall", folder_.Path() + "table.wall"});
  ASSERT_GT(session_, 0);
  ASSERT_TRUE(testsupport::WaitForText(folder_, "session.log", "chair 0 request 401020")) << Log();
  std::this_thread::sleep_for(2s);
  const Shot idle = Take("sizes-start-" + size);
  ASSERT_FALSE(idle.empty());
  const std::array<int, 2> start = FindStartButton(idle, w, h);
  ASSERT_GT(start[0], 0);
  ASSERT_TRUE(ClickUntil(start, "chair 0 request 201160: 10")) << Log();
  // "不加" stands right of the middle, above the start button's
  // place: 80 right and 16 up on a roomy table, 65 and 5 on one of 800 x 600.
  const bool roomy = w > 800;
  const std::array<int, 2> keep{start[0] + (roomy ? 80 : 65), start[1] - (roomy ? 16 : 5)};
  std::this_thread::sleep_for(3s);
  Take("sizes-doubling-" + size);
  ASSERT_TRUE(ClickUntil(keep, "chair 0 request 229616: 10")) << Log();
}

INSTANTIATE_TEST_SUITE_P(FourScreens, TableSizes,
                         ::testing::Values(std::array<int, 2>{800, 600}, std::array<int, 2>{1024, 768},
                                           std::array<int, 2>{1366, 768}, std::array<int, 2>{1920, 1080}));

}  // namespace
