// Selection, copying and pasting through the clipboard (the in-process one
// of headless runs), link hovering and clicking with real mouse input, the
// caret, and text blocks handed over in events.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/controls/CHyperlink.h"
#include "engine/controls/CInlineElement.h"
#include "engine/core/InputState.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/BrowserLauncher.h"
#include "platform/Clipboard.h"
#include "platform/WinMessages.h"
#include "tests/engine_controls/RichTextFixture.h"

namespace controls_test {
namespace {

constexpr uint32_t kSelectable = RTB_FLAG_SELECTABLE;
// The text surface of a 200 x 100 box centred at (400, 300) starts here.
constexpr int kLeft = 300, kTop = 250;

class RichTextInteractionTest : public RichTextFixture {
 protected:
  RichTextInteractionTest() : pic(16, 10, {0xFF112233}) {
    AddImage("pic", pic);
    platform::SetClipboardText("");
  }
  static std::string Clip() { return platform::GetClipboardText().value_or(""); }
  StripImage pic;
};

TEST_F(RichTextInteractionTest, SelectAllCopiesTheTextWithObjectsByTheirTextForms) {
  CRichTextBox* box = Box(200, 100, kSelectable);
  box->AppendText("a<z=pic>\xd6\xd0\nb");
  box->SelectAll();
  EXPECT_EQ(box->GetSelectionStart(), box->GetFirstRun());
  box->CopySelection();
  EXPECT_EQ(Clip(), "a[图片]\xd6\xd0\nb");
}

// The selection's inverting sprite shows only while something is selected:
// not at first, with the box hidden and shown again only if it showed.
TEST_F(RichTextInteractionTest, TheSelectionShowsOnlyWhileSomethingIsSelected) {
  CRichTextBox* box = Box(200, 100, kSelectable);
  box->AppendText("hello world");
  box->Show();
  CEngineSprite* selection = box->GetSelectionSurface();
  ASSERT_NE(selection, nullptr);
  EXPECT_FALSE(selection->IsShown());
  box->SelectAll();
  EXPECT_TRUE(selection->IsShown());
  box->Hide();
  EXPECT_FALSE(selection->IsShown());
  box->Show();
  EXPECT_TRUE(selection->IsShown());
  box->ClearSelection();
  EXPECT_FALSE(selection->IsShown());
  box->Hide();
  box->Show();
  EXPECT_FALSE(selection->IsShown());
}

TEST_F(RichTextInteractionTest, DraggingSelectsFromTheAnchorToThePointer) {
  CRichTextBox* box = Box(200, 100, kSelectable);
  box->AppendText("hello world");
  // Press on the left half of 'e' (x 6..11), drag to the right half of 'o' (x 24..29).
  box->OnMouseDown(kLeft + 7, kTop + 3);
  box->OnMouseDrag(kLeft + 28, kTop + 3);
  box->OnMouseUp(kLeft + 28, kTop + 3);
  EXPECT_EQ(box->TextOfRuns(box->GetSelectionStart(), box->GetSelectionEnd()), "ello");
  box->CopySelection();
  EXPECT_EQ(Clip(), "ello");
  // Dragging backwards selects the same range.
  box->OnMouseDown(kLeft + 28, kTop + 3);
  box->OnMouseDrag(kLeft + 7, kTop + 3);
  EXPECT_EQ(box->TextOfRuns(box->GetSelectionStart(), box->GetSelectionEnd()), "ello");
}

TEST_F(RichTextInteractionTest, DoubleClicksSelectAWordOrOneChineseCharacter) {
  CRichTextBox* box = Box(200, 100, kSelectable);
  box->AppendText("one two\xd6\xd0\xce\xc4 three");
  box->OnDoubleClick(kLeft + 26, kTop + 3);  // inside "two..."
  EXPECT_EQ(box->TextOfRuns(box->GetSelectionStart(), box->GetSelectionEnd()), "two\xd6\xd0\xce\xc4");
  box->ClearSelection();
  box->OnMouseDown(kLeft + 45, kTop + 3);  // the anchor before the Chinese characters (x 42..53)
  box->OnMouseUp(kLeft + 45, kTop + 3);
  box->OnDoubleClick(kLeft + 45, kTop + 3);
  EXPECT_EQ(box->TextOfRuns(box->GetSelectionStart(), box->GetSelectionEnd()), "\xd6\xd0");
  box->OnDoubleClick(kLeft + 80, kTop + 3);  // the last word runs to the end
  EXPECT_EQ(box->TextOfRuns(box->GetSelectionStart(), box->GetSelectionEnd()), "three");
}

TEST_F(RichTextInteractionTest, PasswordBoxesCopyNothing) {
  CRichTextBox* box = Box(200, 100, kSelectable | RTB_FLAG_PASSWORD);
  box->AppendText("secret");
  box->SelectAll();
  box->CopySelection();
  EXPECT_EQ(Clip(), "");
}

TEST_F(RichTextInteractionTest, CtrlCCopiesTheSelectionButNotWhileDragging) {
  CRichTextBox* box = Box(200, 100, kSelectable);
  box->AppendText("hello");
  auto pressC = [box](uint32_t stateBits) {
    InputState state;
    state.keyDown = 'C';
    state.state = stateBits;
    EngineEvent ev{box->GetId(), EVENT_KEY_DOWN, 0, reinterpret_cast<uintptr_t>(&state)};
    box->HandleEvent(&ev);
  };
  box->SelectAll();
  pressC(0);
  EXPECT_EQ(Clip(), "");  // C alone
  box->OnMouseDown(kLeft + 7, kTop + 3);
  box->OnMouseDrag(kLeft + 28, kTop + 3);
  pressC(INPUT_STATE_CONTROL);
  EXPECT_EQ(Clip(), "");  // the button is still down
  box->OnMouseUp(kLeft + 28, kTop + 3);
  pressC(INPUT_STATE_CONTROL);
  EXPECT_EQ(Clip(), "ello");
}

TEST_F(RichTextInteractionTest, AHideOnBlurBoxHidesWhenTheFocusGoesElsewhere) {
  CRichTextBox* hiding = Box(200, 100, kSelectable | RTB_FLAG_HIDE_ON_BLUR);
  CRichTextBox* staying = Box(200, 100, kSelectable);
  CRichTextBox* other = Box(200, 100, kSelectable);
  for (CRichTextBox* box : {hiding, staying, other}) box->Show();
  for (CRichTextBox* box : {hiding, staying}) {
    owner->SetFocus(box->GetId());
    Tick();
    owner->SetFocus(other->GetId());
    Tick();
  }
  EXPECT_FALSE(hiding->IsShown());
  EXPECT_TRUE(staying->IsShown());
}

TEST_F(RichTextInteractionTest, ADraggableBoxMovesWithItsText) {
  CRichTextBox* box = Box(200, 100);
  box->Show();
  box->SetDraggable(true);
  box->AppendText("drag me");
  RunFor(30);
  Press(kLeft + 10, kTop + 5);
  input->OnMouseMove(kLeft + 40, kTop + 25, platform::MK_LBUTTON);
  Tick();
  Release(kLeft + 40, kTop + 25);
  EXPECT_EQ(box->GetX(), 430);
  EXPECT_EQ(box->GetY(), 320);
}

TEST_F(RichTextInteractionTest, PastedTextStaysLiteral) {
  CRichTextBox* box = Box(200, 100, kSelectable | RTB_FLAG_CARET | RTB_FLAG_LINKS);
  ASSERT_TRUE(platform::SetClipboardText("<c=255>a#rb<url=http://x>\r\n\xd6\xd0"));
  box->PasteClipboard();
  EXPECT_EQ(box->TextOfRuns(box->GetFirstRun(), nullptr), "<c=255>a#rb<url=http://x>\n\xd6\xd0");
  for (const RunView& r : Runs(box)) EXPECT_EQ(r.colour, kPlain) << r.text;
  Tick();
  EXPECT_EQ(box->FindLinkOfRun(box->GetFirstRun()), nullptr);
}

TEST_F(RichTextInteractionTest, PastingReplacesTheSelectionAtTheCaret) {
  CRichTextBox* box = Box(200, 100, kSelectable | RTB_FLAG_CARET);
  box->AppendText("abcd");
  const auto runs = List(box);
  box->SelectRange(runs[1], runs[3]);
  ASSERT_TRUE(platform::SetClipboardText("XY"));
  box->PasteClipboard();
  EXPECT_EQ(box->TextOfRuns(box->GetFirstRun(), nullptr), "aXYd");
  EXPECT_EQ(box->GetSelectionStart(), nullptr);
}

// A paste is cut, on a whole character, to the runs a box still takes from pastes: pasting what
// was copied from the box again and again cannot grow it without end.
TEST_F(RichTextInteractionTest, APasteIsCutToWhatTheBoxHolds) {
  constexpr size_t kMost = size_t(RTB_MAX_APPEND_RUNS);
  std::string pairs;
  for (size_t i = 0; i < kMost; ++i) pairs += "\xd6\xd0";
  const struct {
    size_t typed;
    std::string clipboard;
    std::string pasted;
  } cases[] = {
      {0, "a" + pairs, "a" + pairs.substr(0, kMost - 2)},  // the pair that would pass the end stays out
      {kMost - 4, std::string(10, 'y'), "yyyy"},
      {kMost, "zz", ""},
  };
  for (const auto& c : cases) {
    CRichTextBox* box = Box(200, 100, kSelectable | RTB_FLAG_CARET);
    const std::string typed(c.typed, 'x');
    box->AppendPlainText(typed.c_str());
    ASSERT_TRUE(platform::SetClipboardText(c.clipboard));
    box->PasteClipboard();
    EXPECT_EQ(box->TextOfRuns(box->GetFirstRun(), nullptr), typed + c.pasted) << c.typed;
  }
}

TEST_F(RichTextInteractionTest, TheClipboardKeepsGbkTextAndRefusesBrokenText) {
  ASSERT_TRUE(platform::SetClipboardText("\xd6\xd0\xce\xc4 ok"));
  EXPECT_EQ(platform::GetClipboardText(), std::optional<std::string>("\xd6\xd0\xce\xc4 ok"));
  EXPECT_FALSE(platform::SetClipboardText("\xd6"));
}

TEST_F(RichTextInteractionTest, TheCaretStandsBeforeThePressedCharacterHalf) {
  CRichTextBox* box = Box(200, 100, kSelectable | RTB_FLAG_CARET);
  box->AppendText("abc");
  const auto runs = List(box);
  box->OnMouseDown(kLeft + 7, kTop + 3);
  EXPECT_EQ(box->GetCaretRun(), runs[1]);
  box->OnMouseDown(kLeft + 10, kTop + 3);
  EXPECT_EQ(box->GetCaretRun(), runs[2]);
  ASSERT_NE(box->GetCaret(), nullptr);
  EXPECT_TRUE(box->GetCaret()->IsShown());
  EXPECT_EQ(static_cast<int>(box->GetCaret()->GetLeft()), kLeft + 12);
  EXPECT_EQ(static_cast<int>(box->GetCaret()->GetHeight()), 12);
}

TEST_F(RichTextInteractionTest, MovingOverALinkAndPressingItOpensItsAddress) {
  std::vector<std::string> opened;
  platform::SetBrowserStarter([&](const std::string&, const std::string& a) {
    opened.push_back(a);
    return true;
  });
  CRichTextBox* box = Box(200, 100, kSelectable | RTB_FLAG_LINKS);
  box->Show();
  box->AppendText("go <url_text=https://example.org/x y,here> now");
  RunFor(60);
  MoveTo(kLeft + 20, kTop + 5);
  Press(kLeft + 20, kTop + 5);
  Release(kLeft + 20, kTop + 5);
  RunFor(30);
  platform::SetBrowserStarter(nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/x y"});
}

// Derived boxes (the game's chat) act on points sent to the box and redraw
// in their own way.
class DerivedBox : public CRichTextBox {
 public:
  void OnPointCommand(int32_t x, int32_t y) override { points.emplace_back(x, y); }
  void Refresh(int32_t) override { ++refreshes; }
  std::vector<std::pair<int32_t, int32_t>> points;
  int refreshes = 0;
};

TEST_F(RichTextInteractionTest, ADerivedBoxReceivesPointCommandsAndItsOwnRefresh) {
  auto* box = Make<DerivedBox>();
  box->Create(100, 50, 0, 0);
  const int32_t point[2] = {17, -4};
  EngineEvent ev{box->GetId(), CMD_POINT, 0, reinterpret_cast<uintptr_t>(point)};
  EXPECT_EQ(box->HandleEvent(&ev), 1);
  EXPECT_EQ(box->points, (std::vector<std::pair<int32_t, int32_t>>{{17, -4}}));
  CRichTextBox* base = box;
  base->Refresh(0);
  EXPECT_EQ(box->refreshes, 1);
}

TEST_F(RichTextInteractionTest, DraggingOntoTheViewsEdgesScrollsTheText) {
  CRichTextBox* box = Box(200, 100, kSelectable);  // the view from (300, 250) to (500, 350)
  box->SetFontSize(14);
  for (int i = 0; i < 20; ++i) box->AppendText("line\n");
  box->OnMouseDown(kLeft + 7, kTop + 3);
  box->OnMouseDrag(kLeft + 20, kTop + 50);  // inside: nothing scrolls
  EXPECT_EQ(box->GetScrollY(), 0);
  box->OnMouseDrag(kLeft + 20, kTop + 100);  // on the bottom edge: the last row, one step down
  EXPECT_EQ(box->GetScrollY(), 42);          // three lines of 14
  box->OnMouseDrag(kLeft + 20, kTop);        // the top row: one step back up
  EXPECT_EQ(box->GetScrollY(), 0);
  box->OnMouseUp(kLeft + 20, kTop);

  // A single line steps sideways by half the font size at either edge.
  CRichTextBox* line = Box(100, 20, kSelectable | RTB_FLAG_SINGLE_LINE);  // from (350, 290) to (450, 310)
  line->AppendText(std::string(30, 'x').c_str());  // 180 wide
  line->OnMouseDown(355, 300);
  line->OnMouseDrag(449, 300);
  EXPECT_EQ(line->GetScrollX(), 6);
  line->OnMouseDrag(460, 300);  // held at the right edge
  EXPECT_EQ(line->GetScrollX(), 12);
  line->OnMouseDrag(350, 300);
  EXPECT_EQ(line->GetScrollX(), 6);
  line->OnMouseUp(350, 300);
}

TEST_F(RichTextInteractionTest, AHandedOverTextBlockIsAppendedAndFreed) {
  CRichTextBox* box = Box();
  char* block = new char[8];
  std::strcpy(block, "#rhi");
  EngineEvent ev{box->GetId(), CMD_APPEND_OWNED, reinterpret_cast<uintptr_t>(block), 0};
  box->SendEvent(&ev);
  EXPECT_EQ(box->TextOfRuns(box->GetFirstRun(), nullptr), "hi");
  EXPECT_EQ(box->GetFirstRun()->colour, 0x0000FFu);
}

}  // namespace
}  // namespace controls_test
