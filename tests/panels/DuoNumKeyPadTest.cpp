// The refill keypad: an accepted password reaches "MainGame" as 80001218 with
// the amount and the answer on a later tick, no dialog is told, and a
// password of the wrong length sends nothing.

#include "panels/safebox/CDuoNumKeyPadDlg.h"
#include "tests/panels/SafeBoxFixture.h"

namespace panels_test {
namespace {

using panels::CDuoNumKeyPadDlg;

class DuoNumKeyPadTest : public SafeBoxFixture {
 protected:
  DuoNumKeyPadTest() {
    keypad = MakeAtDepth<CDuoNumKeyPadDlg>(100, app);
    keypad->Create(123456789);
    // Always 3: the keys show 3 0 1 9 2 4 5 6 7 8.
    keypad->SetRandomSource([] { return 3u; });
    keypad->SetPosition(400, 300);
    keypad->SetReceiver(panels::KEYPAD_RECEIVER_NONE);
    keypad->SetAmount(2000);
    keypad->Show();
    keypad->Invalidate();
    Tick();
  }
  void Type(size_t keys) {
    for (size_t key = 0; key < keys; ++key) ClickOn(keypad->GetKey(key));
  }

  CDuoNumKeyPadDlg* keypad = nullptr;
};

TEST_F(DuoNumKeyPadTest, TheAnswerReachesMainGameOnALaterTickAndNoDialogIsTold) {
  Owner* view = Receiver("MainGame");
  Owner* bar = Receiver("InputBar");
  Owner* take = Receiver("TakeDepositDlg");
  Type(8);  // 30192456
  keypad->Submit();
  EXPECT_TRUE(view->got.empty());  // not during the submit
  EXPECT_EQ(keypad->IsShown(), 0);
  RunFor(200);
  ASSERT_EQ(view->Ids(), (std::vector<uint32_t>{panels::CMD_AUTO_REFILL_ANSWER}));
  EXPECT_EQ(view->got[0].param1, 2000u);
  EXPECT_EQ(view->got[0].param2, uintptr_t(3019 + 2456 + 12345 + 6789));
  EXPECT_TRUE(bar->got.empty());
  EXPECT_TRUE(take->got.empty());
}

TEST_F(DuoNumKeyPadTest, APasswordOfTheWrongLengthSendsNothing) {
  Owner* view = Receiver("MainGame");
  Type(7);
  keypad->Submit();
  RunFor(50);
  EXPECT_TRUE(view->got.empty());
  EXPECT_NE(keypad->IsShown(), 0);
  ASSERT_EQ(app.messages.size(), 1u);
  EXPECT_EQ(app.messages[0], "保护密码至少要有8位,不能超过16位。");
}

}  // namespace
}  // namespace panels_test
