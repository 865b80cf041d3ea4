// The local game as scripts/run.sh starts it once it has built the programs:
// scripts/local_session.sh with the client and the rules-driven test game
// server. The client must come up in its window at the table, seated where
// the hall put it, with its game requests answered by that server and the
// bot's board beside its own, and the side panel showing the advert page of
// the session's web server. The server's activities reach it: the lottery
// entry it was told of opens the box with the server's counters, a draw is
// answered with a prize, the ten-round board's chest opens on the server
// and shows its prize, the ticket panel opens on the prizes and the latest
// exchanges it was sent and the big winners' list unfolds. The screenshots
// stay in shots/.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "localgame/AccountStore.h"
#include "localgame/SafeBoxModel.h"
#include "tests/support/ChildWait.h"
#include "tests/support/ForeignLeaks.h"
#include "tests/support/LocalSessionRun.h"
#include "tests/support/ScreenWaits.h"

namespace {

using platform::test::XvfbSession;
using testsupport::WaitForText;
namespace fs = std::filesystem;
using Shot = std::vector<unsigned char>;

constexpr int kW = 1366, kH = 768;
// The lottery entry's middle: half its width (62) in from the table area's
// left edge, 40 below its top (25).
constexpr std::array<int, 2> kLotteryEntry{33, 65};
// The box (528 x 397) stands on the table area's middle, 40 lower; its start
// button 48 below its middle.
constexpr int kBoxX = 538, kBoxY = 433;
constexpr std::array<int, 2> kStartDraw{kBoxX, kBoxY + 48};
// The prize's title over the box, and the ticket icon on the area's right.
constexpr int kPrizeTitleY = kBoxY - 273;
constexpr std::array<int, 2> kTicketIcon{1052, 294};
// The big winners' button (96 x 22) in the area's top-left corner, above
// the lottery entry.
constexpr std::array<int, 2> kBigWinnerButton{49, 36};
constexpr int kBigWinnersRow = 280;
// The ten-round lottery button (76 x 28) in the area's top-right corner
// (x 1075); its board (420 wide, showing from 244 above its middle to 106
// below) on the area's middle (538, 393) with the chest button 130 right of
// it and 190 up, and the draws-left digit 10 left of it and 84 down; the
// prize bar (300 x 72) on its middle.
constexpr std::array<int, 2> kTenRoundButton{1037, 39};
constexpr std::array<int, 2> kOpenChest{668, 203};
constexpr int kBoardLeft = 328, kBoardY = 393, kPrizeBarLeft = 388, kPrizeBarTop = kBoardY - 36;
constexpr int kDrawsLeftX = 528, kDrawsLeftY = 477;
// The ticket panel (600 x 450) on the screen's middle: the latest
// exchanges' well from (332, 278) of it, their one line 26 below its top.
constexpr int kRecentLeft = 683 - 300 + 332, kRecentTop = 384 - 225 + 278;
// The chat input: in the side panel (282 wide, 3 inside the right edge), 50
// below its input bar's top (64 high, 3 above the bottom).
constexpr int kChatInputLeft = kW - 3 - 282 + 20, kChatInputY = kH - 3 - 64 + 50;

bool Click(std::array<int, 2> at) {
  return XvfbSession::Xdotool({"mousemove", std::to_string(at[0]), std::to_string(at[1])}) &&
         XvfbSession::Xdotool({"click", "1"});
}

// The share of a row segment's pixels that are not the table's green felt.
// Pixels of the rectangle in the recent exchanges' grey ink (0x666666).
int GreyInk(const Shot& shot, int left, int top, int right, int bottom) {
  if (shot.size() < size_t(kW) * kH * 3) return 0;
  int n = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const size_t i = (size_t(y) * kW + size_t(x)) * 3;
      const int r = shot[i], g = shot[i + 1], b = shot[i + 2];
      if (std::max({r, g, b}) < 150 && std::max({r, g, b}) - std::min({r, g, b}) < 24) ++n;
    }
  }
  return n;
}

