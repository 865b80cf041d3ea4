// Runs and layout against hand-computed positions: run sizes, wrapping, line
// spacing, bottom alignment, line feeds, runs wider than the view, dropping
// old lines, the face table and the hit tests.

#include <string>

#include "engine/controls/CInlineElement.h"
#include "tests/engine_controls/RichTextFixture.h"

namespace controls_test {
namespace {

using Pos = std::tuple<int, int, int>;  // x, y, line top

// The runs form a linked list in text order, so entry n belongs to run n. A line feed is a run too
// and has an entry of its own.
std::vector<Pos> Positions(const CRichTextBox* box) {
  std::vector<Pos> out;
  for (const TextRun* r = box->GetFirstRun(); r != nullptr; r = r->next) out.emplace_back(r->x, r->y, r->lineTop);
  return out;
}

// The images are registered before a test body starts. The wide one is 150 pixels across and so
// can't fit the 100-pixel view; the tall one, 30 high, towers over the 12-pixel characters.
class RichTextLayoutTest : public RichTextFixture {
 protected:
  RichTextLayoutTest() : tall(20, 30, {0xFF203040}), wide(150, 30, {0xFF203040}) {
    AddImage("tall", tall);
    AddImage("wide", wide);
  }
  // Puts the element among the box's objects and gives it its image, but makes no run for it. It
  // takes part in the layout once the caller hands it to AppendObject.
  CInlineElement* Element(CRichTextBox* box, const char* image) {
    auto* e = new CInlineElement;
    box->AddObject(e);
    ImagePlacement p;
    box->GetImage(&p, image, 0);
    e->CreateImage(p, 0, 0);
    return e;
  }
  StripImage tall, wide;
};

TEST_F(RichTextLayoutTest, CharacterRunsTakeTheirSizeFromTheFont) {
  CRichTextBox* box = Box();
  // Three bytes make two runs: the last two form one double-byte character, twice as wide as the
  // narrow one.
  box->AppendText("a\xb0\xa1");
  const auto runs = List(box);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]->width, 6);
  EXPECT_EQ(runs[0]->height, 12);
  EXPECT_EQ(runs[0]->flags, RUN_FLAG_SINGLE_BYTE);
  EXPECT_EQ(runs[1]->width, 12);
  EXPECT_EQ(runs[1]->height, 12);
  EXPECT_EQ(runs[1]->flags, RUN_FLAG_DOUBLE_BYTE);
  EXPECT_EQ(std::string(runs[1]->text), "\xb0\xa1");
  EXPECT_EQ(runs[1]->x, 6);
  EXPECT_EQ(box->GetRunCount(), 2);
}

TEST_F(RichTextLayoutTest, SixteenNarrowCharactersFillAHundredPixelLine) {
  struct Case {
    int spacing;  // 0: the default factor 0.2
    int secondTop;
  };
  // Sixteen characters of 6 pixels take 96 of the 100 pixels, and a seventeenth would end at 102,
  // so it wraps. The second line starts at 12 plus the spacing: 0.2 * 12 = 2.4 counts as 2 and
  // gives 14, while a spacing of 3 gives 15.
  for (const Case c : {Case{0, 14}, Case{3, 15}}) {
    CRichTextBox* box = Box();
    if (c.spacing != 0) box->SetLineSpacing(c.spacing);
    box->AppendText(std::string(17, 'a').c_str());
    const auto p = Positions(box);
    ASSERT_EQ(p.size(), 17u);
    EXPECT_EQ(p[15], Pos(90, 0, 0));
    EXPECT_EQ(p[16], Pos(0, c.secondTop, c.secondTop)) << c.spacing;
    // A line counts once it is completed. The seventeenth character stands on a line that is still
    // open, so the count is 1.
    EXPECT_EQ(box->GetLineCount(), 1);
  }
}

TEST_F(RichTextLayoutTest, ALineIsBottomAlignedToItsTallestRun) {
  CRichTextBox* box = Box();
  box->AppendText("ab");
  EXPECT_EQ(Positions(box)[0], Pos(0, 0, 0));
  // The tall image arrives later: the characters move down to its bottom.
  box->AppendObject(Element(box, "tall"));
  const auto p = Positions(box);
  ASSERT_EQ(p.size(), 3u);
  // 30 - 12 = 18: the characters drop to the image's bottom, while the line top stays at 0.
  EXPECT_EQ(p[0], Pos(0, 18, 0));
  EXPECT_EQ(p[1], Pos(6, 18, 0));
  EXPECT_EQ(p[2], Pos(12, 0, 0));
  box->AppendText("c");
  EXPECT_EQ(Positions(box)[3], Pos(32, 18, 0));
}

