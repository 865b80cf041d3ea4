// The whole client in a real window at 1024 x 768 and at 800 x 600, started
// by the local hall against the local game server, which pushes the table
// record of a hand in play (melds, a concealed kong, discards, flowers).
// The screenshots before and after the record stay in shots/ in the build
// folder; the checks read the table view's widgets and tiles where its layout
// puts them.
//
// On both screens the work area is at most 1050 wide, so the frame folds
// the side panel away: "MainGame" spans x 1 to W - 9 (an 8-pixel splitter
// and a 1-pixel gap on the right) and y 25 to H - 4.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/LittleEndian.h"
#include "localgame/ActivityServerModel.h"
#include "tests/support/ProgramUnderHallFixture.h"
#include "tests/support/ScreenWaits.h"
#include "localgame/GameServer.h"
#include "tests/support/XvfbSession.h"
#include "tests/table_window/RecordedRound.h"
#include "tests/table_window/TableRecords.h"

namespace {

using platform::test::XvfbSession;
using localgame::PayloadBuilder;
using namespace tablewindow;

constexpr uint32_t kTingDeclared = 229611;
constexpr uint32_t kTingVoice = 229614;

// The felt's weave varies by up to about 20 in a channel; the buttons'
// gold and brown lie far outside that.
constexpr int kFeltNoise = 40;

using Shot = testsupport::Screen;
using testsupport::Area;

constexpr int kWaitMs = 30000;
constexpr uint32_t kEnterGameRequest = 200110;
// The run log's line of the own silver change a flood of arrivals ends with.
constexpr const char* kFloodEnd = "own silver now 4321";

// Arrivals on chair 0 (players 1000 on) in bursts of kBurst, each followed by an own silver
// change to a value of its own, whose line in the run log tells that the client has handled the
// burst. The burst is encoded once and its bytes sent again each time: encoding takes the server
// about as long as handling takes the client, so a flood encoded anew could fall behind a fast
// client and leave it idle. A burst is sent as soon as the client has fewer than kAhead
// unhandled, so that it always has several to handle and never holds more than kAhead waiting
// (40,000 arrivals, within its bound of waiting records), until Stop.
class SustainedFlood {
 public:
  static constexpr uint32_t kBurst = 5000;
  static constexpr int kAhead = 8;
  // The silver of the first burst's mark; each later burst's is one more.
  static constexpr int kFirstMark = 4322000;

  SustainedFlood(localgame::GameServer& server, std::string runLog) : server_(server), runLog_(std::move(runLog)) {
    std::vector<std::vector<uint8_t>> arrivals;
    for (uint32_t i = 0; i < kBurst; ++i) arrivals.push_back(PayloadBuilder(136).Word(0, 1000 + i).Word(16, 0).Bytes());
    burst_ = server_.EncodeBurst(211011, arrivals);
    started_ = !burst_.empty() && SendBurst();
    if (started_) sender_ = std::thread([this] { Send(); });
  }
  ~SustainedFlood() { Stop(); }

  bool Started() const { return started_; }
  // Whether the client has not yet handled the last burst sent.
  bool StillArriving() const { return !Handled(sent_ - 1); }
  // Stops sending; answers the bursts sent.
  int Stop() {
    stopping_ = true;
    if (sender_.joinable()) sender_.join();
    return sent_;
  }

