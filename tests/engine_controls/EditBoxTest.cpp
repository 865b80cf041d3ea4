// The edit box: typed characters and keys, the byte limit, the history,
// hints, password mode, submit events and who owns the submitted text.

#include <cstring>
#include <span>
#include <vector>
#include <memory>
#include <string>

#include "engine/controls/CEditBox.h"
#include "engine/controls/CInlineElement.h"
#include "engine/core/InputState.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/Clipboard.h"
#include "tests/engine_controls/RichTextFixture.h"

namespace controls_test {
namespace {

// Most tests here build a box with Edit, feed it with Type and Key, and compare what Text reads
// back. Type and Key hand an InputState straight to HandleEvent, so they reach the named box
// whether or not it holds the focus; the Tab test goes through the input object instead, where the
// focus decides. A submitted text travels as a raw char array in param1, and the handler that
// receives it must delete it. The scrolling and caret tests rest on layout numbers, so box size,
// font size and key order are part of what they check.
constexpr uint32_t kSubmit = 70100;

class EditBoxTest : public RichTextFixture {
 protected:
  // The argument replaces the default flags rather than adding to them, so a test that wants one
  // more flag on a single-line box must name RTB_FLAG_SINGLE_LINE again, and 0 gives a multi-line
  // box.
  CEditBox* Edit(uint32_t flags = RTB_FLAG_SINGLE_LINE) {
    auto* edit = Make<CEditBox>();
    edit->Create(200, 20, flags);
    edit->SetPosition(400, 300);
    edit->Show();
    return edit;
  }
  // Sends one event per character, not per byte. A byte of 0x81 or more takes the next byte with
  // it, lead in the low eight bits: "\xd6\xd0" goes out as the single character 0xD0D6, while "ab"
  // makes two events. A lead byte that ends the string goes out alone.
  static void Type(CEditBox* edit, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      InputState state;
      // Where char is signed, 0xD6 would be negative without this cast; the test against 0x81
      // would fail and the sign bits would spill into the character.
      const auto lead = static_cast<unsigned char>(text[i]);
      state.character = lead;
      if (lead >= 0x81 && i + 1 < text.size()) state.character |= static_cast<uint32_t>(static_cast<unsigned char>(text[++i])) << 8;
      EngineEvent ev{edit->GetId(), EVENT_CHAR, 0, reinterpret_cast<uintptr_t>(&state)};
      edit->HandleEvent(&ev);
    }
  }
  // Sends the key press only, with no character and no release. The codes used are the usual
  // virtual keys: 8 Backspace, 13 Enter, 37 to 40 Left, Up, Right and Down, 46 Delete.
  static void Key(CEditBox* edit, uint32_t key, uint32_t stateBits = 0) {
    InputState state;
    state.keyDown = key;
    state.state = stateBits;
    EngineEvent ev{edit->GetId(), EVENT_KEY_DOWN, 0, reinterpret_cast<uintptr_t>(&state)};
    edit->HandleEvent(&ev);
  }
  // GetText hands over an array that the caller must free; the returned string is copied from it
  // before the pointer deletes it.
  static std::string Text(const CEditBox* edit) {
    std::unique_ptr<char[]> text(edit->GetText());
    return text.get();
  }
};

TEST_F(EditBoxTest, TheByteLimitKeepsWholeCharacters) {
  CEditBox* edit = Edit();
  edit->SetMaxLength(10);
  Type(edit, "abcdefghijk");
  EXPECT_EQ(Text(edit), "abcdefghij");
  edit->ClearText();
  // Nine bytes are in and the last character needs two, which would make eleven against a limit of
  // ten. It is refused whole, not split, so the length stays 9.
  Type(edit, "abcdefghi\xd6\xd0");
  EXPECT_EQ(Text(edit), "abcdefghi");
  EXPECT_EQ(edit->GetTextLength(), 9);
  // A limit of zero or less means no limit, so all 40 bytes go in.
  for (int limit : {0, -5}) {
    edit->ClearText();
    edit->SetMaxLength(limit);
    Type(edit, std::string(40, 'x'));
    EXPECT_EQ(edit->GetTextLength(), 40);
  }
}

TEST_F(EditBoxTest, TypedAndPastedTextIsNeverMarkup) {
  CEditBox* edit = Edit();
  Type(edit, "#r<c=255>x<z=pic>");
  EXPECT_EQ(Text(edit), "#r<c=255>x<z=pic>");
  ASSERT_TRUE(platform::SetClipboardText("<e=b>#g"));
  edit->Paste();
  EXPECT_EQ(Text(edit), "#r<c=255>x<z=pic><e=b>#g");
  // Equal text is not proof enough, because an image parsed from markup also reads back as its
  // markup (see "a<z=pic>" below). The run flags show that no bold was applied.
  for (const RunView& r : Runs(edit)) EXPECT_EQ(r.flags & RUN_FLAG_BOLD, 0u);
}

TEST_F(EditBoxTest, UpAndDownWalkTheHistoryRoundTheEnds) {
  CEditBox* edit = Edit(RTB_FLAG_SINGLE_LINE | RTB_FLAG_HISTORY);
  edit->SetSubmitEvent(owner->GetId(), kSubmit, false);
  // Three submits arrive here, each with its own array to delete.
  owner->onEvent = [](EngineEvent* ev) { delete[] reinterpret_cast<char*>(ev->param1); };
  for (const char* line : {"a", "b", "c"}) {
    edit->ClearText();
    Type(edit, line);
    Key(edit, 13);
  }
  std::vector<std::string> shown;
  // After "c" is submitted the history stands on it, so the first Up gives "b" and the second "a".
  // The third passes the oldest line and comes round to "c", and Down from there comes round to
  // "a".
  for (uint32_t key : {38u, 38u, 38u, 40u}) {
    Key(edit, key);
    shown.push_back(Text(edit));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"b", "a", "c", "a"}));
  // A line recalled from the history is left selected.
  EXPECT_NE(edit->GetSelectionStart(), nullptr);
}

