// The side panel's lines: players and lookers-on coming and going, the
// system notices, chat messages, the screenshot and complaint commands, and
// the chat send rules.

#include <cstring>
#include <ctime>

#include "engine/core/EngineLog.h"
#include "panels/chat/ChatBox.h"
#include "panels/chat/CChatTextBox.h"
#include "panels/chat/ChatText.h"
#include "panels/chat/InputBar.h"
#include "panels/side/ScreenshotWriter.h"
#include "panels/side/SidePanelApp.h"
#include "panels/side/SubSystem.h"
#include "panels/users/UserListBar.h"

namespace panels {

namespace {

using net::FormatText;
using net::PayloadReader;

// Colour values hold red in the lowest byte and blue in the third, so 255 is pure red and 2906200
// (0x2C5858) is red 88, green 88, blue 44.
constexpr uint32_t RED = 255;
constexpr uint32_t LOOKER_ON_COLOUR = 2906200;  // RGB 88, 88, 44
constexpr const char* MEMBER_BADGE = " <m=kv蓝钻>";
constexpr const char* PRIVILEGED_STYLE = "<c=255,e=b,s=240>";
constexpr int SCREENSHOT_QUALITY = 75;

// Player records: word 0 the user id, word 35 the table number.
constexpr size_t TABLE_WORD = 35 * 4;

// Turns a word index into the byte offset the reader wants: word 4 starts at byte 16. Text fields
// are addressed in bytes directly, so the two kinds of position must not be mixed.
int32_t Word(const PayloadReader& r, int index) { return r.Int(static_cast<size_t>(index) * 4); }

}  // namespace

void SubSystem::AddLine(const std::string& line) { App().AddChatLine(line); }

// Writes nothing when the chat box does not exist.
void SubSystem::AppendPlain(const std::string& line) {
  if (ChatBox* box = FindChatBox()) box->AppendText(line);
}

// Shared by a player's leaving and by both table changes. OnPlayerEnter does not call it, so an
// arrival leaves the round history as it is.
void SubSystem::AfterTableLine() {
  // The advert bar's score board follows the table's people; the game's
  // advert bar draws none, so only the history is reset.
  if (FindObjectByName(ADVERT_BAR_NAME) != nullptr) App().ResetRoundHistory();
}

// --- players and tables

void SubSystem::OnPlayerEnter(const PayloadReader& record) {
  const std::string name = App().GetUserDisplayName(Word(record, 0));
  if (IsSeatedOnlyRoom()) {
    AddLine(FormatText(" <c=%d>%s进入 \r\n", RED, name.c_str()));
  } else {
    // Table numbers count from 0 in the records and from 1 on screen: table 0 is shown as 第1桌.
    AddLine(FormatText(" <c=%d>%s进入第%d桌 \r\n", RED, name.c_str(), record.Int(TABLE_WORD) + 1));
  }
}

// Takes the whole event, not just a reader like its neighbours, because it also writes to the
// record: param1 is its address and param2 its size in bytes.
void SubSystem::OnPlayerLeave(const EngineEvent& ev) {
  const PayloadReader record(reinterpret_cast<const uint8_t*>(ev.param1), ev.param2);
  // The line is finished before the memory at param1 is zeroed below. Done the other way round,
  // the user id and the table number would no longer be there to read.
  const std::string name = App().GetUserDisplayName(Word(record, 0));
  if (IsSeatedOnlyRoom()) {
    AddLine(FormatText(" <c=%d>%s离开 \r\n", RED, name.c_str()));
  } else {
    AddLine(FormatText(" <c=%d>%s离开第%d桌 \r\n", RED, name.c_str(), record.Int(TABLE_WORD) + 1));
  }
  // The seat record the scene root handed over is the application's own.
  std::memset(reinterpret_cast<void*>(ev.param1), 0, record.size());
  AfterTableLine();
}

void SubSystem::OnLookerOnEnter(const PayloadReader& record) {
  const int32_t user = Word(record, 0);
  // Privileged users come and go as lookers-on without a line; OnLookerOnLeave makes the same
  // test.
  if (App().IsPrivilegedUser(user)) return;
  AddLine(FormatText(" <c=%d>%s进入旁观 \r\n", LOOKER_ON_COLOUR, App().GetUserDisplayName(user).c_str()));
}

void SubSystem::OnLookerOnLeave(const PayloadReader& record) {
  const int32_t user = Word(record, 0);
  // The watch permission is withdrawn for every leaving user, also for a privileged one whose
  // departure is not announced below. Without a user list this step is skipped and the line still
  // appears.
  if (auto* bar = dynamic_cast<UserListBar*>(FindObjectByName(USER_LIST_BAR_NAME)); bar && bar->GetUserList()) {
    // Only the user id is filled in; the other fields stay zero.
    shell::PlayerRecord leaving{};
    leaving.userId = user;
    bar->GetUserList()->RemoveWatchPermission(leaving);
  }
  if (!App().IsPrivilegedUser(user)) {
    AddLine(FormatText(" <c=%d>%s退出旁观 \r\n", LOOKER_ON_COLOUR, App().GetUserDisplayName(user).c_str()));
  }
}

void SubSystem::OnRandomTableAssigned() {
  // In a seated-only room the line leaves the table number out, as the enter and leave lines do.
  if (IsSeatedOnlyRoom()) {
    AddLine(" <c=255>随机分桌成功，游戏开始\r\n");
  } else {
    AddLine(FormatText(" <c=255>您已经被随机分配到第%d桌\r\n", App().GetTableNo() + 1));
  }
  AfterTableLine();
}

void SubSystem::OnTableChanged() {
  AddLine(FormatText(" <c=255>您已经被换到第%d桌\r\n", App().GetTableNo() + 1));
  AfterTableLine();
}

// --- system notices

void SubSystem::ShowSilverNotice(const PayloadReader& record) {
  // Word 2 says what happened: 1 is silver taken out of the safe box, 2 silver put into it, 3 a
  // relief payment, 4 an award. Word 3 is the amount moved and word 4 the silver held afterwards.
  const int32_t user = Word(record, 0), kind = Word(record, 2), amount = Word(record, 3), now = Word(record, 4);
  const std::string name = App().GetUserName(user);
  switch (kind) {
    case 1:
      AddLine(FormatText(" <z=kv系统通知> <c=255>%s<>从保险箱中取出<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n",
                         name.c_str(), amount, now));
      break;
    case 2:
      AddLine(FormatText(" <z=kv系统通知> <c=255>%s<>存入<c=255>%d<>两银子到保险箱, 现有<c=255>%d<>两银子 \r\n",
                         name.c_str(), amount, now));
      break;
    case 3:
      AddLine(FormatText(" <z=kv系统通知> <c=255>%s<>领取了低保到%s, 共<c=255>%d<>两银子 \r\n", name.c_str(), "游戏",
                         amount));
      break;
    case 4:
      if (user == App().GetMyUserId()) {
        AddLine(FormatText(" <z=kv系统通知> 您领取了<c=255>%d<>两银子奖励到游戏, 现有<c=255>%d<>两银子 \r\n", amount,
                           now));
      } else {
        AddLine(FormatText(
            " <z=kv系统通知> <c=255>%s<>领取了<c=255>%d<>两银子奖励到游戏, 现有<c=255>%d<>两银子 \r\n",
            name.c_str(), amount, now));
      }
      break;
    default:
      break;
  }
  // Runs for every kind, also one the switch does not know. The line appears only for a positive
  // base that differs from the application's: with 500 there, a record saying 500 or 0 adds
  // nothing and 1000 adds the line. The new value is not stored here.
  const int32_t base = Word(record, 5);
  if (base > 0 && base != App().GetBaseSilver()) {
    AddLine(FormatText(" <z=kv系统通知> 当前基础银为<c=255>%d<>两 \r\n", base));
  }
}

void SubSystem::ShowRechargeNotice(const PayloadReader& record) {
  const int32_t reasonBits = Word(record, 10), amount = Word(record, 8), balance = Word(record, 6);
  // Bit 0 is tested first, so a record with both bits set (3) reads as a plain recharge. The
  // trailing space belongs to the phrase, and with neither bit set the sentences close up without
  // a gap.
  const char* reason = (reasonBits & 1) ? "充值成功 " : (reasonBits & 2) ? "充值活动奖励成功 " : "";
  std::string shortPhrase, longPhrase;
  // Word 2 picks the currency and word 1, further down, the place the money went to. Both phrases
  // are built here because the place decides which is used: the long one tells the new balance,
  // the short one only the amount still to be collected. An unknown currency gives no line at all.
  switch (Word(record, 2)) {
    case 0:
      shortPhrase = FormatText("银子<c=255>%d<>两", amount);
      longPhrase = FormatText("%s得到了<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n", reason, amount, balance);
      break;
    case 1:
      shortPhrase = FormatText("积分<c=255>%d<>", amount);
      longPhrase = FormatText("%s得到了<c=255>%d<>积分, 现有<c=255>%d<>积分 \r\n", reason, amount, balance);
      break;
    case 2:
      shortPhrase = FormatText("玉贝<c=255>%d<>", amount);
      longPhrase = FormatText("%s得到了<c=255>%d<>玉贝, 现有<c=255>%d<>玉贝 \r\n", reason, amount, balance);
      break;
    default:
      return;
  }
  const int32_t user = Word(record, 0);
  switch (Word(record, 1)) {
    case 2:
      if (Word(record, 3) != App().GetGameId()) {
        AddLine(FormatText(" <z=kv系统通知> 您在其他游戏%s", longPhrase.c_str()));
      } else if (user == App().GetMyUserId()) {
        AddLine(FormatText(" <z=kv系统通知> 您%s", longPhrase.c_str()));
      } else {
        AddLine(FormatText(" <z=kv系统通知> 玩家【%s】%s", App().GetUserName(user).c_str(), longPhrase.c_str()));
      }
      break;
    case 0:
      // For example, reason bits 1, currency 0 and amount 500 give 您充值成功 得到了银子500两, 请到保险箱领取.
      AddLine(FormatText(" <z=kv系统通知> 您%s得到了%s, 请到保险箱领取 \r\n", reason, shortPhrase.c_str()));
      break;
    case 1:
      AddLine(FormatText(" <z=kv系统通知> 您%s得到了%s, 请到后备箱领取 \r\n", reason, shortPhrase.c_str()));
      break;
    default:
      break;
  }
}

void SubSystem::ShowLotteryStatusA(const PayloadReader& record) {
  // Text from byte 40 on replaces the whole line and is shown as it came, markup included. Only
  // when it is empty is a line made from the counters in words 0 to 5.
  const std::string text = record.Text(40);
  if (!text.empty()) {
    AddLine(text);
    return;
  }
  AddLine(FormatText("myID=%d, ntfID=%d, \r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n", App().GetMyUserId(),
                     Word(record, 0), Word(record, 1), Word(record, 2), Word(record, 3), Word(record, 4),
                     Word(record, 5)));
}

void SubSystem::ShowLotteryResult(const PayloadReader& record) {
  // The eight words fill bytes 0 to 31; the prize text follows in 16 bytes and the code begins at
  // byte 48.
  const std::string prize = record.Text(32, 16), code = record.Text(48);
  // A negative word 1, or words 1 and 2 both 0, means there is no prize to count: the prize field
  // then holds a message, which is shown alone.
  if (Word(record, 1) < 0 || (Word(record, 1) == 0 && Word(record, 2) == 0)) {
    AddLine(FormatText(" <z=kv系统通知> %s\r\n", prize.c_str()));
  } else if (code.empty()) {
    // Word 4, the used count, is printed last, after words 5 to 7. The order differs from
    // ShowLotteryStatusA, where the words are printed in sequence.
    AddLine(FormatText("抽中%s%d\r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n", prize.c_str(), Word(record, 2),
                       Word(record, 3), Word(record, 5), Word(record, 6), Word(record, 7), Word(record, 4)));
  } else {
    AddLine(FormatText("抽中%s, 代号%s\r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n", prize.c_str(),
                       code.c_str(), Word(record, 3), Word(record, 5), Word(record, 6), Word(record, 7),
                       Word(record, 4)));
  }
}

void SubSystem::ShowLotteryBroadcast(const PayloadReader& record) {
  // Word 4 is the last one before the texts: the sender's name takes bytes 20 to 51 and the
  // message starts at 52.
  if (Word(record, 4) != 1) return;
  AddLine(FormatText(" <z=kv系统通知> 收到广播[抽奖]\r\n来自:%s, 信息:%s\r\n", record.Text(20, 32).c_str(),
                     record.Text(52).c_str()));
}

void SubSystem::ShowNoticeText(const PayloadReader& record) {
  AddLine(FormatText(" <z=kv系统通知> %s\r\n", record.Text(16).c_str()));
}

void SubSystem::ShowTaskAwardFailure(const PayloadReader& record) {
  // Word 8 lies at byte 32, right behind the 24-byte text that starts at byte 8. Any value but 0
  // ends the method without a line.
  if (Word(record, 8) != 0) return;
  AddLine(FormatText(" <z=kv系统通知> 任务领奖失败：<c=255>%s<>\r\n", record.Text(8, 24).c_str()));
}

void SubSystem::ShowAmuletNotice(const PayloadReader& record) {
  if ((Word(record, 0) & 1) == 0) return;
  ChatBox* box = FindChatBox();
  if (box == nullptr) return;
  // The record has room for eight chairs: user ids in words 1 to 8, points in words 9 to 16.
  // Without the cap a ninth chair would take word 9, the first chair's points, for a user id.
  const int chairs = std::min(App().GetChairCount(), 8);
  for (int chair = 0; chair < chairs; ++chair) {
    const int32_t user = Word(record, 1 + chair), points = Word(record, 9 + chair);
    if (!App().IsMemberUser(user) || points <= 0) continue;
    const int32_t colour = GetCoreInt(CORE_NAME_COLOUR);
    box->AppendRawText(FormatText(" <m=kv蓝钻><c=%d>%s<>发动<c=%d>会员积分护身符<>技能，补回<c=%d>%d<>分\r\n", colour,
                                  App().GetUserName(user).c_str(), colour, RED, points));
  }
}

// --- chat

void SubSystem::SendChat(const std::string& text) {
  const int32_t me = App().GetMyUserId();
  const size_t limit = App().IsMemberUser(me) ? MEMBER_CHAT_LIMIT_BYTES : CHAT_LIMIT_BYTES;
  // An empty line, or one the cut leaves empty, ends here, before it can start the interval or
  // clear the input.
  const std::string message = CutToWholeCharacters(text, limit);
  if (message.empty()) return;
  const bool privileged = App().IsPrivilegedUser(me);
  if (!privileged && !App().IsOffline()) {
    // The engine clock starts with the program: the first message is never held back.
    const uint32_t now = GetTime();
    // The subtraction is unsigned, so it holds across a wrap of the clock: sent at 4294966796 and
    // now 500 gives 1000, still too early. Exactly 2000 passes. A refused line returns before the
    // time is stored and before the input is cleared, so retrying does not lengthen the wait.
    if (chatSent_ && now - lastChatSendTime_ < CHAT_INTERVAL_MS) {
      AddLine(CHAT_WAIT_NOTICE);
      return;
    }
    lastChatSendTime_ = now;
    chatSent_ = true;
  }
  if (InputBar* bar = FindInputBar()) bar->ClearInput();
  // A second cut, to the size of the request's text field. It also applies to members, whose first
  // limit of 250 is the larger one.
  const std::string request = CutToWholeCharacters(message, CHAT_REQUEST_TEXT_BYTES);
  App().SendChatRequest(request);
  // Compared with the text as typed, so a cut at either limit is reported. An 80-byte line from a
  // player who is not a member goes out with at most 60 bytes and brings the notice.
  if (request.size() < text.size()) AddLine(FormatText(CHAT_CUT_NOTICE, static_cast<int>(request.size())));
  // Online the method writes no chat line itself; ShowChatLine has the 我说 form for the player's
  // own messages that arrive as records. Offline the line is written here.
  if (!App().IsOffline()) return;
  if (ChatBox* box = FindChatBox()) {
    const int32_t colour = GetCoreInt(CORE_OWN_CHAT_COLOUR);
    std::string style = FormatText("<c=%d>", colour);
    if (privileged) style += PRIVILEGED_STYLE;
    box->AppendRawText(FormatText("%s<c=%d>我说: %s%s<><>\r\n", App().IsMemberUser(me) ? "<m=kv蓝钻>" : " ", colour,
                                  style.c_str(), message.c_str()));
  }
}

void SubSystem::SetChatInput(const std::string& text, bool append) {
  InputBar* bar = FindInputBar();
  if (bar == nullptr) return;
  // Text the player has already begun is never sent off by a quick phrase; the phrase joins it in
  // the input. Only an empty input without the append flag sends at once, and then only if a chat
  // box exists.
  if (append || bar->GetInputRunCount() != 0) {
    bar->SetInputText(text);
  } else if (FindChatBox() != nullptr) {
    SendChat(text);
  }
}

void SubSystem::OnChatReceived(const PayloadReader& record) {
  const int32_t sender = Word(record, 0);
  const std::string head =
      FormatText("%s<c=%d>", App().IsMemberUser(sender) ? MEMBER_BADGE : " ", GetCoreInt(CORE_NAME_COLOUR));
  std::string style = FormatText("<c=%d>", GetCoreInt(CORE_CHAT_TEXT_COLOUR));
  if (App().IsPrivilegedUser(sender)) style += PRIVILEGED_STYLE;
  // Only the message, from byte 48 on, goes through ShowBracketsLiterally. Its angle brackets then
  // show as characters, so a typed <c=255> does not act as a colour tag, while the tags built
  // above still do.
  AppendPlain(FormatText("%s%s说: %s%s\n", head.c_str(), App().GetUserName(sender).c_str(), style.c_str(),
                         ShowBracketsLiterally(record.TextView(48)).c_str()));
}

void SubSystem::ShowChatLine(const PayloadReader& record) {
  if (FindChatBox() == nullptr) return;
  // Kind 2 is a finished line whose markup takes effect. Kind 8 is a player's message, given
  // badge, name and colours here and its brackets shown literally. Other kinds add nothing.
  switch (Word(record, 2)) {
    case 2:
      AppendPlain(record.Text(36));
      break;
    case 8: {
      const int32_t user = Word(record, 0);
      const std::string name = App().GetUserName(user);
      // A sender whose name is not known gets no line, rather than one with a blank name.
      if (name.empty()) return;
      const char* badge = App().IsMemberUser(user) ? MEMBER_BADGE : " ";
      const char* style = App().IsPrivilegedUser(user) ? PRIVILEGED_STYLE : "";
      const std::string text = ShowBracketsLiterally(record.TextView(36));
      if (user == App().GetMyUserId()) {
        AppendPlain(FormatText("%s<c=%d>我说: %s%s", badge, GetCoreInt(CORE_OWN_CHAT_COLOUR), style, text.c_str()));
      } else {
        AppendPlain(FormatText("%s<c=%d>%s说: %s%s", badge, GetCoreInt(CORE_NAME_COLOUR), name.c_str(), style,
                               text.c_str()));
      }
      break;
    }
    default:
      break;
  }
}

// --- commands

void SubSystem::SaveScreenshot() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string folder = App().GetTempDir();
  // Month with day and the time are packed into plain numbers without leading zeros: 5 March,
  // 09:07:03 gives 305 and 90703.
  const std::string title =
      FormatText("%s_%d_%d%d_%d", App().GetAppName().c_str(), App().GetMyUserId(), local.tm_year + 1900,
                 (local.tm_mon + 1) * 100 + local.tm_mday, local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec);
  const std::string path = UnusedShotPath(folder, title);
  // With no temp folder the && stops before anything is written, and the player gets the failure
  // line.
  if (!folder.empty() && SaveDesktopAsJpeg(*this, path, SCREENSHOT_QUALITY)) {
    // The link leads to the folder, not to the picture itself.
    AddLine(FormatText(" <z=kv系统通知><c=255> 游戏截图已保存到<url_text=%s,临时目录><c=255>\r\n", folder.c_str()));
  } else {
    AddLine(" <z=kv系统通知><c=255> 游戏截图保存失败\r\n");
  }
}

void SubSystem::OpenComplaintPage() {
  const std::string base = App().GetServiceBase();
  if (base.empty()) return;
  // The page name is joined straight onto the base, so the base has to end with its own slash.
  App().OpenUrlInHall(base + FormatText("advice.aspx?gameid=%d", App().GetGameId()), 1);
}

}  // namespace panels