double Covered(const Shot& shot, int left, int right, int y) {
  if (shot.size() < size_t(kW) * kH * 3) return 0;
  int n = 0;
  for (int x = left; x < right; ++x) {
    const size_t i = (size_t(y) * kW + size_t(x)) * 3;
    const int r = shot[i], g = shot[i + 1], b = shot[i + 2];
    if (!(g > r + 40 && g > b + 20)) ++n;
  }
  return double(n) / (right - left);
}

// The side panel's advert area at 1366 x 768.
constexpr int kAdvertLeft = 1088, kAdvertRight = 1360, kAdvertTop = 52, kAdvertBottom = 190;
// The page's second tab, under its header.
constexpr std::array<int, 2> kRulesTab{1223, 88};

// The share of the advert area's pixels in the game page's cream (#f6efd8).
double Cream(const Shot& shot) {
  if (shot.size() < size_t(kW) * kH * 3) return 0;
  int n = 0;
  for (int y = kAdvertTop; y < kAdvertBottom; ++y) {
    for (int x = kAdvertLeft; x < kAdvertRight; ++x) {
      const size_t i = (size_t(y) * kW + size_t(x)) * 3;
      if (std::abs(shot[i] - 0xf6) < 8 && std::abs(shot[i + 1] - 0xef) < 8 && std::abs(shot[i + 2] - 0xd8) < 8) ++n;
    }
  }
  return double(n) / ((kAdvertRight - kAdvertLeft) * (kAdvertBottom - kAdvertTop));
}

// The client's run-log line of its own silver as the server set it.
const std::string kOwnSilver = "own silver now ";

// The own silver of the client's last such line; -1 before any.
long LastOwnSilver(const ScratchFolder& folder) {
  const std::string log = folder.Read("GameRun.log");
  const size_t at = log.rfind(kOwnSilver);
  return at == std::string::npos ? -1 : std::strtol(log.c_str() + at + kOwnSilver.size(), nullptr, 10);
}

// Waits until at least nine in ten pixels of the row segment are not felt;
// a deadline passed fails the test. The last shot stays as <name>.ppm.
void AwaitCovered(const testsupport::ScreenWaits& shots, const std::string& name, int left, int right, int y) {
  shots.ShotWhere(name, [=](const Shot& shot) { return Covered(shot, left, right, y) >= 0.9; });
}