 private:
  static std::string Mark(int burst) { return "own silver now " + std::to_string(kFirstMark + burst); }
  bool Handled(int burst) const {
    std::ifstream log(runLog_);
    const std::string lines((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    return lines.find(Mark(burst)) != std::string::npos;
  }
  bool SendBurst() {
    const uint32_t silver = uint32_t(kFirstMark + sent_);
    if (!server_.PushEncoded(burst_) ||
        !server_.Push(211600, PayloadBuilder(20).Word(4, W(kOwnChair)).Word(8, 1).Word(16, silver).Bytes()))
      return false;
    ++sent_;
    return true;
  }
  void Send() {
    while (!stopping_) {
      if (sent_ >= kAhead && !Handled(sent_ - kAhead)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      if (!SendBurst()) return;
    }
  }

  localgame::GameServer& server_;
  const std::string runLog_;
  std::vector<uint8_t> burst_;
  std::atomic<int> sent_{0};
  std::atomic<bool> stopping_{false};
  bool started_ = false;
  std::thread sender_;
};

class TableWindow : public testsupport::ProgramUnderHallFixture {
 protected:
  void TearDown() override {
    flood_.reset();
    EndPeers();
    screen_.reset();
    xvfb_.reset();
  }

  // The client on an X server of w x h, its game under way; false when it did not start.
  bool Start(int w, int h) {
    w_ = w;
    h_ = h;
    if (!StartX()) return false;
    StartPeers(QOMI_PROGRAM, {"skins", "cursors"});
    if (!SpawnClient()) return false;
    const std::string ready = hall_->Take("post 37125 ", kWaitMs);
    if (ready.empty()) return false;
    hall_->Command("init-game " + ready.substr(11, ready.find(' ', 11) - 11) + " 777 3 1");
    return true;
  }
  // The X server of w_ x h_ and the screenshots of it.
  bool StartX() {
    xvfb_ = std::make_unique<XvfbSession>(w_, h_);
    if (!xvfb_->Started()) return false;
    screen_ = std::make_unique<testsupport::ScreenWaits>(*xvfb_, SHOTS_DIR,
                                                         "-" + std::to_string(w_) + "x" + std::to_string(h_));
    std::filesystem::create_directories(SHOTS_DIR);
    unsetenv("QOMI_HEADLESS");
    return true;
  }
  Shot Take(const std::string& name) { return screen_->Shot(name); }
  // "MainGame"'s area.
  Area MainArea() const { return {1, 25, w_ - 9, h_ - 4}; }
  // The area's lower half, where the hand, the melds, the own river and the
  // boards of a round's end come to rest; above it the turn's clock runs.
  Area RestingArea() const { return {1, 25 + (h_ - 29) / 2, w_ - 9, h_ - 4}; }
  // The first screen that shows the condition, once the resting area has settled.
  Shot Awaited(const std::string& name, const std::function<bool(const Shot&)>& shows) {
    return screen_->SettledShot(name, RestingArea(), screen_->ShotWhere(name, shows));
  }
  // The table drawn over the black screen and settled, once the client asked to enter it.
  Shot StartedTable(const std::string& name) {
    localgame::WireMessage enter;
    EXPECT_TRUE(server_->TakeRequest(kEnterGameRequest, enter, kWaitMs)) << "the client never asked to enter";
    const Shot black(size_t(w_) * size_t(h_) * 3, 0);
    return Awaited(name, [&](const Shot& now) {
      return screen_->Changed(black, now, MainArea(), kFeltNoise) >= (w_ - 10) * (h_ - 29) / 2;
    });
  }
  std::array<int, 3> At(const Shot& shot, int x, int y) const {
    const size_t i = (size_t(y) * size_t(w_) + size_t(x)) * 3;
    return {shot[i], shot[i + 1], shot[i + 2]};
  }
  // Pixels of the rectangle (clipped to the screen) unlike the colour by more than `by` in a channel.
  int Unlike(const Shot& shot, int left, int top, int right, int bottom, std::array<int, 3> colour, int by) const {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, h_); ++y) {
      for (int x = std::max(left, 0); x < std::min(right, w_); ++x) {
        const std::array<int, 3> p = At(shot, x, y);
        for (int c = 0; c < 3; ++c) {
          if (std::abs(p[size_t(c)] - colour[size_t(c)]) > by) {
            ++n;
            break;
          }
        }
      }
    }
    return n;
  }
  bool StillRunning() { return hall_->Take("exited ", 200).empty(); }
  // Left alone, the table still draws its turn's clock: the area above the
  // resting one changes twice more, though nothing is told or pressed.
  void ExpectTheClockCountsAtRest() {
    const Area clock{1, 25, w_ - 9, 25 + (h_ - 29) / 2};
    Shot last = Take("rest-0");
    for (int tick = 1; tick <= 2; ++tick) {
      const Shot now = screen_->ShotWhere("rest-" + std::to_string(tick), [&](const Shot& shot) {
        return screen_->Changed(last, shot, clock, 8) > 0;
      });
      ASSERT_GT(screen_->Changed(last, now, clock, 8), 0) << "the clock stood still at rest, change " << tick;
      last = now;
    }
  }

  // A button of w x h centred at (x, y): its top row and left column unlike
  // the felt, and the felt just outside them (`clear`, x and y extents of
  // the band checked left of and above it, kept clear of the table's corner
  // ornaments).
  void ExpectButton(const Shot& shot, std::array<int, 3> felt, int x, int y, int w, int h, int clearW, int clearH,
                    const std::string& what) {
    const int left = x - w / 2, top = y - h / 2;
    const int rows = std::min(h, h_ - top) - 6;
    EXPECT_EQ(Unlike(shot, left + 3, top + 2, left + w - 3, top + 3, felt, kFeltNoise), w - 6) << what << ": top row";
    EXPECT_EQ(Unlike(shot, left + 1, top + 3, left + 2, top + 3 + rows, felt, kFeltNoise), rows) << what << ": left";
    EXPECT_EQ(Unlike(shot, left + 3, top - 2, left + 3 + clearW, top - 1, felt, kFeltNoise), 0) << what << ": above";
    EXPECT_EQ(Unlike(shot, left - 2, top + 3, left - 1, top + 3 + clearH, felt, kFeltNoise), 0) << what << ": left of";
  }

  // A tile of w x h centred at (x, y) shows its face legibly: inside a
  // 4-pixel border at most a quarter looks like felt (a green drawing does),
  // at least half is the face's light ground (a back or an empty place has
  // none) and at least 5 % is neither: the drawing (a blank face has none).
  void ExpectTile(const Shot& shot, std::array<int, 3> felt, int x, int y, int w, int h, const std::string& what) {
    const int left = x - w / 2 + 4, top = y - h / 2 + 4, right = x + w / 2 - 4, bottom = y + h / 2 - 4;
    const int area = (right - left) * (bottom - top);
    int light = 0, drawing = 0;
    for (int py = top; py < bottom; ++py) {
      for (int px = left; px < right; ++px) {
        const std::array<int, 3> p = At(shot, px, py);
        if (std::min({p[0], p[1], p[2]}) > 180) {
          ++light;
        } else if (Unlike(shot, px, py, px + 1, py + 1, felt, kFeltNoise) == 1) {
          ++drawing;
        }
      }
    }
    EXPECT_GE(Unlike(shot, left, top, right, bottom, felt, kFeltNoise), area * 3 / 4) << what << ": felt";
    EXPECT_GE(light, area / 2) << what << ": face";
    EXPECT_GE(drawing, area / 20) << what << ": drawing";
  }

  // Pushes the table in play and checks the view's widgets in their places.
  void ShowTheTable() {
    ASSERT_TRUE(Start(w_, h_));
    const Shot before = StartedTable("table-start");
    ASSERT_FALSE(before.empty());
    if (beforeTheHand_) beforeTheHand_();
    ASSERT_FALSE(HasFailure());
    const Shot after = ShowTableInPlay(before, "table");
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(StillRunning());

    // The frame's "MainGame" area, the table's felt colour inside it.
    const int left = 1, top = 25, right = w_ - 9, bottom = h_ - 4;
    const std::array<int, 3> felt = At(after, right - 120, bottom - 10);
    // The game in play hides the start button and puts the record's tiles on
    // the table. Hand tiles are 54 x 78 on the 1024 screen, 50 x 72 on the 800
    // one; lying tiles (melds, rivers) 32 x 46 and 26 x 38. The margin under
    // the hand is 7, 5 on a screen below 768; 35 more to the table's edge.
    const bool big = w_ == 1024;
    const int width = right - left;
    const int handW = big ? 54 : 50, handH = big ? 78 : 72, lyingW = big ? 32 : 26, lyingH = big ? 46 : 38;
    const int handBottom = bottom - (big ? 7 : 5) - 35;
    // A row of 14 places and a 12-pixel gap before the drawn tile's place 0:
    // place 1 (the 中 after sorting) stands w + 12 left of place 0.
    const int place0X = left + width / 2 + (handW * 14 + 12) / 2 - handW / 2;
    ExpectTile(after, felt, place0X - handW - 12, handBottom - handH / 2, handW, handH, "hand place 1");
    ExpectTile(after, felt, place0X, handBottom - handH / 2, handW, handH, "hand place 0");
    place0_ = {place0X, handBottom - handH / 2};
    felt_ = felt;
    handSize_ = {handW, handH};
    // The pung lies 60 right of the row's start, on the hand's line.
    const int meldX = left + (width - handW * 14 - 12) / 2 + 60 + lyingW / 2;
    ExpectTile(after, felt, meldX, handBottom - lyingH / 2, lyingW, lyingH, "meld");
    // The own river's first row of 12 is centred; it ends above the wall band
    // (41) under it, which ends the river inset (65, 50 on a 600 screen) and
    // the hand's height + 20 above the hand's margin.
    const int riverBottom = handBottom - (big ? 65 : 50) - (handH + 20) - 41;
    const int riverX = left + (width - 12 * lyingW) / 2 + lyingW / 2;
    ExpectTile(after, felt, riverX, riverBottom - lyingH / 2, lyingW, lyingH, "river place 0");
    ExpectTile(after, felt, riverX + 4 * lyingW, riverBottom - lyingH / 2, lyingW, lyingH, "river place 4");
    // The table is at most 1080 wide: a player's small automatic refill
    // button (48 x 30) at (R - 24, B - 15 + 2): flush with the table's right
    // edge, 2 pixels into the frame's bottom edge.
    ExpectButton(after, felt, right - 24, bottom - 13, 48, 30, 20, 8, "refill button");
    // The table's state shows the recharge button (56 across) at
    // (R - 28 - 5, T + 75): gold 8 pixels inside its top, felt 4 above it.
    const int rechargeX = right - 33, rechargeY = top + 75;
    EXPECT_EQ(Unlike(after, rechargeX - 12, rechargeY - 20, rechargeX + 12, rechargeY - 19, felt, kFeltNoise), 24);
    EXPECT_EQ(Unlike(after, rechargeX - 12, rechargeY - 32, rechargeX + 12, rechargeY - 31, felt, kFeltNoise), 0);
  }

  // The table record of the hand in play pushed onto the table of the
  // `before` shot: the screen once the hand is drawn and has settled.
  Shot ShowTableInPlay(const Shot& before, const std::string& name) {
    EXPECT_TRUE(server_->Push(kTableInfo, TableInPlay(discardSeconds_).Bytes()));
    return Awaited(name, [&](const Shot& now) { return screen_->Changed(before, now, MainArea(), kFeltNoise) >= 20000; });
  }

  // Pixels of a row segment that changed from `before` by more than the felt's noise.
  int Changed(const Shot& before, const Shot& after, int left, int right, int y) const {
    int n = 0;
    for (int x = left; x < right; ++x) {
      const std::array<int, 3> a = At(before, x, y), b = At(after, x, y);
      for (int c = 0; c < 3; ++c) {
        if (std::abs(a[size_t(c)] - b[size_t(c)]) > kFeltNoise) {
          ++n;
          break;
        }
      }
    }
    return n;
  }
  // A board `w` wide centred on x shows (or not) the gold line of its frame along `row`.
  void ExpectBoard(const Shot& before, const Shot& after, int x, int w, int row, bool shown, const std::string& what) {
    const int left = x - w / 2 + 10, right = x + w / 2 - 10;
    const int changed = Changed(before, after, left, right, row);
    if (shown) {
      EXPECT_GE(changed, (right - left) * 9 / 10) << what << " at row " << row;
    } else {
      EXPECT_LE(changed, (right - left) / 10) << what << " at row " << row;
    }
  }

  // A row segment of a board `w` wide centred on x shows the gold line of its frame.
  bool BoardShown(const Shot& before, const Shot& now, int x, int w, int row) const {
    const int left = x - w / 2 + 10, right = x + w / 2 - 10;
    return Changed(before, now, left, right, row) >= (right - left) * 9 / 10;
  }
  // The other player's board (420 wide) at the top: its frame's line 2 below its place, `top`, or
  // lower where the board drops off the opponent's wall and river rows so that none shows a sliver
  // beside it (by less than a tile row of 46 and a third of one).
  bool OtherBoardShown(const Shot& before, const Shot& now, int x, int top) const {
    for (int row = top + 2; row <= top + 2 + 46 + 16; ++row) {
      if (BoardShown(before, now, x, 420, row)) return true;
    }
    return false;
  }

  // A round the own chair wins with three patterns and a level-up, pushed onto the table of the
  // `before` shot: the level-up board for three seconds, then the winner's board at the bottom and
  // the other player's at the top. The shots are named from `prefix`; the settled one of the
  // boards is kept in settlement_.
  void EndTheRound(const Shot& before, const std::string& prefix) {
    const int left = 1, top = 25, width = w_ - 9 - left, height = h_ - 4 - top;
    const bool small = width < 800 || height < 600;
    const int x = left + width / 2;
    const int winnerBottom = top + height - (small ? 133 : 180);
    const int loserTop = top + (small ? 70 : 100);
    const int levelTop = top + height / 2 - 110;
    ASSERT_TRUE(server_->Push(kRoundResult, WonRoundResult().Bytes()));
    // The level-up board's first sight: it stays for seconds, while the boards wait.
    const Shot levelUp = screen_->ShotWhere(prefix + "-levelup", [&](const Shot& now) {
      return BoardShown(before, now, x, 420, levelTop + 2);
    });
    ASSERT_FALSE(levelUp.empty());
    const Shot boards = Awaited(prefix, [&](const Shot& now) {
      return BoardShown(before, now, x, 420, winnerBottom - 3) && OtherBoardShown(before, now, x, loserTop);
    });
    ASSERT_FALSE(boards.empty());
    settlement_ = boards;
    EXPECT_TRUE(StillRunning());

    // The boards of the default skin: the winner's 420 x 275, the other's
    // 420 x 90, the level-up board 420 x 220, centred on the area's middle
    // line; gaps of 180 below and 100 above, 133 and 70 on a table below 600.
    // The gold line of a frame lies 2 pixels inside its top edge and 3 inside its bottom one.
    ExpectBoard(before, levelUp, x, 420, levelTop + 2, true, "level-up board");
    // The claim row shown for the hand in play goes at the round's end: only the board's left half,
    // clear of that row, tells that the winner's board has not come yet.
    ExpectBoard(before, levelUp, x - 105, 210, winnerBottom - 3, false, "winner board during the pause");
    ExpectBoard(before, boards, x, 420, winnerBottom - 3, true, "winner board");
    EXPECT_TRUE(OtherBoardShown(before, boards, x, loserTop)) << "other board below row " << loserTop;
  }

  // The own chair declares a ready hand waiting on a 3 (24 fans, 2 unseen) and a 6 (one fan below
  // the room's minimum) on the table of the `before` shot: its board shows the automatic-play mark
  // and the winning-tile panel stands at the table's right edge.
  void DeclareTheReadyHand(const Shot& before, const std::string& name) {
    PayloadBuilder declared(132);
    declared.Word(0, W(kOwnChair)).Word(4, 2).Word(8, 3).Word(12, 6);
    declared.Word(48, 2).Word(52, 3).Word(88, 24).Word(92, 7).Word(128, 8);
    ASSERT_TRUE(server_->Push(kTingDeclared, declared.Bytes()));
    ASSERT_TRUE(server_->Push(kTingVoice, PayloadBuilder(4).Word(0, W(kOwnChair)).Bytes()));
    // Something of the declaration shows in the lower half of the table: at least the own mark.
    const auto changed = [&](const Shot& now) {
      int n = 0;
      for (int y = h_ / 2; y < h_ - 4; y += 2) n += Changed(before, now, 1, w_ - 9, y);
      return n;
    };
    const Shot declaredShot = Awaited(name, [&](const Shot& now) { return changed(now) > 100; });
    ASSERT_FALSE(declaredShot.empty());
    EXPECT_TRUE(StillRunning());
    EXPECT_GT(changed(declaredShot), 100);
  }

  // The pointer moves onto the point, then the left button clicks: the X
  // server keeps the order of its input, so the press lands where it points.
  static void Click(int x, int y) {
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
  }

  // The claim's word plays once over the table, 260 right of and 25 below the area's middle, and
  // has gone again a while later.
  int ClaimWordInk(const Shot& shot) const {
    const int x = 1 + (w_ - 10) / 2 + 260, y = 25 + (h_ - 29) / 2 + 25;
    return Unlike(shot, x - 40, y, x + 40, y + 1, felt_, kFeltNoise);
  }
  // The claim row's button centred at (x, y) shows: its middle row is unlike the felt.
  int ButtonInk(const Shot& shot, int x, int y) const { return Unlike(shot, x - 20, y, x + 20, y + 1, felt_, kFeltNoise); }
  void ExpectClaimWordGone(const Shot& shot) const { EXPECT_LE(ClaimWordInk(shot), 2) << "claim word"; }

  // "MainGame"'s area (1 in from the left, 9 from the right, 4 from the bottom) and the claim row
  // on it: 60 x 60 buttons, 2 apart, five of them (chows allowed) centred in the right half, their
  // middle 45 + 30 + the hand's height above the area's bottom. Melds lie 32 x 46 on the hand's
  // line, the first laid one 60 right of where the hand begins.
  struct ClaimRow {
    int left, right, width;
    int y;
    int x0;  // the pass button stands 10 left of it
    int handBottom;
    int meldLeft;
    // The middle of the n-th button after the pass button's place (n >= 1).
    int X(int n) const { return x0 + n * 60 + (n - 1) * 2; }
  };
  ClaimRow TheClaimRow() const {
    ClaimRow row{};
    row.left = 1;
    row.right = w_ - 9;
    row.width = row.right - row.left;
    row.x0 = row.left + 10 + 60 / 2 + row.width / 2 + (row.width / 2 - 5 * 60 - 10) / 2;
    row.y = h_ - 4 - 45 - 60 / 2 - handSize_[1];
    row.handBottom = place0_[1] + handSize_[1] / 2;
    row.meldLeft = row.left + (row.width - handSize_[0] * 14 - 12) / 2 + 60;
    return row;
  }

  // A claim's three lying tiles land where the standing hand began, on the meld line right of the
  // restored pung's three tiles, with felt above them but for the turn arrow (20 across) over the
  // claimed tile.
  struct NewMeld {
    int from, to;
    int y, above;
  };
  NewMeld TheNewMeld(const ClaimRow& row) const {
    const int lyingW = 32, lyingH = 46;
    const int from = row.meldLeft + 3 * lyingW + 12;
    return {from, from + 3 * lyingW, row.handBottom - lyingH / 2, row.handBottom - lyingH - 10};
  }
  int MeldLineInk(const Shot& shot, const NewMeld& meld) const {
    return Unlike(shot, meld.from, meld.y, meld.to, meld.y + 1, felt_, kFeltNoise);
  }
  int InkAboveMeld(const Shot& shot, const NewMeld& meld) const {
    return Unlike(shot, meld.from, meld.above, meld.to, meld.above + 1, felt_, kFeltNoise);
  }
  // Eight in ten of the meld's pixels across.
  static int MostOf(const NewMeld& meld) { return (meld.to - meld.from) * 8 / 10; }
  bool MeldLanded(const Shot& shot, const NewMeld& meld) const {
    return MeldLineInk(shot, meld) >= MostOf(meld) && InkAboveMeld(shot, meld) <= 24 && ClaimWordInk(shot) <= 2;
  }
  void ExpectMeldLanded(const Shot& shot, const NewMeld& meld) const {
    EXPECT_GE(MeldLineInk(shot, meld), MostOf(meld));
    EXPECT_LE(InkAboveMeld(shot, meld), 24);
    ExpectClaimWordGone(shot);
  }

  // The table in play at 1024 x 768 after the own discard of the drawn tile.
  void ShowTheTableAfterTheOwnDiscard() {
    w_ = 1024;
    h_ = 768;
    ShowTheTable();
    if (!HasFailure()) DiscardTheDrawnTile();
  }

  // A click on the own drawn tile (113 at place 0) sends its discard; once the server accepts it
  // the felt shows where it stood.
  void DiscardTheDrawnTile() {
    server_->SetReply(222080, {});
    const Shot before = Take("discard-before");
    const auto clicked = std::chrono::steady_clock::now();
    Click(place0_[0], place0_[1]);
    localgame::WireMessage discard;
    ASSERT_TRUE(server_->TakeRequest(222080, discard, kWaitMs));
    clickToRequestMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clicked).count();
    floodArrivingAtRequest_ = flood_ != nullptr && flood_->StillArriving();
    // The discard record: the tile count at +100 and the tiles from +104.
    ASSERT_GE(discard.data.size(), 108u);
    EXPECT_EQ(platform::ReadLe32(discard.data.data() + 100), 1u);
    EXPECT_EQ(platform::ReadLe32(discard.data.data() + 104), 113u);
    const int x = place0_[0], y = place0_[1];
    const auto tileInk = [&](const Shot& shot) { return Unlike(shot, x - 10, y - 20, x + 10, y + 20, felt_, kFeltNoise); };
    const Shot after = Awaited("discard", [&](const Shot& now) { return tileInk(now) <= 40; });
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(StillRunning());
    EXPECT_LE(tileInk(after), 40);
    EXPECT_GE(Unlike(before, x - 10, y - 20, x + 10, y + 20, felt_, kFeltNoise), 400);
  }

