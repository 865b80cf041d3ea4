// The scene root's layout for window sizes, worked out by hand from the
// layout rules: the table view left, a splitter of the splitter image's
// width, the side panel right (or beyond the right edge when folded), all
// between the 25-pixel title bar and 4 pixels above the bottom.

#include <gtest/gtest.h>

#include "shell/frame/GameView.h"
#include "shell/frame/SplitterBar.h"
#include "tests/game_frame/FrameFixture.h"

namespace gameframe {
namespace {

constexpr int kSplitterWidth = 10;

struct LayoutCase {
  const char* name;
  EngineRect workArea;
  bool folded;
  int32_t sidePanelWidth;
  EngineRect mainGame;
  EngineRect subSystem;
  double splitterX, splitterY, splitterHeight;
};

const LayoutCase kCases[] = {
    // 1366 is at least 1280: 282 wide; 1366 - 282 - 1 = 1083, less the splitter 1073.
    {"wide", MakeRect(0, 0, 1366, 728), false, 282, MakeRect(1, 25, 1073, 724), MakeRect(1083, 25, 1365, 724),
     1078, 375, 699},
    // Exactly 1280 is wide already: 282, not 2 × 1280 / 9 = 284.
    {"wide from 1280", MakeRect(0, 0, 1280, 720), false, 282, MakeRect(1, 25, 987, 716), MakeRect(997, 25, 1279, 716),
     992, 371, 691},
    // 2 × 1200 / 9 = 266; 1200 - 266 - 1 = 933.
    {"two ninths", MakeRect(0, 0, 1200, 800), false, 266, MakeRect(1, 25, 923, 796), MakeRect(933, 25, 1199, 796),
     928, 411, 771},
    // 2 × 1051 / 9 = 233, raised to 250; still unfolded above 1050.
    {"just unfolded", MakeRect(0, 0, 1051, 700), false, 250, MakeRect(1, 25, 790, 696),
     MakeRect(800, 25, 1050, 696), 795, 361, 671},
    // At most 1050: folded at start; the panel keeps its width beyond the right edge.
    {"just folded", MakeRect(0, 0, 1050, 700), true, 250, MakeRect(1, 25, 1039, 696),
     MakeRect(1050, 25, 1300, 696), 1044, 361, 671},
    {"narrow", MakeRect(0, 0, 1024, 738), true, 250, MakeRect(1, 25, 1013, 734), MakeRect(1024, 25, 1274, 734),
     1018, 380, 709},
};

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, PlacesTableSplitterAndPanel) {
  const LayoutCase& c = GetParam();
  FrameFixture f(c.workArea);
  f.AddImage("左右分隔条_bg", kSplitterWidth, 40);
  shell::CDuoGameFrame& frame = f.Start();
  const auto* splitter = dynamic_cast<shell::SplitterBar*>(frame.FindObjectByName("SplitterBar"));
  ASSERT_NE(splitter, nullptr);
  EXPECT_EQ(!splitter->IsFoldStateClear(), c.folded);
  EXPECT_EQ(frame.SidePanelWidth(), c.sidePanelWidth);
  // The children's creation sets both widths after the start-up fold: a
  // folded panel is told by the splitter's state, not by the width.
  EXPECT_EQ(frame.ShownPanelWidth(), c.sidePanelWidth);
  EXPECT_EQ(FrameFixture::AreaOf(frame.GetMainGame()), c.mainGame);
  EXPECT_EQ(FrameFixture::AreaOf(frame.GetSubSystem()), c.subSystem);
  EXPECT_EQ(shell::CGameFrame::GetMainGameRect(), c.mainGame);
  EXPECT_EQ(shell::CGameFrame::GetSubSystemRect(), c.subSystem);
  EXPECT_EQ(splitter->GetX(), c.splitterX);
  EXPECT_EQ(splitter->GetY(), c.splitterY);
  EXPECT_EQ(splitter->GetWidth(), kSplitterWidth);
  EXPECT_EQ(splitter->GetHeight(), c.splitterHeight);
}

INSTANTIATE_TEST_SUITE_P(WorkAreas, LayoutTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) ch = ch == ' ' ? '_' : ch;
                           return name;
                         });

// The side panel opened on a filled work area: the table narrows beside it on
// every screen, and what the panel makes lies above the table's boards.
struct OpenCase {
  const char* name;
  EngineRect workArea;
  EngineRect mainGame;
  EngineRect subSystem;
  double splitterX;
};