TEST_F(EditBoxTest, EnterSubmitsTheTextToTheOwnerWhoOwnsIt) {
  CEditBox* edit = Edit();
  edit->SetSubmitEvent(owner->GetId(), kSubmit, true);
  std::string got;
  owner->onEvent = [&](EngineEvent* ev) {
    // Takes ownership of the array, so the text has to be copied into got before the handler
    // returns and frees it.
    std::unique_ptr<char[]> text(reinterpret_cast<char*>(ev->param1));
    got = text.get();
  };
  Type(edit, "hi \xd6\xd0");
  Key(edit, 13);
  EXPECT_EQ(got, "hi \xd6\xd0");
  ASSERT_EQ(owner->Count(kSubmit), 1u);
  // The second parameter names the sending box, so an owner can tell which box a submit came from.
  EXPECT_EQ(owner->got.back().param2, reinterpret_cast<uintptr_t>(edit));
  EXPECT_FALSE(edit->IsShown());
}

TEST_F(EditBoxTest, ATextNobodyReceivesIsFreed) {
  CEditBox* edit = Edit(RTB_FLAG_SINGLE_LINE | RTB_FLAG_CHANGE_EVENTS);
  // The id belongs to no object made here, so no handler runs that could take a text over and
  // delete it.
  edit->SetSubmitEvent(123456, kSubmit, false);
  Type(edit, "abc");  // three change events to a target that does not exist
  EXPECT_EQ(Text(edit), "abc");
}

TEST_F(EditBoxTest, EnterInAMultiLineBoxBreaksTheLine) {
  CEditBox* edit = Edit(0);
  Type(edit, "a");
  // Without the single-line flag Enter adds a break, and it needs only the key press: no character
  // 13 is sent.
  Key(edit, 13);
  Type(edit, "b");
  EXPECT_EQ(Text(edit), "a\nb");
}

TEST_F(EditBoxTest, PasswordBoxesReadBackTheirRealText) {
  CEditBox* edit = Edit();
  // Switched on after Create rather than through its flags, so the last check also shows that the
  // mode is kept as a box flag.
  edit->SetPasswordMode(true);
  Type(edit, "pw\xd6\xd0");
  EXPECT_EQ(Text(edit), "pw\xd6\xd0");
  EXPECT_TRUE(edit->GetBoxFlags() & RTB_FLAG_PASSWORD);
}

