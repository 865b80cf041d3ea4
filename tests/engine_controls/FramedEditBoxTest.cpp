// The framed edit box: grey hint text, black focused text selected whole,
// and typed text that survives the colour changes exactly.

#include <memory>
#include <string>

#include "engine/controls/CFramedEditBox.h"
#include "engine/core/InputState.h"
#include "engine/scene/CEngineSprite.h"
#include "tests/engine_controls/RichTextFixture.h"

namespace controls_test {
namespace {

// These tests put text into a framed box as a hint or as plain text, then switch the focus and
// mouse state and read back text, colours, scroll position and background pixels. Each change of
// focus colour writes the text again, so the same content has to come through several rewrites.
// Focus only delivers the focus event to the box, while TakeFocus moves the real focus. Text frees
// the array that GetText hands over once it has copied it.
class FramedEditBoxTest : public RichTextFixture {
 protected:
  // The false passed to Create makes a single-line box; the test that needs several lines passes
  // true and builds its own.
  CFramedEditBox* Framed() {
    auto* box = Make<CFramedEditBox>();
    box->Create(120, 26, false);
    box->SetPosition(400, 300);
    box->Show();
    return box;
  }
  static void Focus(CFramedEditBox* box, bool gained) {
    EngineEvent ev{box->GetId(), gained ? EVENT_FOCUS_GAINED : EVENT_FOCUS_LOST, 0, 0};
    box->HandleEvent(&ev);
  }
  static std::string Text(const CFramedEditBox* box) {
    std::unique_ptr<char[]> text(box->GetText());
    return text.get();
  }
};

TEST_F(FramedEditBoxTest, TheHintIsGreyAndTurnsBlackAndSelectedOnFocus) {
  CFramedEditBox* box = Framed();
  EXPECT_EQ(box->GetType(), OBJECT_TYPE_FRAMED_EDIT);
  box->SetHint("name");
  EXPECT_EQ(box->GetFirstRun()->colour, 0xC3C3C3u);
  Focus(box, true);
  EXPECT_EQ(Text(box), "name");
  EXPECT_EQ(box->GetFirstRun()->colour, 0x000000u);
  // The selection starts at the first run, so the next typed text replaces the hint.
  EXPECT_EQ(box->GetSelectionStart(), box->GetFirstRun());
}

TEST_F(FramedEditBoxTest, AHintKeepsTheColourItsMarkupNamesWhenTheBoxTakesTheFocus) {
  CFramedEditBox* box = Framed();
  box->SetHint("<c=255>name");
  // Colours here keep red in the low byte, so the 255 in the markup is 0x0000FF.
  EXPECT_EQ(box->GetFirstRun()->colour, 0x0000FFu);
  box->TakeFocus();  // the focus colour rewrites the hint as it was given
  Tick();
  EXPECT_EQ(Text(box), "name");
  EXPECT_EQ(box->GetFirstRun()->colour, 0x0000FFu);
  Focus(box, false);
  EXPECT_EQ(box->GetFirstRun()->colour, 0x0000FFu);
  Focus(box, true);
  box->AppendPlainText("s");  // typed over the selected hint; plain text from now on
  Focus(box, false);
  // The appended "s" replaced the selected hint; otherwise this would read "names". The markup
  // colour goes with the hint, so the grey of an unfocused box applies again.
  EXPECT_EQ(Text(box), "s");
  EXPECT_EQ(box->GetFirstRun()->colour, 0xC3C3C3u);
}

TEST_F(FramedEditBoxTest, OnlyTheFocusedBoxFollowsTheEndOfItsText) {
  auto* box = Make<CFramedEditBox>();
  box->Create(120, 40, true);  // multi-line, a view 34 high
  box->SetPosition(400, 300);
  box->Show();
  // Six lines are taller than the 34-pixel view, so following the end has to scroll.
  box->SetHint("1\n2\n3\n4\n5\n6");
  Focus(box, false);
  EXPECT_EQ(box->GetScrollY(), 0);
  Focus(box, true);
  EXPECT_GT(box->GetScrollY(), 0);
  Focus(box, false);  // the text is written again without following
  EXPECT_EQ(box->GetScrollY(), 0);
}

TEST_F(FramedEditBoxTest, TypedTextSurvivesColourChangesExactly) {
  CFramedEditBox* box = Framed();
  box->SetHint("");
  Focus(box, true);
  // Pieces that look like markup, an empty tag and a doubled mark at the end: any of them would be
  // lost or altered if a rewrite parsed the text.
  const std::string typed = "a#rb<c=255>c<>d##";
  box->AppendPlainText(typed.c_str());
  Focus(box, false);
  EXPECT_EQ(Text(box), typed);
  EXPECT_EQ(box->GetFirstRun()->colour, 0xC3C3C3u);
  Focus(box, true);
  EXPECT_EQ(Text(box), typed);
  for (const RunView& r : Runs(box)) EXPECT_EQ(r.colour, 0x000000u) << r.text;
}

TEST_F(FramedEditBoxTest, TheFrameFollowsTheMouseUnlessItIsTransparent) {
  CFramedEditBox* box = Framed();
  CEngineSprite* field = box->GetBackground();
  EXPECT_EQ(field->GetPixelColour(0, 0) & 0xFFFFFF, 0x000000u);
  EngineEvent enter{box->GetId(), EVENT_MOUSE_ENTER, 0, 0};
  box->HandleEvent(&enter);
  EXPECT_EQ(field->GetPixelColour(0, 0) & 0xFFFFFF, 0xFF0000u);
  // Only the border changes colour under the mouse; a pixel inside the field stays white.
  EXPECT_EQ(field->GetPixelColour(5, 5) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(FramedEditBoxTest, WithABackgroundImageNoFrameIsEverDrawn) {
  StripImage field(120, 26, {0xFF203040});
  AddImage("field", field);
  CFramedEditBox* box = Framed();
  box->SetBackgroundImage("field");
  CEngineSprite* back = box->GetBackground();
  // The image word has red above blue and GetPixelColour returns them the other way round, so
  // 0x203040 reads as 0x403020.
  EXPECT_EQ(back->GetPixelColour(0, 0) & 0xFFFFFF, 0x403020u);
  EngineEvent enter{box->GetId(), EVENT_MOUSE_ENTER, 0, 0};
  box->HandleEvent(&enter);
  EXPECT_EQ(back->GetPixelColour(0, 0) & 0xFFFFFF, 0x403020u);
  EngineEvent leave{box->GetId(), EVENT_MOUSE_LEAVE, 0, 0};
  box->HandleEvent(&leave);
  EXPECT_EQ(back->GetPixelColour(0, 0) & 0xFFFFFF, 0x403020u);
}

}  // namespace
}  // namespace controls_test
