// The framed panel: pieces found from the frame image's transparent hole,
// the frame stretched around any inner size, and the content and title
// placed over their pieces.

#include "engine/controls/CFramedPanel.h"
#include "engine/scene/CEngineSprite.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace controls_test {
namespace {

// The tests paint small frame images in flat colours, build a panel from them and compare the cut
// pieces, the sizes and the pixels with sums worked out by hand. Image and screen words here have
// red above blue, while kInside and GetPixelColour have blue above red, so one colour appears in
// two spellings. The placement tells the panel which part of the image to use, and the transparent
// middle decides where its borders lie. Panel draws one frame before it returns, so Shown can be
// used at once.
constexpr uint32_t kCorner = 0xFFFF0000, kEdge = 0xFF00FF00, kHole = 0x00FF00FF;
constexpr uint32_t kInside = 0xFF0000; // COLORREF blue

// A 30 x 30 frame at (offset, offset) of a larger image: 10-pixel corners
// and edges around a 10 x 10 transparent hole.
struct FrameImage : StripImage {
  // The surround is as transparent as the hole. With an offset of 5 the image is 40 x 40 and the
  // frame covers 5 to 34, so a cut that ignored the placement would pick up empty pixels.
  explicit FrameImage(int offset) : StripImage(30 + 2 * offset, 30 + 2 * offset, {kHole}) {
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) {
        // Middle in both directions is the hole, middle in one is an edge, and middle in neither
        // is a corner.
        const bool midX = x >= 10 && x < 20, midY = y >= 10 && y < 20;
        At(offset + x, offset + y) = midX && midY ? kHole : (midX || midY ? kEdge : kCorner);
      }
    }
    placement.sourceX = offset;
    placement.sourceY = offset;
    placement.width = 30;
    placement.height = 30;
  }
};

// The parameter is the frame's offset within its image. Only TEST_P tests have one; a TEST_F test
// on this class must not call GetParam.
class FramedPanelTest : public ControlsFixture, public ::testing::WithParamInterface<int> {
 protected:
  // A panel of inner size 100 x 50 centred at (400, 300).
  CFramedPanel* Panel(const FrameImage& frame) {
    auto* panel = Make<CFramedPanel>();
    panel->Create(&frame.placement, kInside, 100, 50);
    panel->SetPosition(400, 300);
    panel->Show();
    panel->Invalidate();
    Tick();
    return panel;
  }
};

TEST_P(FramedPanelTest, ThePiecesCutTheFrameAlongItsHole) {
  const int o = GetParam();
  FrameImage frame(o);
  CFramedPanel* panel = Panel(frame);
  // Piece 0 is the whole frame; 1 to 9 run row by row from the top left, which makes 5 the hole
  // and 9 the bottom-right corner.
  const FramePieces& s = panel->GetSourcePieces();
  EXPECT_EQ(s[0], MakeRect(o, o, o + 30, o + 30));
  EXPECT_EQ(s[5], MakeRect(o + 10, o + 10, o + 20, o + 20));
  EXPECT_EQ(s[1], MakeRect(o, o, o + 10, o + 10));
  EXPECT_EQ(s[6], MakeRect(o + 20, o + 10, o + 30, o + 20));
  EXPECT_EQ(s[9], MakeRect(o + 20, o + 20, o + 30, o + 30));
  const FramePieces& d = panel->GetDestinationPieces();
  // The borders keep their 10 pixels and only the middle grows: 10 + 100 + 10 by 10 + 50 + 10.
  EXPECT_EQ(d[0], MakeRect(0, 0, 120, 70));
  EXPECT_EQ(d[2], MakeRect(10, 0, 110, 10));
  EXPECT_EQ(d[9], MakeRect(110, 60, 120, 70));
  EXPECT_EQ(panel->GetContentRect(), MakeRect(10, 10, 110, 60));
}

INSTANTIATE_TEST_SUITE_P(Offsets, FramedPanelTest, ::testing::Values(0, 5));

TEST_P(FramedPanelTest, TheFrameIsDrawnStretchedAroundTheFilledInside) {
  FrameImage frame(GetParam());
  CFramedPanel* panel = Panel(frame);
  // The position is the centre: 400 - 120 / 2 = 340 and 300 - 70 / 2 = 265.
  EXPECT_EQ(panel->GetLeft(), 340);
  EXPECT_EQ(panel->GetTop(), 265);
  EXPECT_PRED2(Near, Shown(341, 266), kCorner);
  EXPECT_PRED2(Near, Shown(400, 266), kEdge);  // the top edge stretched to 100
  // The right border covers 450 to 459, and the bottom one, sampled next, 325 to 334.
  EXPECT_PRED2(Near, Shown(458, 300), kEdge);
  EXPECT_PRED2(Near, Shown(458, 333), kCorner);
  // The blue of kInside as a screen word.
  EXPECT_PRED2(Near, Shown(400, 300), 0xFF0000FFu);
}

TEST_F(FramedPanelTest, TheContentSurfaceCoversTheInsideThroughResizes) {
  FrameImage frame(0);
  CFramedPanel* panel = Panel(frame);
  CEngineSprite* content = panel->GetContentSurface();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->GetWidth(), 100);
  EXPECT_EQ(content->GetHeight(), 50);
  EXPECT_EQ(content->GetX(), 400);
  EXPECT_EQ(content->GetY(), 300);
  EXPECT_GT(content->GetZ(), panel->GetFrameSurface()->GetZ());
  // The size given is the inner one, so the outer width is 50 + 20 = 70.
  panel->SetFrameSize(50, 20);
  EXPECT_EQ(panel->GetWidth(), 70);
  EXPECT_EQ(content->GetCanvasWidth(), 50);
  EXPECT_EQ(content->GetLeft(), panel->GetLeft() + 10);
  EXPECT_EQ(content->GetTop(), panel->GetTop() + 10);
  panel->Move(30, 0);
  EXPECT_EQ(content->GetLeft(), panel->GetLeft() + 10);
}