TEST_F(EditBoxTest, ObjectsReadBackAsAControlMarkOfSixBytes) {
  StripImage pic(10, 10, {0xFF102030});
  AddImage("pic", pic);
  CEditBox* edit = Edit();
  edit->AppendText("a<z=pic>");
  EXPECT_EQ(Text(edit), "a<z=pic>");
  auto* element = new CInlineElement;
  edit->AddObject(element);
  ImagePlacement p;
  edit->GetImage(&p, "pic", 0);
  element->CreateImage(p, 0, 0);
  edit->AppendObject(element);
  EXPECT_EQ(Text(edit), "a<z=pic>[控件]");
  // The length counts bytes: 1 for "a", 7 for "<z=pic>" and 6 for the mark, whose two ideographs
  // take two bytes each. The literal above must therefore be compiled to a double-byte encoding;
  // in UTF-8 it would be 8 bytes long.
  EXPECT_EQ(edit->GetTextLength(), 14);
}

TEST_F(EditBoxTest, TabMovesTheTypingOnAndEscapeLetsGo) {
  CEditBox* first = Edit();
  CEditBox* second = Edit();
  second->SetPosition(400, 340);
  first->SetNextEdit(second);
  first->TakeFocus();
  Tick();
  // Type would name its box and bypass the focus, so these characters go in through the input
  // object.
  auto typeKey = [this](uint32_t character) {
    input->OnChar(character, 1, 0);
    Tick();
  };
  typeKey('a');
  KeyDown(9);  // Tab
  typeKey('b');
  EXPECT_EQ(Text(first), "a");
  EXPECT_EQ(Text(second), "b");
  KeyDown(27);  // Escape
  // After Escape no box has the focus, so "c" must reach neither of them.
  typeKey('c');
  EXPECT_EQ(Text(first), "a");
  EXPECT_EQ(Text(second), "b");
}

// One caret, in the focused box, at once (not a frame later); it goes with
// its box when the box hides and comes back with it while the focus stays.
TEST_F(EditBoxTest, TheCaretShowsOnlyInTheFocusedShownBox) {
  CEditBox* first = Edit(RTB_FLAG_SINGLE_LINE | RTB_FLAG_SELECTABLE | RTB_FLAG_CARET);
  CEditBox* second = Edit(RTB_FLAG_SINGLE_LINE | RTB_FLAG_SELECTABLE | RTB_FLAG_CARET);
  second->SetPosition(400, 340);
  // A box may have no caret object at all; that counts as not shown.
  const auto caret = [](const CEditBox* edit) { return edit->GetCaret() != nullptr && edit->GetCaret()->IsShown() != 0; };
  first->TakeFocus();
  second->TakeFocus();
  EXPECT_FALSE(caret(first));
  EXPECT_TRUE(caret(second));
  Tick();
  second->Hide();
  EXPECT_FALSE(caret(second));
  second->Show();
  EXPECT_TRUE(caret(second));
  // The focus moves away while this box is hidden, so showing it again must not bring its caret
  // back.
  second->Hide();
  first->TakeFocus();
  Tick();
  second->Show();
  EXPECT_FALSE(caret(second));
  EXPECT_TRUE(caret(first));
}

// The caret's pixels: once the focus moves to another box, the frame drawn
// where things changed shows, where the first box's caret stood, what the
// same scene drawn whole shows: no caret left behind.
TEST_F(EditBoxTest, AHiddenCaretLeavesNoPixelsInTheNextFrame) {
  CEditBox* first = Edit(RTB_FLAG_SINGLE_LINE | RTB_FLAG_SELECTABLE | RTB_FLAG_CARET);
  CEditBox* second = Edit(RTB_FLAG_SINGLE_LINE | RTB_FLAG_SELECTABLE | RTB_FLAG_CARET);
  second->SetPosition(400, 340);
  Type(first, "abc");
  first->TakeFocus();
  Tick();
  const CEngineSprite* caret = first->GetCaret();
  ASSERT_NE(caret, nullptr);
  ASSERT_TRUE(caret->IsShown());
  // Taken while the caret is still shown, so that later snapshots cover exactly the place it
  // stood. Right and bottom are exclusive.
  const auto left = int(caret->GetLeft()), top = int(caret->GetTop()), right = int(caret->GetRight()),
             bottom = int(caret->GetBottom());
  // Reads the present buffer anew on each call, row by row with kScreenWidth words to a row.
  const auto pixels = [&] {
    const std::span<const uint32_t> frame = engine.paint->GetPresentBuffer();
    std::vector<uint32_t> out;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) out.push_back(frame[size_t(y) * size_t(kScreenWidth) + size_t(x)]);
    }
    return out;
  };
  const std::vector<uint32_t> withCaret = pixels();
  second->TakeFocus();
  Tick();
  const std::vector<uint32_t> partial = pixels();
  objects->RedrawAll();
  const std::vector<uint32_t> whole = pixels();
  // If the caret had looked just like what lies under it, the comparison below would pass without
  // proving anything.
  EXPECT_NE(withCaret, whole) << "the caret drew nothing to hide";
  EXPECT_EQ(partial, whole);
}

