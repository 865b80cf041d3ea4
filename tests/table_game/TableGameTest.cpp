// A whole game in the real client's window at 1024 x 768: the local session
// (the local hall, the rules-driven server with its bot in chair 1, the player
// in chair 0) deals a scripted wall on which the player wins in a few turns.
// The pointer clicks where the table's layout puts the start button, "不加",
// "不换", the drawn tile and the win button; the server's log tells what the
// client asked, the settlement board's frame shows on the screen, the next
// round starts, and a round on auto-play runs to its end.
//
// The frame folds the side panel away on a 1024 screen: the table's area
// spans x 1 to W - 9 and y 25 to H - 4 (1014 x 739). Hand tiles are 54 x 78
// there.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "localgame/AccountStore.h"
#include "localgame/DuoGameHost.h"
#include "localgame/SafeBoxModel.h"
#include "tests/support/ChildWait.h"
#include "tests/support/ForeignLeaks.h"
#include "tests/support/LocalSessionRun.h"
#include "localgame/ScriptedWall.h"
#include "tests/table_game/ScreenGrab.h"
#include "tests/table_game/ScreenPictures.h"

namespace {

using platform::test::XvfbSession;
using Shot = std::vector<unsigned char>;
using namespace std::chrono_literals;

constexpr int kW = 1024, kH = 768;
constexpr int kLeft = 1, kTop = 25, kWidth = kW - 9 - kLeft, kHeight = kH - 4 - kTop;
constexpr int kHandTileW = 54, kHandTileH = 78;

// The start button (120 x 44) centred on the area, its middle the hand's
// height + 35 + 22 - 10 above the area's bottom.
constexpr std::array<int, 2> kStart{kLeft + kWidth / 2, kTop + kHeight - kHandTileH - 35 - 22 + 10};
// "加倍"/"换牌" and "不加"/"不换" (80 x 34) 80 apart around the middle,
// 35 + 11 + the hand's height + 17 above the bottom: the second is on the right.
constexpr std::array<int, 2> kKeep{kLeft + kWidth / 2 + (80 + 80 + 80) / 2 - 40,
                                   kTop + kHeight - 35 - 11 - kHandTileH - 17};
// The hand's place 0 (the drawn tile) after a 12-pixel gap right of a row of 14.
constexpr std::array<int, 2> kDrawnTile{kLeft + kWidth / 2 + (kHandTileW * 14 + 12) / 2 - kHandTileW / 2,
                                        kTop + kHeight - 7 - 35 - kHandTileH / 2};
// The claim row's buttons (60 x 60), 45 + 30 + the hand's height above the
// bottom. The row starts at 10 + 30 + W/2 + (W/2 - k * 60 - 10) / 2 for k of
// 4 or 5 buttons (with chows); the win button is the second: its middle at
// 736 or 706, so x 721 lies on it either way.
constexpr std::array<int, 2> kWin{kLeft + 720, kTop + kHeight - 45 - 30 - kHandTileH};
// The kong button, two buttons (62 apart) right of the win button.
constexpr std::array<int, 2> kKong{kWin[0] + 2 * 62, kWin[1]};
// The pass button, left of the win button.
constexpr std::array<int, 2> kPass{kWin[0] - 85, kWin[1]};
// The ready-hand button, right of the win button; the hint board's close box over the hand's middle.
constexpr std::array<int, 2> kTing{kWin[0] + 62, kWin[1]};
constexpr testsupport::Area kTingClose{684, 622, 704, 640};
// The auto-play notice left of the table's clock.
constexpr testsupport::Area kAutoPlayNotice{290, 340, 436, 378};
// The client's table messages that switch auto-play on and off, as the server logs them.
constexpr const char* kAutoPlayOn = "chair 0 request 229510 message 19840329: 10";
constexpr const char* kAutoPlayOff = "chair 0 request 229510 message 19840330: 10";
// The auto-play button (36 x 36) under the skill bar (170 x 44, its bottom
// 60 above the area's bottom), 3 in from the bar's left.
constexpr std::array<int, 2> kAutoPlay{kLeft + 2 + 3 + 18, kTop + kHeight - 60 - 22 + 36 + 15};

// Player (chair 0, the banker): east x3, south x3, 1 2 3, 4 4, 7 8 and a
// white dragon, the last tile dealt, to throw: then it waits on 6 or 9.
// The bot: west x3, north x3, red x3, green x2, 7 8; it draws a white
// dragon, which it throws, and the player draws the 9. Banker 0, dice 3 and
// 4 break the wall at 50; the bot's seed 2 neither doubles nor exchanges.
localgame::ScriptedDeal ScriptedWinDeal() {
  localgame::ScriptedDeal deal;
  deal.wallStart = 50;
  deal.banker = {108, 115, 122, 109, 116, 123, 0, 1, 2, 3, 12, 6, 7, 114};
  deal.other = {110, 117, 124, 111, 118, 125, 112, 119, 126, 113, 120, 15, 16};
  deal.front = {121, 8};
  return deal;
}
std::string ScriptedWinWall() { return "0 3 4\n" + localgame::ScriptedWallText(ScriptedWinDeal()) + "\n"; }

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

