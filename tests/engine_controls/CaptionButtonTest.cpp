// The caption button's four looks and click, and the popup menu: rows
// stacked in a bordered list, their looks, their clicks, and the menu hiding
// when the keyboard focus leaves it.

#include <random>

#include "engine/controls/CCaptionButton.h"
#include "engine/controls/CPopupMenu.h"
#include "engine/scene/CEngineSprite.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace controls_test {
namespace {

// Each test builds a control through the fixture, drives the pointer at fixed screen points, then
// reads two results: pixels of the control's own surface and the event ids its owner recorded.
// Every pointer helper runs a tick, so looks and events are checked right after it. Menus also
// need the keyboard focus first, since losing it is what closes them. Menu row i sends kClick + i,
// which tells the rows apart. Colours here are COLORREF values with red in the low byte, unlike
// the BGRA words read from the screen.
constexpr uint32_t kClick = 71001;
constexpr uint32_t kBack = 0xFF0080;  // COLORREF

class CaptionButtonTest : public ControlsFixture {
 protected:
  // In the tests below (100, 100) lies on this button and (300, 300) off it. The click record is a
  // local that is gone once this returns, so the tests rely on Create not holding on to its
  // address.
  CCaptionButton* Button() {
    auto* b = Make<CCaptionButton>();
    const EngineEvent click{owner->GetId(), kClick, 0, 0};
    b->Create("OK", 80, 30, 18, kBack, 0x000000, &click);
    b->SetPosition(100, 100);
    b->Show();
    b->Invalidate();
    Tick();
    return b;
  }
};

struct LookCase {
  const char* name;
  int32_t look;
  uint32_t border;  // COLORREF at (0, 0)
  uint32_t inside;  // COLORREF at (2, 2), away from the caption
};

class CaptionLookTest : public CaptionButtonTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(CaptionLookTest, EachLookHasItsBorderAndBackground) {
  CCaptionButton* b = Button();
  // Drawing the look directly, with no pointer and no Enable call, checks the drawing apart from
  // the rules that choose a look.
  b->DrawState(GetParam().look);
  EXPECT_EQ(b->GetTextSurface()->GetPixelColour(0, 0), GetParam().border);
  EXPECT_EQ(b->GetTextSurface()->GetPixelColour(2, 2), GetParam().inside);
}

// For kBack 0xFF0080, half of FF is 127.5, rounded up to 80, and half of 80 is 40, giving
// 0x800040. Four fifths of 255 is 204 (CC) and of 128 is 102.4 (66), giving 0xCC0066.
INSTANTIATE_TEST_SUITE_P(Looks, CaptionLookTest,
                         ::testing::Values(LookCase{"normal", 0, 0x000000, kBack},
                                           LookCase{"hover", 1, 0xFFFFFF, kBack},
                                           LookCase{"pressed", 2, 0xFFFFFF, 0x800040},   // darkened by half
                                           LookCase{"disabled", 3, 0x000000, 0xCC0066}),  // by a fifth
                         [](const auto& info) { return info.param.name; });

TEST_F(CaptionButtonTest, PointerLooksAndTheClickEvent) {
  CCaptionButton* b = Button();
  CEngineSprite* s = b->GetTextSurface();
  MoveTo(100, 100);
  EXPECT_EQ(s->GetPixelColour(0, 0), 0xFFFFFFu);
  Press(100, 100);
  EXPECT_EQ(s->GetPixelColour(2, 2), 0x800040u);
  // The pointer is still on the button after the release, so it returns to the hover look; only
  // moving away turns the border black again.
  Release(100, 100);
  EXPECT_EQ(s->GetPixelColour(2, 2), kBack);
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{kClick}));
  MoveTo(300, 300);
  EXPECT_EQ(s->GetPixelColour(0, 0), 0x000000u);
}

// A click its body hands on counts only where the pointer is on the body.
TEST_F(CaptionButtonTest, AClickHandedOnFromOffTheBodySendsNothing) {
  CCaptionButton* b = Button();
  // The click goes straight to HandleEvent, past the input module, so the button itself has to
  // compare the pointer position with its body. The second call shows that the same route does
  // send when the point is inside.
  EXPECT_FALSE(HandedClickSends(b, 300, 300, kClick));
  EXPECT_TRUE(HandedClickSends(b, 100, 100, kClick));
}