TEST_F(EditBoxTest, CtrlVPastesPlainTextAndVAloneDoesNot) {
  CEditBox* edit = Edit();
  edit->TakeFocus();
  ASSERT_TRUE(platform::SetClipboardText("<c=255>#rx"));
  Key(edit, 'V');
  EXPECT_EQ(Text(edit), "");
  // Only the control bit differs from the press above; the pasted markup stays literal.
  Key(edit, 'V', INPUT_STATE_CONTROL);
  EXPECT_EQ(Text(edit), "<c=255>#rx");
}

TEST_F(EditBoxTest, TheHintGoesAtTheFirstKey) {
  CEditBox* edit = Edit();
  edit->SetHintText("type here", 0x808080);
  EXPECT_TRUE(edit->IsHintShown());
  EXPECT_EQ(edit->GetFirstRun()->colour, 0x808080u);
  // Left adds no text of its own, so it shows that a key press alone is enough to drop the hint.
  Key(edit, 37);
  EXPECT_FALSE(edit->IsHintShown());
  EXPECT_EQ(Text(edit), "");
}

TEST_F(EditBoxTest, AHintIsCutToTheLimitAndLeavesTheColourTheTextWasDrawnIn) {
  CEditBox* edit = Edit();
  edit->SetTextColour(0x00FF00);  // the format only: nothing was drawn in it
  const uint32_t drawnIn = edit->GetTextSurface()->GetTextColour();
  // The two colours must differ, or the last check could not tell which of them the format was
  // left with.
  ASSERT_NE(drawnIn, 0x00FF00u);
  edit->SetMaxLength(4);
  edit->SetHintText("type here", 0x808080);
  EXPECT_EQ(Text(edit), "type");
  EXPECT_EQ(edit->GetFormat().colour, drawnIn);
}

// Counts the calls of the limit hook. Filling the box exactly to its limit makes none; the first
// character beyond it makes one.
class LimitedEdit : public CEditBox {
 public:
  void OnLengthLimit() override { ++limits; }
  int limits = 0;
};

TEST_F(EditBoxTest, TextOfferedToAFullBoxCallsTheLimitHookAndIsDropped) {
  auto* edit = Make<LimitedEdit>();
  edit->Create(200, 20, RTB_FLAG_SINGLE_LINE);
  edit->SetMaxLength(3);
  Type(edit, "abc");
  EXPECT_EQ(edit->limits, 0);
  Type(edit, "d");
  EXPECT_EQ(edit->limits, 1);
  EXPECT_EQ(Text(edit), "abc");
}

TEST_F(EditBoxTest, TakingTheFocusDropsTheHint) {
  CEditBox* edit = Edit();
  edit->SetHintText("type here", 0x808080);
  edit->TakeFocus();
  EXPECT_FALSE(edit->IsHintShown());
  EXPECT_EQ(Text(edit), "");
}

TEST_F(EditBoxTest, BackspaceStepsAScrolledLineBackByTheRemovedCharacter) {
  CEditBox* edit = Edit();  // 200 wide, 18-pixel text: characters 9 wide
  edit->TakeFocus();
  Type(edit, std::string(40, 'x'));
  const int32_t scrolled = edit->GetScrollX();
  // The line must be scrolled by more than one character, or Backspace would run into the start
  // and the step of 9 would not show.
  ASSERT_GT(scrolled, 9);
  Key(edit, 8);
  EXPECT_EQ(edit->GetScrollX(), scrolled - 9);
  // One character back from 5 would be -4, which becomes 0.
  edit->ScrollTo(5);
  Key(edit, 8);
  EXPECT_EQ(edit->GetScrollX(), 0);  // below 1: back to the start
}

