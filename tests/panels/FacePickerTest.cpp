// The face picker: pages of 78 faces, the preview's corner, left and right
// presses, and the face list read from the skin text.

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/chat/CFacePicker.h"
#include "panels/side/SidePanelEvents.h"
#include "tests/panels/SidePanelFixture.h"

namespace panels_test {
namespace {

using panels::CFacePicker;

// 10 × 8 cells of 32 + 2 × 2: pitch 36, 78 faces a page.
constexpr int kPitch = 36;

class FacePicker : public SidePanelFixture {
 protected:
  CFacePicker* MakePicker(int faces) {
    auto* picker = new CFacePicker;
    owner->AddObject(picker);
    picker->Create(10, 8, 32, 2);
    picker->SetPosition(400, 300);
    picker->Show();
    for (int i = 0; i < faces; ++i) picker->AddFace("打牌", "#打牌", i);
    picker->Rebuild();
    return picker;
  }
  static bool Enabled(const CImageButton* button) { return button->IsInputEnabled(); }
  void Forward(CFacePicker* picker) {
    EngineEvent ev{picker->GetId(), panels::CMD_FACE_PAGE_FORWARD, 0, 0};
    picker->HandleEvent(&ev);
  }
};

TEST_F(FacePicker, SeventyEightFacesFillOnePageAndLeaveAnEmptySecond) {
  CFacePicker* picker = MakePicker(78);
  EXPECT_EQ(picker->GetPageCount(), 2);
  EXPECT_FALSE(Enabled(picker->GetPageBackButton()));
  EXPECT_TRUE(Enabled(picker->GetPageForwardButton()));
  Forward(picker);
  EXPECT_EQ(picker->GetPage(), 1);
  EXPECT_TRUE(Enabled(picker->GetPageBackButton()));
  EXPECT_FALSE(Enabled(picker->GetPageForwardButton()));
  // Nothing to hover on the empty page.
  picker->OnHover(kPitch / 2, kPitch / 2);
  EXPECT_FALSE(picker->GetHoverFrame()->IsShown());
}

TEST_F(FacePicker, TheSeventyNinthFaceIsAloneOnPageTwo) {
  CFacePicker* picker = MakePicker(79);
  Forward(picker);
  Forward(picker);
  EXPECT_EQ(picker->GetPage(), 1);
  picker->OnHover(kPitch / 2, kPitch / 2);
  EXPECT_TRUE(picker->GetHoverFrame()->IsShown());
  picker->OnHover(kPitch + kPitch / 2, kPitch / 2);
  EXPECT_FALSE(picker->GetHoverFrame()->IsShown());
}

// The hover frame and the preview mark the cell under the pointer only: the
// picker shows without them, and a pointer that left takes them along;
// coming back to the same cell marks it again.
TEST_F(FacePicker, OnlyThePointersCellIsMarked) {
  CFacePicker* picker = MakePicker(79);
  const auto marked = [&] {
    const CEngineSprite* preview = picker->GetPreviewFrame();
    return picker->GetHoverFrame()->IsShown() || (preview != nullptr && preview->IsShown());
  };
  EXPECT_FALSE(marked());
  picker->OnHover(kPitch / 2, kPitch / 2);
  EXPECT_TRUE(marked());
  EngineEvent leave{picker->GetId(), EVENT_MOUSE_LEAVE, 0, 0};
  picker->HandleEvent(&leave);
  EXPECT_FALSE(marked());
  picker->OnHover(kPitch / 2, kPitch / 2);
  EXPECT_TRUE(picker->GetHoverFrame()->IsShown());

  // Closed over a face and opened again elsewhere: nothing is marked.
  picker->Hide();
  picker->Show();
  EXPECT_FALSE(marked());
  // An empty cell hovered last, the picker closed and opened again.
  picker->OnHover(8 * kPitch + 5, 7 * kPitch + 5);
  picker->Hide();
  picker->Show();
  EXPECT_FALSE(marked());
}

TEST_F(FacePicker, ThePreviewStandsInTheCornerAwayFromTheHoveredCell) {
  CFacePicker* picker = MakePicker(3 * 78);
  const double left = picker->GetLeft(), right = picker->GetRight(), top = picker->GetTop();
  struct Case {
    int column;
    double x;
  };
  // On every page alike: the second and the third show their faces where the first does, the
  // cell hovered last on the page before first (it is another face).
  for (int page = 0; page < 3; ++page) {
    for (const Case c : {Case{9, left + kPitch}, Case{0, right - kPitch}, Case{2, right - kPitch},
                         Case{3, left + kPitch}, Case{9, left + kPitch}}) {
      SCOPED_TRACE(std::to_string(page) + " column " + std::to_string(c.column));
      picker->OnHover(c.column * kPitch + 5, 2 * kPitch + 5);
      ASSERT_NE(picker->GetPreviewFrame(), nullptr);
      EXPECT_TRUE(picker->GetPreviewFrame()->IsShown());
      EXPECT_EQ(picker->GetPreviewFrame()->GetX(), c.x);
      EXPECT_EQ(picker->GetPreviewFrame()->GetY(), top + kPitch);
    }
    if (page < 2) Forward(picker);
  }
  // The page-button cells show neither frame nor preview.
  picker->OnHover(8 * kPitch + 5, 7 * kPitch + 5);
  EXPECT_FALSE(picker->GetHoverFrame()->IsShown());
  EXPECT_FALSE(picker->GetPreviewFrame()->IsShown());
}

// A narrow picker (2 x 4 cells, 6 faces a page) puts the preview below a face of the first two
// rows and above any other, on every page: the hovered face's row counts whole pages of cells.
TEST_F(FacePicker, OnANarrowPickerThePreviewStandsClearOfTheHoveredRowOnEveryPage) {
  auto* picker = new CFacePicker;
  owner->AddObject(picker);
  picker->Create(2, 4, 32, 2);
  picker->SetPosition(400, 300);
  picker->Show();
  for (int i = 0; i < 18; ++i) picker->AddFace("打牌", "#打牌", i);
  picker->Rebuild();
  const double top = picker->GetTop(), bottom = picker->GetBottom();
  for (int page = 0; page < 3; ++page) {
    for (const auto& [row, y] : {std::pair{0, bottom - kPitch}, std::pair{1, bottom - kPitch},
                                std::pair{2, top + kPitch}}) {
      SCOPED_TRACE("page " + std::to_string(page) + " row " + std::to_string(row));
      picker->OnHover(5, row * kPitch + 5);
      ASSERT_NE(picker->GetPreviewFrame(), nullptr);
      EXPECT_EQ(picker->GetPreviewFrame()->GetY(), y);
    }
    if (page < 2) Forward(picker);
  }
}

TEST_F(FacePicker, ALeftPressSendsARightPressPutsIntoTheInput) {
  MakePanel();
  CFacePicker* picker = MakePicker(3);
  picker->OnRightClick(kPitch + 3, 3);
  EXPECT_TRUE(app.sent.empty());
  EXPECT_FALSE(picker->IsShown());
  picker->Show();
  // The input now holds the face: a left press appends too.
  picker->OnClick(3, 3);
  EXPECT_TRUE(app.sent.empty());
  Find<panels::InputBar>(panels::INPUT_BAR_NAME)->ClearInput();
  picker->Show();
  picker->OnClick(3, 3);
  EXPECT_EQ(app.sent, std::vector<std::string>{"#打牌"});
  // A press on an empty cell chooses nothing.
  picker->Show();
  picker->OnClick(5 * kPitch, 5);
  EXPECT_EQ(app.sent.size(), 1u);
}

TEST(FaceList, DamagedListsStayBounded) {
  EXPECT_EQ(panels::ParseFaceList("打牌=1|财神=2|疑问").size(), 2u);
  const std::vector<panels::FaceEntry> one = panels::ParseFaceList("打牌=7");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].code, "#打牌");
  EXPECT_EQ(one[0].number, 7);
  EXPECT_TRUE(panels::ParseFaceList(std::string(1 << 20, '|')).empty());
  EXPECT_TRUE(panels::ParseFaceList("no equals at all").empty());
  EXPECT_TRUE(panels::ParseFaceList(std::string(5000, 'x') + "=1").empty());
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "ab=1|";
  EXPECT_EQ(panels::ParseFaceList(many).size(), panels::MAX_FACES);
}

}  // namespace
}  // namespace panels_test