TEST_F(RichTextLayoutTest, LineFeedsEndLinesAndTwoMakeAnEmptyLine) {
  CRichTextBox* box = Box();
  box->AppendText("a\n\nb");
  // The first line feed sits behind the a at x 6. The second has a line to itself, which is as
  // high as a text line, so b starts at 2 * 14 = 28.
  EXPECT_EQ(Positions(box), (std::vector<Pos>{{0, 0, 0}, {6, 0, 0}, {0, 14, 14}, {0, 28, 28}}));
  EXPECT_EQ(box->GetLineCount(), 2);
  EXPECT_TRUE(List(box)[1]->flags & RUN_FLAG_LINE_BREAK);
}

TEST_F(RichTextLayoutTest, ARunWiderThanTheViewGetsALineOfItsOwn) {
  CRichTextBox* box = Box();
  box->AppendText("a");
  box->AppendObject(Element(box, "wide"));
  box->AppendText("b");
  // a on line 0; the 30-high image at the next line top (14); b right below it.
  EXPECT_EQ(Positions(box), (std::vector<Pos>{{0, 0, 0}, {0, 14, 14}, {0, 44, 44}}));
}

TEST_F(RichTextLayoutTest, HiddenRunsAreSkippedAndSitWhereTheNextShownRunBegins) {
  CRichTextBox* box = Box();
  box->AppendText("abc");
  // Without b's 6 pixels c moves from 12 to 6. The hidden run ends up at x 0, the same place as a,
  // so the hit test at x 1 has to pass over it to find a.
  box->HideRun(1);
  box->RelayoutAll();
  const auto runs = List(box);
  EXPECT_EQ(runs[2]->x, 6);
  EXPECT_EQ(runs[1]->x, 0);
  EXPECT_EQ(box->RunAtPoint(7, 5), runs[2]);
  EXPECT_EQ(box->RunAtPoint(1, 5), runs[0]);
}

TEST_F(RichTextLayoutTest, RemovingTheFirstLineFreesExactlyItsRuns) {
  CRichTextBox* box = Box();
  box->AppendText("ab");
  // No line is completed yet, so there is nothing to remove and both runs stay.
  box->RemoveFirstLine();
  EXPECT_EQ(box->GetRunCount(), 2);
  box->AppendText("\ncd\nef");
  ASSERT_EQ(box->GetLineCount(), 2);
  box->RemoveFirstLine();
  // The text made eight runs: "ab" and its line feed, "cd" and its line feed, then "ef". The
  // removal takes the first three, line feed included.
  EXPECT_EQ(box->GetRunCount(), 5);
  EXPECT_EQ(std::string(box->GetFirstRun()->text), "c");
  // The offset grows by the 12 pixels of the removed text, not by the 14 from one line top to the
  // next. The scroll position must not stay above it.
  EXPECT_EQ(box->GetTopOffset(), 12);
  EXPECT_GE(box->GetScrollY(), 12);
  EXPECT_EQ(box->GetLineCount(), 1);
}

TEST_F(RichTextLayoutTest, DroppedLinesTakeTheCaretAndSelectionWithThem) {
  CRichTextBox* box = Box(100, 200, RTB_FLAG_CARET);
  box->AppendText("ab\ncd\n");
  TextRun* a = box->GetFirstRun();
  box->SetSelection(a, a->next);
  box->SetCaretRun(a->next);
  // Two lines are completed, so the new limit drops the first at once. Caret and selection refer
  // to runs of that line and must be cleared, or they would point at runs that have left the list.
  box->SetMaxLines(1);
  EXPECT_EQ(std::string(box->GetFirstRun()->text), "c");
  EXPECT_EQ(box->GetCaretRun(), nullptr);
  EXPECT_EQ(box->GetSelectionStart(), nullptr);
  EXPECT_EQ(box->GetSelectionEnd(), nullptr);
}

TEST_F(RichTextLayoutTest, ALineLimitOfZeroKeepsTheLastLineAndEnds) {
  CRichTextBox* box = Box();
  box->SetMaxLines(0);
  box->AppendText("a\nb\nc");
  // One completed line, "b" with its line feed, survives next to the open line with c, so a limit
  // of 0 still leaves a line count of 1.
  EXPECT_EQ(box->GetLineCount(), 1);
  EXPECT_EQ(Runs(box).back().text, "c");
}

