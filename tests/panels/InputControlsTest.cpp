// The dialogs' numeric entry fields: which typed keys the edits take (real
// key input through the input module), the byte limit, bold text, the boxes'
// skin layout, the combo box's six newest entries and the digit variants.

#include <memory>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/core/InputState.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/safebox/CComboBox.h"
#include "panels/safebox/CDigitEdits.h"
#include "panels/safebox/CInputBox.h"
#include "platform/Clipboard.h"
#include "platform/InputRouter.h"
#include "platform/WinMessages.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace panels_test {
namespace {

using controls_test::ControlsFixture;
using controls_test::StripImage;
using panels::CComboBox;
using panels::CDigitInputBox;
using panels::CDigitKeyEdit;
using panels::CDigitTextEdit;
using panels::CInputBox;
using panels::CInputEdit;

constexpr int kSkinSide = 30;
constexpr uint32_t kVkShift = 0x10, kVkBack = 0x08;

// One keystroke: the key pressed, then the character it gives (0: none).
struct Stroke {
  uint32_t key;
  char character;
};

class InputControlsTest : public ControlsFixture {
 protected:
  InputControlsTest() {
    // Every pixel of the skin tells where it came from.
    for (int y = 0; y < kSkinSide; ++y) {
      for (int x = 0; x < kSkinSide; ++x) skin.At(x, y) = Source(x, y);
    }
    AddImage("InputBoxBkg", skin);
    AddImage("btnQuickChat", button);
    AddImage("textbox", wide);
  }
  ~InputControlsTest() override { platform::InputRouter::Key(platform::VK_CONTROL, false); }

  static uint32_t Source(int x, int y) { return 0xFF000040u | static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x) << 8; }

  // A control made at a depth above the scene's floor (its parts take their
  // depths from it when it is created), placed and shown.
  template <typename T>
  T* Place() {
    auto* control = new T;
    control->SetZ(100);
    owner->AddObject(control);
    control->SetPosition(400, 300);
    control->Show();
    control->Invalidate();
    Tick();
    return control;
  }
  void Type(const std::vector<Stroke>& strokes) {
    for (const Stroke& s : strokes) {
      input->OnKeyDown(s.key, 1, 0);
      if (s.character != 0) input->OnChar(static_cast<unsigned char>(s.character), 1, 0);
      input->OnKeyUp(s.key, 1, 0);
      Tick();
    }
  }
  void PasteWithCtrlV() {
    platform::InputRouter::Key(platform::VK_CONTROL, true);
    input->OnKeyDown('V', 1, 0);
    Tick();
    platform::InputRouter::Key(platform::VK_CONTROL, false);
  }
  template <typename T>
  static std::string Text(const T* control) {
    std::unique_ptr<char[]> text(control->GetText());
    return text.get();
  }
  // The object's middle, hovered first as a real pointer would be.
  void ClickOn(const CEngineObject* object) {
    const auto x = static_cast<int>(object->GetX()), y = static_cast<int>(object->GetY());
    MoveTo(x, y);
    ClickAt(x, y);
    RunFor(600);  // no double click with the next one
  }
  static uint32_t CanvasAt(const CEngineSprite* sprite, int x, int y) {
    return sprite->GetPixels()[static_cast<size_t>(y) * sprite->GetCanvasWidth() + x] & 0xFFFFFF;
  }

  StripImage skin{kSkinSide, kSkinSide, {0}};
  StripImage button{20, 20, {0xFF3060A0, 0xFF3060A0, 0xFF3060A0, 0xFF3060A0}};
  StripImage wide{200, 40, {0xFF208020}};
};