  // A won round recorded from a local game server in this process, then the
  // client started with the file as its one argument: it plays the recording
  // offline, the table first and then the settlement's two boards.
  void PlayARecordedRound() {
    StartPeers(QOMI_PROGRAM, {"skins", "cursors"});
    const std::string replay = RecordWonRound(folder_);
    ASSERT_FALSE(replay.empty());
    ASSERT_TRUE(StartX());
    const pid_t client = XvfbSession::Start({folder_ + "qomi", replay});
    ASSERT_GT(client, 0);
    const int left = 1, top = 25, width = w_ - 9 - left, height = h_ - 4 - top;
    const int x = left + width / 2;
    // The table's first sight over the black screen: the result comes 1.5 s
    // into the recording, the boards 3 s after it.
    const Shot black(size_t(w_) * size_t(h_) * 3, 0);
    const Shot table = screen_->ShotWhere("replay-table", [&](const Shot& now) {
      return screen_->Changed(black, now, MainArea(), kFeltNoise) >= width * height / 2;
    });
    const Shot boards = Awaited("replay-settlement", [&](const Shot& now) {
      return BoardShown(table, now, x, 420, top + height - 180 - 3) && OtherBoardShown(table, now, x, top + 100);
    });
    ASSERT_FALSE(table.empty());
    ASSERT_FALSE(boards.empty());
    EXPECT_EQ(kill(client, 0), 0) << "the client still runs";
    ExpectBoard(table, boards, x, 420, top + height - 180 - 3, true, "winner board");
    EXPECT_TRUE(OtherBoardShown(table, boards, x, top + 100)) << "other board below row " << top + 100;
    kill(client, SIGTERM);
    EXPECT_EQ(XvfbSession::Wait(client), 0);
  }