TEST(LocalSession, TheClientReachesTheTableSeatedAndServedByTheRulesDrivenServer) {
  XvfbSession screen(kW, kH);
  ASSERT_TRUE(screen.Started());
  const testsupport::ScreenWaits shots(screen, SHOTS_DIR);
  // The program's own folder, as the build lays it out: the skin, the
  // cursors and the hall folder's shared pictures beside the client.
  ScratchFolder folder;
  // The player's account in his data folder (beside the client): silver of
  // his own, and today the ten rounds that open the ten-round chest and earn
  // lottery draws.
  constexpr int32_t kSilver = 123400;
  {
    std::string said;
    const auto accounts = localgame::AccountStore::Open(folder.Path() + "account.db", said);
    ASSERT_NE(accounts, nullptr) << said;
    const localgame::SafeBoxAccount box = localgame::LocalSessionAccount();
    accounts->EnsureAccount(localgame::LOCAL_SESSION_USER, {.silver = kSilver, .box = box.balance,
                                                            .boxPassword = box.password, .boxFactor = box.factor});
    for (int round = 0; round < 10; ++round) {
      accounts->CountDaily(localgame::LOCAL_SESSION_USER, localgame::DailyCounter::Rounds);
    }
  }
  // The session's output (what its terminal shows) goes to a file the test
  // reads, the server's log to its own; the session is a process group of
  // its own, ended as one.
  const pid_t session =
      testsupport::StartLocalSessionToFirstFrame(folder, QOMI_PROGRAM, LOCAL_SESSION_SCRIPT, TABLE_SERVER_PROGRAM);
  ASSERT_GT(session, 0) << folder.Read("session.log");
  // The hall seated the player in chair 0; the server took that seat from
  // the enter request and answers the client's game requests there.
  EXPECT_TRUE(WaitForText(folder, testsupport::kGameServerLog, "chair 0 request 401020")) << folder.Read(testsupport::kGameServerLog);
  // The hall's command line names the server the script started: the
  // session's machine file names the hall program and the hall folder has
  // users/.
  EXPECT_NE(folder.Read("session/wqtz.ini").find("ExePath="), std::string::npos);
  EXPECT_TRUE(fs::is_directory(folder.Path() + "hall/users"));
  // The hall names the game as the platform does: the window's title, and
  // the game the safe-box dialogs move silver to and from.
  const std::string windows = XvfbSession::Capture({"xwininfo", "-root", "-tree"});
  // (xwininfo writes UTF-8.)
  EXPECT_NE(windows.find(reinterpret_cast<const char*>(u8"\"二人麻将1V1\": (\"qomi\"")), std::string::npos) << windows;
  // The sign-in service, the shop and the recharge signature are the
  // session's: its web server's address and a key of its own, in the
  // session's ini, which also places the machine file in the session's
  // folder. The game key is the session's own too, not the program's; the
  // folder is the player's alone.
  const std::string ini = folder.Read("session/qomi.ini");
  for (const std::string& key : std::vector<std::string>{"CheckinBase=http://127.0.0.1:", "ShopHost=127.0.0.1:",
                                                         "SystemFolder=" + folder.Path() + "session"}) {
    EXPECT_NE(ini.find(key), std::string::npos) << key << " in\n" << ini;
  }
  EXPECT_TRUE(std::regex_search(ini, std::regex("\nRechargeKey=[a-z0-9]{16}\r?\n"))) << ini;
  EXPECT_TRUE(std::regex_search(ini, std::regex("\nSlot2=[0-9a-f]{32}\r?\n"))) << ini;
  EXPECT_EQ(ini.find("Slot2=0f1e2d3c4b5a69788796a5b4c3d2e1f0"), std::string::npos) << ini;
  EXPECT_EQ(fs::status(folder.Path() + "session").permissions() & fs::perms::all, fs::perms::owner_all);
  // The room names the web server as its advert host; the allow-list lets
  // the page in (the frames its links load come from there too).
  EXPECT_TRUE(WaitForText(folder, "session/web_requests.log", "\"path\": \"/advert/window/30/jq.htm\""))
      << folder.Read("GameRun.log");
  // It is the game's own page: its news on cream under a green header
  // fill the advert area.
  const Shot news = shots.ShotWhere("local_session-advert", [](const Shot& shot) { return Cream(shot) > 0.4; });

  // The felt shows where the box, its prize's title and the big winners' list
  // will lie: the table is drawn, and nothing of them lies on it yet. (The
  // lottery entry's loop never lets the whole screen settle.)
  const Shot table = shots.ShotWhere("local_session-1366x768", [](const Shot& shot) {
    return Covered(shot, kBoxX - 240, kBoxX + 240, kBoxY - 180) < 0.1 &&
           Covered(shot, kBoxX - 180, kBoxX + 180, kPrizeTitleY) < 0.1 && Covered(shot, 20, 200, kBigWinnersRow) < 0.1;
  });
  ASSERT_FALSE(table.empty());

  // With no window manager, a click in the chat input takes the keyboard
  // from whichever window had it (here the side panel's web view, once its
  // page came): the keys typed show in the input.
  EXPECT_TRUE(WaitForText(folder, "GameRun.log", "page loaded: ")) << folder.Read("GameRun.log");
  const testsupport::Area typed{kChatInputLeft, kChatInputY - 8, kChatInputLeft + 120, kChatInputY + 8};
  const Shot untyped = shots.Shot("local_session-chat-untyped");
  // The window that has the keyboard, as the X server names it.
  const auto focus = [] { return XvfbSession::Capture({"xdotool", "getwindowfocus", "-f"}); };
  const std::string ownFocus = focus();
  EXPECT_TRUE(XvfbSession::Xdotool({"search", "--onlyvisible", "--name", "qomi-webview", "windowfocus", "--sync"}));
  EXPECT_NE(focus(), ownFocus);
  EXPECT_TRUE(Click({kChatInputLeft + 60, kChatInputY}));
  EXPECT_TRUE(XvfbSession::Xdotool({"type", "--delay", "30", "WWWWWW"}));
  shots.ShotWhere("local_session-chat-typed",
                  [&](const Shot& shot) { return shots.Changed(untyped, shot, typed, 40) > 80; });

  // The ten-round board (ten rounds, none of five draws used) opens its
  // chest on the server, whose answer counts the first draw: the draws
  // left go from 5 to 4, and the prize bar shows on the board. The button
  // closes the board again.
  EXPECT_TRUE(Click(kTenRoundButton));
  AwaitCovered(shots, "local_session-ten-round", kBoardLeft + 4, kBoardLeft + 416, kBoardY);
  const Shot board =
      shots.SettledShot("local_session-ten-round", {kBoardLeft, kBoardY - 244, kBoardLeft + 420, kBoardY + 106});
  EXPECT_TRUE(Click(kOpenChest));
  shots.ShotAfterChange("local_session-chest", board,
                        {kDrawsLeftX - 12, kDrawsLeftY - 12, kDrawsLeftX + 12, kDrawsLeftY + 12}, 1, 0);
  // The bar's gold line 3 below its top edge comes over the board.
  shots.ShotAfterChange("local_session-chest-prize", board,
                        {kPrizeBarLeft + 20, kPrizeBarTop + 3, kPrizeBarLeft + 280, kPrizeBarTop + 4}, 1, 0);
  // The chest's silver reached the client's own seat, which the hall filled
  // from the account.
  EXPECT_TRUE(WaitForText(folder, "GameRun.log", kOwnSilver)) << folder.Read("GameRun.log");
  const long silverBeforeDraw = LastOwnSilver(folder);
  EXPECT_EQ(silverBeforeDraw, kSilver + 2000);
  EXPECT_TRUE(Click(kTenRoundButton));

  // The entry the server's draw to be had showed asks for the counters;
  // their answer opens the box.
  EXPECT_TRUE(Click(kLotteryEntry));
  EXPECT_TRUE(WaitForText(folder, testsupport::kGameServerLog, "chair 0 activity 19840341")) << folder.Read(testsupport::kGameServerLog);
  AwaitCovered(shots, "local_session-lottery", kBoxX - 240, kBoxX + 240, kBoxY - 180);
  // The draw is answered with 5000 silver: the ring stops and the title shows.
  EXPECT_TRUE(Click(kStartDraw));
  EXPECT_TRUE(WaitForText(folder, testsupport::kGameServerLog, "chair 0 activity 19840340")) << folder.Read(testsupport::kGameServerLog);
  // The server pays with its answer; the player learns of it when the ring
  // stops on the prize, seconds later. Half a second lets the answer reach
  // the client; the silver it keeps, read before a shot that still shows
  // the ring without its prize, is the silver before the draw.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long silverWhileTurning = LastOwnSilver(folder);
  const Shot turning = shots.Shot("local_session-lottery-turning");
  if (Covered(turning, kBoxX - 180, kBoxX + 180, kPrizeTitleY) < 0.1) {
    EXPECT_EQ(silverWhileTurning, silverBeforeDraw) << "the prize was paid before the ring stopped on it";
  }
  AwaitCovered(shots, "local_session-lottery-prize", kBoxX - 180, kBoxX + 180, kPrizeTitleY);
  // Its 5000 silver are added to the silver the client keeps for its seat,
  // the one the user list's silver column shows.
  EXPECT_TRUE(WaitForText(folder, "GameRun.log", kOwnSilver + std::to_string(silverBeforeDraw + 5000)))
      << folder.Read("GameRun.log");
  // The ticket panel (x 386 to 980) opens over the box's right, on the prizes
  // and the count sent on arrival.
  EXPECT_TRUE(Click(kTicketIcon));
  AwaitCovered(shots, "local_session-tickets", 810, 970, 590);
  // The latest exchanges it was told on arrival: one line in grey.
  shots.ShotWhere("local_session-tickets", [](const Shot& shot) {
    return GreyInk(shot, kRecentLeft, kRecentTop + 16, kRecentLeft + 240, kRecentTop + 40) > 30;
  });
  // The big winners' button unfolds the list the server sent on arrival
  // down the area's left edge (330 high), under the opponent's level panel
  // and frame (to y 201) that stand there before the game.
  EXPECT_TRUE(Click(kBigWinnerButton));
  AwaitCovered(shots, "local_session-big-winners", 20, 200, kBigWinnersRow);
  // The advert page's tab "玩法" opens how to play in the panel.
  EXPECT_TRUE(Click(kRulesTab));
  EXPECT_TRUE(WaitForText(folder, "session/web_requests.log", "jq.htm?tab=rules")) << folder.Read("GameRun.log");
  shots.ShotAfterChange("local_session-advert-rules", news, {kAdvertLeft, kAdvertTop + 40, kAdvertRight, kAdvertBottom},
                        200);
  // The page's window had that press and the mouse's way back told the client's window nothing; the
  // next click, in the chat input (away from the last button pressed there), still reaches it: keys
  // typed then show after those typed before.
  const testsupport::Area more{kChatInputLeft + 80, kChatInputY - 8, kChatInputLeft + 160, kChatInputY + 8};
  const Shot typedBefore = shots.Shot("local_session-chat-before-more");
  EXPECT_TRUE(Click({kChatInputLeft + 150, kChatInputY}));
  EXPECT_TRUE(XvfbSession::Xdotool({"type", "--delay", "30", "WWWWWWWWWW"}));
  shots.ShotWhere("local_session-chat-typed-after-page",
                  [&](const Shot& shot) { return shots.Changed(typedBefore, shot, more, 40) > 80; });

  // The client ends in order on SIGTERM, the hall with it, and the script
  // ends the server.
  kill(-session, SIGTERM);
  EXPECT_NE(testsupport::WaitAtMost(session, std::chrono::seconds(20)), -1);
  testsupport::EndForeignLeakSuppression();
  // The client saved its settings into the session's ini; the program's own
  // ini is as it was and it has no machine file of the session's.
  EXPECT_NE(folder.Read("session/qomi.ini").find("[GAMESET]"), std::string::npos) << folder.Read("session/qomi.ini");
  EXPECT_EQ(folder.Read("qomi.ini"), testsupport::kClientIni);
  EXPECT_FALSE(fs::exists(folder.Path() + "wqtz.ini"));
  // The account holds the silver the client showed last: the chest's and the draw's prizes.
  std::string said;
  const auto accounts = localgame::AccountStore::Open(folder.Path() + "account.db", said);
  ASSERT_NE(accounts, nullptr) << said;
  EXPECT_EQ(accounts->Account(localgame::LOCAL_SESSION_USER).silver, kSilver + 2000 + 5000);
  EXPECT_EQ(accounts->Account(localgame::LOCAL_SESSION_USER).silver, LastOwnSilver(folder));
  EXPECT_EQ(accounts->Daily(localgame::LOCAL_SESSION_USER, localgame::DailyCounter::LotteryDraws), 1);
  EXPECT_EQ(accounts->Daily(localgame::LOCAL_SESSION_USER, localgame::DailyCounter::ChestDraws), 1);
}

}  // namespace
