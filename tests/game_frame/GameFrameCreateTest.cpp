#include <gtest/gtest.h>

#include "shell/GameView.h"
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

}  // namespace
}  // namespace gameframe