TEST_F(CaptionButtonTest, DisabledItIgnoresThePointerUntilEnabled) {
  CCaptionButton* b = Button();
  b->Enable(false);
  MoveTo(100, 100);
  ClickAt(100, 100);
  EXPECT_TRUE(owner->got.empty());
  EXPECT_EQ(b->GetTextSurface()->GetPixelColour(2, 2), 0xCC0066u);
  b->Enable(true);
  // Normal and hover share this background, so the check holds for either look, although the
  // pointer still rests on the button.
  EXPECT_EQ(b->GetTextSurface()->GetPixelColour(2, 2), kBack);
  b->SetCaption("Cancel");
  EXPECT_EQ(b->GetCaption(), "Cancel");
}

class PopupMenuTest : public ControlsFixture {
 protected:
  // A menu of three 200 x 20 rows whose left top corner lies at (100, 100).
  CPopupMenu* Menu() {
    auto* menu = Make<CPopupMenu>();
    menu->Create(200, 20, 12, 0xFFFFFF);
    for (uint32_t i = 0; i < 3; ++i) {
      const EngineEvent click{owner->GetId(), kClick + i, 0, 0};
      const std::string caption = "row" + std::to_string(i);
      menu->AddItem(caption.c_str(), &click, 0x000000);
    }
    // SetPosition takes the centre. Three rows plus a 2-pixel margin on each side make 204 x 64,
    // so adding 102 and 32 puts the left top corner at (100, 100).
    menu->SetPosition(100 + 102, 100 + 32);
    menu->Show();
    menu->Invalidate();
    // The menu hides when the focus leaves it, so it must hold the focus before a test can take it
    // away.
    owner->SetFocus(menu->GetId());
    Tick();
    return menu;
  }
};

// Row centres lie at 2 + 10 = 12 and 12 + 20 = 32 below the menu's top, and at x = 100 + 2 + 100 =
// 202. An index past the last row gives null, and FindItem wants the whole caption in the same
// case.
TEST_F(PopupMenuTest, RowsStackInsideATwoPixelMargin) {
  CPopupMenu* menu = Menu();
  EXPECT_EQ(menu->GetWidth(), 204);
  EXPECT_EQ(menu->GetHeight(), 64);
  EXPECT_EQ(menu->GetItem(0)->GetY() - menu->GetTop(), 12);
  EXPECT_EQ(menu->GetItem(1)->GetY() - menu->GetTop(), 32);
  EXPECT_EQ(menu->GetItem(0)->GetX(), 202);
  EXPECT_EQ(menu->GetItem(3), nullptr);
  EXPECT_EQ(menu->FindItem("row2"), menu->GetItem(2));
  EXPECT_EQ(menu->FindItem("ROW2"), nullptr);
  EXPECT_EQ(menu->FindItem("row"), nullptr);
}

TEST_F(PopupMenuTest, PressingARowInvertsItsHoverLookAndReleasingSendsItsEvent) {
  CPopupMenu* menu = Menu();
  CEngineSprite* row = menu->GetItem(1)->GetTextSurface();
  // Row 1 begins at y = 100 + 2 + 20 = 122, so this is its topmost pixel line.
  MoveTo(150, 122);
  EXPECT_EQ(row->GetPixelColour(0, 0), 0xBB5B6Cu);
  Press(150, 122);
  // Each byte is 255 minus the hover byte: FF - BB = 44, FF - 5B = A4, FF - 6C = 93.
  EXPECT_EQ(row->GetPixelColour(0, 0), 0x44A493u);
  Release(150, 122);
  EXPECT_EQ(row->GetPixelColour(0, 0), 0xBB5B6Cu);
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{kClick + 1}));
  Tick();
  EXPECT_TRUE(menu->IsShown());  // the click kept the focus inside the menu
}

TEST_F(PopupMenuTest, ClickingOutsideMovesTheFocusAndHidesTheMenu) {
  CPopupMenu* menu = Menu();
  EXPECT_TRUE(menu->IsShown());
  ClickAt(600, 500);
  Tick();
  EXPECT_FALSE(menu->IsShown());
  EXPECT_FALSE(menu->GetItem(0)->IsShown());
}

TEST_F(PopupMenuTest, RowsAreEnabledByTheEventTheirOwnClickBindingTargets) {
  CPopupMenu* menu = Menu();
  // The target and event given here are what EnableItemByEvent compares, not the click record
  // passed to AddItem. Row 0 therefore stays enabled although its record names the owner and
  // kClick.
  menu->GetItem(2)->BindEventTo(EVENT_CLICK, 555, 777, 0, 0);
  menu->EnableItemByEvent(555, 777, false);
  menu->EnableItemByEvent(owner->GetId(), kClick, false);  // a click event alone is no binding
  EXPECT_FALSE(menu->GetItem(2)->IsInputEnabled());
  EXPECT_TRUE(menu->GetItem(0)->IsInputEnabled());
  ClickAt(150, 142);
  EXPECT_TRUE(owner->got.empty());
}

