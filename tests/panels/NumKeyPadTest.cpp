// The protection-password keypad: the answer the server checks, the keys'
// shuffled digits, who is told, and that the digits do not outlive a showing.

#include <memory>
#include <string>
#include <vector>

#include "panels/safebox/CInputBox.h"
#include "panels/safebox/NumKeyPadDlg.h"
#include "tests/panels/SafeBoxFixture.h"

namespace panels_test {
namespace {

using panels::ComputeKeyPadAnswer;
using panels::NumKeyPadDlg;

// The text is cut every four digits from the left, so a short last group counts by its own value:
// 1234567890123 gives 1234 + 5678 + 9012 + 3. The factor adds its quotient and remainder by 10000,
// so 123456789 gives 12345 + 6789 = 19134. Fewer than 8 characters, more than 16, or a letter
// among them give no answer at all.
TEST(KeyPadAnswerTest, GroupsOfFourFromTheLeftPlusTheFactorsTwoParts) {
  struct Case {
    // Text rather than a number, because leading zeros fill places: 00000001 splits into 0 and 1.
    const char* digits;
    int32_t factor;
    std::optional<int32_t> answer;
  } cases[] = {
      {"12345678", 0, 1234 + 5678},
      {"123456789", 0, 1234 + 5678 + 9},
      {"000100020003", 0, 1 + 2 + 3},
      {"1234567890123", 0, 1234 + 5678 + 9012 + 3},
      {"0009000900090009", 0, 36},
      {"9999999999999999", 2147483647, 4 * 9999 + 214748 + 3647},
      {"00000000", 123456789, 19134},
      {"00000001", 9999, 1 + 9999},
      {"10000000", 10000, 1000 + 1 + 0},
      {"1234567", 0, std::nullopt},
      {"12345678901234567", 0, std::nullopt},
      {"1234567a", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    EXPECT_EQ(ComputeKeyPadAnswer(c.digits, c.factor), c.answer);
  }
}

class NumKeyPadTest : public SafeBoxFixture {
 protected:
  NumKeyPadTest() {
    keypad = MakeAtDepth<NumKeyPadDlg>(100, app);
    // This factor adds 12345 + 6789 = 19134 to each answer the tests below expect.
    keypad->Create(123456789);
    // Always 3: the shuffle swaps each place with place 3, which leaves the
    // keys showing 3 0 1 9 2 4 5 6 7 8.
    keypad->SetRandomSource([] { return 3u; });
    keypad->SetPosition(400, 300);
  }
  // The receiver is set before the showing, since it decides who hears of the answer. Each call
  // shuffles the keys once more, so the digits depend on how often a test has opened the pad.
  void Open(int32_t receiver) {
    keypad->SetReceiver(receiver);
    keypad->Show();
    keypad->Invalidate();
    Tick();
  }
  // Takes key places, not digits: place 0 types 3 after the first shuffle. Places 10 and 11 are
  // backspace and confirm.
  void PressKeys(const std::vector<size_t>& keys) {
    for (size_t key : keys) ClickOn(keypad->GetKey(key));
  }
  std::string Display() const {
    // The text comes as an array the caller must free, so the pointer holds it until the string
    // has been copied out.
    std::unique_ptr<char[]> text(keypad->GetDisplay()->GetText());
    return text.get();
  }

  NumKeyPadDlg* keypad = nullptr;
};

TEST_F(NumKeyPadTest, EveryKeyTypesTheDigitItShowsAndTheAnswerGoesToTheInputBar) {
  Owner* bar = Receiver("InputBar");
  Owner* take = Receiver("TakeDepositDlg");
  Open(panels::KEYPAD_RECEIVER_INPUT_BAR);
  const int32_t shown[10] = {3, 0, 1, 9, 2, 4, 5, 6, 7, 8};
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(keypad->GetKeyDigit(i), shown[i]) << "key " << i;

  PressKeys({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});  // 3019245678, then backspace
  EXPECT_EQ(Display(), "*********");
  ClickOn(keypad->GetKey(11));
  // 3019 + 2456 + 7 and the factor's 12345 + 6789.
  EXPECT_EQ(bar->Ids(), std::vector<uint32_t>{panels::CMD_KEYPAD_ANSWER});
  // The second receiver is there to show that the answer is not announced to both.
  EXPECT_TRUE(take->got.empty());
  EXPECT_FALSE(keypad->IsShown());
  EXPECT_EQ(keypad->TakeAnswer(), 3019 + 2456 + 7 + 19134);
  // Read once, and the digits are gone with the showing.
  EXPECT_EQ(keypad->TakeAnswer(), 0);
  EXPECT_EQ(keypad->GetTypedCount(), 0u);
  EXPECT_EQ(Display(), "");
  EXPECT_TRUE(app.messages.empty());
}

// Receiver 0 tells the take dialog, 1 the input bar, and 2 or -1 nobody. In all four cases the pad
// still hides and keeps the answer for TakeAnswer.
TEST_F(NumKeyPadTest, TheReceiverDecidesWhoIsTold) {
  Owner* bar = Receiver("InputBar");
  Owner* take = Receiver("TakeDepositDlg");
  // Each showing shuffles the order the last one left: keys 0-7 then show
  // 30192456, 93081245, 89370124 and 78963012.
  struct Case {
    int32_t receiver;
    size_t toBar, toTake;
    int32_t answer;
  } cases[] = {{0, 0, 1, 3019 + 2456 + 19134},
               {1, 1, 0, 9308 + 1245 + 19134},
               {2, 0, 0, 8937 + 124 + 19134},
               {-1, 0, 0, 7896 + 3012 + 19134}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.receiver);
    // Both receivers live through all the cases, so what they recorded must go before the next
    // case is counted.
    bar->got.clear();
    take->got.clear();
    Open(c.receiver);
    for (int32_t key = 0; key < 8; ++key) keypad->PressDigit(key);
    keypad->Submit();
    EXPECT_EQ(bar->Count(panels::CMD_KEYPAD_ANSWER), c.toBar);
    EXPECT_EQ(take->Count(panels::CMD_KEYPAD_TAKE_ANSWER), c.toTake);
    EXPECT_EQ(bar->got.size() + take->got.size(), c.toBar + c.toTake);
    EXPECT_FALSE(keypad->IsShown());
    EXPECT_EQ(keypad->TakeAnswer(), c.answer);
  }
}

TEST_F(NumKeyPadTest, SevenDigitsAreRefusedAndNoMoreThanSixteenAreTyped) {
  Owner* bar = Receiver("InputBar");
  Open(panels::KEYPAD_RECEIVER_INPUT_BAR);
  for (int32_t key = 0; key < 7; ++key) keypad->PressDigit(key);
  ClickOn(keypad->GetKey(11));
  EXPECT_EQ(app.messages, std::vector<std::string>{"保护密码至少要有8位,不能超过16位。"});
  EXPECT_EQ(app.styles, std::vector<uint32_t>{panels::SAFE_BOX_MESSAGE_STYLE});
  EXPECT_TRUE(keypad->IsShown());
  EXPECT_EQ(keypad->GetTypedCount(), 7u);
  EXPECT_TRUE(bar->got.empty());

  // The refusal kept the seven digits, so twelve more presses would make 19; the last three are
  // dropped. The remainder keeps the place within the ten digit keys.
  for (int32_t key = 0; key < 12; ++key) keypad->PressDigit(key % 10);
  EXPECT_EQ(keypad->GetTypedCount(), 16u);
  keypad->PressDigit(10);
  keypad->PressDigit(-1);
  EXPECT_EQ(Display(), std::string(16, '*'));

  // The display takes no typing: digits come from the keys only.
  keypad->GetDisplay()->TakeFocus();
  input->OnKeyDown('5', 1, 0);
  input->OnChar('5', 1, 0);
  Tick();
  EXPECT_EQ(Display(), std::string(16, '*'));
}

TEST_F(NumKeyPadTest, ClosingForgetsTheDigitsAndTellsNobody) {
  Owner* take = Receiver("TakeDepositDlg");
  Open(panels::KEYPAD_RECEIVER_TAKE_DIALOG);
  PressKeys({0, 1});
  EXPECT_EQ(keypad->GetTypedCount(), 2u);
  ClickOn(keypad->GetCloseButton());
  EXPECT_FALSE(keypad->IsShown());
  EXPECT_EQ(keypad->GetTypedCount(), 0u);
  EXPECT_TRUE(take->got.empty());
  // Shown again, the keys are shuffled anew from the order they had.
  Open(panels::KEYPAD_RECEIVER_TAKE_DIALOG);
  // From 3 0 1 9 2 4 5 6 7 8, swapping places 0, 1 and 2 with place 3 gives 9 3 0 1. Then each
  // place from 4 on takes what place 3 holds and leaves its own digit there, until 8 stays in
  // place 3.
  const int32_t again[10] = {9, 3, 0, 8, 1, 2, 4, 5, 6, 7};
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(keypad->GetKeyDigit(i), again[i]) << "key " << i;
}

}  // namespace
}  // namespace panels_test