  // The session on the wall (the bot's seed 2 neither doubles nor
  // exchanges), until the client has arrived at the table.
  // More server options may follow the wall's.
  void StartSession(const std::string& wall, const std::vector<std::string>& more = {}) {
    folder_.Write("table.wall", wall);
    std::vector<std::string> options{"--seed", "2", "--wall", folder_.Path() + "table.wall"};
    options.insert(options.end(), more.begin(), more.end());
    session_ = testsupport::StartLocalSession(folder_, LOCAL_SESSION_SCRIPT, TABLE_SERVER_PROGRAM, options);
    ASSERT_GT(session_, 0);
    ASSERT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "chair 0 request 401020")) << Log();
  }
  // Start, "不加" and "不换" clicked at the 1024 x 768 table's places.
  void StartRoundWithoutChoices() {
    ASSERT_TRUE(ClickUntil(kStart, "chair 0 request 201160: 10")) << Log();
    ASSERT_TRUE(ClickUntil(kKeep, "chair 0 request 229616: 10")) << Log();
    ASSERT_TRUE(ClickUntil(kKeep, "chair 0 request 229618: 10")) << Log();
  }

  std::string Log() const { return folder_.Read(testsupport::kGameServerLog); }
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
  // Clicks the claim button while a claim is offered (the pass button's face
  // is brown, not grey) until the log holds the line: auto-play answers an
  // offer by itself two clock ticks after it came, so a click can come too late.
  bool ClickWhileClaimOffered(std::array<int, 2> at, const std::string& line, std::chrono::seconds limit = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Count(line) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      const Shot shot = Take("table_game-pass-offered");
      if (shot.empty()) continue;
      const size_t i = (size_t(kPass[1] + 9) * kW + size_t(kPass[0] + 14)) * 3;
      if (shot[i + 1] >= 90 || int(shot[i]) - int(shot[i + 2]) <= 50) continue;
      if (!XvfbSession::Xdotool({"mousemove", std::to_string(at[0]), std::to_string(at[1])})) return false;
      if (!XvfbSession::Xdotool({"click", "1"})) return false;
      testsupport::WaitForText(folder_, testsupport::kGameServerLog, line, 3s);
    }
    return true;
  }
  Shot Take(const std::string& name) const { return testsupport::SaveScreen(*screen_, SHOTS_DIR, name); }
  // The waits on what the screen shows; its shots stay in shots/ too.
  testsupport::ScreenWaits Shots() const { return testsupport::ScreenWaits(*screen_, SHOTS_DIR); }
  // The screen's lower quarter: the player's hand and the buttons offered
  // over it settle once a move is drawn, while the turn's arrow and clock in
  // the middle never do during play.
  testsupport::Area HandArea() const { return {0, screen_->Height() * 3 / 4, screen_->Width(), screen_->Height()}; }
  // Pixels of the row segment that changed between the shots by more than the felt's weave.
  static int Changed(const Shot& before, const Shot& after, int left, int right, int y) {
    int n = 0;
    for (int x = left; x < right; ++x) {
      const size_t i = (size_t(y) * kW + size_t(x)) * 3;
      for (size_t c = 0; c < 3; ++c) {
        if (std::abs(int(before[i + c]) - int(after[i + c])) > 40) {
          ++n;
          break;
        }
      }
    }
    return n;
  }

  std::unique_ptr<XvfbSession> screen_;
  ScratchFolder folder_;
  pid_t session_ = -1;
};

TEST_F(TableGame, ThePlayerWinsAScriptedRoundThenARoundOnAutoPlayRunsToItsEnd) {
  ASSERT_TRUE(StartScreen(kW, kH));
  StartSession(ScriptedWinWall());
  if (HasFatalFailure()) return;
  StartRoundWithoutChoices();
  if (HasFatalFailure()) return;
  Take("table_game-turn");
  ASSERT_TRUE(ClickUntil(kDrawnTile, "chair 0 request 222080: 10")) << Log();
  // The bot throws the white dragon; the client draws the 9 and is offered the win.
  ASSERT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "chair 0 request 229000: 10")) << Log();
  const Shot table = Shots().SettledShot("table_game-win-offered", HandArea());
  ASSERT_FALSE(table.empty());
  ASSERT_TRUE(ClickUntil(kWin, "chair 0 request 229080 context 2: 10")) << Log();
  EXPECT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "round 1 ended, flags ")) << Log();
  EXPECT_NE(Log().find("winner 0"), std::string::npos) << Log();

  // The client's requests, in the order played.
  const std::string log = Log();
  size_t at = 0;
  for (const char* line : {"chair 0 request 201160: 10", "chair 0 request 229616: 10", "chair 0 request 229618: 10",
                           "chair 0 request 222080: 10", "chair 0 request 229000: 10",
                           "chair 0 request 229080 context 2: 10"}) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " in order in\n" << log;
  }

  // The winner's board (420 wide) ends 180 above the area's bottom: its gold
  // frame line, 3 pixels inside its bottom edge, lies across the table.
  const int boardLeft = kLeft + kWidth / 2 - 210 + 10, boardRight = kLeft + kWidth / 2 + 210 - 10;
  const Shot settlement = Shots().ShotWhere("table_game-settlement", [&](const Shot& shot) {
    return Changed(table, shot, boardLeft, boardRight, kTop + kHeight - 180 - 3) >= (boardRight - boardLeft) * 9 / 10;
  });
  ASSERT_FALSE(settlement.empty());

  // The next round starts from the start button; on auto-play the client
  // plays it to its end.
  ASSERT_TRUE(ClickUntil(kStart, "chair 0 request 201160: 10", 2)) << Log();
  Take("table_game-next-round");
  ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(kAutoPlay[0]), std::to_string(kAutoPlay[1])}));
  ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
  EXPECT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "round 2 ended, flags ", 240s)) << Log();
  Take("table_game-auto-play-end");
}

// Player (chair 0, the banker): 1 x3, 2 3 4, 5 6 7, 9 x3, east, and a second east as the last tile
// dealt: every tile is a ready hand's discard. The bot's hand and its draw, a white dragon it throws,
// are those of the win's wall; then the player draws `nextDraw` (an 8, or a third east to win on).
std::string ReadyHandWall(int nextDraw = 7) {
  localgame::ScriptedDeal deal;
  deal.wallStart = 50;
  deal.banker = {0, 9, 18, 1, 2, 3, 4, 5, 6, 8, 17, 26, 108, 115};
  deal.other = {110, 117, 124, 111, 118, 125, 112, 119, 126, 113, 120, 15, 16};
  deal.front = {121, nextDraw};
  return "0 3 4\n" + localgame::ScriptedWallText(deal) + "\n";
}