TEST_F(InputControlsTest, TheKeyDecidesWhatIsTypedNotTheCharacter) {
  const std::vector<Stroke> digits = {{'1', '1'}, {'2', '2'}};
  struct Case {
    const char* name;
    uint32_t flags;
    std::vector<Stroke> strokes;
    std::string text;
  } cases[] = {
      {"digit keys", 7, digits, "12"},
      {"keypad digits", 7, {{0x60, '0'}, {0x69, '9'}}, "09"},
      {"letters never", 7, {{'A', 'a'}, {'Z', 'Z'}, {0xBE, '.'}, {0x6D, '-'}}, ""},
      {"letters never, also without bold", 1, {{'A', 'a'}, {'5', '5'}}, "5"},
      {"shift with a digit key", 7, {{kVkShift, 0}, {'1', '!'}, {'8', '*'}}, "!*"},
      {"no keyboard input", 0, digits, ""},
      {"bold only", 2, digits, ""},
      {"backspace takes an editing key", 7, {{'1', '1'}, {'2', '2'}, {kVkBack, 0}}, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* box = Place<CInputBox>();
    box->SetInputFlags(c.flags);
    box->TakeFocus();
    Type(c.strokes);
    EXPECT_EQ(Text(box), c.text);
  }
}

TEST_F(InputControlsTest, TheLimitDropsWhatDoesNotFit) {
  auto* box = Place<CInputBox>();
  box->SetMaxLength(8);
  std::vector<Stroke> nine;
  for (char c : std::string("123456789")) nine.push_back({static_cast<uint32_t>(c), c});
  Type(nine);
  EXPECT_EQ(Text(box), "12345678");

  // Ctrl+V pastes any text, letters included, cut to the limit.
  box->ClearText();
  box->SetMaxLength(11);
  ASSERT_TRUE(platform::SetClipboardText("ab1234567890123"));
  PasteWithCtrlV();
  EXPECT_EQ(Text(box), "ab123456789");

  // Without keyboard input Ctrl+V does nothing, while the program still appends.
  box->ClearText();
  box->SetInputFlags(0);
  PasteWithCtrlV();
  EXPECT_EQ(Text(box), "");
  box->AppendText("0042");
  EXPECT_EQ(Text(box), "0042");
}

TEST_F(InputControlsTest, BoldTextReadsBackWithoutMarkup) {
  auto* box = Place<CInputBox>();
  box->AppendText("12");
  Type({{'3', '3'}});
  EXPECT_EQ(Text(box), "123");
  int runs = 0;
  for (const TextRun* r = box->GetEdit()->GetFirstRun(); r != nullptr; r = r->next, ++runs) {
    EXPECT_NE(r->flags & RUN_FLAG_BOLD, 0u);
  }
  EXPECT_EQ(runs, 3);
  box->SetInputFlags(1);
  box->AppendText("4");
  EXPECT_EQ(box->GetEdit()->LastRun()->flags & RUN_FLAG_BOLD, 0u);
}

TEST_F(InputControlsTest, TheBoxStretchesItsSkinInNinePieces) {
  auto* box = Place<CInputBox>();
  CEngineSprite* background = box->GetBackground();
  box->SetBoxSize(90, 45);
  ASSERT_EQ(background->GetCanvasWidth(), 90);
  ASSERT_EQ(background->GetCanvasHeight(), 45);
  // Corners of 10: the right edge from x = 20 of the skin, the middle rows from y = 10.
  EXPECT_EQ(CanvasAt(background, 0, 0), Source(0, 0) & 0xFFFFFF);
  EXPECT_EQ(CanvasAt(background, 85, 0), Source(25, 0) & 0xFFFFFF);
  EXPECT_EQ(CanvasAt(background, 85, 44), Source(25, 29) & 0xFFFFFF);
  EXPECT_EQ(CanvasAt(background, 0, 10), Source(0, 10) & 0xFFFFFF);
  // The inside takes the edit's colour (BGR in the canvas).
  EXPECT_EQ(CanvasAt(background, 45, 20), 0xE6F0DCu);

  // A box narrower than the skin: corners of a third of the box.
  box->SetBoxSize(15, 15);
  EXPECT_EQ(CanvasAt(background, 12, 0), Source(27, 0) & 0xFFFFFF);
  EXPECT_EQ(CanvasAt(background, 0, 12), Source(0, 27) & 0xFFFFFF);
  EXPECT_EQ(CanvasAt(background, 0, 7), Source(0, 12) & 0xFFFFFF);

  box->SetBoxSize(-1, 40);
  box->SetBoxWidth(-3);
  box->SetBoxHeight(-3);
  EXPECT_EQ(background->GetCanvasWidth(), 15);
  EXPECT_EQ(background->GetCanvasHeight(), 15);
  box->SetBoxSize(0, 0);
  EXPECT_EQ(background->GetCanvasWidth(), kSkinSide);
  EXPECT_EQ(background->GetCanvasHeight(), kSkinSide);

  const uint32_t before = CanvasAt(background, 5, 5);
  box->FillBackgroundRect(0, 0, 30, 30, 0xFF00FF);
  EXPECT_EQ(CanvasAt(background, 5, 5), before);
}

TEST_F(InputControlsTest, TheComboKeepsTheSixNewestEntries) {
  auto* combo = Place<CComboBox>();
  // Before the first entry the button is disabled: it has nothing to open.
  EXPECT_FALSE(combo->GetButton()->IsInputEnabled());
  combo->ToggleDropList();
  EXPECT_EQ(combo->GetDropList(), nullptr);

  for (const char* amount : {"100", "200", "300", "400", "500", "600", "700"}) combo->AddItem(amount);
  EXPECT_TRUE(combo->GetButton()->IsInputEnabled());
  panels::CComboDropList* list = combo->GetDropList();
  ASSERT_NE(list, nullptr);
  const std::vector<std::string> newest = {"200", "300", "400", "500", "600", "700"};
  EXPECT_EQ(std::vector<std::string>(combo->GetItems().begin(), combo->GetItems().end()), newest);
  for (size_t i = 0; i < newest.size(); ++i) EXPECT_EQ(list->GetItem(static_cast<int32_t>(i))->GetCaption(), newest[i]);
  EXPECT_EQ(list->GetItem(6), nullptr);

  combo->SetMaxLength(2);
  combo->AppendText("9");
  // The button's press opens the list below it; a second press hides it.
  CImageButton* drop = combo->GetButton();
  ClickOn(drop);
  ASSERT_TRUE(list->IsShown());
  EXPECT_NEAR(list->GetTop(), drop->GetBottom(), 1.0);
  EXPECT_NEAR(list->GetRight(), drop->GetRight(), 1.0);

  // Choosing a row replaces the text, within the edit's limit.
  CPopupMenuItem* row = list->GetItem(2);
  ClickOn(row);
  Tick();
  EXPECT_EQ(Text(combo), "40");
  EXPECT_FALSE(list->IsShown());

  ClickOn(drop);
  ASSERT_TRUE(list->IsShown());
  ClickOn(drop);
  EXPECT_FALSE(list->IsShown());

  // Equal entries: the oldest goes first.
  auto* twins = Place<CComboBox>();
  for (const char* amount : {"5", "1", "5", "2", "3", "4", "6"}) twins->AddItem(amount);
  EXPECT_EQ(twins->GetDropList()->GetItem(0)->GetCaption(), "1");
  EXPECT_EQ(twins->GetDropList()->GetItem(1)->GetCaption(), "5");
}

TEST_F(InputControlsTest, TheDigitKeyEditTellsItsOwnerWhateverItsFlags) {
  auto* box = Place<CDigitInputBox>();
  CDigitKeyEdit* edit = box->GetDigitEdit();
  std::vector<std::string> told;
  edit->SetOwner([](const char* text, void* owner) { static_cast<std::vector<std::string>*>(owner)->push_back(text); },
                 &told);
  box->SetMaxLength(2);
  box->SetInputFlags(0);
  edit->TakeFocus();
  Type({{'1', '1'}, {'A', 'a'}, {0x62, '2'}, {'3', '3'}, {kVkBack, 0}});
  // The third digit was dropped by the limit but still told; Backspace needs keyboard input.
  EXPECT_EQ(told, (std::vector<std::string>{"1", "12", "12"}));
  box->SetInputFlags(1);
  Type({{kVkBack, 0}});
  EXPECT_EQ(told.back(), "1");
  ASSERT_TRUE(platform::SetClipboardText("9x"));
  box->ClearText();
  PasteWithCtrlV();
  EXPECT_EQ(told.back(), "9x");
}

TEST_F(InputControlsTest, TheDigitBoxTakesOnlyASkinThatExists) {
  auto* box = Place<CDigitInputBox>();
  box->SetBoxWidth(80);
  box->SetBoxHeight(70);
  // The height follows the skin; wider than the skin, the middle column is stretched.
  EXPECT_EQ(box->GetBackground()->GetCanvasHeight(), kSkinSide);
  EXPECT_EQ(CanvasAt(box->GetBackground(), 40, 3), Source(15, 3) & 0xFFFFFF);
  EXPECT_EQ(CanvasAt(box->GetBackground(), 79, 3), Source(29, 3) & 0xFFFFFF);

  box->SetSkin("no such image");
  EXPECT_EQ(box->GetSkin(), "InputBoxBkg");
  EXPECT_EQ(box->GetBackground()->GetCanvasWidth(), 80);
  box->SetSkin("textbox");
  EXPECT_EQ(box->GetSkin(), "textbox");
  EXPECT_EQ(box->GetBackground()->GetCanvasWidth(), 200);
  EXPECT_EQ(box->GetBackground()->GetCanvasHeight(), 40);

  // Narrower than the skin: its left and right ends.
  box->SetSkin("InputBoxBkg");
  box->SetBoxWidth(11);
  EXPECT_EQ(CanvasAt(box->GetBackground(), 5, 3), Source(5, 3) & 0xFFFFFF);
  EXPECT_EQ(CanvasAt(box->GetBackground(), 6, 3), Source(25, 3) & 0xFFFFFF);
}

TEST_F(InputControlsTest, TheDigitTextEditRefusesAnyTextNotAllDigits) {
  auto* edit = Make<CDigitTextEdit>();
  edit->Create(100, 20, 0x2000);
  struct Case {
    const char* text;
    bool digitsOnly;
    std::string after;
  } cases[] = {
      {"12a", true, ""}, {"0042", true, "0042"}, {"\xd6\xd0", true, ""}, {"", true, ""}, {"12a", false, "12a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    edit->ClearText();
    edit->SetDigitsOnly(c.digitsOnly);
    edit->AppendText(c.text);
    EXPECT_EQ(Text(edit), c.after);
  }
  edit->ClearText();
  edit->SetDigitsOnly(true);
  ASSERT_TRUE(platform::SetClipboardText("7 7"));
  edit->Paste();
  EXPECT_EQ(Text(edit), "");
}

}  // namespace
}  // namespace panels_test