const OpenCase kOpenCases[] = {
    // 800 - 250 - 1 = 549; beside it the table ends at 549 - 10 and the splitter stands between.
    {"800x600", MakeRect(0, 0, 800, 600), MakeRect(1, 25, 539, 596), MakeRect(549, 25, 799, 596), 544},
    // 1024 - 250 - 1 = 773; 773 - 10 - 1 = 762 wide: beside the panel.
    {"1024x768", MakeRect(0, 0, 1024, 768), MakeRect(1, 25, 763, 764), MakeRect(773, 25, 1023, 764), 768},
    {"1366x768", MakeRect(0, 0, 1366, 768), MakeRect(1, 25, 1073, 764), MakeRect(1083, 25, 1365, 764), 1078},
};

class OpenPanel : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenPanel, TheTableNarrowsBesideThePanelAndThePanelLiesAboveIt) {
  const OpenCase& c = GetParam();
  FrameFixture f(c.workArea);
  f.AddImage("左右分隔条_bg", kSplitterWidth, 40);
  f.AddImage("part", 40, 40);
  shell::CDuoGameFrame& frame = f.Start();
  auto* splitter = dynamic_cast<shell::SplitterBar*>(frame.FindObjectByName("SplitterBar"));
  ASSERT_NE(splitter, nullptr);
  splitter->SetFoldState(0);  // as a press on the folded splitter does
  frame.SetShownPanelWidth(frame.SidePanelWidth());
  frame.Layout();
  EXPECT_EQ(FrameFixture::AreaOf(frame.GetMainGame()), c.mainGame);
  EXPECT_EQ(FrameFixture::AreaOf(frame.GetSubSystem()), c.subSystem);
  EXPECT_EQ(splitter->GetX(), c.splitterX);

  // A board of the table in its topmost layer and a part the panel makes, both
  // at the panel's middle: the panel's part is drawn later and takes the click.
  ImagePlacement placement;
  frame.GetImage(&placement, "part", 0);
  CEngineImage* board = frame.GetMainGame()->CreateImage(&placement);
  CEngineImage* part = frame.GetSubSystem()->CreateImage(&placement);
  ASSERT_NE(board, nullptr);
  ASSERT_NE(part, nullptr);
  board->SetTopmost();
  board->SetZ(Z_MAX);
  const int32_t x = (c.subSystem.left + c.subSystem.right) / 2;
  const int32_t y = (c.subSystem.top + c.subSystem.bottom) / 2;
  for (CEngineImage* image : {board, part}) {
    image->SetInputEnabled(true);
    image->SetPosition(x, y);
    image->Show();
    image->Invalidate();
  }
  f.engine->objects->Update();
  EXPECT_GT(f.engine->objects->GetDrawIndex(part->GetId()), f.engine->objects->GetDrawIndex(board->GetId()));
  EXPECT_EQ(f.engine->objects->HitTest(x, y), part);
}

