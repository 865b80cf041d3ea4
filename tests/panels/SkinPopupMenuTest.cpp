// The side panel's popup menu: its layout, its rows' looks (separator,
// icon, pressed and disabled faces) and what a click reports.

#include <random>
#include <string>

#include "engine/scene/CEngineSprite.h"
#include "panels/users/CSkinPopupMenu.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace panels_test {
namespace {

using controls_test::ControlsFixture;
using controls_test::StripImage;
using panels::CSkinPopupMenu;
using panels::CSkinPopupMenuItem;

// Tests of the popup menu that read its geometry and pixels directly and send real clicks through
// the fixture's input. The helpers make a menu with fixed row size and colours and add rows whose
// click record is addressed to the fixture's owner, which collects the events it gets. Most tests
// read a row's surface straight after a change, so they rely on the menu redrawing by itself;
// where a certain look is wanted, they ask for it with DrawState. Adding a row with AddItem lays
// the menu out at once, while AppendItem leaves that to a later Relayout.
constexpr int kItemWidth = 162, kItemHeight = 30, kFont = 12;

// Rows made by Add carry the parameters 5 and 6, which the click test looks for at the owner. The
// default event id 0 makes a row that reports nothing.
class SkinPopupMenuTest : public ControlsFixture {
 protected:
  // A menu centred at (300, 200), as the user list makes it.
  CSkinPopupMenu* Menu() {
    auto* menu = Make<CSkinPopupMenu>();
    menu->Create(kItemWidth, kItemHeight, kFont, 0xF0F0F0);
    menu->SetPosition(300, 200);
    return menu;
  }
  CSkinPopupMenuItem* Add(CSkinPopupMenu* menu, const char* caption, uint32_t eventId = 0, bool bold = false) {
    const EngineEvent click{owner->GetId(), eventId, 5, 6};
    return menu->AddItem(caption, &click, 0, 0, bold);
  }
  // Coordinates are relative to the row, with (0, 0) at its top left, so the tests need not know
  // where the menu stands.
  static uint32_t PixelOf(CSkinPopupMenuItem* row, int x, int y) { return row->GetTextSurface()->GetPixelColour(x, y); }
  static TextStyle StyleOf(CSkinPopupMenuItem* row) {
    TextStyle style{};
    row->GetTextSurface()->GetTextFormat(&style);
    return style;
  }
};

// Three rows of 162 x 30 give a body of 166 x 94, with the rows 2, 32 and 62 pixels below its top.
// No Relayout is called here: each Add has already done it.
TEST_F(SkinPopupMenuTest, RelayoutStacksTheRowsInsideATwoPixelFrame) {
  CSkinPopupMenu* menu = Menu();
  for (const char* caption : {"一", "二", "三"}) Add(menu, caption);
  CEngineObject* body = menu->GetBody();
  EXPECT_EQ(body->GetWidth(), kItemWidth + 4);
  EXPECT_EQ(body->GetHeight(), 3 * kItemHeight + 4);
  const double left = body->GetLeft(), top = body->GetTop();
  for (int i = 0; i < 3; ++i) {
    CSkinPopupMenuItem* row = menu->GetItem(i);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetLeft(), left + 2) << i;
    EXPECT_EQ(row->GetTop(), top + 2 + i * kItemHeight) << i;
  }
  // The frame is a 1-pixel black border on the row background.
  auto* surface = dynamic_cast<CEngineSprite*>(body);
  // Only the outer pixel of the two-pixel frame is black; the inner one has the row background,
  // and the rows start at x = 2. Row 40 lies well away from the corners.
  EXPECT_EQ(surface->GetPixelColour(0, 40), 0x000000u);
  EXPECT_EQ(surface->GetPixelColour(1, 40), 0xF0F0F0u);
}

