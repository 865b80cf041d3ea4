/*
 * Answers server replies about silver limits and the subsidy by choosing a box, a chat line or an
 * engine event and passing it to the PromptTarget. The silver prompts share one helper that offers
 * a safe box transfer or falls back to the quit box. For the subsidy, the configuration reply
 * leads to a claim request or a question, and the result reply then reports the amount. The flag
 * from SubsidyAutoFlag steers both of those steps, while the Plain variants ignore it.
 */
#include "shell/app/AppPrompts.h"

#include <cstdio>

namespace shell {

namespace {

constexpr size_t CHAT_LINE_MAX = 255;
constexpr int BOX_VALUE = 10;
constexpr uint32_t STYLE_OFFER = 0x35;
constexpr uint32_t STYLE_NOTICE = 0x34;
constexpr uint32_t STYLE_QUIT = 0x30;
constexpr int QUIT_SECONDS = 10;
const std::string FACE_RICH = "jqf财神";
const std::string FACE_BROKE = "jqf没钱";

template <class... Args>
std::string Format(const char* format, Args... args) {
  // Longer output is cut to 511 bytes plus the terminator. The arguments go through C varargs, so
  // a caller must pass plain ints and char pointers, not a std::string.
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

int32_t Word(std::span<const int32_t> record, size_t i) { return i < record.size() ? record[i] : 0; }

bool Automatic() { return SubsidyAutoFlag().load() == 1; }

// The limit offer when the player can move silver to or from the safe box,
// else the quit box.
void PromptSilverLimit(PromptTarget& target, bool safeBoxRoom, const std::string& offer,
                       const std::string& quitText, const std::string& quitFace, int32_t limit) {
  const uint32_t inputBar = target.InputBarId();
  // The offer needs an input bar to receive the move event, so an id of 0 leads to the quit box
  // even when the safe box could be used.
  if (safeBoxRoom && inputBar != 0) {
    // The event carries the room's limit, not the missing or surplus amount shown in the text.
    const EngineEvent move{inputBar, EVENT_INPUT_BAR_MOVE_SILVER, uintptr_t(limit), 0};
    target.ShowMessageBox(offer, &move, nullptr, BOX_VALUE, STYLE_OFFER, FACE_RICH);
    return;
  }
  target.ShowQuitBox(quitText, QUIT_SECONDS, STYLE_QUIT, quitFace);
}

}  // namespace

std::atomic<int>& SubsidyAutoFlag() {
  // The local static is built on first use, so the flag exists whichever caller comes first; being
  // atomic, it may be set and read from different threads.
  static std::atomic<int> flag{0};
  return flag;
}

std::string SystemNoticeChatLine(const std::string& text) {
  std::string line = " <z=kv系统通知> <c=255>" + text + "\r\n";
  if (line.size() > CHAT_LINE_MAX) line.resize(CHAT_LINE_MAX);
  return line;
}

void PromptSilverTooLow(PromptTarget& target, bool safeBoxRoom, std::span<const int32_t> reply) {
  const int32_t carried = Word(reply, 2);
  const int32_t limit = Word(reply, 3);
  // With a limit of 1000 and 300 carried, the text names 700 as missing.
  PromptSilverLimit(target, safeBoxRoom,
                    Format("本房间最少需携带银子%d两\r\n您只携带了%d两\r\n仍少了%d两,是否从保险箱划银？", limit,
                           carried, limit - carried),
                    "对不起，您的银子不够啦！", FACE_BROKE, limit);
}

void PromptSilverTooHigh(PromptTarget& target, bool safeBoxRoom, std::span<const int32_t> reply) {
  const int32_t carried = Word(reply, 2);
  const int32_t limit = Word(reply, 3);
  PromptSilverLimit(target, safeBoxRoom,
                    Format("本房间最多可携带银子%d两\r\n您携带了%d两\r\n仍超了%d两,是否将银子存入保险箱？", limit,
                           carried, carried - limit),
                    "客官，您的银子也太多了，快去存起来吧！", FACE_RICH, limit);
}

void PromptSubsidyConfigPlain(PromptTarget& target, bool success, const std::string& error) {
  if (!success) target.AddChatLine(SystemNoticeChatLine(error.empty() ? "获取低保活动配置失败!" : error));
}

void PromptSubsidyResultPlain(PromptTarget& target, bool success, const std::string& error, int amount) {
  if (!success) {
    target.AddChatLine(SystemNoticeChatLine(error.empty() ? "领取银子失败!" : error));
    return;
  }
  target.ShowMessageBox(Format("已赠送银子%d两到%s中!", amount, "游戏"), nullptr, nullptr, BOX_VALUE,
                        STYLE_NOTICE, FACE_RICH);
}

void PromptSubsidyConfig(PromptTarget& target, bool success, const std::string& error, int claimArgument,
                         std::span<const uint8_t> configuration) {
  // Read once, so the whole reply is handled in one mode even if the flag changes meanwhile.
  const bool automatic = Automatic();
  if (!success) {
    if (automatic) return;
    if (error.empty()) {
      target.AddChatLine(SystemNoticeChatLine("获取低保活动配置失败!"));
      return;
    }
    target.AddChatLine(SystemNoticeChatLine(error));
    target.ShowRechargeMessageBox("您今日的低保已领完，建议您前往充值中心充值。", nullptr, nullptr, BOX_VALUE,
                                  STYLE_RECHARGE_BOX, FACE_RICH);
    return;
  }
  switch (target.CheckSubsidyEligibility(configuration)) {
    case 0: {
      if (automatic) {
        target.RequestSubsidy(claimArgument, 0);
        return;
      }
      const uint32_t view = target.TableViewId();
      // The box gets the close event first and the take event second; both are addressed to the
      // table view.
      const EngineEvent close{view, EVENT_SUBSIDY_BOX_CLOSED, 0, 0};
      const EngineEvent take{view, CMD_SUBSIDY_CLAIM, 0, 0};
      target.ShowRechargeMessageBox("亲，您快没银子啦，现在领取补助金吗？", &close, &take, BOX_VALUE,
                                    STYLE_OFFER, FACE_RICH);
      return;
    }
    case -1:
      if (!automatic)
        target.ShowMessageBox("亲，抱歉额，领取低保活动暂时关闭,请在其它时间段尝试领取！(详情请查游戏官网)",
                              nullptr, nullptr, BOX_VALUE, STYLE_NOTICE, FACE_RICH);
      return;
    case -2:
      if (!automatic)
        target.ShowRechargeMessageBox("亲，您身上和保险箱里还有银子呢，等变成穷光蛋了再来领银子吧！O(∩_∩)O~",
                                      nullptr, nullptr, BOX_VALUE, STYLE_OFFER, FACE_RICH);
      return;
    // Codes other than 0, -1 and -2 show nothing in either mode.
    default:
      return;
  }
}

void PromptSubsidyResult(PromptTarget& target, bool success, const std::string& error, int destination,
                         int amount) {
  const bool automatic = Automatic();
  if (!success && !automatic) {
    target.AddChatLine(SystemNoticeChatLine(error.empty() ? "领取银子失败!" : error));
    return;
  }
  const std::string text = Format("已赠送银子%d两到%s中!", amount, destination == 1 ? "后备箱" : "游戏");
  // The automatic path shows no box: the table view gets the amount as the event's first argument,
  // and zero or less sends nothing.
  if (!automatic) {
    target.ShowMessageBox(text, nullptr, nullptr, BOX_VALUE, STYLE_NOTICE, FACE_RICH);
  } else if (amount > 0) {
    target.SendToTableView({target.TableViewId(), EVENT_SUBSIDY_GRANTED, uintptr_t(amount), 0});
  }
}

}  // namespace shell
