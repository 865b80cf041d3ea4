// The rich-text list: row indices and parity frames, renumbering after a
// removal, selection with a detail object that pushes later rows down, the
// selected row kept in view, and a press on a row selecting it.

#include "engine/controls/CRichTextList.h"
#include "engine/controls/CScrollBar.h"
#include "engine/core/GameCore.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "tests/engine_controls/RichTextFixture.h"

namespace controls_test {
namespace {

class DetailRow : public CListRow {
 public:
  CEngineObject* CreateDetail() override {
    CEngineSprite* detail = CreateSprite(100, 40, 0x00FF00);
    return detail;
  }
};

class RichTextListTest : public RichTextFixture {
 protected:
  RichTextListTest() : strip(100, 20, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005}) {}
  CRichTextList* List(int height = 200) {
    auto* list = Make<CRichTextList>();
    list->Create(100, height, 0, 0);
    list->SetPosition(400, 300);
    list->SetLineSpacing(0);
    list->Show();
    return list;
  }
  CListRow* Add(CRichTextList* list, int width = 100) {
    const char data[] = "row";
    return list->AddRow(new DetailRow, data, sizeof(data), &strip.placement, width, 20);
  }
  static std::vector<int> Tops(CRichTextList* list) {
    std::vector<int> tops;
    for (const TextRun* r = list->GetFirstRun(); r != nullptr; r = r->next) tops.push_back(r->lineTop);
    return tops;
  }
  static std::vector<int> Frames(CRichTextList* list) {
    std::vector<int> frames;
    for (const TextRun* r = list->GetFirstRun(); r != nullptr; r = r->next) {
      frames.push_back(dynamic_cast<CListRow*>(list->FindObject(r->objectId))->GetRowImage()->GetFrame());
    }
    return frames;
  }
  StripImage strip;
};

TEST_F(RichTextListTest, RowsAlternateTheirFramesAndRenumberAfterARemoval) {
  CRichTextList* list = List();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Add(list)->GetIndex(), i);
  EXPECT_EQ(Tops(list), (std::vector<int>{0, 20, 40, 60}));
  EXPECT_EQ(Frames(list), (std::vector<int>{0, 1, 0, 1}));
  list->RemoveRow(1);
  EXPECT_EQ(list->GetRowCount(), 3);
  EXPECT_EQ(Frames(list), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(Tops(list), (std::vector<int>{0, 20, 40}));
}

TEST_F(RichTextListTest, RunsThatAreNoRowsAreLeftAlone) {
  CRichTextList* list = List();
  Add(list);
  list->AppendText("text\n");
  Add(list);
  list->LayoutRows();
  list->RemoveRow(0);
  EXPECT_EQ(list->GetRowCount(), 6);
  EXPECT_EQ(dynamic_cast<CListRow*>(list->FindObject(list->RunAtIndex(5)->objectId))->GetIndex(), 5);
}

TEST_F(RichTextListTest, AWideRowIsCutToTheView) {
  CRichTextList* list = List();
  EXPECT_EQ(Add(list, 300)->GetWidthInt(), 100);
}

TEST_F(RichTextListTest, SelectingShowsTheDetailAndPushesLaterRowsDown) {
  CRichTextList* list = List();
  CListRow* first = Add(list);
  Add(list);
  Add(list);
  list->SelectRow(first);
  EXPECT_EQ(Tops(list), (std::vector<int>{0, 60, 80}));
  EXPECT_EQ(Frames(list)[0], 4);
  ASSERT_NE(first->GetDetail(), nullptr);
  EXPECT_TRUE(first->GetDetail()->IsShown());
  EngineEvent enter{first->GetId(), EVENT_MOUSE_ENTER, 0, 0};
  first->HandleEvent(&enter);
  EXPECT_EQ(Frames(list)[0], 4);
  list->SelectRow(first);
  EXPECT_EQ(list->GetSelectedRow(), nullptr);
  EXPECT_EQ(Tops(list), (std::vector<int>{0, 20, 40}));
  EXPECT_EQ(Frames(list)[0], 0);
}

TEST_F(RichTextListTest, TheSelectedRowIsScrolledIntoView) {
  CRichTextList* list = List(100);
  std::vector<CListRow*> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(Add(list));
  list->SelectRow(rows[9]);
  // Row 9 starts at 180 and with its detail ends at 240: the view shows 140..240.
  EXPECT_EQ(list->GetScrollY(), 140);
  list->SelectRow(rows[2]);
  EXPECT_EQ(list->GetScrollY(), 40);
}

TEST_F(RichTextListTest, AMiddleRowBelowTheViewIsScrolledUpToTheViewsBottom) {
  CRichTextList* list = List(100);
  std::vector<CListRow*> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(Add(list));
  list->SelectRow(rows[6]);
  // Row 6 starts at 120 and with its detail ends at 180: the view shows 80..180.
  EXPECT_EQ(list->GetScrollY(), 80);
  list->SelectRow(rows[5]);  // 100..160: its bottom is below the view's 180? no, inside
  EXPECT_EQ(list->GetScrollY(), 80);
  list->SelectRow(rows[3]);  // starts at 60, above the view
  EXPECT_EQ(list->GetScrollY(), 60);
}

TEST_F(RichTextListTest, RowsAndTheSelectedDetailSitUnderOneAnotherOnScreen) {
  CRichTextList* list = List();  // 100 x 200 at (400, 300): the view's top left at (350, 200)
  CListRow* first = Add(list);
  CListRow* second = Add(list);
  RunFor(60);
  EXPECT_EQ(first->GetRowImage()->GetX(), 400);
  EXPECT_EQ(first->GetRowImage()->GetY(), 210);
  EXPECT_EQ(second->GetRowImage()->GetY(), 230);
  list->SelectRow(first);
  RunFor(60);
  // Row and detail make one 60-pixel block: the row on top, the detail under it.
  EXPECT_EQ(first->GetRowImage()->GetY(), 210);
  EXPECT_EQ(first->GetDetail()->GetY(), 240);
  EXPECT_EQ(first->GetDetail()->GetX(), 400);
  EXPECT_EQ(second->GetRowImage()->GetY(), 270);
}

TEST_F(RichTextListTest, PressingARowSelectsIt) {
  CRichTextList* list = List();
  Add(list);
  CListRow* second = Add(list);
  RunFor(60);
  MoveTo(400, 200 + 25);
  EXPECT_EQ(Frames(list)[1], 3);
  Press(400, 200 + 25);
  Release(400, 200 + 25);
  EXPECT_EQ(list->GetSelectedRow(), second);
}

TEST_F(RichTextListTest, ACaptionIsDrawnCentredAtTheRowTextSizeUnlessGivenOne) {
  CRichTextList* list = List();
  CListRow* row = Add(list);
  CEngineSprite* caption = row->GetCaptionSurface();
  ASSERT_NE(caption, nullptr);
  // What the caption should look like, drawn on a plain sprite of the row's size.
  auto expected = [&](int32_t size, uint32_t colour) {
    CEngineSprite* sample = owner->CreateSprite(100, 20, 0xFF00FF);
    sample->SetTextColour(colour, 1.0);
    sample->SetFont(size, 400, "宋体");
    sample->DrawTextCentred(50, 10, "\xb5\xda row");
    std::vector<uint32_t> pixels(sample->GetPixels(), sample->GetPixels() + 100 * 20);
    owner->DestroyObject(sample, false);
    return pixels;
  };
  auto shown = [&] { return std::vector<uint32_t>(caption->GetPixels(), caption->GetPixels() + 100 * 20); };
  ASSERT_EQ(core->GetCoreInt(CORE_INT_ROW_TEXT_SIZE), 12);
  row->SetCaption("\xb5\xda row", 0x0000FF, 0);
  EXPECT_EQ(shown(), expected(12, 0x0000FF));
  row->SetCaption("\xb5\xda row", 0xFF00FF, 16);  // the transparent colour keeps the last one
  EXPECT_EQ(shown(), expected(16, 0x0000FF));
  EXPECT_NE(expected(16, 0x0000FF), expected(12, 0x0000FF));
}

TEST_F(RichTextListTest, TheListsBarIsSkinnedByItsOwnImageNames) {
  StripImage track(14, 14, {0xFF111111}), thumb(9, 9, {0xFF222222});
  AddImage("ScrollBar_VertBack", track);
  AddImage("ScrollBar_VertBtn", thumb);
  for (const char* name : {"ScrollBar_VertPattern", "ScrollBar_VertUpBtn", "ScrollBar_VertDownBtn"}) {
    AddImage(name, thumb);
  }
  // Boxes take their skin from the core texts (a box's bar would be 0 wide now); the list does not.
  owner->SetCoreText(CORE_TEXT_SCROLLBAR_FIRST, "NoSuchTrack");
  auto* list = Make<CRichTextList>();
  list->Create(100, 60, RTB_FLAG_SCROLL_BAR, 0);
  list->SetPosition(400, 300);
  for (int i = 0; i < 5; ++i) Add(list);
  RunFor(60);
  CScrollBar* bar = list->GetVerticalScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsShown());
  EXPECT_EQ(bar->GetWidth(), 9);  // as thick as the thumb image
  EXPECT_EQ(list->GetViewWidth(), 91);
}

}  // namespace
}  // namespace controls_test
