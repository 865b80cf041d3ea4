// The chat send rules on the engine's manual clock, with the real input bar:
// the length limits, the 2000 ms limit, who is exempt, the offline echo,
// cuts that never split a character, and the lines that tell the player of
// a line held back or cut.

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
  // The chat lines the panel wrote since the calls were last cleared.
  std::vector<std::string> ChatLines() const {
    std::vector<std::string> lines;
    for (const std::string& call : app.calls)
      if (call.rfind("AddChatLine ", 0) == 0) lines.push_back(call.substr(12));
    return lines;
  }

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
    app.calls.clear();
    const uint32_t firstTime = panel->GetLastChatSendTime();
    clock->Advance(c.gap);
    Type("two");
    panel->SendChat("two");
    const std::vector<std::string> expected =
        c.secondSent ? std::vector<std::string>{"one", "two"} : std::vector<std::string>{"one"};
    EXPECT_EQ(app.sent, expected);
    // A held-back message stays in the input to be sent again, and the
    // player is told so: the next line typed would run into it.
    EXPECT_EQ(InputText(), c.secondSent ? "" : "two");
    const std::vector<std::string> told =
        c.secondSent ? std::vector<std::string>{}
                     : std::vector<std::string>{
                           " <z=kv系统通知> 发言太快：两句话要间隔2秒，这句话还留在输入框里，请稍后再发送。\r\n"};
    EXPECT_EQ(ChatLines(), told);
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
    // The line that tells the player of the cut; none for a line sent whole.
    std::string told;
  };
  const Case cases[] = {
      {"a member's 300 bytes: 250 kept, 61 in the request", kMember, ascii300, std::string(61, 'a'),
       " <z=kv系统通知> 这句话太长，只发出了前61个字节。\r\n"},
      {"a non-member's 300 bytes: 60", kOther, ascii300, std::string(60, 'a'),
       " <z=kv系统通知> 这句话太长，只发出了前60个字节。\r\n"},
      {"the 60-byte cut does not split a character", kOther, splitAt60, std::string(59, 'b'),
       " <z=kv系统通知> 这句话太长，只发出了前59个字节。\r\n"},
      {"the request's 61-byte cut does not either", kMember, splitAt61, std::string(60, 'c'),
       " <z=kv系统通知> 这句话太长，只发出了前60个字节。\r\n"},
      {"60 bytes go whole", kOther, std::string(60, 'd'), std::string(60, 'd'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.me = c.me;
    app.sent.clear();
    app.calls.clear();
    clock->Advance(panels::CHAT_INTERVAL_MS);
    panel->SendChat(c.text);
    EXPECT_EQ(app.sent, std::vector<std::string>{c.request});
    EXPECT_EQ(ChatLines(), c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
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