// The ready-hand button (right of the win button) lifts the candidates over the hint board, its close
// box at the board's top right; the pointer on the drawn east shows the strip of its winning tiles
// above it, as the server's options list them.
TEST_F(TableGame, ThePointerOnAReadyHandCandidateShowsItsStripOfWinningTiles) {
  ASSERT_TRUE(StartScreen(kW, kH));
  StartSession(ReadyHandWall());
  if (HasFatalFailure()) return;
  StartRoundWithoutChoices();
  if (HasFatalFailure()) return;
  const Shot offered = Shots().SettledShot("table_game-ready-offered", HandArea());
  ASSERT_FALSE(offered.empty());
  ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(kTing[0]), std::to_string(kTing[1])}));
  ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
  const Shot selecting = Shots().ShotAfterChange("table_game-ready-board", offered, kTingClose, 40);
  ASSERT_FALSE(selecting.empty());
  ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(kDrawnTile[0]), std::to_string(kDrawnTile[1])}));
  // The strip (70 high) stands 40 above the lifted tile's top, over the felt.
  const testsupport::Area strip{kDrawnTile[0] - 25, kDrawnTile[1] - kHandTileH / 2 - 80, kDrawnTile[0] + 25,
                                kDrawnTile[1] - kHandTileH / 2 - 25};
  Shots().ShotAfterChange("table_game-ready-strip", selecting, strip, (strip.right - strip.left) * 30);
}

// Matches of one hand each (the server's --match-hands 1): after the first
// hand the next match begins at hand 1, after the second the players are
// moved to another table, where the count starts at hand 1 again. The client
// follows the server each time: it plays all three hands of the scripted
// win to their settlements from the start button, and the server refuses
// nothing it sends.
TEST_F(TableGame, ANewMatchAndAMoveToAnotherTableAreEachPlayedFromTheirFirstHand) {
  ASSERT_TRUE(StartScreen(kW, kH));
  StartSession(ScriptedWinWall(), {"--match-hands", "1"});
  if (HasFatalFailure()) return;
  const char* const begun[] = {"a match begins at table 12", "the players moved to table 13, a match begins"};
  for (int hand = 1; hand <= 3; ++hand) {
    SCOPED_TRACE("hand " + std::to_string(hand));
    ASSERT_TRUE(ClickUntil(kStart, "chair 0 request 201160: 10", hand)) << Log();
    ASSERT_TRUE(ClickUntil(kKeep, "chair 0 request 229616: 10", hand)) << Log();
    ASSERT_TRUE(ClickUntil(kKeep, "chair 0 request 229618: 10", hand)) << Log();
    ASSERT_TRUE(ClickUntil(kDrawnTile, "chair 0 request 222080: 10", hand)) << Log();
    ASSERT_TRUE(ClickUntil(kWin, "chair 0 request 229080 context 2: 10", hand, 60s)) << Log();
    ASSERT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "round " + std::to_string(hand) + " ended, flags "))
        << Log();
    Take("table_game-match-hand-" + std::to_string(hand));
    if (hand < 3) {
      ASSERT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, begun[hand - 1])) << Log();
    }
  }
  EXPECT_EQ(Log().find("from chair 0"), std::string::npos) << Log();
  const std::string run = folder_.Read("GameRun.log");
  EXPECT_EQ(run.find("of an earlier hand"), std::string::npos) << run;
  EXPECT_NE(run.find("opens a new origin"), std::string::npos) << run;
}

// The bot's discards offer the player pungs (localgame::ClaimsOfferedWallFile). Left alone, the player's claim
// time runs out and the client draws on the offer; the server takes that
// draw as the pass (with two chairs the claim window is closed at once).
// The player's turn then runs out too: the client throws the drawn tile and
// asks for auto-play, which answers the next offer with a pass. The server
// refuses nothing the client sends, and the round ends.
TEST_F(TableGame, LeftAloneThePlayerDrawsOnAClaimOfferAndAutoPlayPassesAndNothingIsRefused) {
  ASSERT_TRUE(StartScreen(kW, kH));
  StartSession(localgame::ClaimsOfferedWallFile());
  if (HasFatalFailure()) return;
  StartRoundWithoutChoices();
  if (HasFatalFailure()) return;
  // The bot declares ready at once, throwing the south: the pung is offered.
  ASSERT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "chair 1 request 229610: 10", 20s)) << Log();
  Shots().SettledShot("table_game-pung-offered", HandArea());
  ASSERT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "chair 0 request 229000: 10", 20s)) << Log();
  EXPECT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "chair 0 request 229005: 10", 60s)) << Log();
  EXPECT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "round 1 ended, flags ", 60s)) << Log();
  Take("table_game-claims-round-end");

  // In order: the draw on the offer, the time-out's discard, the auto-play
  // request, the auto-play's pass.
  const std::string log = Log();
  size_t at = log.find("chair 0 request 229618: 10");
  for (const char* line : {"chair 0 request 229000: 10", "chair 0 request 222080: 10", kAutoPlayOn,
                           "chair 0 request 229005: 10"}) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " in order in\n" << log;
  }
  EXPECT_EQ(log.find("from chair 0"), std::string::npos) << log;
  // Both chairs started with the hall's 100000 silver; what one lost the other won.
  const size_t silver = log.find("silver ", log.find("round 1 ended"));
  ASSERT_NE(silver, std::string::npos) << log;
  const std::string figures = log.substr(silver + 7, log.find('\n', silver) - silver - 7);
  const int32_t first = std::stoi(figures), second = std::stoi(figures.substr(figures.find(' ')));
  EXPECT_EQ(first + second, 200000) << figures;
  EXPECT_NE(first, 100000) << figures;
}

// The player (chair 0, the banker) holds the four 1s, a 2 and a 4, east
// x3, south x3, a red dragon, and the spring flower as the last tile dealt;
// the tail gives a red for the flower, the summer flower for the kong and a
// green for that flower. Once the green is thrown the player waits on a 3,
// which the bot (6 x4, 7 x3, 8 x3, 9 x3) draws first and throws. Banker 0,
// dice 3 and 4 break the wall at 50.
std::string FlowerThenKongWall() {
  localgame::ScriptedDeal deal;
  deal.wallStart = 50;
  deal.banker = {0, 9, 18, 27, 1, 3, 108, 115, 122, 109, 116, 123, 112, 136};
  deal.other = {5, 14, 23, 6, 15, 24, 7, 16, 25, 8, 17, 26, 32};
  deal.front = {2};
  deal.tail = {119, 137, 113};
  return "0 3 4\n" + localgame::ScriptedWallText(deal) + "\n";
}