TEST_F(RichTextLayoutTest, ChatBoxKeepsItsLineLimitAndBoundedPool) {
  CRichTextBox* box = Box(300, 100);
  box->SetMaxLines(50);
  for (int i = 0; i < 3000; ++i) box->AppendText("<c=255>someone<> says hello\n");
  EXPECT_EQ(box->GetLineCount(), 50);
  // The tags make no runs: 7 characters of the name, 11 of the rest and the line feed give 19 per
  // message. At 6 pixels a character the message fits the 300-pixel box without wrapping, so one
  // message is one line.
  EXPECT_EQ(box->GetRunCount(), 50 * 19);
}

TEST_F(RichTextLayoutTest, FaceTableHoldsTwoFacesAndAScratchEntry) {
  CRichTextBox* box = Box();
  EXPECT_EQ(box->GetFaceCount(), 2);
  EXPECT_EQ(box->FindFace("黑体"), box->GetFaceEntry(1));
  EXPECT_EQ(box->FindFace("宋体"), box->GetFaceEntry(0));
  // An unknown name is written into the entry behind the two counted faces, and the next unknown
  // name overwrites it. A pointer from an earlier lookup then reads "Other" as well.
  EXPECT_EQ(box->FindFace("幼圆"), box->GetFaceEntry(2));
  EXPECT_EQ(box->FindFace("Other"), box->GetFaceEntry(2));
  EXPECT_STREQ(box->GetFaceEntry(2), "Other");
}

TEST_F(RichTextLayoutTest, AddingFacesStopsAtTheTableSize) {
  CRichTextBox* box = Box();
  // Two faces are there from the start, so face0 to face17 fill the table and the other twelve
  // names are turned away. A full table has no room for the scratch entry either, which is why the
  // lookup of an unknown face gives null.
  for (int i = 0; i < 30; ++i) box->AddFontFace(("face" + std::to_string(i)).c_str());
  EXPECT_EQ(box->GetFaceCount(), FACE_TABLE_SIZE);
  EXPECT_EQ(box->AddFontFace("more"), FACE_TABLE_SIZE);
  EXPECT_EQ(box->FindFace("unknown"), nullptr);
  EXPECT_STREQ(box->GetFaceEntry(FACE_TABLE_SIZE - 1), "face17");
}

TEST_F(RichTextLayoutTest, ALeadByteAtTheEndStandsAlone) {
  CRichTextBox* box = Box();
  // The Z behind the terminator shows up as a further run if the parser takes the terminator for
  // the second half of a pair and reads on.
  const char text[] = {'a', '\x81', '\0', 'Z'};
  box->AppendText(text);
  const auto runs = Runs(box);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].text, "\x81");
  EXPECT_EQ(runs[1].flags, RUN_FLAG_SINGLE_BYTE);
}

TEST_F(RichTextLayoutTest, InsertionPointsFollowCharacterHalves) {
  CRichTextBox* box = Box();
  box->AppendText("ab\ncd");
  const auto runs = List(box);
  // The result is the run to insert before. A character is 6 wide, so x 1 lies in the left half of
  // a and gives a, while x 4 lies in its right half and gives b.
  EXPECT_EQ(box->InsertionPointAt(1, 3), runs[0]);
  EXPECT_EQ(box->InsertionPointAt(4, 3), runs[1]);
  // Right of the first line's end: before its line feed.
  EXPECT_EQ(box->InsertionPointAt(80, 3), runs[2]);
  // Right half of the last character: the end of the text.
  EXPECT_EQ(box->InsertionPointAt(10, 16), nullptr);
  EXPECT_EQ(box->InsertionPointAt(1, 16), runs[3]);
  // The gap below a line belongs to it (line 0 covers y 0..13).
  EXPECT_EQ(box->RunAtPoint(1, 13), runs[0]);
  EXPECT_EQ(box->RunAtPoint(1, 14), runs[3]);
  // The insertion test at this same point stops before the line feed; the selection end goes one
  // run further, past it.
  EXPECT_EQ(box->SelectionEndAt(80, 3), runs[3]);
  EXPECT_EQ(box->FirstRunAtY(12), runs[3]);
  EXPECT_EQ(box->LineEndRun(runs[0]), runs[2]);
  EXPECT_EQ(box->RunAtIndex(3), runs[3]);
  EXPECT_EQ(box->RunAtIndex(5), nullptr);
  // Null stands for the end of the text, so the run before it is the last one.
  EXPECT_EQ(box->PrevRun(nullptr), runs[4]);
  EXPECT_EQ(box->PrevRun(runs[2]), runs[1]);
}