// Bold rows and separators appended and laid out once look, opened, as the
// same rows laid out again one by one.
TEST_F(SkinPopupMenuTest, RowsLaidOutOnceShowAsRowsLaidOutOneByOne) {
  const char* const captions[] = {"", "查看详细", "呼叫玩家", "复制玩家名", "一", "Abc 12"};
  // The seed decides every draw of a round, and the failure message names it, so a failing menu
  // can be built again.
  for (uint32_t seed = 0; seed < 40; ++seed) {
    std::mt19937 random(seed);
    // Both bounds are included: draw(0, 5) reaches all six captions, and draw(0, 2) == 0 makes
    // about one row in three a separator.
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    CSkinPopupMenu* plain = Menu();
    CSkinPopupMenu* batched = Menu();
    const int rows = draw(1, 10);
    for (int i = 0; i < rows; ++i) {
      const char* caption = captions[draw(0, 5)];
      const bool bold = draw(0, 1) == 1, separator = draw(0, 2) == 0;
      const auto colour = static_cast<uint32_t>(draw(0, 0xFFFFFF));
      const EngineEvent click{owner->GetId(), static_cast<uint32_t>(100 + i), 5, 6};
      // Both menus get the same caption, record, colour and weight; the difference under test is
      // only when the layout happens.
      plain->AddItem(caption, &click, colour, 0, bold);
      batched->AppendItem(caption, &click, colour, bold);
      if (separator) {
        plain->MarkLastSeparator();
        batched->MarkLastSeparator();
      }
    }
    // Only the batched menu needs this call, since AppendItem has not placed its rows. It must
    // come after the last row and separator.
    batched->Relayout();
    // Both start hidden, so that each is opened from the same state at the same point and neither
    // shows behind the other.
    plain->Hide();
    batched->Hide();
    const double x = draw(100, 700), y = draw(200, 400);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both results, as EXPECT_EQ
    // would; the seed is enough to repeat it.
    EXPECT_TRUE(Open(plain, x, y) == Open(batched, x, y)) << "seed " << seed;
  }
}

// The menu is shown first, so that it is Relayout that hides it. With no row to mark,
// MarkLastSeparator answers 0, against 1 when it has marked one.
TEST_F(SkinPopupMenuTest, AnEmptyMenuHidesAndHasNoLastRow) {
  CSkinPopupMenu* menu = Menu();
  menu->Show();
  menu->Relayout();
  EXPECT_FALSE(menu->IsShown());
  EXPECT_EQ(menu->MarkLastSeparator(), 0);
  EXPECT_EQ(menu->GetItem(0), nullptr);
}

// Captions need not be unique: FindItem returns the earliest match, so a later row of the same
// caption is reached only by its position. Positions outside 0 to count - 1 give null.
TEST_F(SkinPopupMenuTest, RowsAreFoundByPositionAndFirstCaption) {
  CSkinPopupMenu* menu = Menu();
  CSkinPopupMenuItem* first = Add(menu, "复制");
  CSkinPopupMenuItem* second = Add(menu, "复制");
  EXPECT_EQ(menu->GetItem(1), second);
  EXPECT_EQ(menu->GetItem(2), nullptr);  // the row count
  EXPECT_EQ(menu->GetItem(-1), nullptr);
  EXPECT_EQ(menu->FindItem("复制"), first);
  EXPECT_EQ(menu->FindItem("粘贴"), nullptr);
  EXPECT_EQ(menu->MarkLastSeparator(), 1);
}

// With a 162 x 30 row the lines lie at y = 28 and y = 29 and run from x = 4 to x = 158. The pixels
// just outside, at x = 3, x = 159 and y = 27, keep the background. Empty captions leave no text in
// the way of the probes.
TEST_F(SkinPopupMenuTest, TheSeparatorIsTwoLinesInsideTheMargins) {
  CSkinPopupMenu* menu = Menu();
  CSkinPopupMenuItem* row = Add(menu, "");
  Add(menu, "");
  menu->SetSeparatorColours(0x102030, 0x405060);
  menu->GetItem(0)->SetSeparator(true);
  const int w = kItemWidth, h = kItemHeight;
  EXPECT_EQ(PixelOf(row, 4, h - 2), 0x102030u);
  EXPECT_EQ(PixelOf(row, w - 4, h - 2), 0x102030u);
  EXPECT_EQ(PixelOf(row, 4, h - 1), 0x405060u);
  EXPECT_EQ(PixelOf(row, 3, h - 2), 0xF0F0F0u);
  EXPECT_EQ(PixelOf(row, w - 3, h - 1), 0xF0F0F0u);
  EXPECT_EQ(PixelOf(row, 4, h - 3), 0xF0F0F0u);
  EXPECT_EQ(PixelOf(menu->GetItem(1), 4, h - 2), 0xF0F0F0u);  // only the marked row
}