// Lines of 12-pixel text start at 0, 14, 28, 42, ... (pitch 12 + 2.4, cut).
TEST_F(EditBoxTest, DownScrollsWhenTheNextLineEndsOnTheViewsBottom) {
  auto* edit = Make<CEditBox>();
  edit->Create(200, 54, 0);  // a view 54 high: the fourth line's bottom is 42 + 12 = 54
  edit->SetFontSize(12);
  edit->TakeFocus();
  Type(edit, "a");
  for (const char* line : {"b", "c", "d", "e", "f"}) {
    Key(edit, 13);
    Type(edit, line);
  }
  edit->ScrollTo(0);
  // The line break is a run of its own: "a" is 0, the break 1 and "b" 2.
  edit->SetCaretRun(edit->RunAtIndex(2));  // "b", on the second line
  Key(edit, 40);                           // to "c", ending at 40: inside
  EXPECT_EQ(edit->GetScrollY(), 0);
  // "d" starts at 42 and ends at 54. Touching the bottom already counts as outside, so this step
  // scrolls where the last did not.
  Key(edit, 40);  // to "d", ending exactly at the view's bottom
  EXPECT_EQ(edit->GetScrollY(), 36);  // three lines of 12
}

TEST_F(EditBoxTest, BackspaceAndDeleteRemoveAroundTheCaret) {
  CEditBox* edit = Edit();
  edit->TakeFocus();
  Type(edit, "abcd");
  Key(edit, 8);
  EXPECT_EQ(Text(edit), "abc");
  // Two steps left put the caret before "b", which Delete removes. Backspace then takes "a", and
  // the last one finds nothing before the caret and changes nothing.
  Key(edit, 37);
  Key(edit, 37);
  Key(edit, 46);
  EXPECT_EQ(Text(edit), "ac");
  Key(edit, 8);
  EXPECT_EQ(Text(edit), "c");
  Key(edit, 8);
  EXPECT_EQ(Text(edit), "c");
}

// With "bc" of "abcd" selected, Left and Right drop the selection and leave the caret at its start
// or its end, and Backspace and Delete remove it.
TEST_F(EditBoxTest, KeysOnASelectionDropItOrRemoveIt) {
  CEditBox* edit = Edit();
  edit->TakeFocus();
  Type(edit, "abcd");
  // The end run is exclusive: runs 1 to 3 select "b" and "c" but not "d".
  const auto selectBC = [edit] { edit->SelectRange(edit->RunAtIndex(1), edit->RunAtIndex(3)); };
  // The string is the run the caret must stand before: "b" at the start of the selection, "d" just
  // past its end.
  for (const auto& [key, caretBefore] : {std::pair{37u, "b"}, std::pair{39u, "d"}}) {
    selectBC();
    Key(edit, key);
    EXPECT_EQ(edit->GetSelectionStart(), nullptr) << key;
    ASSERT_NE(edit->GetCaretRun(), nullptr) << key;
    EXPECT_EQ(std::string(edit->GetCaretRun()->text), caretBefore) << key;
    EXPECT_EQ(Text(edit), "abcd") << key;
  }
  for (uint32_t key : {8u, 46u}) {
    selectBC();
    Key(edit, key);
    EXPECT_EQ(edit->GetSelectionStart(), nullptr) << key;
    EXPECT_EQ(Text(edit), "ad") << key;
    edit->ClearText();
    Type(edit, "abcd");
  }
}

TEST_F(EditBoxTest, UpAndDownMoveTheCaretBetweenLines) {
  auto* edit = Make<CEditBox>();
  edit->Create(200, 100, 0);
  edit->SetFontSize(12);
  edit->TakeFocus();
  Type(edit, "abcd");
  Key(edit, 13);
  Type(edit, "ef");
  // From the end, Up first goes before the last line's last character, then
  // to the same x on the line above; Down comes back.
  Key(edit, 38);
  ASSERT_NE(edit->GetCaretRun(), nullptr);
  EXPECT_EQ(std::string(edit->GetCaretRun()->text), "f");
  Key(edit, 38);
  ASSERT_NE(edit->GetCaretRun(), nullptr);
  EXPECT_EQ(std::string(edit->GetCaretRun()->text), "b");
  Key(edit, 40);
  ASSERT_NE(edit->GetCaretRun(), nullptr);
  EXPECT_EQ(std::string(edit->GetCaretRun()->text), "f");
  // Typing confirms the place: the new character lands before "f".
  Type(edit, "X");
  EXPECT_EQ(Text(edit), "abcd\neXf");
}

}  // namespace
}  // namespace controls_test
