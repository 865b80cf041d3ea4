// Image-font text and the number display: widths from cells, glyph sizes and
// spacing, alignment to the anchor, and rolling toward a target on a task.

#include <random>

#include "engine/controls/CImageFontText.h"
#include "engine/scene/CEngineSprite.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace controls_test {
namespace {

constexpr uint32_t kRolled = 73001;

// Digit d is filled with 0xFF0000xx where xx = 10 * (d + 1).
std::vector<uint32_t> DigitColours() {
  std::vector<uint32_t> colours;
  for (uint32_t d = 0; d < 10; ++d) colours.push_back(0xFF000000u + 10 * (d + 1));
  return colours;
}

class NumberDisplayTest : public ControlsFixture {
 protected:
  NumberDisplayTest() { AddImage("digits", digits); }
  CNumberDisplay* Display(uint32_t flags) {
    auto* d = Make<CNumberDisplay>();
    d->CreateDigits("digits", flags);
    d->SetPosition(400, 100);
    d->Show();
    return d;
  }
  StripImage digits{12, 16, DigitColours()};
};

struct WidthCase {
  int32_t spacing;
  int32_t value;
  double width;
};

class NumberWidthTest : public NumberDisplayTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(NumberWidthTest, DigitsAreHalfCellsApartByHalfTheSpacing) {
  CNumberDisplay* d = Display(IMAGE_TEXT_ALIGN_CENTRE);
  d->SetCharSpacing(GetParam().spacing);
  d->SetValue(GetParam().value);
  EXPECT_EQ(d->GetTextSurface()->GetWidth(), GetParam().width);
  EXPECT_EQ(d->GetTextSurface()->GetHeight(), 16);
}

INSTANTIATE_TEST_SUITE_P(Spacing, NumberWidthTest,
                         ::testing::Values(WidthCase{0, 123, 36}, WidthCase{4, 123, 40}, WidthCase{5, 123, 40},
                                           WidthCase{0, 7, 12}, WidthCase{2, -45, 38}));

TEST_F(NumberDisplayTest, DigitsAreDrawnFromTheirFramesAndAMissingGlyphLeavesAGap) {
  CNumberDisplay* d = Display(IMAGE_TEXT_ALIGN_LEFT);
  d->SetValue(-12);  // no glyph for '-'
  d->Invalidate();
  Tick();
  EXPECT_EQ(d->GetTextSurface()->GetLeft(), 400);
  EXPECT_EQ(Shown(405, 100), kBackdrop);
  EXPECT_PRED2(Near, Shown(417, 100), 0xFF000014u);  // '1'
  EXPECT_PRED2(Near, Shown(429, 100), 0xFF00001Eu);  // '2'
}

// Digits are 12-pixel half cells of a 24-pixel cell: "12" counts 2 x 24 = 48
// toward the start, a quarter of it when centred, half when it ends at x.
TEST_F(NumberDisplayTest, DrawnTextStartsAtItsAnchorOrCentresOrEndsThere) {
  CNumberDisplay* d = Display(IMAGE_TEXT_ALIGN_LEFT);
  for (const auto& [alignment, start] : std::vector<std::pair<int32_t, int>>{
           {IMAGE_TEXT_DRAW_LEFT, 100}, {IMAGE_TEXT_DRAW_CENTRE, 100 - 48 / 4}, {0, 100 - 48 / 2}}) {
    CEngineSprite* surface = owner->CreateSprite(200, 16, 0xFF00FF);
    d->DrawTextTo(surface, 100.0, 0.0, "12", alignment);
    EXPECT_NE(surface->GetPixelColour(start - 1, 8), 0x140000u) << alignment;  // nothing before it
    EXPECT_EQ(surface->GetPixelColour(start, 8), 0x140000u) << alignment;       // '1'
    EXPECT_EQ(surface->GetPixelColour(start + 12, 8), 0x1E0000u) << alignment;  // '2'
  }
}

TEST_F(NumberDisplayTest, AlignmentKeepsTheEdgeOnTheAnchorThroughMoves) {
  CNumberDisplay* right = Display(IMAGE_TEXT_ALIGN_RIGHT);
  right->SetValue(5);
  EXPECT_EQ(right->GetTextSurface()->GetRight(), 400);
  right->SetValue(5000);
  EXPECT_EQ(right->GetTextSurface()->GetRight(), 400);
  right->Move(10, 5);
  EXPECT_EQ(right->GetTextSurface()->GetRight(), 410);
  right->SetPosition(300, 50);
  EXPECT_EQ(right->GetTextSurface()->GetRight(), 300);
  EXPECT_EQ(right->GetTextSurface()->GetY(), 50);
  CNumberDisplay* centred = Display(0);
  centred->SetValue(123);
  EXPECT_EQ(centred->GetTextSurface()->GetX(), 400);
}

TEST_F(NumberDisplayTest, TheSuffixShowsFromTheNextRefresh) {
  CNumberDisplay* d = Display(IMAGE_TEXT_ALIGN_LEFT);
  d->SetValue(12);
  d->SetSuffix("00");
  EXPECT_EQ(d->GetTextSurface()->GetWidth(), 24);
  d->AddValue(1);
  EXPECT_EQ(d->GetTextSurface()->GetWidth(), 48);  // "1300"
  d->ClearSuffix();
  EXPECT_EQ(d->GetTextSurface()->GetWidth(), 24);
}

TEST_F(NumberDisplayTest, GlyphSizedTextMeasuresMissingGlyphsByFullSpacing) {
  auto* text = Make<CImageFontText>();
  text->Create(20, 16, IMAGE_TEXT_GLYPH_SIZE | IMAGE_TEXT_ALIGN_LEFT);
  text->LoadGlyphStrip("01", "digits");
  text->SetCharSpacing(4);
  text->DrawText("0x1");  // 12 + 4 + 10 (half a cell for 'x') + 4 + 12
  EXPECT_EQ(text->GetTextSurface()->GetWidth(), 42);
  EXPECT_EQ(text->FindGlyph('1')->frame, 1);
  EXPECT_EQ(text->FindGlyph('2'), nullptr);
}

TEST_F(NumberDisplayTest, AStripBuildsGlyphsForDoubleByteCharactersToo) {
  auto* text = Make<CImageFontText>();
  text->Create(24, 16, 0);
  text->LoadGlyphStrip("0万1", "digits");
  EXPECT_EQ(text->FindGlyph('0')->width, 6);
  EXPECT_EQ(text->FindGlyph('1')->frame, 2);
  const auto* wan = reinterpret_cast<const unsigned char*>("万");
  const ImagePlacement* glyph = text->FindGlyph((wan[0] << 8) + wan[1]);
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->width, 12);
  text->DrawText("1万1");
  EXPECT_EQ(text->GetTextSurface()->GetWidth(), 48);
  text->LoadGlyphStrip("01", "no such image");
  EXPECT_EQ(text->FindGlyph('1')->frame, 2);
}