TEST_F(FramedPanelTest, SetContentReleasesTheOldContentAndTakesTheNew) {
  FrameImage frame(0);
  CFramedPanel* panel = Panel(frame);
  // Kept as a number because the old surface may not be touched once SetContent has released it.
  const uint32_t oldId = panel->GetContentSurface()->GetId();
  CEngineSprite* mine = owner->CreateSprite(100, 50, 0x00FF00);
  panel->SetContent(mine);
  EXPECT_EQ(panel->GetContentSurface(), mine);
  EXPECT_TRUE(mine->IsShown());
  // The lookup waits some frames, so the release need not finish within SetContent itself.
  RunFor(100);
  EXPECT_EQ(objects->FindObject(oldId), nullptr);
  // The surface handed in must be resized and placed just as the panel's own was.
  panel->SetFrameSize(80, 40);
  EXPECT_EQ(mine->GetCanvasWidth(), 80);
  EXPECT_EQ(mine->GetLeft(), panel->GetLeft() + 10);
}

TEST_F(FramedPanelTest, ANewFrameKeepsTheOuterSizeAndTheTitleSitsOnTheTopEdge) {
  FrameImage frame(0);
  CFramedPanel* panel = Panel(frame);
  panel->SetTitle("title");
  FrameImage offset(5);
  panel->LoadFrame(&offset.placement);
  EXPECT_EQ(panel->GetWidth(), 120);
  EXPECT_EQ(panel->GetHeight(), 70);
  Tick();
  // This pixel would come from the empty surround if the new frame's offset were ignored.
  EXPECT_PRED2(Near, Shown(341, 266), kCorner);
}

// Borders of four different widths: left 6, top 24, right 12, bottom 10,
// around a transparent hole, in a 40 x 58 image.
struct UnevenFrame : StripImage {
  UnevenFrame() : StripImage(40, 58, {kCorner}) {
    for (int y = 0; y < 58; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool midX = x >= 6 && x < 28, midY = y >= 24 && y < 48;
        At(x, y) = midX && midY ? kHole : (midX || midY ? kEdge : kCorner);
      }
    }
  }
};

// Opens the title surface to the test, which reads its pixels.
class TitledPanel : public CFramedPanel {
 public:
  CEngineSprite* Title() const { return titleSurface_; }
};

TEST_F(FramedPanelTest, UnevenBordersKeepTheirOwnSizesAndTheTitleIsDrawnAtItsPlace) {
  UnevenFrame frame;
  auto* panel = Make<TitledPanel>();
  panel->Create(&frame.placement, kInside, 100, 50);
  const FramePieces& d = panel->GetDestinationPieces();
  EXPECT_EQ(d[0], MakeRect(0, 0, 118, 84));  // 6 + 100 + 12 by 24 + 50 + 10
  EXPECT_EQ(d[3], MakeRect(106, 0, 118, 24));
  EXPECT_EQ(d[6], MakeRect(106, 24, 118, 74));
  EXPECT_EQ(d[7], MakeRect(0, 74, 6, 84));
  EXPECT_EQ(d[9], MakeRect(106, 74, 118, 84));
  EXPECT_EQ(panel->GetContentRect(), MakeRect(6, 24, 106, 74));
  const CEngineSprite* surface = panel->GetFrameSurface();
  EXPECT_EQ(surface->GetPixelColour(110, 80), 0x0000FFu);  // bottom-right corner
  EXPECT_EQ(surface->GetPixelColour(100, 80), 0x00FF00u);  // bottom edge
  EXPECT_EQ(surface->GetPixelColour(110, 70), 0x00FF00u);  // right edge

  // The base title: size 14 at (7, 5) of the 100 x 24 strip over the top edge.
  CEngineSprite* title = panel->Title();
  title->SetTextColour(0xFFFFFF, 1.0);
  panel->SetTitle("Title");
  ASSERT_EQ(title->GetCanvasWidth(), 100);
  ASSERT_EQ(title->GetCanvasHeight(), 24);
  // A reference strip of the same size and background with the text drawn directly; the title must
  // match it pixel for pixel.
  CEngineSprite* probe = owner->CreateSprite(100, 24, 0xFF00FF);
  probe->SetTextColour(0xFFFFFF, 1.0);
  probe->SetFont(14, 400, "宋体");
  probe->DrawText(7, 5, "Title");
  int inked = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 100; ++x) {
      EXPECT_EQ(title->GetPixelColour(x, y), probe->GetPixelColour(x, y)) << x << ", " << y;
      // Counts pixels that differ from the corner, since two blank strips would match as well.
      inked += probe->GetPixelColour(x, y) != probe->GetPixelColour(0, 0) ? 1 : 0;
    }
  }
  EXPECT_GT(inked, 0);
}

TEST_F(FramedPanelTest, AFrameWithoutAHoleStillMakesAPanel) {
  StripImage solid(30, 30, {kEdge});
  auto* panel = Make<CFramedPanel>();
  panel->Create(&solid.placement, kInside, 40, 20);
  EXPECT_EQ(panel->GetContentRect().right - panel->GetContentRect().left, 40);
  // Without a hole the borders still add up to the image's 30 pixels, so the width is 40 + 30.
  EXPECT_EQ(panel->GetWidth(), 70);
  // A negative inner size counts as zero, leaving only the borders.
  panel->SetFrameSize(-5, -5);
  EXPECT_EQ(panel->GetWidth(), 30);
}

}  // namespace
}  // namespace controls_test