// The scripted win's wall (ScriptedWinWall) with a fourth east and the spring flower dealt to the
// player in place of the 8 and the white dragon, which the tail gives for the flower and the kong of
// the easts: the player lays out the flower, declares the kong, throws the white and wins on the 9.
std::string FlowerKongWinWall() {
  localgame::ScriptedDeal deal = ScriptedWinDeal();
  deal.banker[12] = 129;
  deal.banker[13] = 136;
  deal.tail = {7, 114};
  return "0 3 4\n" + localgame::ScriptedWallText(deal) + "\n";
}

// The player lays out a flower and then declares a concealed kong on the
// replacement's turn, and is left alone: the client lays out the flower the
// kong brought by itself, and throws a tile by itself when the turn's time
// runs out, before the server's own time-out does it.
TEST_F(TableGame, AfterAFlowerAndAConcealedKongTheClientThrowsInTime) {
  ASSERT_TRUE(StartScreen(kW, kH));
  StartSession(FlowerThenKongWall());
  if (HasFatalFailure()) return;
  StartRoundWithoutChoices();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(ClickUntil(kDrawnTile, "chair 0 request 229060: 10")) << Log();
  ASSERT_TRUE(ClickUntil(kKong, "chair 0 request 229047: 10")) << Log();
  Take("table_game-kong-declared");
  // Left alone from here: the client's own throw, not the server's time-out.
  EXPECT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "chair 0 request 222080: 10", 60s)) << Log();
  EXPECT_EQ(Count("chair 0 timed out"), 0) << Log();
  EXPECT_EQ(Count("chair 0 request 229060: 10"), 2) << Log();
  Take("table_game-thrown-after-kong");

  // The time-out put the client on auto-play. The bot's 3 offers the win:
  // a click on the win button, whose press and whose own handler both end
  // auto-play, asks the server once to end it, and the win goes out.
  ASSERT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, kAutoPlayOn)) << Log();
  const testsupport::ScreenWaits screen(*screen_, SHOTS_DIR);
  const Shot onAutoPlay = screen.SettledShot("table_game-auto-play-on", kAutoPlayNotice);
  ASSERT_TRUE(ClickWhileClaimOffered(kWin, kAutoPlayOff)) << Log();
  EXPECT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "chair 0 request 229080 context ")) << Log();
  screen.ShotAfterChange("table_game-auto-play-off", onAutoPlay, kAutoPlayNotice, 1000);
  EXPECT_EQ(Count(kAutoPlayOff), 1) << Log();
}

// A line of the server's crafted-records file: the phase, the id and the
// record's words as hexadecimal bytes.
std::string CraftedLine(const char* phase, uint32_t id, const std::vector<int32_t>& words) {
  std::string hex;
  char byte[3];
  for (int32_t word : words) {
    for (int shift = 0; shift < 32; shift += 8) {
      std::snprintf(byte, sizeof byte, "%02x", (uint32_t(word) >> shift) & 0xFF);
      hex += byte;
    }
  }
  return std::string(phase) + " " + std::to_string(id) + " " + hex + "\n";
}

// A hostile server's records out of the hand's phase, each of which once
// left the client out of step for the rest of the hand (every later discard
// refused): while the players double, a settlement of a drawn round and the
// meld of a pung of the player's south wind; once play has begun, an
// exchange deal that gives the player a hand of 1s and the player's own
// exchange of a south for a 1 that reopens the exchange. The client notes
// and drops each; the round then goes as it does untouched: the player,
// left alone, draws on the pung offer, throws on the time-out, auto-play
// passes and throws, the server refuses nothing and the round ends.
TEST_F(TableGame, RecordsOutOfTheHandsPhaseLeaveTheClientInStep) {
  ASSERT_TRUE(StartScreen(kW, kH));
  std::vector<int32_t> settlement(1404 / 4);
  settlement[0] = 0x2;  // a drawn round
  settlement[0x218 / 4] = -1;
  std::vector<int32_t> deal(112);  // the own hand, words 2-33: tile 0, a 1, in every place
  deal[0] = deal[1] = 13;
  std::vector<int32_t> exchange(30);  // chair 0 (word 0) replaces
  exchange[1] = 1;                    // one tile:
  exchange[5] = 116;                  // a south wind, by tile 0 (word 10), a 1
  exchange[25] = 0x4001;              // and the exchange is open again
  folder_.Write("crafted", CraftedLine("doubling", 211080, settlement) +
                               CraftedLine("doubling", 229185, {0, 0, 0, 0, 1, 116, 123, 130}) +
                               CraftedLine("turn", 229617, deal) + CraftedLine("turn", 229618, exchange));
  StartSession(localgame::ClaimsOfferedWallFile(), {"--crafted", folder_.Path() + "crafted"});
  if (HasFatalFailure()) return;
  StartRoundWithoutChoices();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "round 1 ended, flags ", 90s)) << Log();
  const std::string log = Log();
  for (uint32_t id : {211080, 229185, 229617, 229618}) {
    EXPECT_NE(log.find("crafted record " + std::to_string(id) + " sent"), std::string::npos) << id << "\n" << log;
    const std::string run = folder_.Read("GameRun.log");
    const size_t dropped = run.find("table: notification " + std::to_string(id) + " ");
    ASSERT_NE(dropped, std::string::npos) << id << "\n" << run;
    EXPECT_NE(run.substr(dropped, run.find('\n', dropped) - dropped).find("; dropped"), std::string::npos) << id;
  }
  EXPECT_EQ(Count("chair 0 request 222080: 10"), 2) << log;
  EXPECT_EQ(log.find("from chair 0"), std::string::npos) << log;
}