// A display that draws its whole text at every refresh: the plain way the
// number display's redraw of the changed cells alone must match.
class WholeRedrawDisplay : public CNumberDisplay {
 public:
  void Refresh() override {
    ForgetShownText();
    CNumberDisplay::Refresh();
  }
};

// Digits of random colours and alphas, the key colour among them, and of an
// odd width: blends onto what a clear leaves are told apart.
class CellRedrawTest : public NumberDisplayTest {
 protected:
  CellRedrawTest() {
    std::mt19937 random(7);
    for (uint32_t& pixel : softDigits.pixels) {
      pixel = random() % 5 == 0 ? 0x00FF00FFu : static_cast<uint32_t>(random());
    }
    AddImage("soft digits", softDigits);
  }
  StripImage softDigits{9, 14, std::vector<uint32_t>(10)};
};

// Random runs of values, suffixes, spacings, background colours and drawing
// on the surface by others: each display's surface (canvas pixels, size and
// place) always equals that of one that draws its whole text every time.
TEST_F(CellRedrawTest, ChangedCellsDrawnAloneLeaveTheSurfaceAsAWholeRedraw) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    const uint32_t flags = (random() % 2 != 0 ? IMAGE_TEXT_ALIGN_LEFT : IMAGE_TEXT_ALIGN_RIGHT) |
                           (random() % 6 == 0 ? IMAGE_TEXT_GLYPH_SIZE : 0);
    CNumberDisplay* cells = Make<CNumberDisplay>();
    CNumberDisplay* whole = Make<WholeRedrawDisplay>();
    for (CNumberDisplay* d : {cells, whole}) {
      d->CreateDigits("soft digits", flags);
      d->SetPosition(300, 200);
    }
    for (int step = 0; step < 80; ++step) {
      const uint32_t op = random() % 24;
      const auto value = static_cast<int32_t>(random() % 4 == 0 ? random() % 2000 : random() % 30) - 5;
      const auto spacing = static_cast<int32_t>(random() % 9) - 3;
      const uint32_t colour = random() % 2 != 0 ? SPRITE_DEFAULT_COLOUR_KEY : 0x336699u;
      const auto x = static_cast<int32_t>(random() % 40), y = static_cast<int32_t>(random() % 14);
      const char* suffix = random() % 2 != 0 ? "5" : "x";
      for (CNumberDisplay* d : {cells, whole}) {
        switch (op) {
          case 0: d->SetCharSpacing(spacing); break;
          case 1: d->SetSuffix(suffix); break;
          case 2: d->ClearSuffix(); break;
          case 3: d->GetTextSurface()->SetBackgroundColour(colour); break;
          case 4: d->GetTextSurface()->SetPixel(x, y, 0x123456u); break;
          case 5: d->AddValue(1); break;
          case 6: d->AddValue(-1); break;
          default: d->SetValue(value); break;
        }
      }
      // Read through the const side: asking for the pixels to change would count as a change.
      const CEngineSprite* a = cells->GetTextSurface();
      const CEngineSprite* b = whole->GetTextSurface();
      ASSERT_EQ(a->GetCanvasWidth(), b->GetCanvasWidth()) << seed << " " << step;
      ASSERT_EQ(a->GetCanvasHeight(), b->GetCanvasHeight()) << seed << " " << step;
      ASSERT_TRUE(std::equal(a->GetPixels(), a->GetPixels() + size_t(a->GetCanvasWidth()) * a->GetCanvasHeight(),
                             b->GetPixels()))
          << seed << " " << step << " op " << op;
      ASSERT_EQ(a->GetWidth(), b->GetWidth()) << seed << " " << step;
      ASSERT_EQ(a->GetX(), b->GetX()) << seed << " " << step;
    }
  }
}

