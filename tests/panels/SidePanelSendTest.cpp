// The chat send rules on the engine's manual clock, with the real input bar:
// the length limits, the 2000 ms limit, who is exempt, the offline echo, and
// cuts that never split a character.

#include "engine/controls/CEditBox.h"
#include "panels/chat/ChatBox.h"
#include "panels/chat/CChatTextBox.h"
#include "panels/side/SidePanelEvents.h"
#include "tests/panels/SidePanelFixture.h"

namespace panels_test {
namespace {

class SendRules : public SidePanelFixture {
 protected:
  SendRules() { panel = MakePanel(); }
  panels::InputBar* Bar() { return Find<panels::InputBar>(panels::INPUT_BAR_NAME); }
  std::string InputText() {
    std::unique_ptr<char[]> text(Bar()->GetEdit()->GetText());
    return text.get();
  }
  void Type(const std::string& text) { Bar()->GetEdit()->AppendPlainText(text.c_str()); }

  panels::CDuoSubSystem* panel = nullptr;
};

TEST_F(SendRules, A2000MsIntervalHoldsBackOrdinaryUsers) {
  struct Case {
    const char* what;
    int32_t me;
    bool offline;
    int64_t gap;
    bool secondSent;
  };
  const Case cases[] = {
      {"1999 ms apart", kOther, false, 1999, false},
      {"2000 ms apart", kOther, false, 2000, true},
      {"a member is limited too", kMember, false, 1999, false},
      {"a privileged user is never limited", kPrivileged, false, 1, true},
      {"an offline client is never limited", kOther, true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.me = c.me;
    app.offline = c.offline;
    app.sent.clear();
    clock->Advance(5000);
    panel->SendChat("one");
    const uint32_t firstTime = panel->GetLastChatSendTime();
    clock->Advance(c.gap);
    Type("two");
    panel->SendChat("two");
    const std::vector<std::string> expected =
        c.secondSent ? std::vector<std::string>{"one", "two"} : std::vector<std::string>{"one"};
    EXPECT_EQ(app.sent, expected);
    // A held-back message stays in the input to be sent again.
    EXPECT_EQ(InputText(), c.secondSent ? "" : "two");
    Bar()->ClearInput();
    if (c.me == kPrivileged || c.offline) {
      EXPECT_EQ(panel->GetLastChatSendTime(), firstTime);
    }
  }
}

TEST_F(SendRules, TextsAreCutToTheLimitOnWholeCharacters) {
  const std::string ascii300(300, 'a');
  // 59 ASCII bytes then a two-byte character: byte 60 would split it.
  const std::string splitAt60 = std::string(59, 'b') + "中文";
  const std::string splitAt61 = std::string(60, 'c') + "中";
  struct Case {
    const char* what;
    int32_t me;
    std::string text;
    std::string request;
  };
  const Case cases[] = {
      {"a member's 300 bytes: 250 kept, 61 in the request", kMember, ascii300, std::string(61, 'a')},
      {"a non-member's 300 bytes: 60", kOther, ascii300, std::string(60, 'a')},
      {"the 60-byte cut does not split a character", kOther, splitAt60, std::string(59, 'b')},
      {"the request's 61-byte cut does not either", kMember, splitAt61, std::string(60, 'c')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.me = c.me;
    app.sent.clear();
    clock->Advance(panels::CHAT_INTERVAL_MS);
    panel->SendChat(c.text);
    EXPECT_EQ(app.sent, std::vector<std::string>{c.request});
  }
}

TEST_F(SendRules, AnEmptyTextSendsNothingAndKeepsTheInput) {
  Type("keep");
  panel->SendChat("");
  EXPECT_TRUE(app.sent.empty());
  EXPECT_EQ(InputText(), "keep");
}

TEST_F(SendRules, OfflineTheOwnLineIsEchoedLocally) {
  app.offline = true;
  app.me = kMember;
  auto* box = Find<panels::ChatBox>(panels::CHAT_BOX_NAME);
  panel->SendChat("好");
  const std::string shown = box->GetTextBox()->TextOfRuns(box->GetTextBox()->GetFirstRun(), nullptr);
  // The member badge is an animation (its text form "[动画]"), then the name part and the text.
  EXPECT_EQ(shown, "[动画]我说: 好\n");
  app.offline = false;
  panel->SendChat("不回显");
  EXPECT_EQ(box->GetTextBox()->TextOfRuns(box->GetTextBox()->GetFirstRun(), nullptr), shown);
}

TEST_F(SendRules, AFacePickedWithAnEmptyInputIsSentElseAppended) {
  Send(panel, panels::CMD_FACE_PICKED, reinterpret_cast<uintptr_t>("#打牌"));
  EXPECT_EQ(app.sent, std::vector<std::string>{"#打牌"});
  Type("x");
  Send(panel, panels::CMD_FACE_PICKED, reinterpret_cast<uintptr_t>("#打牌"));
  EXPECT_EQ(app.sent.size(), 1u);
  EXPECT_EQ(InputText(), "x#打牌");
}

}  // namespace
}  // namespace panels_test