struct IconCase {
  int height;  // of the icon image
  int drawn;   // side of the square it is drawn in
};

// Adds the icon sizes as a parameter and shares the menu helpers with the plain tests.
class SkinPopupMenuIconTest : public SkinPopupMenuTest, public ::testing::WithParamInterface<IconCase> {};

// Drawn centred in the 40-pixel column left of the caption.
TEST_P(SkinPopupMenuIconTest, IconsUpTo23PixelsKeepTheirSizeOthersAre24) {
  const IconCase c = GetParam();
  // The image is 40 wide whatever its height, so a square result shows that the height alone sets
  // the size. The pure green reads the same whichever end of the colour holds red.
  StripImage icon(40, c.height, {0xFF00C000});
  CSkinPopupMenuItem* row = Add(Menu(), "");
  row->SetIcon(icon.placement);
  row->DrawState(CAPTION_LOOK_NORMAL);
  // An image of height 0 still reports the default size of 24, though nothing is drawn for it.
  EXPECT_EQ(row->GetIconSize(), c.drawn == 0 ? 24 : c.drawn);
  int count = 0;
  for (int y = 0; y < kItemHeight; ++y) {
    for (int x = 0; x < kItemWidth; ++x) count += PixelOf(row, x, y) == 0x00C000u ? 1 : 0;
  }
  // The count gives the area, 256 pixels for 16 and 576 for 24; together with the corner probes
  // below it pins down the square.
  EXPECT_EQ(count, c.drawn * c.drawn);
  if (c.drawn > 0) {
    // A side of 16 starts at (12, 7) and ends at (27, 22); a side of 24 starts at (8, 3) and ends
    // at (31, 26).
    const int x = (40 - c.drawn) / 2, y = (kItemHeight - c.drawn) / 2;
    EXPECT_EQ(PixelOf(row, x, y), 0x00C000u);
    EXPECT_EQ(PixelOf(row, x + c.drawn - 1, y + c.drawn - 1), 0x00C000u);
    EXPECT_NE(PixelOf(row, x - 1, y), 0x00C000u);
  }
}

// 16 is kept, 30 is reduced to 24, 24 comes out the same by either rule, and 0 stands for an image
// without height.
INSTANTIATE_TEST_SUITE_P(Sizes, SkinPopupMenuIconTest,
                         ::testing::Values(IconCase{16, 16}, IconCase{24, 24}, IconCase{30, 24}, IconCase{0, 0}));