// After the player's win, a stray copy of a discard of the bot's, with a win
// offered to the player on it, comes behind the settlement: it once took the
// ended hand up again, and the start button then asked for nothing. The
// client drops it, 开始游戏 starts the next round, which the client plays on
// auto-play to its settlement, and the server refuses nothing the client sent.
TEST_F(TableGame, AStrayDiscardAfterTheSettlementLeavesTheNextRoundToTheStartButton) {
  ASSERT_TRUE(StartScreen(kW, kH));
  std::vector<int32_t> discard(27);
  discard[0] = 99;       // the fans of a win on it for chair 0
  discard[6] = 1;        // the bot's
  discard[11] = 0x8;     // a win offered to chair 0
  discard[26] = 121;     // the white dragon it threw
  folder_.Write("crafted", CraftedLine("ended", 222170, discard));
  StartSession(ScriptedWinWall(), {"--crafted", folder_.Path() + "crafted"});
  if (HasFatalFailure()) return;
  StartRoundWithoutChoices();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(ClickUntil(kDrawnTile, "chair 0 request 222080: 10")) << Log();
  ASSERT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "chair 0 request 229000: 10")) << Log();
  ASSERT_TRUE(ClickUntil(kWin, "chair 0 request 229080 context 2: 10")) << Log();
  ASSERT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "crafted record 222170 sent")) << Log();
  ASSERT_TRUE(testsupport::WaitForText(folder_, "GameRun.log", "notification 222170 is of no hand in play at hand 1 ended"))
      << folder_.Read("GameRun.log");
  Take("table_game-stray-after-settlement");
  ASSERT_TRUE(ClickUntil(kStart, "chair 0 request 201160: 10", 2)) << Log();
  ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(kAutoPlay[0]), std::to_string(kAutoPlay[1])}));
  ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
  EXPECT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "round 2 ended, flags ", 240s)) << Log();
  Take("table_game-next-round-after-stray");
  const std::string log = Log();
  EXPECT_EQ(log.find("from chair 0"), std::string::npos) << log;
}

// The frame's close button, 14 in from the screen's right edge on the title bar.
constexpr std::array<int, 2> kFrameClose{kW - 14, 13};

// The gold "确定" (72 x 26) of a message box in the table's middle: the
// middle of the gold runs of 60 to 80 pixels (the box's title bar is longer,
// its face narrower) in the screen's middle half; {-1, -1} when there are
// none. "取消" stands 20 to its right.
std::array<int, 2> FindBoxOkButton(const Shot& shot) {
  const auto gold = [&shot](int x, int y) {
    const size_t i = (size_t(y) * kW + size_t(x)) * 3;
    const int r = shot[i], g = shot[i + 1], b = shot[i + 2];
    return r > 190 && g > 130 && b < 160 && r - b > 80;
  };
  long sumX = 0, sumY = 0, n = 0;
  for (int y = kH / 4; y < kH * 3 / 4; ++y) {
    for (int x = kW / 4; x < kW * 3 / 4;) {
      int end = x;
      while (end < kW * 3 / 4 && gold(end, y)) ++end;
      if (end - x >= 60 && end - x <= 80) {
        sumX += (x + end - 1) / 2;
        sumY += y;
        ++n;
      }
      x = end + 1;
    }
  }
  if (n == 0) return {-1, -1};
  return {int(sumX / n), int(sumY / n)};
}

// The box's "确定" once it shows; {-1, -1} when it did not within 20 s.
std::array<int, 2> WaitForBoxOkButton(const std::function<Shot()>& take) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    const Shot shot = take();
    if (shot.empty()) continue;
    if (const std::array<int, 2> ok = FindBoxOkButton(shot); ok[0] > 0) return ok;
  }
  return {-1, -1};
}

// Closing the window during a hand asks the server once and shows the
// penalty box once. Its "取消" keeps the player at the table, playing;
// closing again and "确定" leave: the server is told once, is not asked
// again, and the client ends in order.
TEST_F(TableGame, QuitDuringAHandAsksOnceAndEndsOrPlaysOnAtEachAnswer) {
  ASSERT_TRUE(StartScreen(kW, kH));
  StartSession(ScriptedWinWall());
  if (HasFatalFailure()) return;
  StartRoundWithoutChoices();
  if (HasFatalFailure()) return;
  const auto take = [this] { return Take("table_game-quit-box"); };

  ASSERT_TRUE(ClickUntil(kFrameClose, "chair 0 leave check: costs")) << Log();
  std::array<int, 2> ok = WaitForBoxOkButton(take);
  ASSERT_GT(ok[0], 0) << Log();
  ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(ok[0] + 92), std::to_string(ok[1])}));
  ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
  ASSERT_TRUE(ClickUntil(kDrawnTile, "chair 0 request 222080: 10")) << Log();
  EXPECT_EQ(Count("chair 0 leave check: "), 1) << Log();

  ASSERT_TRUE(ClickUntil(kFrameClose, "chair 0 leave check: costs", 2)) << Log();
  ok = WaitForBoxOkButton(take);
  ASSERT_GT(ok[0], 0) << Log();
  ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(ok[0]), std::to_string(ok[1])}));
  ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
  ASSERT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "chair 0 leaves the table")) << Log();
  EXPECT_TRUE(testsupport::WaitForText(folder_, testsupport::kHallLog, "exited 0")) << folder_.Read(testsupport::kHallLog);
  // The forced quit is in the player's account, as a hand lost by leaving it.
  std::string said;
  const auto accounts = localgame::AccountStore::Open(folder_.Path() + "account.db", said);
  ASSERT_NE(accounts, nullptr) << said;
  const localgame::PlayerAccount own = accounts->Account(localgame::LOCAL_SESSION_USER);
  EXPECT_GE(own.losses, 1);
  EXPECT_EQ(own.dropped, 0);
  EXPECT_LE(own.points, -localgame::FORCED_QUIT_SCORE);
  EXPECT_EQ(Count("chair 0 leave check: "), 2) << Log();
  EXPECT_EQ(Count("chair 0 leaves the table"), 1) << Log();
}