struct RollCase {
  int32_t from, target, step;
  uint32_t interval;
  std::vector<int32_t> shown;  // one value per step
};

class NumberRollTest : public NumberDisplayTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(NumberRollTest, RollingStepsTowardTheTargetAndReportsTheEnd) {
  const RollCase& c = GetParam();
  CNumberDisplay* d = Display(0);
  d->SetValue(c.from);
  const EngineEvent done{owner->GetId(), kRolled, 0, 0};
  EXPECT_NE(d->RollTo(c.target, c.step, c.interval, &done), 0u);
  const uint32_t interval = c.interval == 0 ? 30 : c.interval;
  std::vector<int32_t> shown;
  for (int i = 0; i < 40 && owner->got.empty(); ++i) {
    const int32_t before = d->GetValue();
    RunFor(interval);
    if (d->GetValue() != before || owner->Count(kRolled) != 0) shown.push_back(d->GetValue());
  }
  EXPECT_EQ(shown, c.shown);
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{kRolled}));
}

INSTANTIATE_TEST_SUITE_P(
    Rolls, NumberRollTest,
    ::testing::Values(RollCase{80, 100, 7, 0, {87, 94, 100}}, RollCase{10, 0, -5, 0, {5, 0}},
                      RollCase{3, 6, 0, 50, {4, 5, 6}}, RollCase{42, 42, 3, 0, {42}}));

TEST_F(NumberDisplayTest, StoppingARollDeliversNoCompletion) {
  CNumberDisplay* d = Display(0);
  const EngineEvent done{owner->GetId(), kRolled, 0, 0};
  d->RollTo(100, 1, 0, &done);
  RunFor(100);
  d->StopRolling();
  const int32_t stopped = d->GetValue();
  RunFor(200);
  EXPECT_EQ(d->GetValue(), stopped);
  EXPECT_LT(stopped, 10);
  EXPECT_TRUE(owner->got.empty());
}

}  // namespace
}  // namespace controls_test