INSTANTIATE_TEST_SUITE_P(Screens, OpenPanel, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Piece {
  double x, y, w, h, z;
};

void ExpectPiece(const CEngineObject* o, const Piece& p, const char* what) {
  ASSERT_NE(o, nullptr) << what;
  EXPECT_EQ(o->GetX(), p.x) << what;
  EXPECT_EQ(o->GetY(), p.y) << what;
  EXPECT_EQ(o->GetWidth(), p.w) << what;
  EXPECT_EQ(o->GetHeight(), p.h) << what;
  EXPECT_EQ(o->GetZ(), p.z) << what;
  EXPECT_TRUE(o->IsShown()) << what;
}

// Without frame images every piece takes its fixed thickness (title bar 25,
// edges and back pieces 3). The table is 1072 wide, 699 high from y 25.
TEST(GameFrameLayout, FramePiecesWithoutImagesTakeTheirFixedThickness) {
  FrameFixture f(MakeRect(0, 0, 1366, 728));
  f.AddImage("左右分隔条_bg", kSplitterWidth, 40);
  TestFrame& frame = f.Start();
  ExpectPiece(frame.titleBar_, {683, 13, 1366, 25, 100100.0}, "title bar");
  ExpectPiece(frame.leftEdge_, {1, 364, 3, 728, 100000.0}, "left edge");
  ExpectPiece(frame.rightEdge_, {1365, 364, 3, 728, 100000.0}, "right edge");
  ExpectPiece(frame.bottomEdge_, {683, 727, 1366, 3, 100001.0}, "bottom edge");
  ExpectPiece(frame.backTop_, {538, 27, 1086, 3, 1000.0}, "back top");
  ExpectPiece(frame.backLeft_, {3, 374, 3, 713, 1000.0}, "back left");
  ExpectPiece(frame.backRight_, {1070, 375, 3, 711, 1000.0}, "back right");
  ExpectPiece(frame.backBottom_, {538, 721, 1083, 3, 1000.0}, "back bottom");
}

// Frame and back pieces take their thickness from their images; the back
// pieces are shortened by the corner ornament's width at both ends.
TEST(GameFrameLayout, FramePiecesTakeTheirImagesThickness) {
  FrameFixture f(MakeRect(0, 0, 1366, 728));
  f.AddImage("左右分隔条_bg", kSplitterWidth, 40);
  f.AddImage("Frame_Top", 50, 30);
  f.AddImage("Frame_Left", 5, 20);
  f.AddImage("Frame_Right", 6, 20);
  f.AddImage("Frame_Bottom", 40, 7);
  f.AddImage("Back_Top", 40, 8);
  f.AddImage("Back_Left", 9, 40);
  f.AddImage("Back_Right", 11, 40);
  f.AddImage("Back_Bottom", 40, 12);
  f.AddImage("TableCornerLT", 20, 20);
  TestFrame& frame = f.Start();
  ExpectPiece(frame.titleBar_, {683, 15, 1366, 30, 100100.0}, "title bar");
  ExpectPiece(frame.leftEdge_, {1, 364, 5, 728, 100000.0}, "left edge");
  ExpectPiece(frame.rightEdge_, {1363, 364, 6, 728, 100000.0}, "right edge");
  ExpectPiece(frame.bottomEdge_, {683, 725, 1366, 7, 100001.0}, "bottom edge");
  ExpectPiece(frame.backTop_, {538, 27, 1072 + 14 - 40, 8, 1000.0}, "back top");
  ExpectPiece(frame.backLeft_, {3, 374, 9, 728 - 40 - 15, 1000.0}, "back left");
  ExpectPiece(frame.backRight_, {1070, 375, 11, 728 - 40 - 17, 1000.0}, "back right");
  ExpectPiece(frame.backBottom_, {538, 721, 1072 - 40 + 11, 12, 1000.0}, "back bottom");
}

// Close, fit and minimise stand flush 4 pixels from the right; help,
// settings and shop follow 12 pixels further left with 3-pixel gaps, help a
// pixel lower.
TEST(GameFrameLayout, FrameButtonsFromTheRight) {
  FrameFixture f(MakeRect(0, 0, 1366, 728));
  for (const char* name : {"btnFrameClose", "btnFrameFit", "btnFrameMin"}) f.AddImage(name, 20, 18, 4);
  for (const char* name : {"btnHelp2", "btnSet2", "btnShop2"}) f.AddImage(name, 30, 18, 4);
  TestFrame& frame = f.Start();
  const struct {
    CEngineObject* button;
    double x, y;
  } expected[] = {{frame.closeButton_, 1352, 13},   {frame.fitButton_, 1332, 13}, {frame.minimizeButton_, 1312, 13},
                  {frame.helpButton_, 1275, 14},    {frame.settingsButton_, 1242, 13},
                  {frame.shopButton_, 1209, 13}};
  for (const auto& e : expected) {
    ASSERT_NE(e.button, nullptr);
    EXPECT_EQ(e.button->GetX(), e.x);
    EXPECT_EQ(e.button->GetY(), e.y);
  }
  EXPECT_EQ(frame.settingsButton_->GetRight() + 3, frame.helpButton_->GetLeft());
  EXPECT_EQ(frame.shopButton_->GetRight() + 3, frame.settingsButton_->GetLeft());
  EXPECT_EQ(frame.helpButton_->GetRight() + 12, frame.minimizeButton_->GetLeft());
}

// A zero-sized surface changes nothing.
TEST(GameFrameLayout, ZeroSurfaceLeavesTheLayout) {
  FrameFixture f(MakeRect(0, 0, 1366, 728));
  TestFrame& frame = f.Start();
  const EngineRect before = FrameFixture::AreaOf(frame.GetMainGame());
  f.ResizeSurface(0, 600);
  EXPECT_EQ(FrameFixture::AreaOf(frame.GetMainGame()), before);
}

}  // namespace
}  // namespace gameframe
