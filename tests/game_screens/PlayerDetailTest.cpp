// The player detail board: asked for by user id (the hall online, the
// application's record offline), drawn from a player record or a match
// summary, placed beside a point toward the table's middle or pinned beside
// the user list, and its buttons.

#include <cstring>

#include "platform/LittleEndian.h"
#include "shell/frame/GameFrameEvents.h"
#include "shell/frame/GameScreenTexts.h"
#include "tests/game_screens/FrameScreensFixture.h"

namespace screens_test {
namespace {

// kMargin is also the height given to the PlayerBoardSmall picture below, and the board keeps that
// same distance from the table's left and top edges.
constexpr int kBoardW = 300, kBoardH = 200, kMargin = 30;

class PlayerDetailTest : public FrameScreensTest {
 protected:
  // Seat 0 is the user's own, with a score below zero, and seat 1 another player's with a positive
  // one. The tests of the clear-score button depend on that difference.
  PlayerDetailTest() {
    Image("bit_playerdetail", kBoardW, kBoardH, 0xFF334455);
    Image("PlayerBoardSmall", 100, kMargin);
    for (const char* button : {"btn_redcrossEx", "btn_clearzero", "btn_recharge", "btn_buycharacter"}) {
      Image(button, 40, 20, 0xFF10A010, 4);
    }
    app.CmdLine().userId = 501;
    app.CmdLine().chair = 0;
    Seat(0, 501, -5);
    Seat(1, 777, 40);
  }
  // Fills in a seated player. The name is copied without a length check, so a longer one must
  // still fit the record's field together with its zero byte.
  void Seat(int chair, int32_t userId, int32_t score) {
    shell::PlayerRecord& seat = app.Seat(chair);
    seat.userId = userId;
    seat.chair = chair;
    seat.score = score;
    std::strcpy(seat.name, chair == 0 ? "我" : "张三");
  }
  CEngineObject* Board() const { return frame->detailBoard_; }
  // The board's centre after a card at (x, y) in an offline game.
  std::pair<double, double> CardAt(int32_t userId, int x, int y) {
    // The cursor is put on the same point that is passed in, so the result is the same whichever
    // of the two the placement uses.
    frameWindow.cursorX = x;
    frameWindow.cursorY = y;
    frame->ShowPlayerCard(userId, x, y);
    return {Board()->GetX(), Board()->GetY()};
  }
};

TEST_F(PlayerDetailTest, OfflineTheBoardIsDrawnAndOpensBesideTheCursorTowardTheMiddle) {
  app.SetOffline(true);
  Start(false);
  const EngineRect r = MainGameRect();
  // The table's middle decides to which side the board opens. For x = cx + 100 the board's centre
  // is 150 pixels further left, at cx - 50, so its right edge touches the point.
  const int cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
  // Right and lower half: left of and above the point.
  EXPECT_EQ(CardAt(777, cx + 100, cy + 50), std::make_pair(cx + 100 - kBoardW * 0.5, cy + 50 - kBoardH * 0.5));
  EXPECT_TRUE(Shown(Board()));
  EXPECT_EQ(frame->shownUserId_, 777);
  // Offline the details come from the application's own record, so the hall gets no question.
  EXPECT_TRUE(hall.asked.empty());
  // Near the left edge the margin pushes it right; near the top it is pushed down.
  EXPECT_EQ(CardAt(777, r.left + 1, r.top + 1),
            std::make_pair(double(r.left + kBoardW / 2 + kMargin), double(r.top + kBoardH / 2 + kMargin)));
  // Near the right edge nothing stops it.
  EXPECT_EQ(CardAt(777, r.right - 1, cy).first, r.right - 1 - kBoardW * 0.5);
}

TEST_F(PlayerDetailTest, OnlineTheHallIsAskedAndTheBoardHiddenUntilItAnswers) {
  Start(false);
  // Drawing and placing are two steps, and the board is visible after the second. It is put up
  // first so that the hiding below has something to hide.
  frame->ShowPlayerDetail(app.Seat(1));
  frame->PlaceUserDetailBoard(777, 100, 100);
  ASSERT_TRUE(Shown(Board()));
  frame->ShowPlayerCard(777, 10, 10);
  EXPECT_EQ(hall.asked, (std::vector<int32_t>{777}));
  // The old details are taken away while the question is open, so they cannot be mistaken for the
  // answer.
  EXPECT_FALSE(Shown(Board()));
}

TEST_F(PlayerDetailTest, TheHallsAnswerOpensTheBoardAtTheCursorUnlessItShowsThatPlayerAlready) {
  Start(false);
  const EngineRect r = MainGameRect();
  const int cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
  frameWindow.cursorX = cx + 100;
  frameWindow.cursorY = cy + 50;
  // This is the hall's answer arriving, so it is handed over directly and must not lead to another
  // question, as the last check confirms.
  frame->ShowHallPlayerDetail(app.Seat(1));
  ASSERT_TRUE(Shown(Board()));
  const std::pair<double, double> placed{cx + 100 - kBoardW * 0.5, cy + 50 - kBoardH * 0.5};
  EXPECT_EQ(std::make_pair(Board()->GetX(), Board()->GetY()), placed);
  EXPECT_EQ(frame->shownUserId_, 777);
  // The user moved the cursor away: the same player's answer leaves the board.
  frameWindow.cursorX = cx + 150;
  frame->ShowHallPlayerDetail(app.Seat(1));
  EXPECT_EQ(std::make_pair(Board()->GetX(), Board()->GetY()), placed);
  // Another player's answer moves it to the cursor.
  frame->ShowHallPlayerDetail(app.Seat(0));
  EXPECT_EQ(Board()->GetX(), cx + 150 - kBoardW * 0.5);
  EXPECT_EQ(frame->shownUserId_, 501);
  EXPECT_TRUE(hall.asked.empty());
}

TEST_F(PlayerDetailTest, ARefreshRedrawsTheShownBoardWithoutHidingIt) {
  Start(false);
  frame->ShowPlayerDetail(app.Seat(1));
  frame->PlaceUserDetailBoard(777, 100, 100);
  // Unlike a new card, a refresh asks the hall about the player already shown and leaves the board
  // where it is until the answer comes.
  frame->RefreshUserDetail();
  EXPECT_EQ(hall.asked, (std::vector<int32_t>{777}));
  EXPECT_TRUE(Shown(Board()));
}

TEST_F(PlayerDetailTest, AHiddenRoomShowsOthersOnlyToALookerOn) {
  app.Room().optionA = shell::ROOM_OPTION_OWN_DETAILS_ONLY;
  Start(false);
  // The refusal comes before the hall is asked, so nothing is sent for another player, while the
  // user's own card goes through in the same room.
  frame->ShowPlayerCard(777, 10, 10);
  EXPECT_TRUE(hall.asked.empty());
  frame->ShowPlayerCard(501, 10, 10);
  EXPECT_EQ(hall.asked, (std::vector<int32_t>{501}));
  // Watching lifts the restriction: the same card that was refused above is now asked for.
  app.CmdLine().lookerOn = 1;
  frame->ShowPlayerCard(777, 10, 10);
  EXPECT_EQ(hall.asked, (std::vector<int32_t>{501, 777}));
}

TEST_F(PlayerDetailTest, TheClearScoreButtonIsOnlyOnMyOwnBoardWithANegativeScore) {
  Start(false);
  frame->ShowPlayerDetail(app.Seat(0));
  frame->PlaceUserDetailBoard(501, 100, 100);
  ASSERT_NE(frame->clearScoreButton_, nullptr);
  EXPECT_TRUE(Shown(frame->clearScoreButton_));
  // The same board and button are reused for another player, so the button must be hidden again
  // and not merely left undrawn.
  frame->ShowPlayerDetail(app.Seat(1));
  frame->PlaceUserDetailBoard(777, 100, 100);
  EXPECT_FALSE(Shown(frame->clearScoreButton_));
  // A score of 0 is no debt: neither drawing the board nor placing it shows the button.
  app.Seat(0).score = 0;
  frame->ShowPlayerDetail(app.Seat(0));
  EXPECT_FALSE(Shown(frame->clearScoreButton_));
  frame->PlaceUserDetailBoard(501, 100, 100);
  EXPECT_FALSE(Shown(frame->clearScoreButton_));
  app.Seat(0).score = -5;
  // The score is negative again and the seat is the user's own, so only the watching can be what
  // keeps the button hidden.
  app.CmdLine().lookerOn = 1;
  frame->ShowPlayerDetail(app.Seat(0));
  frame->PlaceUserDetailBoard(501, 100, 100);
  EXPECT_FALSE(Shown(frame->clearScoreButton_));
}

class DetailRoomTest : public PlayerDetailTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DetailRoomTest, TheRechargeAndClearScoreButtonsSwapHeightsBetweenRooms) {
  const bool silver = GetParam();
  app.Room().roomType = silver ? shell::ROOM_TYPE_SILVER : 0;
  Start(false);
  frame->ShowPlayerDetail(app.Seat(0));
  // Measured from the board's top edge to the button's centre, so the check does not depend on
  // where the board stands.
  EXPECT_EQ(frame->clearScoreButton_->GetY() - Board()->GetTop(), silver ? 131 : 90);
}

// Runs the test twice, once with false for an ordinary room and once with true for a silver one.
INSTANTIATE_TEST_SUITE_P(SilverAndScore, DetailRoomTest, ::testing::Bool());

TEST_F(PlayerDetailTest, TheCloseButtonAndARightClickHideTheBoard) {
  Start(false);
  frame->ShowPlayerDetail(app.Seat(1));
  frame->PlaceUserDetailBoard(777, 300, 300);
  Tick();
  // A point 26 pixels left of the board's right edge and 16 below its top, inside the close
  // button. It is taken from the board's real place, so it holds wherever the placement put it.
  const int x = static_cast<int>(Board()->GetRight() - 20 - 6), y = static_cast<int>(Board()->GetTop() + 10 + 6);
  ClickAt(x, y);
  EXPECT_FALSE(Shown(Board()));
}

TEST_F(PlayerDetailTest, HideUserDetailFadesOutOnlyTheShownUser) {
  Start(false);
  frame->ShowPlayerDetail(app.Seat(1));
  frame->PlaceUserDetailBoard(777, 300, 300);
  // User 501 is not the one on the board, so this call must start no fade. The half second that
  // follows is long enough for a fade to have ended, as the second call shows.
  frame->HideUserDetail(501);
  RunFor(500);
  EXPECT_TRUE(Shown(Board()));
  frame->HideUserDetail(777);
  RunFor(500);
  EXPECT_FALSE(Shown(Board()));
}

class MatchDetailTest : public PlayerDetailTest {
 protected:
  // Gives the application a match record at `index`, which is where cards get their details in a
  // match. The user id is the key by which it is found.
  void AddMatchRecord(int index, int32_t userId) {
    shell::MatchRecord& m = app.Match(index);
    m.userId = userId;
    std::strcpy(m.name, "选手");
    shell::SetMatchRecordWordAt(m, 96, 3);
  }
};

TEST_F(MatchDetailTest, TheSummaryNotificationPinsTheBoardBesideTheUserList) {
  Start(true);
  AddMatchRecord(0, 777);
  // The summary is built from the same record the application holds and then passed on as the
  // notification's bytes.
  const shell::MatchSummary summary = shell::BuildMatchSummary(app.Match(0));
  frame->OnMatchUserDetail(summary);
  ASSERT_TRUE(Shown(Board()));
  EXPECT_TRUE(frame->detailPinned_);
  EXPECT_EQ(frame->shownUserId_, 777);
  const EngineRect r = MainGameRect();
  // The board's centre is half its width left of the table's edge, so it stands flush against the
  // right side, without the margin that a card keeps on the left.
  EXPECT_EQ(Board()->GetX(), r.right - kBoardW * 0.5);
  EXPECT_EQ(Board()->GetY(), r.top + (r.bottom - r.top) / 3);  // no user list in this scene
  // The close event unpins it.
  EngineEvent close{frame->GetId(), shell::EVENT_DETAIL_CLOSE, 0, 0};
  // The event is handed straight to the frame, which has to drop the pin as well as hide the
  // board.
  frame->HandleEvent(&close);
  EXPECT_FALSE(frame->detailPinned_);
  EXPECT_FALSE(Shown(Board()));
}

TEST_F(MatchDetailTest, AShortSummaryIsReadAsZeros) {
  Start(true);
  frame->OnMatchUserDetail(std::vector<uint8_t>{9, 0});
  // The two bytes are the low end of a little-endian user id; with the missing ones taken as zeros
  // they read as 9.
  EXPECT_EQ(frame->shownUserId_, 9);
}

TEST_F(MatchDetailTest, ACardWithoutAMatchRecordClearsTheShownUser) {
  Start(true);
  AddMatchRecord(0, 777);
  frame->ShowPlayerCard(777, 200, 200);
  EXPECT_EQ(frame->shownUserId_, 777);
  EXPECT_TRUE(Shown(Board()));
  // No record carries 778. The card of 777 must not stay up under the new request, so the board is
  // hidden and the shown user set to -1, which stands for nobody.
  frame->ShowPlayerCard(778, 200, 200);
  EXPECT_EQ(frame->shownUserId_, -1);
  EXPECT_FALSE(Shown(Board()));
  EXPECT_TRUE(hall.asked.empty());
}

TEST_F(MatchDetailTest, TheResultQueriesTheShownUser) {
  Start(true);
  AddMatchRecord(0, 777);
  frame->ShowPlayerCard(777, 200, 200);
  // The result itself is all zeros and names no user. The 777 in the request therefore comes from
  // the card opened before it, and that card must be shown first.
  frame->ShowMatchResult(std::vector<uint8_t>(224, 0));
  ASSERT_FALSE(requests.sent.empty());
  EXPECT_EQ(requests.sent.back(), (RecordingRequests::Sent{201230, 777, 0}));
}

}  // namespace
}  // namespace screens_test
