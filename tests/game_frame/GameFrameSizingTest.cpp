// Window sizing by the frame: filling the work area and restoring the normal
// size, the side panel's width and fold on the way, minimising, and dragging
// the window by its title bar.

#include <gtest/gtest.h>

#include "shell/frame/GameFrameEvents.h"
#include "shell/frame/GameView.h"
#include "shell/frame/SplitterBar.h"
#include "tests/game_frame/FrameFixture.h"

namespace gameframe {
namespace {

class Sizing : public ::testing::Test {
 protected:
  explicit Sizing(EngineRect workArea = MakeRect(0, 0, 1366, 728)) : f(workArea) {
    f.AddImage("左右分隔条_bg", 10, 40);
    f.AddImage("btnFrameFit", 20, 18, 4);
    f.AddImage("btnFrameMax", 24, 18, 4);
  }
  void Send(uint32_t eventId, InputState* input = nullptr) {
    EngineEvent ev{f.frame->GetId(), eventId, 0, reinterpret_cast<uintptr_t>(input)};
    f.frame->HandleEvent(&ev);
  }
  bool Folded() const {
    return !dynamic_cast<shell::SplitterBar*>(f.frame->FindObjectByName("SplitterBar"))->IsFoldStateClear();
  }

  FrameFixture f;
};

TEST_F(Sizing, RestoreGivesTheNormalSizeFoldedAndFillingComesBackAtTheWorkArea) {
  TestFrame& frame = f.Start();
  EXPECT_TRUE(frame.IsMaximized());
  EXPECT_FALSE(Folded());

  Send(shell::EVENT_TOGGLE_MAXIMIZE);
  EXPECT_EQ(f.window.calls.back(), "SetWindowPos 100,100,1150,700");
  EXPECT_FALSE(frame.IsMaximized());
  EXPECT_FALSE(frame.IsFilled());
  EXPECT_EQ(frame.SidePanelWidth(), 250);
  EXPECT_EQ(frame.ShownPanelWidth(), 0);
  EXPECT_TRUE(Folded());
  EXPECT_EQ(frame.fitButton_->GetWidth(), 24);  // "btnFrameMax"
  f.FollowWindow();
  EXPECT_EQ(FrameFixture::AreaOf(frame.GetMainGame()), MakeRect(1, 25, 1039, 596));
  EXPECT_EQ(FrameFixture::AreaOf(frame.GetSubSystem()), MakeRect(1050, 25, 1300, 596));

  // Filling never unfolds: that is the splitter's.
  Send(shell::EVENT_TOGGLE_MAXIMIZE);
  EXPECT_EQ(f.window.calls.back(), "SetWindowPos 0,0,1366,728");
  EXPECT_TRUE(frame.IsMaximized());
  EXPECT_TRUE(frame.IsFilled());
  EXPECT_EQ(frame.SidePanelWidth(), 282);
  EXPECT_TRUE(Folded());
  EXPECT_EQ(frame.fitButton_->GetWidth(), 20);  // "btnFrameFit"
  f.FollowWindow();
  EXPECT_EQ(FrameFixture::AreaOf(frame.GetMainGame()), MakeRect(1, 25, 1355, 724));
  EXPECT_EQ(FrameFixture::AreaOf(frame.GetSubSystem()), MakeRect(1366, 25, 1648, 724));
}

TEST_F(Sizing, TheSidePanelIs250WhenTheWindowDoesNotFillTheWorkArea) {
  TestFrame& frame = f.Start();
  f.window.window = MakeRect(10, 10, 1376, 738);  // same size elsewhere: still filling
  EXPECT_TRUE(frame.CheckMaximized());
  EXPECT_EQ(frame.GetSidePanelWidth(), 282);
  f.window.window = MakeRect(0, 0, 1366, 727);
  EXPECT_FALSE(frame.CheckMaximized());
  EXPECT_EQ(frame.GetSidePanelWidth(), 250);
}

TEST_F(Sizing, TheFilledWindowStartsAtTheWorkAreasCorner) {
  f.window.workArea = MakeRect(0, 30, 1366, 758);
  f.window.window = MakeRect(100, 100, 1150, 700);
  f.Start();
  Send(shell::EVENT_TOGGLE_MAXIMIZE);
  EXPECT_EQ(f.window.calls.back(), "SetWindowPos 0,30,1366,758");
}

TEST_F(Sizing, MinimiseButton) {
  f.Start();
  Send(shell::EVENT_MINIMIZE);
  EXPECT_EQ(f.window.calls, std::vector<std::string>{"Minimize"});
}

TEST_F(Sizing, DraggingTheNormalWindowMovesItByTheCursorsSteps) {
  f.window.window = MakeRect(100, 100, 1150, 700);
  f.Start();
  InputState press;
  press.x = 50;
  press.y = 10;
  Send(shell::EVENT_TITLE_PRESS, &press);
  f.window.cursorX = 170;
  f.window.cursorY = 130;
  Send(shell::EVENT_TITLE_DRAG);
  f.window.cursorX = 175;
  f.window.cursorY = 125;
  Send(shell::EVENT_TITLE_DRAG);
  EXPECT_EQ(f.window.calls, (std::vector<std::string>{"MoveWindow 120,120,1170,720", "MoveWindow 125,115,1175,715"}));
  // Released: a later drag step without a press moves nothing.
  Send(shell::EVENT_TITLE_RELEASE);
  f.window.cursorX = 300;
  Send(shell::EVENT_TITLE_DRAG);
  EXPECT_EQ(f.window.calls.size(), 2u);
}

TEST_F(Sizing, DraggingTheFilledWindowRestoresItUnderTheCursor) {
  f.Start();
  InputState press;
  press.x = 683;
  press.y = 10;
  Send(shell::EVENT_TITLE_PRESS, &press);
  f.window.cursorX = 683;
  f.window.cursorY = 10;
  Send(shell::EVENT_TITLE_DRAG);
  // (1366 - 1050) × 683 / 1366 = 158; the surface is as high as the window: y 0.
  EXPECT_EQ(f.window.calls, std::vector<std::string>{"SetWindowPos 158,0,1208,600"});
}

// The title bar's own mouse input, through the engine's input module: a
// double click restores, a press and drag moves the window.
TEST_F(Sizing, TitleBarDoubleClickAndDragByRealInput) {
  TestFrame& frame = f.Start();
  InputModule* input = f.engine->input;
  f.engine->Tick(101);
  input->OnMouseMove(600, 10, 0);
  f.engine->Tick();
  input->OnLButtonDown(600, 10, 0);
  input->OnLButtonUp(600, 10, 0);
  input->OnLButtonDblClk(600, 10, 0);
  input->OnLButtonUp(600, 10, 0);
  f.engine->Tick();
  EXPECT_FALSE(frame.IsMaximized());
  ASSERT_FALSE(f.window.calls.empty());
  EXPECT_EQ(f.window.calls.back(), "SetWindowPos 100,100,1150,700");

  f.window.calls.clear();
  f.engine->Tick(1000);  // long enough apart not to make a double click
  f.window.cursorX = 700;  // the press point on the screen: 100 + 600, 100 + 10
  f.window.cursorY = 110;
  input->OnLButtonDown(600, 10, 0);
  f.engine->Tick();
  f.window.cursorX = 730;
  f.window.cursorY = 150;
  input->OnMouseMove(630, 50, INPUT_STATE_LBUTTON);
  f.engine->Tick();
  input->OnLButtonUp(630, 50, 0);
  f.engine->Tick();
  EXPECT_EQ(f.window.calls, std::vector<std::string>{"MoveWindow 130,140,1180,740"});
}

class NarrowSizing : public Sizing {
 protected:
  NarrowSizing() : Sizing(MakeRect(0, 0, 1024, 738)) {}
};

TEST_F(NarrowSizing, NormalSizeIs800By600) {
  TestFrame& frame = f.Start();
  EXPECT_TRUE(Folded());
  EXPECT_EQ(frame.GetNormalWidth(), 800);
  Send(shell::EVENT_TOGGLE_MAXIMIZE);
  EXPECT_EQ(f.window.calls.back(), "SetWindowPos 100,100,900,700");
}

}  // namespace
}  // namespace gameframe