TEST_F(RichTextLayoutTest, InsertingAtTheCaretLaysTheRestOutAgain) {
  CRichTextBox* box = Box(100, 200, RTB_FLAG_CARET);
  box->AppendText("ad");
  box->SetCaretRun(List(box)[1]);
  // New runs go in before the caret's run, so d moves from x 6 to 18.
  box->AppendText("bc");
  EXPECT_EQ(box->TextOfRuns(box->GetFirstRun(), nullptr), "abcd");
  EXPECT_EQ(Positions(box), (std::vector<Pos>{{0, 0, 0}, {6, 0, 0}, {12, 0, 0}, {18, 0, 0}}));
  EXPECT_EQ(box->GetRunCount(), 4);
}

TEST_F(RichTextLayoutTest, TextInsertedAtTheCaretKeepsTheFirstLinesBeyondTheLimit) {
  CRichTextBox* box = Box(100, 200, RTB_FLAG_CARET);
  box->SetMaxLines(3);
  box->AppendText("a\nb\nc");  // two completed lines
  box->SetCaretRun(box->GetFirstRun());
  box->AppendText("x\ny\n");  // four completed lines before the caret
  // The limit of 3 is exceeded on purpose: trimming here would drop the lines just typed at the
  // front.
  EXPECT_EQ(box->GetLineCount(), 4);
  EXPECT_EQ(box->TextOfRuns(box->GetFirstRun(), nullptr), "x\ny\na\nb\nc");
  EXPECT_EQ(box->GetTopOffset(), 0);
  box->SetCaretRun(nullptr);
  box->AppendText("d");  // an append at the end trims to the limit
  // With the caret at the end, four completed lines are cut to three: the x line goes, and d joins
  // c on the open line.
  EXPECT_EQ(box->TextOfRuns(box->GetFirstRun(), nullptr), "y\na\nb\ncd");
}

TEST_F(RichTextLayoutTest, RemovingRunsClosesTheGap) {
  CRichTextBox* box = Box();
  box->AppendText("abcd");
  box->RemoveRun(1);
  EXPECT_EQ(box->TextOfRuns(box->GetFirstRun(), nullptr), "acd");
  EXPECT_EQ(Positions(box), (std::vector<Pos>{{0, 0, 0}, {6, 0, 0}, {12, 0, 0}}));
  EXPECT_EQ(box->GetRunCount(), 3);
  // The caret moves to the run that followed the removed one.
  EXPECT_EQ(std::string(box->GetCaretRun()->text), "c");
}

TEST_F(RichTextLayoutTest, AReversedRangeRemovesNothing) {
  CRichTextBox* box = Box();
  box->AppendText("abcd");
  const auto runs = List(box);
  // The walk from c towards the end never meets a, so the call must leave the list as it is.
  box->RemoveRuns(runs[2], runs[0]);
  EXPECT_EQ(box->TextOfRuns(box->GetFirstRun(), nullptr), "abcd");
  EXPECT_EQ(box->GetRunCount(), 4);
  // The end of the range is exclusive: b and c go, d stays.
  box->RemoveRuns(runs[1], runs[3]);
  EXPECT_EQ(box->TextOfRuns(box->GetFirstRun(), nullptr), "ad");
}

TEST_F(RichTextLayoutTest, SingleLineRunsSitOnePixelAboveTheBottom) {
  CRichTextBox* box = Box(50, 20, RTB_FLAG_SINGLE_LINE);
  box->AppendText(std::string(12, 'a').c_str());
  const auto p = Positions(box);
  // Twelve characters need 72 pixels and run on past the 50-pixel view instead of wrapping, the
  // last at 11 * 6 = 66. The y is 20 - 12 - 1 = 7, while the line top stays 0.
  EXPECT_EQ(p[11], Pos(66, 7, 0));
  EXPECT_EQ(box->GetContentWidth(), 72);
  EXPECT_EQ(box->GetLineCount(), 0);
}

}  // namespace
}  // namespace controls_test