// The X server dies under the client, at the table before a hand and during
// one: the client ends at once with status 1 (the one Xlib's own handler
// ends with), the day's log says why, and the session ends with the client's
// status, leaving no process of its own behind.
struct DisplayLoss {
  const char* name;
  bool midHand;
};

void PrintTo(const DisplayLoss& loss, std::ostream* out) { *out << loss.name; }

class TableDisplayLoss : public TableGame, public ::testing::WithParamInterface<DisplayLoss> {
 protected:
  // The day's log files of the client's folder, one after the other.
  std::string DayLogs() const {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("Game") && !name.starts_with("GameRun")) text += folder_.Read(name);
    }
    return text;
  }
};

TEST_P(TableDisplayLoss, TheClientAndTheSessionEndWhenTheXServerDies) {
  ASSERT_TRUE(StartScreen(kW, kH));
  StartSession(ScriptedWinWall());
  if (HasFatalFailure()) return;
  if (GetParam().midHand) {
    StartRoundWithoutChoices();
    if (HasFatalFailure()) return;
  }
  const pid_t session = std::exchange(session_, -1);
  ASSERT_EQ(kill(screen_->ServerPid(), SIGKILL), 0);
  const auto killed = std::chrono::steady_clock::now();
  const int status = testsupport::WaitAtMost(session, 20s);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - killed;
  std::printf("the session ended %.2f s after the X server was killed\n", took.count());
  EXPECT_EQ(status, 1) << Log();
  // The hall reports the client's end.
  EXPECT_NE(folder_.Read(testsupport::kHallLog).find("exited 1"), std::string::npos)
      << folder_.Read(testsupport::kHallLog);
  EXPECT_NE(DayLogs().find("the connection to the display broke; the client ends"), std::string::npos)
      << DayLogs() << folder_.Read("GameRun.log");
  const std::vector<std::string> left = testsupport::WaitForNoLiveProcesses(session, 10s);
  EXPECT_EQ(left, std::vector<std::string>{});
  for (const std::string& process : left) kill(std::stoi(process), SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(States, TableDisplayLoss,
                         ::testing::Values(DisplayLoss{"WaitingTable", false}, DisplayLoss{"MidHand", true}),
                         [](const ::testing::TestParamInfo<DisplayLoss>& info) { return info.param.name; });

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

TEST_P(TableSizes, ARoundStartsAndPlaysAtTheScreenSize) {
  const int w = GetParam()[0], h = GetParam()[1];
  ASSERT_TRUE(StartScreen(w, h));
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  StartSession(ScriptedWinWall());
  if (HasFatalFailure()) return;
  const Shot idle =
      Shots().ShotWhere("sizes-start-" + size, [&](const Shot& shot) { return FindStartButton(shot, w, h)[0] > 0; });
  ASSERT_FALSE(idle.empty());
  const std::array<int, 2> start = FindStartButton(idle, w, h);
  ASSERT_GT(start[0], 0);
  ASSERT_TRUE(ClickUntil(start, "chair 0 request 201160: 10")) << Log();
  // "不加" and "不换" stand right of the middle, above the start button's
  // place: 80 right and 16 up on a roomy table, 65 and 5 on one of 800 x 600.
  const bool roomy = w > 800;
  const std::array<int, 2> keep{start[0] + (roomy ? 80 : 65), start[1] - (roomy ? 16 : 5)};
  // The deal is shown, then the two choices.
  Shots().ShotAfterChange("sizes-doubling-" + size, idle, {keep[0] - 30, keep[1] - 10, keep[0] + 30, keep[1] + 10}, 100);
  ASSERT_TRUE(ClickUntil(keep, "chair 0 request 229616: 10")) << Log();
  ASSERT_TRUE(ClickUntil(keep, "chair 0 request 229618: 10")) << Log();
  Shots().SettledShot("sizes-play-" + size, HandArea());
}

INSTANTIATE_TEST_SUITE_P(FourScreens, TableSizes,
                         ::testing::Values(std::array<int, 2>{800, 600}, std::array<int, 2>{1024, 768},
                                           std::array<int, 2>{1366, 768}, std::array<int, 2>{1920, 1080}));

// --- the walk of what a player decides by

// The table's area on the 1024 x 768 screen.
constexpr testsupport::Area kTableArea{kLeft, kTop, kLeft + kWidth, kTop + kHeight};

// A picture of the skin: one frame of it.
struct Part {
  const char* picture;
  int frame = 0;
};

// An element a state of the game shows: its picture, where on the table a player looks for it, the
// pictures of its own drawn over it (its buttons, words and badges), the places (from its picture's
// top left) where it draws its own tiles and words that no skin picture shows as drawn (tiles scaled, words in the system's font), and whether it shows the fans and
// silver of a win in the settlement's glyphs. An animation names the frames of its picture that show
// only while it plays: it holds when any screen grabbed while the state is reached shows one of them.
struct Element {
  Part picture;
  testsupport::Area area = kTableArea;
  std::vector<Part> parts = {};
  std::vector<testsupport::Area> words = {};
  bool winFigures = false;
  std::vector<int> animation = {};
};

class VisibleElementWalk;
// A state of the game where an element shows, and the player's moves that bring the client there
// from the state before.
struct ElementState {
  const char* name;
  std::function<void(VisibleElementWalk&)> reach;
  Element element;
};

// A scripted wall and the states the client is brought through on it, in order.
struct WalkedWall {
  const char* name;
  std::string (*wall)();
  std::vector<ElementState> states;
};

void PrintTo(const WalkedWall& wall, std::ostream* out) { *out << wall.name; }

class VisibleElementWalk : public TableGame, public ::testing::WithParamInterface<WalkedWall> {
 public:
  // Moves of the states.
  void Start() { ASSERT_TRUE(ClickUntil(kStart, "chair 0 request 201160: 10")) << Log(); }
  // One click on "不加" or "不换", which shows: a second one might answer the next choice.
  void Keep(const char* answer) {
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(kKeep[0]), std::to_string(kKeep[1])}));
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
    ASSERT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, answer)) << Log();
  }
  void ReadyButton() {
    Shots().SettledShot("walk-ready-offered", HandArea());
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(kTing[0]), std::to_string(kTing[1])}));
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
  }
  void PointAtDrawnTile() {
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(kDrawnTile[0]), std::to_string(kDrawnTile[1])}));
  }
  void ThrowDrawnTile() { ASSERT_TRUE(ClickUntil(kDrawnTile, "chair 0 request 222080: 10")) << Log(); }
  // The candidate under the pointer thrown, the hand declared ready.
  void Declare() { ASSERT_TRUE(ClickUntil(kDrawnTile, "chair 0 request 229610: 10")) << Log(); }
  void Await(const char* line) { ASSERT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, line)) << Log(); }
  void WaitForWinOffer() {
    ASSERT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "chair 0 request 229000: 10")) << Log();
    // The pointer off the hand and the buttons.
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", "500", "300"}));
  }
  void LayOutFlower() { ASSERT_TRUE(ClickUntil(kDrawnTile, "chair 0 request 229060: 10")) << Log(); }
  void Kong() { ASSERT_TRUE(ClickUntil(kKong, "chair 0 request 229047: 10")) << Log(); }
  void Win() {
    ASSERT_TRUE(ClickUntil(kWin, "chair 0 request 229080 context ")) << Log();
    ASSERT_TRUE(testsupport::WaitForText(folder_, testsupport::kGameServerLog, "round 1 ended, flags ")) << Log();
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", "500", "60"}));
  }

 protected:
  static void SetUpTestSuite() { skin = new tablegame::SkinPictures(std::filesystem::path(QOMI_PROGRAM).parent_path() / "skins"); }
  static void TearDownTestSuite() {
    delete skin;
    skin = nullptr;
  }

  // What breaks the rule of a shown element on the screen: it shows, whole on the table, and nothing
  // drawn over it hides a pixel of it but its own parts and words; empty when it holds. The win's
  // figures it shows are read into `figures`.
  static std::string Broken(const tablegame::Screen& s, const Element& e, std::string& figures) {
    const tablegame::Picture picture = Seen(e);
    if (picture.opaque.empty()) return std::string("no picture ") + e.picture.picture + " in the skin";
    const tablegame::Found found = tablegame::Find(s, picture, e.area);
    if (!found.shown) return "does not show";
    const testsupport::Area box = found.box;
    const std::string at = " at (" + std::to_string(box.left) + ", " + std::to_string(box.top) + ")";
    if (!tablegame::Inside(box, kTableArea)) return "not whole: out of the table" + at;
    std::vector<testsupport::Area> own;
    for (const Part& p : e.parts) {
      const tablegame::Found part = tablegame::Find(s, skin->Get(p.picture, p.frame), box);
      const std::string name = std::string("its part ") + p.picture + " " + std::to_string(p.frame);
      if (!part.shown) return name + " does not show on it" + at;
      if (!part.hidden.empty()) return name + " is covered" + at;
      own.push_back(part.box);
    }
    if (e.winFigures) figures = tablegame::Read(s, WinGlyphs(), box, own);
    size_t hidden = 0;
    testsupport::Area hid{s.width, s.height, 0, 0};
    for (const auto& [x, y] : found.hidden) {
      if (std::any_of(own.begin(), own.end(), [&](const testsupport::Area& a) { return tablegame::Covers(a, x, y); })) continue;
      ++hidden;
      hid = {std::min(hid.left, x), std::min(hid.top, y), std::max(hid.right, x + 1), std::max(hid.bottom, y + 1)};
    }
    if (hidden == 0) return {};
    return "covered" + at + ": " + std::to_string(hidden) + " of its pixels hidden in (" + std::to_string(hid.left) +
           ", " + std::to_string(hid.top) + ") - (" + std::to_string(hid.right) + ", " + std::to_string(hid.bottom) + ")";
  }

  // What breaks the rule of a shown element on screens of its place grabbed one after another while
  // the reach of its state runs, up to a time limit: empty once a screen shows one of its animation's frames
  // whole and uncovered, which is kept; else what broke it last.
  std::string CatchAnimation(const ElementState& state, const std::string& shot) const {
    const tablegame::ScreenGrab grab;
    std::string broken = "does not show";
    Shot last;
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kWindowWaitLimit;
    while (std::chrono::steady_clock::now() < deadline) {
      Shot s = grab.Take(kW, kH, state.element.area);
      if (s.empty()) return "no screen grabbed";
      // Searched only when it changed: the grabs come the faster.
      if (s == last) continue;
      last = s;
      for (const int frame : state.element.animation) {
        Element seen = state.element;
        seen.picture.frame = frame;
        std::string read;
        const std::string now = Broken({s, kW, kH}, seen, read);
        if (now.empty()) {
          screen_->Keep(s, std::string(SHOTS_DIR) + "/" + shot);
          return now;
        }
        if (now != "does not show") broken = "frame " + std::to_string(frame) + " " + now;
      }
    }
    return broken;
  }

  // The element's picture where nothing of its own is drawn on it.
  static tablegame::Picture Seen(const Element& e) {
    return tablegame::Without(skin->Get(e.picture.picture, e.picture.frame), e.words);
  }

  // The settlement's glyphs: its digits, 番, 两 and the sign of a gain; the fullest tried first.
  static const tablegame::Glyphs& WinGlyphs() {
    static const tablegame::Glyphs glyphs = [] {
      tablegame::Glyphs all;
      for (int digit = 0; digit <= 9; ++digit) all.emplace_back(std::to_string(digit), skin->Get("结算数字", digit));
      all.emplace_back("番", skin->Get("text_结算番"));
      all.emplace_back("两", skin->Get("text_结算两"));
      all.emplace_back("+", skin->Get("结算+"));
      std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.second.opaque.size() > b.second.opaque.size(); });
      return all;
    }();
    return glyphs;
  }

  // What the settlement of round 1 paid chair 0, as the server noted it: "<fans>番+<silver>两",
  // the fans its score change at the local server's two points a fan.
  std::string SettledFigures() const {
    const std::string log = Log();
    const size_t line = log.find("round 1 ended, flags ");
    const size_t score = log.find("score change ", line), silver = log.find("silver change ", line);
    if (line == std::string::npos || score == std::string::npos || silver == std::string::npos) return "no settlement";
    return std::to_string(std::stol(log.substr(score + 13)) / 2) + "番+" + std::to_string(std::stol(log.substr(silver + 14))) + "两";
  }

  static inline tablegame::SkinPictures* skin = nullptr;
};

