// The scene root's system board, skinned boxes, sliding exit request,
// auto-play animation and relays: texts, buttons, layering and what each
// answer sends.

#include <cstring>

#include "panels/dialogs/CExitRequestDlg.h"
#include "panels/dialogs/CSkinMessageBox.h"
#include "platform/LittleEndian.h"
#include "shell/frame/GameFrameEvents.h"
#include "tests/game_screens/FrameScreensFixture.h"

namespace screens_test {
namespace {

// Each test sets up pictures and seats, calls Start, makes the frame show something, then reads
// what the recorders kept. User id 501 and chair 0 are set before the frame exists, and they come
// back in the leave request as 201180, 501, 0.
class FrameBoardsTest : public FrameScreensTest {
 protected:
  FrameBoardsTest() {
    app.CmdLine().userId = 501;
    app.CmdLine().chair = 0;
  }
  // Call it before Start, as the test of the board does. Leaving it out is a case of its own: the
  // frame then keeps a null systemBoard_.
  void WithSystemBoard() {
    Image("bit_systemboard", 270, 200, 0xFF203040);
    Image("btn_gameset_ok", 60, 20, 0xFF10A010, 4);
  }
  // Boxes are numbered in the order they were built. An index past the last one throws from at()
  // and fails the test, but the cast itself is unchecked.
  panels::CSkinMessageBox* Box(size_t i) const { return static_cast<panels::CSkinMessageBox*>(dialogs.boxes.at(i)); }
  // Notification 201212 from a requester with a reason.
  static std::vector<uint8_t> ExitRequest(int32_t requester, const std::string& reason) {
    // A head of 20 bytes comes first, with the requester in its first four, little-endian. The
    // reason follows from byte 20 with a closing zero, so "abc" makes 20 + 3 + 1 = 24 bytes.
    std::vector<uint8_t> data(20, 0);
    platform::WriteLe32(data.data(), uint32_t(requester));
    data.insert(data.end(), reason.begin(), reason.end());
    data.push_back(0);
    return data;
  }
  // Fills the seat at index chair. The name is copied without a length check, so it must fit the
  // record's field together with its zero byte.
  void SeatPlayer(int chair, int32_t userId, const char* name) {
    shell::PlayerRecord& seat = app.Seat(chair);
    seat.userId = userId;
    std::strcpy(seat.name, name);
    seat.chair = chair;
  }
  size_t Flashes() const { return size_t(std::count(frameWindow.calls.begin(), frameWindow.calls.end(), "Flash")); }
};

TEST_F(FrameBoardsTest, WithoutItsPictureTheSystemBoardShowsNothing) {
  Start(false);
  frame->ShowSystemTextBoard("报名失败,请重试!", 0xFFFFFF, 16);
  // The pointer stays null rather than holding a hidden board, and no sound is played either.
  EXPECT_EQ(frame->systemBoard_, nullptr);
  EXPECT_TRUE(music->played.empty());
}

TEST_F(FrameBoardsTest, TheSystemBoardStandsOnTheTableAndItsButtonHidesIt) {
  WithSystemBoard();
  Start(false);
  frame->ShowSystemTextBoard("恭喜您，报名成功！", 0xFFFFFF, 16);
  Tick();
  ASSERT_TRUE(Shown(frame->systemBoard_));
  // The board's position is centred across the table and a third of the way down it, both in whole
  // pixels.
  const EngineRect r = MainGameRect();
  EXPECT_EQ(frame->systemBoard_->GetX(), r.left + (r.right - r.left) / 2);
  EXPECT_EQ(frame->systemBoard_->GetY(), r.top + (r.bottom - r.top) / 3);
  EXPECT_EQ(music->played.back(), "snd_dang");
  TextStyle style;
  frame->systemBoard_->GetTextFormat(&style);
  EXPECT_EQ(style.lineSpacing, 4);
  // Moved away, a second text brings it back to its place.
  frame->systemBoard_->SetPosition(10, 10);
  frame->ShowSystemTextBoard("您已退赛！", 0xFFFFFF, 15);
  frame->systemBoard_->GetTextFormat(&style);
  // The line spacing follows the last argument, 4 for 16 and 3 for 15, so a board that is used
  // again must take the new format as well as the new place.
  EXPECT_EQ(style.lineSpacing, 3);
  EXPECT_EQ(frame->systemBoard_->GetY(), r.top + (r.bottom - r.top) / 3);
  Tick();
  // 135 is half of the picture's width of 270, and 163 down of its 200 falls on the button.
  ClickAt(static_cast<int>(frame->systemBoard_->GetLeft() + 135), static_cast<int>(frame->systemBoard_->GetTop() + 163));
  Tick();
  EXPECT_FALSE(Shown(frame->systemBoard_));
}

TEST_F(FrameBoardsTest, EachBoxLiesAboveTheOnesBeforeIt) {
  Start(false);
  // Read before the first box, because the depths below are counted from wherever the counter
  // stands after Start. With n = 0 the three boxes would lie at 90002, 90004 and 90030.
  const int32_t n = frame->GetCoreInt(shell::CGameFrame::CORE_BOX_COUNTER);
  frame->ShowMessageBox("one", nullptr, nullptr, 0, 0, "");
  frame->ShowMessageBox("two", nullptr, nullptr, 0, 0, "");
  SeatPlayer(1, 777, "张三");
  frame->ShowExitRequestDialog(ExitRequest(777, "有事"));
  ASSERT_EQ(dialogs.boxes.size(), 3u);
  // Boxes at 90000 + 2n, a sliding notice at 90000 + 10n, n counting up.
  EXPECT_DOUBLE_EQ(Box(0)->GetZ(), 90000 + 2 * (n + 1));
  EXPECT_DOUBLE_EQ(Box(1)->GetZ(), 90000 + 2 * (n + 2));
  // The sliding notice takes its number from the same counter as the boxes, hence n + 3, but
  // multiplies it by 10.
  EXPECT_DOUBLE_EQ(Box(2)->GetZ(), 90000 + 10 * (n + 3));
  EXPECT_EQ(Box(0)->GetX(), controls_test::kScreenWidth / 2);
  EXPECT_EQ(Box(0)->GetY(), controls_test::kScreenHeight / 2);
  // The first sound is checked, not the last, since the exit request plays one of its own after
  // the two boxes.
  EXPECT_EQ(music->played[0], "Snd_msg");
}

TEST_F(FrameBoardsTest, AQuitBoxRunningOutLeavesTheGameAsItsOkDoes) {
  Start(false);
  frame->ShowQuitBox("连接断开", 5, 0, "");
  RunFor(500);  // checks fall between the ticks
  // This stands at 5.5 seconds with nothing sent yet; one second more, at 6.5, finds the countdown
  // of 5 run out.
  RunSeconds(5);
  EXPECT_TRUE(requests.sent.empty());
  RunSeconds(1);
  ASSERT_EQ(requests.sent.size(), 1u);
  EXPECT_EQ(requests.sent[0], (RecordingRequests::Sent{201180, 501, 0}));
  EXPECT_EQ(Closes(), 1u);
}

TEST_F(FrameBoardsTest, AQuitBoxsCancelClosesTheWindowWithoutLeaving) {
  Start(false);
  frame->ShowQuitBox("连接断开", 0, 1, "");
  Tick();
  Click(Box(0)->GetCancelButton());
  // Cancel differs from OK and from the countdown running out in just this: request 201180 is not
  // sent, while the window still gets its PostClose.
  EXPECT_TRUE(requests.sent.empty());
  EXPECT_EQ(Closes(), 1u);
}

TEST_F(FrameBoardsTest, TheTwoButtonBoxOpensItsLinkBeforeLeaving) {
  // The picture carries the same name as the label handed to the box for its OK button.
  Image("查看成绩", 60, 24, 0xFF10A010, 4);
  Start(false);
  frame->ShowTwoButtonBox("成绩", "https://score.example.test/r", 0, 60, 1, "", "查看成绩", "退出");
  Tick();
  Click(Box(0)->GetOkButton());
  EXPECT_EQ(opened, (std::vector<std::string>{"https://score.example.test/r"}));
  EXPECT_EQ(Closes(), 1u);
}

TEST_F(FrameBoardsTest, AResultPromptLinkThatIsNoWebAddressIsNeverOpened) {
  Image("查看成绩", 60, 24, 0xFF10A010, 4);
  Start(false);
  // The box is built and answered as usual; the file scheme only keeps the link from reaching the
  // opener.
  frame->ShowTwoButtonBox("成绩", "file:///etc/passwd", 0, 60, 1, "", "查看成绩", "退出");
  Tick();
  Click(Box(0)->GetOkButton());
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(Closes(), 1u);  // the answer still goes
}

TEST_F(FrameBoardsTest, EveryKindOfBoxIsAskedForWithItsTextCountdownStyleAndFace) {
  Start(false);
  frame->ShowMessageBox("一", nullptr, nullptr, 5, 0, "face1");
  frame->ShowTwoButtonBox("二", "https://score.example.test/r", 0, 60, 1, "face2", "查看成绩", "退出");
  frame->ShowRechargeMessageBox("三", nullptr, nullptr, 10, 0x35, "face3");
  struct Asked {
    std::string text;
    int32_t seconds;
    uint32_t style;
    std::string face;
  };
  const Asked asked[] = {{"一", 5, 0, "face1"}, {"二", 60, 1, "face2"}, {"三", 10, 0x35, "face3"}};
  // A fatal check, because the loop below indexes requested by the same i and would read past its
  // end if a box were missing.
  ASSERT_EQ(dialogs.requested.size(), std::size(asked));
  for (size_t i = 0; i < std::size(asked); ++i) {
    EXPECT_EQ(dialogs.requested[i].text, asked[i].text) << i;
    EXPECT_EQ(dialogs.requested[i].seconds, asked[i].seconds) << i;
    EXPECT_EQ(dialogs.requested[i].style, asked[i].style) << i;
    EXPECT_EQ(dialogs.requested[i].face, asked[i].face) << i;
  }
}

TEST_F(FrameBoardsTest, TheRechargeBoxsButtonOpensTheRechargeDialog) {
  Start(false);
  frame->ShowRechargeMessageBox("银两不足", nullptr, nullptr, 10, 0x35, "jqf打牌");
  Tick();
  // In this box the recharge button is the one in the cancel place, so GetCancelButton is the
  // right one to click here.
  Click(Box(0)->GetCancelButton());
  EXPECT_EQ(pages.recharges, 1);
}

TEST_F(FrameBoardsTest, AnExitRequestSlidesIntoTheCornerAndRefusesAfterThirtySeconds) {
  Start(false);
  // The seat comes first: a request whose sender holds no seat is dropped without a box.
  SeatPlayer(1, 777, "张三");
  frame->ShowExitRequestDialog(ExitRequest(777, "家里有事"));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  CEngineBlock* box = dialogs.boxes[0];
  EXPECT_EQ(Flashes(), 1u);
  EXPECT_EQ(music->played.back(), "SndHi");
  EXPECT_DOUBLE_EQ(box->GetTop(), controls_test::kScreenHeight);  // starts just below the screen
  RunSeconds(5);
  // After five seconds the slide has ended, 4 pixels from the right edge and flush with the
  // bottom. The tolerances allow for fractions of a pixel.
  EXPECT_NEAR(box->GetRight(), controls_test::kScreenWidth - 4, 1.0);
  EXPECT_NEAR(box->GetBottom(), controls_test::kScreenHeight, 0.5);
  // 5 + 25 seconds reach the limit of 30 with no answer sent; by 32 the refusal is out, with 0 as
  // its last value.
  RunSeconds(25);
  EXPECT_TRUE(requests.sent.empty());
  RunSeconds(2);
  ASSERT_EQ(requests.sent.size(), 1u);
  EXPECT_EQ(requests.sent[0], (RecordingRequests::Sent{201213, 777, 0}));
}

TEST_F(FrameBoardsTest, AnExitRequestNamesThePlayerByTheDisplayName) {
  Start(false);
  SeatPlayer(1, 777, "张三");
  // Set before the request, since the name is put together when the dialog is built: the name,
  // then the nickname in brackets.
  shell::SetFieldText(app.Seat(1).nickname, std::string("小张"));
  frame->ShowExitRequestDialog(ExitRequest(777, "家里有事"));
  EXPECT_EQ(dialogs.exitRequestNames, std::vector<std::string>{"张三[小张]"});
}

TEST_F(FrameBoardsTest, AgreeingAnswersAtOnce) {
  Start(false);
  SeatPlayer(1, 777, "张三");
  frame->ShowExitRequestDialog(ExitRequest(777, "家里有事"));
  // Gives the box time to slide in from below the screen, so that its button can be clicked.
  RunSeconds(5);
  Click(Box(0)->GetOkButton());
  ASSERT_EQ(requests.sent.size(), 1u);
  EXPECT_EQ(requests.sent[0], (RecordingRequests::Sent{201213, 777, 1}));
}

TEST_F(FrameBoardsTest, AnExitRequestFromAStrangerOrTooShortIsIgnored) {
  Start(false);
  // User 778 sits nowhere, and the second notification has two bytes where the requester alone
  // takes four. Neither may build a box or flash the window.
  frame->ShowExitRequestDialog(ExitRequest(778, "x"));
  frame->ShowExitRequestDialog(std::vector<uint8_t>{1, 2});
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(Flashes(), 0u);
}

TEST_F(FrameBoardsTest, AReasonWithoutItsZeroByteEndsWithTheNotification) {
  Start(false);
  SeatPlayer(1, 777, "张三");
  std::vector<uint8_t> data = ExitRequest(777, "abc");
  // Leaves 23 bytes, so the reason runs to the very end of the data and reading it must stop at
  // the vector's size.
  data.pop_back();
  frame->ShowExitRequestDialog(data);
  EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(FrameBoardsTest, TheAutoPlayAnimationIsMadeHiddenAndStandsAboveTheTablesMiddle) {
  Image("animation_autoplaying", 80, 30, 0xFF806040, 2);
  Start(false);
  // Asking for it hidden still creates the object, which is why the pointer can be checked right
  // after.
  frame->ShowAutoPlayAnimation(false);
  Tick();
  CEngineObject* autoPlay = frame->autoPlayAnimation_;
  ASSERT_NE(autoPlay, nullptr);
  EXPECT_FALSE(Shown(autoPlay));
  const EngineRect r = MainGameRect();
  EXPECT_EQ(autoPlay->GetX(), r.left + (r.right - r.left) / 2);
  // 35 pixels higher than the middle of the table.
  EXPECT_EQ(autoPlay->GetY(), r.top + (r.bottom - r.top) / 2 - 35);
  frame->ShowAutoPlayAnimation(true);
  // No tick lies between the call and this check: showing takes effect at once.
  EXPECT_TRUE(Shown(autoPlay));
}

TEST_F(FrameBoardsTest, RelaysTellTheTableViewThenThePanelAndRefreshTheUserList) {
  Start(false);
  // Drops whatever the children received during Start, so the lists hold the relayed events alone.
  mainGameGot.clear();
  subSystemGot.clear();
  shell::PlayerRecord record{};
  record.userId = 900;
  frame->OnPlayerSeated(reinterpret_cast<uint8_t*>(&record));
  EXPECT_EQ(IdsOf(mainGameGot), (std::vector<uint32_t>{shell::EVENT_PLAYER_SEATED}));
  EXPECT_EQ(IdsOf(subSystemGot), (std::vector<uint32_t>{shell::EVENT_PLAYER_SEATED, shell::EVENT_REFRESH_USER_LIST}));
  // The event carries the caller's own pointer, not a copy, so the record must live through the
  // call and be writable: OnLookerOnLeft clears it in place.
  EXPECT_EQ(mainGameGot[0].param1, reinterpret_cast<uintptr_t>(&record));
  frame->OnLookerOnLeft(reinterpret_cast<uint8_t*>(&record));
  EXPECT_EQ(record.userId, 0);  // cleared once the panel has heard of it
  subSystemGot.clear();
  const uint8_t names[8 * 52] = {};
  frame->OnSeatNamesChanged(names);
  // Unlike a seating, a change of names brings no refresh of the user list after it.
  EXPECT_EQ(IdsOf(subSystemGot), (std::vector<uint32_t>{shell::EVENT_SEAT_NAMES_CHANGED}));
}

}  // namespace
}  // namespace screens_test
