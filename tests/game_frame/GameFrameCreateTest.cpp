/*
 * Starts the frame on a headless engine and checks what that leaves behind: its name and two
 * children, the integers it stores, and the match parts that exist for a given mode and state. The
 * match mode, match state and skin images are set before Start, because Start registers the frame
 * and runs its first layout. No event is sent here, so the null checks speak of start-up alone.
 */
#include <gtest/gtest.h>

#include "shell/frame/GameView.h"
#include "tests/game_frame/FrameFixture.h"

namespace gameframe {
namespace {

TEST(GameFrameCreate, NamesItselfAndBothChildren) {
  FrameFixture f(MakeRect(0, 0, 1366, 728));
  f.Start();
  EXPECT_STREQ(f.frame->GetName(), "GameFrame");
  ASSERT_NE(f.frame->GetMainGame(), nullptr);
  ASSERT_NE(f.frame->GetSubSystem(), nullptr);
  EXPECT_EQ(f.frame->FindObjectByName("MainGame"), f.frame->GetMainGame());
  EXPECT_EQ(f.frame->FindObjectByName("SubSystem"), f.frame->GetSubSystem());
  EXPECT_EQ(shell::CGameFrame::Current(), f.frame);
}

TEST(GameFrameCreate, StoresTheSidePanelMetricsAndStartsTheBoxCounter) {
  FrameFixture f(MakeRect(0, 0, 1366, 728));
  f.AddImage("ScrollBar_HorzBack", 40, 17);
  TestFrame& frame = f.Start();
  EXPECT_EQ(frame.GetCoreInt(50007), 25);
  EXPECT_EQ(frame.GetCoreInt(50008), 22);
  EXPECT_EQ(frame.GetCoreInt(50009), 26);
  EXPECT_EQ(frame.GetCoreInt(50010), 70);
  // 17 is the height of the 40 by 17 ScrollBar_HorzBack image, which therefore has to be added
  // before Start.
  EXPECT_EQ(frame.GetCoreInt(50011), 17);
  EXPECT_EQ(frame.GetCoreInt(50012), 1);
}

TEST(GameFrameCreate, OutsideMatchModeNoMatchParts) {
  FrameFixture f(MakeRect(0, 0, 1366, 728));
  TestFrame& frame = f.Start();
  EXPECT_EQ(frame.eventQueue_, nullptr);
  EXPECT_EQ(frame.waitingAnimation_, nullptr);
  EXPECT_EQ(frame.signUpButton_, nullptr);
  EXPECT_EQ(frame.withdrawButton_, nullptr);
  EXPECT_EQ(frame.countdownText_, nullptr);
  EXPECT_EQ(frame.signUpFeeText_, nullptr);
  EXPECT_EQ(frame.eliminationText_, nullptr);
  EXPECT_EQ(frame.tablesLeftText_, nullptr);
}

TEST(GameFrameCreate, BeforeTheMatchStartsEveryMatchPart) {
  FrameFixture f(MakeRect(0, 0, 1366, 728), true);
  f.app.SetMatchState(0);
  TestFrame& frame = f.Start();
  EXPECT_NE(frame.eventQueue_, nullptr);
  EXPECT_NE(frame.waitingAnimation_, nullptr);
  EXPECT_NE(frame.signUpButton_, nullptr);
  EXPECT_NE(frame.withdrawButton_, nullptr);
  EXPECT_NE(frame.countdownText_, nullptr);
  // Asserted, not just expected, because the pointer is dereferenced below.
  ASSERT_NE(frame.signUpFeeText_, nullptr);
  EXPECT_NE(frame.eliminationText_, nullptr);
  EXPECT_NE(frame.tablesLeftText_, nullptr);
  // The fee text moves with the sign-up button.
  const double feeX = frame.signUpFeeText_->GetX();
  // The move is relative, so the check compares with the position read before it and does not
  // depend on where the layout put the text.
  frame.signUpButton_->Move(30, 0);
  EXPECT_EQ(frame.signUpFeeText_->GetX(), feeX + 30);
}

TEST(GameFrameCreate, AfterTheMatchStartedNoCountdownAndNoFee) {
  FrameFixture f(MakeRect(0, 0, 1366, 728), true);
  f.app.SetMatchState(500);
  TestFrame& frame = f.Start();
  EXPECT_EQ(frame.countdownText_, nullptr);
  EXPECT_EQ(frame.signUpFeeText_, nullptr);
  EXPECT_NE(frame.eliminationText_, nullptr);
  EXPECT_NE(frame.tablesLeftText_, nullptr);
  EXPECT_NE(frame.signUpButton_, nullptr);
}

}  // namespace
}  // namespace gameframe