// Every element shows, whole and uncovered, in the state that shows it; the win's figures it shows
// are what the rules model's settlement then pays.
TEST_P(VisibleElementWalk, EveryElementShowsWholeAndUncoveredWithTheSettlementsFigures) {
  ASSERT_TRUE(StartScreen(kW, kH));
  StartSession(GetParam().wall());
  if (HasFatalFailure()) return;
  std::vector<std::pair<std::string, std::string>> figures;
  for (const ElementState& state : GetParam().states) {
    SCOPED_TRACE(state.name);
    const std::string shot = std::string("walk-") + GetParam().name + "-" + state.name;
    if (!state.element.animation.empty()) {
      // Grabbed from before the move that starts it: it shows for a fraction of a second.
      std::string broken;
      std::thread watch([&] { broken = CatchAnimation(state, shot); });
      state.reach(*this);
      watch.join();
      if (HasFatalFailure()) return;
      EXPECT_EQ(broken, "") << state.element.picture.picture;
      continue;
    }
    state.reach(*this);
    if (HasFatalFailure()) return;
    const tablegame::Picture picture = Seen(state.element);
    const Shot shown = Shots().ShotWhere(shot, [&](const Shot& s) {
      return tablegame::Find({s, kW, kH}, picture, state.element.area).shown;
    });
    std::string read;
    EXPECT_EQ(Broken({shown, kW, kH}, state.element, read), "") << state.element.picture.picture;
    if (state.element.winFigures) figures.emplace_back(state.name, read);
  }
  for (const auto& [name, read] : figures) EXPECT_EQ(read, SettledFigures()) << name;
}

