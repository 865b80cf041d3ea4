/*
 * Runs the prompt functions against a recording PromptTarget and checks what they put out: boxes,
 * chat lines and claim requests, with their texts, styles and events. Whatever a prompt shows or
 * sends becomes one Shown entry in call order, so a test reads the outcome from the list's size
 * and entries. The answers a prompt asks the target for come from plain fields that a test sets
 * before the call. The automatic-claim flag lives outside the fixture, which puts it back to 0
 * after each test.
 */
#include "shell/app/AppPrompts.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct Shown {
  std::string kind;  // "box", "recharge", "quit", "chat", "claim", "event"
  std::string text;
  // Empty where the prompt passed a null pointer, so a test can tell a box without an event from
  // one with a zeroed event.
  std::optional<EngineEvent> first, second;
  // Holds the seconds when the kind is "quit".
  int value = 0;
  uint32_t style = 0;
  std::string face;
};

class RecordingTarget : public shell::PromptTarget {
 public:
  // While this is 0 the prompts act as if there were no input bar; a test sets 5 to give them one.
  uint32_t inputBar = 0;
  int eligibility = 0;
  std::vector<Shown> shown;

  void ShowMessageBox(const std::string& text, const EngineEvent* first, const EngineEvent* second, int value,
                      uint32_t style, const std::string& face) override {
    shown.push_back({"box", text, Opt(first), Opt(second), value, style, face});
  }
  void ShowRechargeMessageBox(const std::string& text, const EngineEvent* first, const EngineEvent* second,
                              int value, uint32_t style, const std::string& face) override {
    shown.push_back({"recharge", text, Opt(first), Opt(second), value, style, face});
  }
  void ShowQuitBox(const std::string& text, int seconds, uint32_t style, const std::string& face) override {
    shown.push_back({"quit", text, std::nullopt, std::nullopt, seconds, style, face});
  }
  void AddChatLine(const std::string& line) override { shown.push_back(Note("chat", line)); }
  uint32_t InputBarId() override { return inputBar; }
  // The expected events below carry this 77 as their first field.
  uint32_t TableViewId() override { return 77; }
  int CheckSubsidyEligibility(std::span<const uint8_t>) override { return eligibility; }
  void RequestSubsidy(int claim, int second) override {
    shown.push_back(Note("claim", std::to_string(claim) + "," + std::to_string(second)));
  }
  void SendToTableView(const EngineEvent& event) override { shown.push_back(Note("event", "", event)); }

 private:
  static Shown Note(const std::string& kind, const std::string& text, std::optional<EngineEvent> first = {}) {
    return {kind, text, first, std::nullopt, 0, 0, ""};
  }
  // Copies the event, so the record does not depend on the pointer after the call returns.
  static std::optional<EngineEvent> Opt(const EngineEvent* e) { return e ? std::optional(*e) : std::nullopt; }
};

class AppPromptsTest : public testing::Test {
 protected:
  void TearDown() override { shell::SubsidyAutoFlag() = 0; }
  RecordingTarget target_;
};

// Word 2 is the silver carried and word 3 the least the room accepts: 1000 - 300 gives the 700
// named in the transfer question.
const int32_t lowReply[4] = {0, 0, 300, 1000};

TEST_F(AppPromptsTest, TooLittleSilverWithoutASafeBoxShowsTheQuitBox) {
  shell::PromptSilverTooLow(target_, false, lowReply);
  ASSERT_EQ(target_.shown.size(), 1u);
  EXPECT_EQ(target_.shown[0].kind, "quit");
  EXPECT_EQ(target_.shown[0].text, "对不起，您的银子不够啦！");
  EXPECT_EQ(target_.shown[0].value, 10);
  EXPECT_EQ(target_.shown[0].style, 0x30u);
  EXPECT_EQ(target_.shown[0].face, "jqf没钱");
}

TEST_F(AppPromptsTest, TooLittleSilverInASafeBoxRoomOffersTheTransfer) {
  target_.inputBar = 5;
  shell::PromptSilverTooLow(target_, true, lowReply);
  ASSERT_EQ(target_.shown.size(), 1u);
  const Shown& box = target_.shown[0];
  EXPECT_EQ(box.kind, "box");
  EXPECT_EQ(box.text, "本房间最少需携带银子1000两\r\n您只携带了300两\r\n仍少了700两,是否从保险箱划银？");
  // The event is addressed to the input bar and carries the room's minimum of 1000, not the
  // missing 700.
  EXPECT_EQ(box.first, (EngineEvent{5, 80000082, 1000, 0}));
  EXPECT_FALSE(box.second);
  EXPECT_EQ(box.style, 0x35u);
}