TEST_F(PopupMenuTest, ADisabledRowIsItsPlainLookFadedToThreeTenths) {
  CPopupMenu* menu = Menu();
  menu->GetItem(2)->BindEventTo(EVENT_CLICK, 555, 777, 0, 0);
  menu->EnableItemByEvent(555, 777, false);
  // The fade is held in the sprite's alpha, so the surface pixels themselves stay plain white.
  const CEngineSprite* disabled = menu->GetItem(2)->GetTextSurface();
  const CEngineSprite* normal = menu->GetItem(0)->GetTextSurface();
  EXPECT_DOUBLE_EQ(disabled->GetAlpha(), 0.3);
  EXPECT_DOUBLE_EQ(normal->GetAlpha(), 1.0);
  EXPECT_EQ(disabled->GetPixelColour(0, 0), 0xFFFFFFu);  // white, no border, no tint
  MoveTo(150, 142);  // hovering does not change it
  EXPECT_DOUBLE_EQ(disabled->GetAlpha(), 0.3);
  EXPECT_EQ(disabled->GetPixelColour(0, 0), 0xFFFFFFu);
}

TEST_F(PopupMenuTest, RowsOfOddHeightRoundTheirHalfUp) {
  auto* menu = Make<CPopupMenu>();
  menu->Create(101, 21, 12, 0xFFFFFF);
  menu->SetPosition(152.5, 100);  // its left edge at 100 once 105 wide
  menu->AddItem("a", nullptr, 0);
  menu->AddItem("b", nullptr, 0);
  // Two rows of 21 and two margins of 2 make 46. The second centre is 13 + 21 = 34, and across, 2
  // + (101 + 1) / 2 = 53.
  EXPECT_EQ(menu->GetHeight(), 46);
  EXPECT_EQ(menu->GetItem(0)->GetY() - menu->GetTop(), 13);  // 2 + (21 + 1) / 2
  EXPECT_EQ(menu->GetItem(1)->GetY() - menu->GetTop(), 34);
  EXPECT_EQ(menu->GetItem(0)->GetX() - menu->GetLeft(), 53);
}

// A menu whose rows are appended and laid out once looks, opened, as one
// laid out again at each row: same size, same rows in the same places, same
// picture on the screen.
TEST_F(PopupMenuTest, RowsLaidOutOnceShowAsRowsLaidOutOneByOne) {
  for (uint32_t seed = 0; seed < 40; ++seed) {
    // A fresh generator for each seed lets a failing seed be replayed alone.
    std::mt19937 random(seed);
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int width = draw(20, 220), height = draw(8, 40), font = draw(9, 16), rows = draw(1, 12);
    const auto background = static_cast<uint32_t>(draw(0, 0xFFFFFF));
    auto* plain = Make<CPopupMenu>();
    auto* batched = Make<CPopupMenu>();
    plain->Create(width, height, font, background);
    batched->Create(width, height, font, background);
    for (int i = 0; i < rows; ++i) {
      // The length and the letter may be drawn in either order, which does no harm because both
      // menus get the same string. A length of 0 tests an empty caption.
      const std::string caption(static_cast<size_t>(draw(0, 12)), static_cast<char>('a' + draw(0, 25)));
      const auto colour = static_cast<uint32_t>(draw(0, 0xFFFFFF));
      const EngineEvent click{owner->GetId(), kClick + static_cast<uint32_t>(i), 0, 0};
      plain->AddItem(caption.c_str(), &click, colour);
      batched->AppendItem(caption.c_str(), &click, colour);
    }
    batched->Relayout();
    // Both menus start hidden, and Open hides each again, so neither appears in the other's
    // picture.
    plain->Hide();
    batched->Hide();
    // The largest menu is 224 x 484, so these centres keep it on the 800 x 600 screen: from 150 -
    // 112 = 38 to 650 + 112 = 762 across, and from 250 - 242 = 8 to 350 + 242 = 592 down.
    const double x = draw(150, 650), y = draw(250, 350);
    EXPECT_TRUE(Open(plain, x, y) == Open(batched, x, y)) << "seed " << seed;
  }
}

TEST_F(PopupMenuTest, AMenuWithoutRowsHides) {
  auto* menu = Make<CPopupMenu>();
  menu->Create(200, 20, 12, 0xFFFFFF);
  menu->Show();
  menu->Relayout();
  EXPECT_FALSE(menu->IsShown());
}

}  // namespace
}  // namespace controls_test