std::string ReadyHandWinWall() { return ReadyHandWall(122); }

// The level-up board of a first win: its words, the level's digit and its title's badge.
const Element kLevelUpBoard{{"升级底"}, kTableArea, {{"恭喜升级"}, {"称号解锁"}, {"等级数字", 1}, {"等级称号", 0}}};
// The win hint: its buttons and its figures.
const Element kWinHint{{"提示胡底"}, kTableArea, {{"btn_提示加倍"}, {"btn_提示胡"}}, {}, true};
// The band over the own hand where the strip of a hovered candidate stands.
constexpr testsupport::Area kOverTheHand{kLeft, kTop + kHeight / 2, kLeft + kWidth, kTop + kHeight - kHandTileH};
// The spring flower's mark on the own board's flower row, along the table's bottom left, while it
// plays: its middle frame, between unlit and lit. (Tight places: each screen grabbed is searched.)
const Element kSpringFlowerPlaying{{"春"}, {kLeft, kTop + kHeight - 40, kLeft + kWidth / 2, kTop + kHeight}, {}, {}, false, {1}};
// The kong's animation right of the table's middle, any of its frames.
const Element kKongPlaying{{"动画_杠"}, {kLeft + kWidth / 2 + 100, kTop + kHeight / 2 - 100, kLeft + kWidth, kTop + kHeight / 2 + 200}, {}, {}, false, {0, 1, 2, 3, 4, 5}};

INSTANTIATE_TEST_SUITE_P(
    Walls, VisibleElementWalk,
    ::testing::Values(
        // A ready hand dealt whole: the client answers the exchange by itself.
        WalkedWall{"ReadyHand",
                   ReadyHandWinWall,
                   {{"doubling", [](VisibleElementWalk& w) { w.Start(); }, {"加倍"}},
                    {"ready-board",
                     [](VisibleElementWalk& w) {
                       w.Keep("chair 0 request 229616: 10");
                       w.Await("chair 0 request 229618: 10");
                       w.ReadyButton();
                     },
                     {"btn_听关闭"}},
                    // The strip's cell: its tile and its words (the fans and the unseen count) on it.
                    {"strip", [](VisibleElementWalk& w) { w.PointAtDrawnTile(); }, {{"听底图_02"}, kOverTheHand, {}, {{0, 15, 84, 56}}}},
                    {"winning-tiles", [](VisibleElementWalk& w) { w.Declare(); }, {"胡牌番数底_01"}},
                    {"win-hint-declared", [](VisibleElementWalk& w) { w.WaitForWinOffer(); }, kWinHint},
                    // The winning tile offered, lit in its cell: the tile on the light, the words beside it.
                    {"winning-tile-offered", [](VisibleElementWalk&) {}, {{"胡牌番数_选中高亮"}, kTableArea, {}, {{4, 5, 30, 43}}}},
                    {"level-up", [](VisibleElementWalk& w) { w.Win(); }, kLevelUpBoard}}},
        WalkedWall{"FlowerKongWin",
                   FlowerKongWinWall,
                   {{"exchange",
                     [](VisibleElementWalk& w) {
                       w.Start();
                       w.Keep("chair 0 request 229616: 10");
                     },
                     // Nothing chosen yet: the exchange button shows unlit.
                     {{"换牌", 3}}},
                    {"flower-animation",
                     [](VisibleElementWalk& w) {
                       w.Keep("chair 0 request 229618: 10");
                       w.LayOutFlower();
                     },
                     kSpringFlowerPlaying},
                    {"kong-animation", [](VisibleElementWalk& w) { w.Kong(); }, kKongPlaying},
                    {"win-hint",
                     [](VisibleElementWalk& w) {
                       w.ThrowDrawnTile();
                       w.WaitForWinOffer();
                     },
                     kWinHint},
                    {"level-up", [](VisibleElementWalk& w) { w.Win(); }, kLevelUpBoard}}}),
    [](const ::testing::TestParamInfo<WalkedWall>& info) { return info.param.name; });

}  // namespace