  // A burst of arrivals on chair 0 (players 1000 on), then the own silver change whose line in the
  // run log (kFloodEnd) tells that the client has handled them.
  bool PushArrivalsAndTheSilverMark(uint32_t count) {
    std::vector<std::vector<uint8_t>> arrivals;
    for (uint32_t i = 0; i < count; ++i) arrivals.push_back(PayloadBuilder(136).Word(0, 1000 + i).Word(16, 0).Bytes());
    return server_->PushBurst(211011, arrivals) &&
           server_->Push(211600, PayloadBuilder(20).Word(4, W(kOwnChair)).Word(8, 1).Word(16, 4321).Bytes());
  }

  bool RunLogHas(const std::string& text) const {
    std::ifstream log(folder_ + "GameRun.log");
    const std::string lines((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    return lines.find(text) != std::string::npos;
  }

  std::unique_ptr<XvfbSession> xvfb_;
  std::unique_ptr<testsupport::ScreenWaits> screen_;
  long clickToRequestMs_ = -1;
  // The flood under way while the click is made, if any, and whether the client still had some of
  // it to handle when the click's request reached the server.
  std::unique_ptr<SustainedFlood> flood_;
  bool floodArrivingAtRequest_ = false;
  int32_t discardSeconds_ = 15;  // of the table in play
  // What happens at the waiting table, before the hand in play is pushed.
  std::function<void()> beforeTheHand_;
  // The settled screen of the last round's boards.
  Shot settlement_;
  // Where the table put the own drawn tile, the felt's colour and a hand tile's size.
  std::array<int, 2> place0_{};
  std::array<int, 3> felt_{};
  std::array<int, 2> handSize_{};
  int w_ = 0;
  int h_ = 0;
};

TEST_F(TableWindow, TableInPlayAt1024By768) {
  w_ = 1024;
  h_ = 768;
  ShowTheTable();
  ExpectTheClockCountsAtRest();
}

TEST_F(TableWindow, TableInPlayAt800By600) {
  w_ = 800;
  h_ = 600;
  ShowTheTable();
}

// The own turn with a drawn tile: the restored hand is sorted from place 0, highest shape first, so
// 113 (a dragon) stands there. A click on it sends its discard, and once the server accepts it the
// tile leaves the hand for the river.
TEST_F(TableWindow, ADiscardByAClickOnTheDrawnTile) { ShowTheTableAfterTheOwnDiscard(); }

// A server floods the table with arrivals for as long as the click takes (SustainedFlood): the
// click on the drawn tile sends its discard while the client still has arrivals to handle, in
// every build however fast it handles them, and the screen shows the discard, well before the
// turn's 99 seconds would discard it anyway. The display's input is read, and the engine ticks
// and draws, in between the flood's records.
TEST_F(TableWindow, AClickIsAnsweredAndTheTableDrawnDuringAFloodOfArrivals) {
  w_ = 1024;
  h_ = 768;
  discardSeconds_ = 99;
  ShowTheTable();
  ASSERT_FALSE(HasFailure());
  flood_ = std::make_unique<SustainedFlood>(*server_, folder_ + "GameRun.log");
  ASSERT_TRUE(flood_->Started());
  DiscardTheDrawnTile();
  const int bursts = flood_->Stop();
  std::printf("the discard left %ld ms after the click, %d bursts of %u arrivals into the flood\n",
              clickToRequestMs_, bursts, SustainedFlood::kBurst);
  EXPECT_TRUE(floodArrivingAtRequest_) << "the flood was over when the click's request left";
}

// At the waiting table, where each arrival takes a seat and the UI thread is what holds the flood
// back, a server floods the client with arrivals for as long as it runs (SustainedFlood): a click
// on the window's close box (30 x 20, 4 from the right edge, in the middle of the title bar) ends
// the client while it still has arrivals to handle, in every build, not after them.
TEST_F(TableWindow, TheCloseBoxEndsTheClientDuringAFloodOfArrivals) {
  w_ = 1024;
  h_ = 768;
  ASSERT_TRUE(Start(w_, h_));
  ASSERT_FALSE(StartedTable("close-start").empty());
  flood_ = std::make_unique<SustainedFlood>(*server_, folder_ + "GameRun.log");
  ASSERT_TRUE(flood_->Started());
  const auto clicked = std::chrono::steady_clock::now();
  Click(w_ - 4 - 15, 12);
  EXPECT_EQ(hall_->Take("exited ", kWaitMs), "exited 0");
  const auto took = std::chrono::steady_clock::now() - clicked;
  const bool arriving = flood_->StillArriving();
  const int bursts = flood_->Stop();
  client_ = -1;
  std::printf("the client ended %lld ms after the click, %d bursts of %u arrivals into the flood\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()), bursts,
              SustainedFlood::kBurst);
  EXPECT_TRUE(arriving) << "the close waited for the flood";
}

// At the waiting table, where each arrival takes a seat and refreshes the user list, a burst of
// 80,000 arrivals, then the own silver change the run log notes. Waiting for the client, each
// arrival holds 480 bytes of the 32 MB bound, so that a client handling none of them loses the
// connection after 69,905 (the flood above is 60,000): once each arrival drew the whole user list,
// and the client handled a few dozen a second. A client that handles them as they come keeps its
// connection, and once it has handled them all the game goes on (the hand is drawn and a click on
// the drawn tile sends its discard).
TEST_F(TableWindow, AHealthyGameOutlivesABurstOfArrivalsPastTheBoundOfWaitingRecords) {
  w_ = 1024;
  h_ = 768;
  discardSeconds_ = 99;
  beforeTheHand_ = [this] {
    const auto pushed = std::chrono::steady_clock::now();
    ASSERT_TRUE(PushArrivalsAndTheSilverMark(80000));
    ASSERT_TRUE(testsupport::LogLinesReach(folder_ + "GameRun.log", kFloodEnd, 1)) << "the burst was never handled";
    const auto took = std::chrono::steady_clock::now() - pushed;
    std::printf("the burst was handled %lld ms after it was sent\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    ASSERT_EQ(testsupport::LogLinesWith(DayLogPath(), "connection dropped"), 0u) << "the burst ended the connection";
  };
  ShowTheTable();
  ASSERT_FALSE(HasFailure());
  DiscardTheDrawnTile();
}

// After the own discard the other chair draws and discards the fourth 4 with a pung offered: a
// click on the pung button claims it, the server receives both pung requests and the meld lands
// right of the restored one.
TEST_F(TableWindow, APungClaimByAClickOnThePungButton) {
  ShowTheTableAfterTheOwnDiscard();
  ASSERT_FALSE(HasFailure());
  // The pung button is the fourth after the pass button's place.
  const ClaimRow row = TheClaimRow();
  const int pungX = row.X(4), rowY = row.y;
  const NewMeld meld = TheNewMeld(row);

  ASSERT_TRUE(server_->Push(kTileDrawn, OtherChairDraws(52).Bytes()));
  ASSERT_TRUE(server_->Push(kTileDiscarded, OtherChairDiscards(30, kOfferPung | kOfferPass).Bytes()));
  const Shot offer = Awaited("pung-offer", [&](const Shot& now) { return ButtonInk(now, pungX, rowY) >= 36; });
  Click(pungX, rowY);
  localgame::WireMessage pung, followup;
  ASSERT_TRUE(server_->TakeRequest(229010, pung, kWaitMs));
  ASSERT_TRUE(server_->TakeRequest(229025, followup, kWaitMs));
  // The claim record: word 5 the claimed tile, words 6 and 7 the own pair (two of 3, 12, 21).
  ASSERT_GE(followup.data.size(), 32u);
  EXPECT_EQ(platform::ReadLe32(followup.data.data() + 20), 30u);
  for (size_t word : {6u, 7u}) EXPECT_EQ(platform::ReadLe32(followup.data.data() + 4 * word) % 9, 3u) << word;
  const Shot done = Awaited("pung", [&](const Shot& now) { return MeldLanded(now, meld); });
  ASSERT_FALSE(offer.empty() || done.empty());
  EXPECT_TRUE(StillRunning());
  // Before the claim the standing hand covers the felt above the meld line.
  EXPECT_GE(InkAboveMeld(offer, meld), MostOf(meld));
  ExpectMeldLanded(done, meld);
}

// After the own discard the other chair discards a 5 (31) with a chow offered. The hand holds
// three 4s, two 6s and three 7s, so the chow can take 4-6 or 6-7: a click on the chow button
// opens the two option boxes over the ready-hand board instead of the claim row, and a click on
// the second box chows 6-7: the server receives the chosen pair and the run lands beside the pung.
TEST_F(TableWindow, AChowChosenByAClickOnItsOptionBox) {
  ShowTheTableAfterTheOwnDiscard();
  ASSERT_FALSE(HasFailure());
  // The chow button is the fifth after the pass button's place.
  const ClaimRow row = TheClaimRow();
  const int left = row.left, right = row.right;
  const int chowX = row.X(5), rowY = row.y;
  // The option boxes (125 x 50, 50 apart) are centred on the area; they stand 30 above the
  // ready-hand board (60 high), whose bottom is the hand's.
  const int boxW = 125, boxGap = 50;
  const int strip = 2 * (boxW + boxGap) - boxGap;
  const int boxLeft = (left + right - strip) / 2;
  const int handBottom = row.handBottom;
  const int boxY = handBottom - 60 / 2 - 30;
  const std::array<int, 2> boxX = {boxLeft + boxW / 2, boxLeft + boxW + boxGap + boxW / 2};

  server_->SetReply(229030, {});
  const NewMeld meld = TheNewMeld(row);

  ASSERT_TRUE(server_->Push(kTileDrawn, OtherChairDraws(52).Bytes()));
  ASSERT_TRUE(server_->Push(kTileDiscarded, OtherChairDiscards(31, kOfferChow | kOfferPass).Bytes()));
  const Shot offer = Awaited("chow-offer", [&](const Shot& now) { return ButtonInk(now, chowX, rowY) >= 36; });
  Click(chowX, rowY);
  localgame::WireMessage chow;
  ASSERT_TRUE(server_->TakeRequest(229020, chow, kWaitMs));
  // The option boxes stand where the claim row's buttons are not.
  const Shot options = Awaited("chow-options", [&](const Shot& now) {
    return ButtonInk(now, chowX, rowY) <= 2 && screen_->Changed(offer, now, {boxLeft, boxY - 25, boxLeft + strip, boxY + 25},
                                                                kFeltNoise) >= boxW * 50;
  });
  Click(boxX[1], boxY);
  localgame::WireMessage choice;
  ASSERT_TRUE(server_->TakeRequest(229030, choice, kWaitMs));
  // The claim record: word 5 the claimed tile, words 6 and 7 the chosen pair, a 6 and a 7.
  ASSERT_GE(choice.data.size(), 32u);
  EXPECT_EQ(platform::ReadLe32(choice.data.data() + 20), 31u);
  std::array<uint32_t, 2> faces = {platform::ReadLe32(choice.data.data() + 24) % 9 + 1,
                                   platform::ReadLe32(choice.data.data() + 28) % 9 + 1};
  std::sort(faces.begin(), faces.end());
  EXPECT_EQ(faces, (std::array<uint32_t, 2>{6, 7}));
  const Shot done = Awaited("chow", [&](const Shot& now) { return MeldLanded(now, meld); });
  ASSERT_FALSE(offer.empty() || options.empty() || done.empty());
  EXPECT_TRUE(StillRunning());
  // With the boxes open the claim row is gone: felt where the chow button stood.
  EXPECT_GE(ButtonInk(offer, chowX, rowY), 36);
  EXPECT_LE(ButtonInk(options, chowX, rowY), 2);
  ExpectMeldLanded(done, meld);
}

// The table record of a hand in one of the phases before play (the hand TableInPlay plays): the
// own chair deals; in the exchange both hands are dealt, the own one with the dealer's fourteen tiles.
PayloadBuilder TableBeforePlay(int32_t phase) {
  PayloadBuilder record(kTableInfoBytes);
  record.Word(kHandNumber, 3).Word(kBankerChair, W(kOwnChair)).Word(kChairToMove, W(kOwnChair)).Word(0x24, 1000);
  record.Word(kGameFlags, W(kPlaying | phase)).Word(kDiscardTime, 15).Word(kResponseTime, 8);
  record.Word(kWallBreak, 20).Word(kIndicatorPlace, W(-1)).Word(kJokers, W(-1)).Word(kJokers + 4, W(-1));
  record.Word(kIndicatorTile, W(-1));
  if (phase == 0x4000) {
    const std::array<int32_t, 14> hand = {0, 1, 2, 9, 10, 11, 18, 19, 20, 27, 28, 112, 113, 114};
    record.Word(kHandCounts + 4 * kOwnChair, 14).Word(kHandCounts + 4 * kOtherChair, 13);
    for (size_t i = 0; i < 32; ++i) record.Word(kOwnHand + 4 * i, W(i < hand.size() ? hand[i] : -1));
  }
  return record;
}

// A round in one window from the doubling to the settlement: the doubling choice with its buttons,
// the waiting banner after the own choice, the exchange with its buttons, fee line and wind labels
// (the waiting banner gone), the hand in play with a declared ready hand and its winning-tile
// panel, and the settlement. The screenshots stay in shots/.
TEST_F(TableWindow, ARoundFromTheDoublingToTheSettlementAt1024By768) {
  w_ = 1024;
  h_ = 768;
  ASSERT_TRUE(Start(w_, h_));
  const Shot start = StartedTable("round-start");
  ASSERT_TRUE(server_->Push(kTableInfo, TableBeforePlay(0x2000).Bytes()));
  const Shot doubling =
      Awaited("doubling", [&](const Shot& now) { return screen_->Changed(start, now, MainArea(), kFeltNoise) >= 10000; });
  // The waiting banner stands centred 80 right of the area's middle and 50 + a sixth of the area
  // below it: it came with the own choice and went with the doubling. Its row 15 below its middle
  // passes under the wall of the exchange.
  const int bannerX = 1 + (w_ - 10) / 2 + 80, bannerY = 25 + (h_ - 29) / 2 + 50 + (h_ - 29) / 6 + 15;
  const auto banner = [&](const Shot& now) { return Changed(doubling, now, bannerX - 40, bannerX + 40, bannerY); };
  ASSERT_TRUE(server_->Push(229616, PayloadBuilder(8).Word(0, W(kOwnChair)).Word(4, 1).Bytes()));
  const Shot waiting = Awaited("doubling-wait", [&](const Shot& now) { return banner(now) > 10; });
  ASSERT_TRUE(server_->Push(kTableInfo, TableBeforePlay(0x4000).Bytes()));
  const Shot exchange = Awaited("exchange", [&](const Shot& now) {
    return banner(now) <= 4 && screen_->Changed(waiting, now, MainArea(), kFeltNoise) >= 20000;
  });
  ASSERT_FALSE(doubling.empty() || waiting.empty() || exchange.empty());
  EXPECT_GT(banner(waiting), 10) << "the waiting banner came";
  EXPECT_LE(banner(exchange), 4) << "and went";
  DeclareTheReadyHand(ShowTableInPlay(exchange, "round-table"), "round-ting-declared");
  ASSERT_FALSE(HasFailure());
  EndTheRound(Take("round-before-result"), "round-settlement");
}

TEST_F(TableWindow, SettlementOfAWonRoundAt800By600) {
  w_ = 800;
  h_ = 600;
  ShowTheTable();
  ASSERT_FALSE(HasFailure());
  EndTheRound(Take("settlement-table"), "settlement");
}

TEST_F(TableWindow, ARecordedWonRoundPlayedFromItsFileReachesTheSettlement) {
  w_ = 1024;
  h_ = 768;
  PlayARecordedRound();
}


// The ink of the ranking list's rows (0x344447) and of its rising trend (red, drawn thin and smoothed).
bool RowInk(std::array<int, 3> p) { return std::abs(p[0] - 0x34) < 30 && std::abs(p[1] - 0x44) < 30 && std::abs(p[2] - 0x47) < 30; }
bool TrendInk(std::array<int, 3> p) { return p[0] - p[1] > 60 && p[0] - p[2] > 60; }

// The boards of a round's end and the daily ranking on the smallest screen, where they are
// tightest: the winner's experience parts (430 right of its board's left edge) stand on the
// board, no digit beside it on the felt, and the other player's ready mark stays under the
// boards; the ranking list's silver and trend columns (from 395 and at 651 on its inner
// picture) show, and its light header words stand on a dark band.
TEST_F(TableWindow, TheSettlementAndTheRankingListKeepTheirWordsOnTheirBoardsAt800By600) {
  w_ = 800;
  h_ = 600;
  ASSERT_TRUE(Start(w_, h_));
  const Shot table = ShowTableInPlay(StartedTable("boards-start"), "boards-table");
  ASSERT_FALSE(table.empty());
  EndTheRound(table, "boards-settlement");
  ASSERT_FALSE(HasFailure());
  const Shot boards = settlement_;
  const int left = 1, top = 25, width = w_ - 9 - left, height = h_ - 4 - top;
  const std::array<int, 3> felt = At(table, left + width - 120, top + height - 10);
  // Along the rows of the experience parts (225 and 255 below the winner's board's top, the board
  // 275 high and 133 above the bottom of the small table), rightwards from the middle: where the
  // felt starts the board ends, and nothing is drawn on the felt beyond it.
  const int boardTop = top + height - 133 - 275, middle = left + width / 2;
  for (const int y : {boardTop + 225, boardTop + 255}) {
    int x = middle;
    while (x < left + width - 4 && Unlike(boards, x, y, x + 4, y + 1, felt, kFeltNoise) > 0) ++x;
    EXPECT_LT(x, left + width - 44) << "no felt right of the board at row " << y;
    EXPECT_EQ(Unlike(boards, x, y - 9, x + 40, y + 9, felt, kFeltNoise), 0)
        << "an experience part on the felt at (" << x << ", " << y << ")";
  }

  // The other player starts the next round: the ready mark of its board stays under the boards.
  // Its mark shows above them, on its player's board.
  const int loserTop = top + 70, boardLeft = middle - 250;
  ASSERT_TRUE(server_->Push(201160, PayloadBuilder(16).Word(12, W(kOtherChair)).Bytes()));
  const Shot ready = Awaited("boards-settlement-ready", [&](const Shot& now) {
    return screen_->Changed(boards, now, {left, top, left + width, loserTop}, kFeltNoise) >= 200;
  });
  for (int y = loserTop + 4; y < boardTop + 271; y += 3) {
    EXPECT_EQ(Changed(boards, ready, boardLeft + 4, boardLeft + 496, y), 0) << "a board changed at row " << y;
  }

  // Rank 1 won 98765 today and was third yesterday.
  std::vector<localgame::RankingEntry> rows{{"Alpha", 98765, 1, 3}, {"Bravo", 54321, 2, 1}};
  // The inner picture (700 x 330) on the frame's middle, the area's; row 0 centred 52 below its top.
  const int innerLeft = middle - 350, innerTop = top + height / 2 - 165, row0 = innerTop + 52;
  const auto inkIn = [&](const Shot& shot, int x0, int y0, int x1, int y1, bool (*ink)(std::array<int, 3>)) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += ink(At(shot, x, y)) ? 1 : 0;
    }
    return n;
  };
  ASSERT_TRUE(server_->Push(localgame::RANKING_LIST,
                            localgame::ActivityServerModel::RankingList(rows, {"Alpha", 98765, 1, 3})));
  // The list's frame over the boards, its rows written.
  const Shot ranking = Awaited("boards-ranking", [&](const Shot& now) {
    return inkIn(now, innerLeft + 395, row0 - 8, innerLeft + 450, row0 + 8, RowInk) > 20;
  });
  ASSERT_FALSE(ranking.empty());
  const auto count = [&](int x0, int y0, int x1, int y1, bool (*ink)(std::array<int, 3>)) {
    return inkIn(ranking, x0, y0, x1, y1, ink);
  };
  EXPECT_GT(count(innerLeft + 395, row0 - 8, innerLeft + 450, row0 + 8, RowInk), 20) << "silver of rank 1";
  EXPECT_GT(count(innerLeft + 630, row0 - 8, innerLeft + 672, row0 + 8, TrendInk), 5) << "rising trend of rank 1";
  // Through the header (centred 20 below the inner picture's top), within 190 of the middle: the
  // light words (0xF3F3F3) on a dark band.
  int light = 0, dark = 0;
  for (int x = middle - 190; x < middle + 190; ++x) {
    for (int y = innerTop + 14; y < innerTop + 27; ++y) {
      const std::array<int, 3> p = At(ranking, x, y);
      light += std::min({p[0], p[1], p[2]}) > 200 ? 1 : 0;
      dark += y == innerTop + 20 && std::max({p[0], p[1], p[2]}) < 170 ? 1 : 0;
    }
  }
  EXPECT_GT(light, 60) << "header words";
  EXPECT_GT(dark, 200) << "header band";
}

}  // namespace