TEST_F(AppPromptsTest, TooMuchSilverWithoutTheInputBarShowsTheQuitBox) {
  // Here word 3 is the upper limit, so 5000 - 3000 leaves 2000 too much.
  const int32_t reply[4] = {0, 0, 5000, 3000};
  shell::PromptSilverTooHigh(target_, true, reply);
  ASSERT_EQ(target_.shown.size(), 1u);
  EXPECT_EQ(target_.shown[0].text, "客官，您的银子也太多了，快去存起来吧！");
  EXPECT_EQ(target_.shown[0].face, "jqf财神");
  // The same reply now brings the deposit question, as entry 1, because the list is not cleared
  // between the calls.
  target_.inputBar = 5;
  shell::PromptSilverTooHigh(target_, true, reply);
  EXPECT_EQ(target_.shown[1].text, "本房间最多可携带银子3000两\r\n您携带了5000两\r\n仍超了2000两,是否将银子存入保险箱？");
}

TEST_F(AppPromptsTest, AutomaticClaimSendsTheRequestWithoutABoxAndAFailureShowsNothing) {
  shell::SubsidyAutoFlag() = 1;
  shell::PromptSubsidyConfig(target_, true, "", 9, {});
  ASSERT_EQ(target_.shown.size(), 1u);
  EXPECT_EQ(target_.shown[0].kind, "claim");
  EXPECT_EQ(target_.shown[0].text, "9,0");
  // With the flag set a failure stays silent with or without a text, so the list still holds just
  // the claim.
  shell::PromptSubsidyConfig(target_, false, "no", 9, {});
  shell::PromptSubsidyConfig(target_, false, "", 9, {});
  EXPECT_EQ(target_.shown.size(), 1u);
}

TEST_F(AppPromptsTest, ClaimableConfigurationAsksWithBothEvents) {
  shell::PromptSubsidyConfig(target_, true, "", 9, {});
  ASSERT_EQ(target_.shown.size(), 1u);
  EXPECT_EQ(target_.shown[0].kind, "recharge");
  EXPECT_EQ(target_.shown[0].first, (EngineEvent{77, 80001204, 0, 0}));
  EXPECT_EQ(target_.shown[0].second, (EngineEvent{77, 80001205, 0, 0}));
}

// The flag is clear here, so the failure text is shown twice over: first as a chat line with its
// markup prefix and line end, then in a box.
TEST_F(AppPromptsTest, AFailedConfigurationWithATextGoesToChatAndTheRechargeBox) {
  shell::PromptSubsidyConfig(target_, false, "已领完", 0, {});
  ASSERT_EQ(target_.shown.size(), 2u);
  EXPECT_EQ(target_.shown[0].text, " <z=kv系统通知> <c=255>已领完\r\n");
  EXPECT_EQ(target_.shown[1].style, shell::STYLE_RECHARGE_BOX);
}

TEST_F(AppPromptsTest, ResultNamesTheDestination) {
  shell::PromptSubsidyResult(target_, true, "", 1, 2000);
  shell::PromptSubsidyResult(target_, true, "", 0, 2000);
  ASSERT_EQ(target_.shown.size(), 2u);
  EXPECT_EQ(target_.shown[0].text, "已赠送银子2000两到后备箱中!");
  EXPECT_EQ(target_.shown[1].text, "已赠送银子2000两到游戏中!");
  // With the flag set, the third entry's event takes the amount, 2000, along to the table view.
  shell::SubsidyAutoFlag() = 1;
  shell::PromptSubsidyResult(target_, true, "", 0, 2000);
  EXPECT_EQ(target_.shown[2].first, (EngineEvent{77, 80001207, 2000, 0}));
}

// The limit covers the whole line, markup included, and counts bytes rather than characters.
TEST(SystemNoticeChatLine, IsCutTo255Bytes) {
  EXPECT_EQ(shell::SystemNoticeChatLine(std::string(400, 'a')).size(), 255u);
}

}  // namespace