TEST_F(SkinPopupMenuTest, PressedRowsInvertWithoutAPressedColourElseShowWhiteOnIt) {
  CSkinPopupMenu* menu = Menu();
  CSkinPopupMenuItem* row = Add(menu, "");
  row->DrawState(CAPTION_LOOK_HOVER);
  EXPECT_EQ(PixelOf(row, 1, 1), 0xCBDADCu);
  row->DrawState(CAPTION_LOOK_PRESSED);
  // Each byte of the hover colour is subtracted from 0xFF: CB, DA, DC become 34, 25, 23.
  EXPECT_EQ(PixelOf(row, 1, 1), 0x342523u);

  // The normal and hover colours stay as they were, so the change in the pressed look comes from
  // the third colour alone.
  menu->SetItemColours(0xF0F0F0, 0xCBDADC, 0x0000FF);
  row->DrawState(CAPTION_LOOK_PRESSED);
  EXPECT_EQ(PixelOf(row, 1, 1), 0x0000FFu);
  // The mask drops the top byte and compares only the 24 colour bits.
  EXPECT_EQ(StyleOf(row).colour & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(SkinPopupMenuTest, BoldRowsAreDrawnInWeight600AndDisabledOnesAt30PercentIn400) {
  CSkinPopupMenu* menu = Menu();
  CSkinPopupMenuItem* row = Add(menu, "呼叫玩家", 0, true);
  EXPECT_EQ(StyleOf(row).weight, 600);
  EXPECT_EQ(StyleOf(row).charSpacing, 1);
  EXPECT_DOUBLE_EQ(row->GetTextSurface()->GetAlpha(), 1.0);
  // Enable redraws the row at once. The alpha belongs to the whole surface, so enabling the row
  // again has to put it back to 1.
  row->Enable(false);
  EXPECT_EQ(StyleOf(row).weight, 400);
  EXPECT_DOUBLE_EQ(row->GetTextSurface()->GetAlpha(), 0.3);
  row->Enable(true);
  EXPECT_DOUBLE_EQ(row->GetTextSurface()->GetAlpha(), 1.0);
}

TEST_F(SkinPopupMenuTest, TextLeftKeepsItsValueForNoRoomAndCentresShortCaptions) {
  CSkinPopupMenu* menu = Menu();
  CSkinPopupMenuItem* shortRow = Add(menu, "abcd");                    // 4 bytes: 24 pixels wide
  CSkinPopupMenuItem* wideRow = Add(menu, std::string(30, 'x').c_str());  // 180 pixels: wider than the row
  // A left edge of 0 or less is refused, and the call answers with the value still in force: 40,
  // the width of the icon column.
  EXPECT_EQ(shortRow->SetTextLeft(0), 40);
  EXPECT_EQ(shortRow->SetTextLeft(-5), 40);
  menu->CentreCaptions();
  // (162 - 24) / 2 is 69. For the wide caption (162 - 180) / 2 is -9, which leaves no room, so it
  // keeps 40.
  EXPECT_EQ(shortRow->GetTextLeft(), (162 - 24) / 2);
  EXPECT_EQ(wideRow->GetTextLeft(), 40);
}

// A layout resets the border colour, so a caller who wants another one must set it after the last
// row is added.
TEST_F(SkinPopupMenuTest, ARelayoutDrawsTheBorderBlackAgain) {
  CSkinPopupMenu* menu = Menu();
  Add(menu, "一");
  auto* surface = dynamic_cast<CEngineSprite*>(menu->GetBody());
  menu->SetBorderColour(0x0000FF);
  EXPECT_EQ(surface->GetPixelColour(0, 10), 0x0000FFu);
  Add(menu, "二");
  EXPECT_EQ(surface->GetPixelColour(0, 10), 0x000000u);
}

// The silent row is clicked first, while the owner has received nothing, so any event found there
// could only come from the setup or from that click.
TEST_F(SkinPopupMenuTest, AClickSendsTheRowsRecordUnlessItsEventIsZero) {
  CSkinPopupMenu* menu = Menu();
  CSkinPopupMenuItem* silent = Add(menu, "", 0);
  CSkinPopupMenuItem* live = Add(menu, "", 1057);
  // The menu must be shown, focused and run through a tick before the clicks, so that they find
  // the rows in place.
  menu->Show();
  menu->Invalidate();
  owner->SetFocus(menu->GetId());
  Tick();
  ClickAt(int(silent->GetX()), int(silent->GetY()));
  EXPECT_TRUE(owner->got.empty());
  ClickAt(int(live->GetX()), int(live->GetY()));
  ASSERT_EQ(owner->Count(1057), 1u);
  EXPECT_EQ(owner->got.back().param1, 5u);
  EXPECT_EQ(owner->got.back().param2, 6u);
  EXPECT_TRUE(menu->IsShown());  // the owner decides when it closes
}

}  // namespace
}  // namespace panels_test
