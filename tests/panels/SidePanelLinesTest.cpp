// Each line of the panel from record bytes written here, against the text
// composed by hand; one row a case.

#include <filesystem>

#include "net/GameNotifySink.h"
#include "shell/frame/GameFrameEvents.h"
#include "tests/panels/SidePanelFixture.h"

namespace panels_test {
namespace {

using W = std::vector<std::pair<size_t, int32_t>>;
using T = std::vector<std::pair<size_t, std::string>>;

// One event and the single call it should cause. Words are pairs of word index and value, texts
// are pairs of byte offset and text; whatever a row leaves out stays 0 in the record.
struct LineCase {
  const char* what;
  uint32_t id;
  // Also sent as the event's second parameter. With 0 the event carries a null address instead of
  // a record.
  size_t bytes;
  W words;
  T texts;
  // The room: option 8 with me seated.
  bool seatedOnly;
  // "call text" of the one call that carries the line, or "" for none.
  std::string expected;
};

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class Lines : public SidePanelFixture {};

// Appends whole copies, so a character of several bytes is not split; 0 times gives an empty text.
std::string Repeat(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// What one append of the chat box shows at most: 16384 characters of two bytes and 256 tags of five.
constexpr size_t kShownBytes = 2 * 16384 + 5 * 256;
// "a" and two-byte characters past it: the last whole one within the bytes shown is the 17023rd.
const std::string kLongText = "a" + Repeat("嗨", 17100);
// The limit is 32768 + 1280 = 34048 bytes. One byte goes to the "a", and 34047 / 2 rounds down to
// 17023 characters, which makes 34047 bytes in all. One more character would need 34049. With its
// 17100 characters kLongText has 34201 bytes, so it has to be cut.
const std::string kLongTextShown = "a" + Repeat("嗨", (kShownBytes - 1) / 2);

// All rows run on one panel, so what a row depends on is set again before its event is sent. A row
// passes only if the chat box, the input bar and the application together received exactly the
// expected call.
TEST_F(Lines, EachRecordGivesItsLine) {
  // Table numbers count from 0, so 3 in word 35 is shown as table 4. In silver records word 2
  // picks the wording. In deposit records word 1 is the destination (0 safe box, 1 backup box, 2 a
  // game), word 2 the currency, and a 3 in either gives no line. The lottery rows put different
  // values in neighbouring words, so a line built from the wrong word fails: 3, 5, 6, 7 and 4 must
  // appear in that order. The long-text records have one byte to spare, which stays 0 and ends the
  // text.
  const std::vector<LineCase> cases = {
      {"player enters", shell::EVENT_PLAYER_SEATED, 320, {{0, kOther}, {35, 3}}, {}, false,
       "AddChatLine  <c=255>张三[小二]进入第4桌 \r\n"},
      {"player enters, seated-only room", shell::EVENT_PLAYER_SEATED, 320, {{0, kOther}}, {}, true,
       "AddChatLine  <c=255>张三[小二]进入 \r\n"},
      {"player leaves", shell::EVENT_PLAYER_LEFT_SEAT, 320, {{0, kOther}, {35, 0}}, {}, false,
       "AddChatLine  <c=255>张三[小二]离开第1桌 \r\n"},
      {"player leaves, seated-only room", shell::EVENT_PLAYER_LEFT_SEAT, 320, {{0, kOther}}, {}, true,
       "AddChatLine  <c=255>张三[小二]离开 \r\n"},
      {"looker-on comes", shell::EVENT_LOOKER_ON_ARRIVED, 320, {{0, kMember}}, {}, false,
       "AddChatLine  <c=2906200>会员甲进入旁观 \r\n"},
      {"privileged looker-on comes", shell::EVENT_LOOKER_ON_ARRIVED, 320, {{0, kPrivileged}}, {}, false, ""},
      {"looker-on goes", shell::EVENT_LOOKER_ON_LEFT, 320, {{0, kMember}}, {}, false,
       "AddChatLine  <c=2906200>会员甲退出旁观 \r\n"},
      {"privileged looker-on goes", shell::EVENT_LOOKER_ON_LEFT, 320, {{0, kPrivileged}}, {}, false, ""},
      {"random table", shell::EVENT_TABLE_ASSIGNED, 0, {}, {}, false, "AddChatLine  <c=255>您已经被随机分配到第7桌\r\n"},
      {"random table, seated-only room", shell::EVENT_TABLE_ASSIGNED, 0, {}, {}, true,
       "AddChatLine  <c=255>随机分桌成功，游戏开始\r\n"},
      {"table changed", shell::EVENT_TABLE_CHANGED, 0, {}, {}, false, "AddChatLine  <c=255>您已经被换到第7桌\r\n"},
      {"silver taken", shell::EVENT_SILVER_CHANGED, 24, {{0, kOther}, {2, 1}, {3, 500}, {4, 1500}, {5, 100}}, {},
       false, "AddChatLine  <z=kv系统通知> <c=255>张三<>从保险箱中取出<c=255>500<>两银子, 现有<c=255>1500<>两银子 \r\n"},
      {"silver saved", shell::EVENT_SILVER_CHANGED, 24, {{0, kOther}, {2, 2}, {3, 500}, {4, 1000}}, {}, false,
       "AddChatLine  <z=kv系统通知> <c=255>张三<>存入<c=255>500<>两银子到保险箱, 现有<c=255>1000<>两银子 \r\n"},
      {"subsidy", shell::EVENT_SILVER_CHANGED, 24, {{0, kOther}, {2, 3}, {3, 800}}, {}, false,
       "AddChatLine  <z=kv系统通知> <c=255>张三<>领取了低保到游戏, 共<c=255>800<>两银子 \r\n"},
      {"my reward", shell::EVENT_SILVER_CHANGED, 24, {{0, kMe}, {2, 4}, {3, 50}, {4, 550}}, {}, false,
       "AddChatLine  <z=kv系统通知> 您领取了<c=255>50<>两银子奖励到游戏, 现有<c=255>550<>两银子 \r\n"},
      {"another's reward", shell::EVENT_SILVER_CHANGED, 24, {{0, kOther}, {2, 4}, {3, 50}, {4, 550}}, {}, false,
       "AddChatLine  <z=kv系统通知> <c=255>张三<>领取了<c=255>50<>两银子奖励到游戏, 现有<c=255>550<>两银子 \r\n"},
      {"kind 5 with a new base silver", shell::EVENT_SILVER_CHANGED, 24, {{2, 5}, {5, 200}}, {}, false,
       "AddChatLine  <z=kv系统通知> 当前基础银为<c=255>200<>两 \r\n"},
      {"kind 5 with the same base silver", shell::EVENT_SILVER_CHANGED, 24, {{2, 5}, {5, 100}}, {}, false, ""},
      {"my recharge into this game", shell::EVENT_DEPOSIT_CHANGED, 44,
       {{0, kMe}, {1, 2}, {2, 0}, {3, 7}, {6, 9000}, {8, 1000}, {10, 1}}, {}, false,
       "AddChatLine  <z=kv系统通知> 您充值成功 得到了<c=255>1000<>两银子, 现有<c=255>9000<>两银子 \r\n"},
      {"another's reward into this game", shell::EVENT_DEPOSIT_CHANGED, 44,
       {{0, kOther}, {1, 2}, {2, 1}, {3, 7}, {6, 90}, {8, 10}, {10, 2}}, {}, false,
       "AddChatLine  <z=kv系统通知> 玩家【张三】充值活动奖励成功 得到了<c=255>10<>积分, 现有<c=255>90<>积分 \r\n"},
      {"into another game", shell::EVENT_DEPOSIT_CHANGED, 44, {{1, 2}, {2, 2}, {3, 8}, {6, 5}, {8, 5}}, {}, false,
       "AddChatLine  <z=kv系统通知> 您在其他游戏得到了<c=255>5<>玉贝, 现有<c=255>5<>玉贝 \r\n"},
      {"into the safe box", shell::EVENT_DEPOSIT_CHANGED, 44, {{1, 0}, {2, 0}, {8, 300}, {10, 1}}, {}, false,
       "AddChatLine  <z=kv系统通知> 您充值成功 得到了银子<c=255>300<>两, 请到保险箱领取 \r\n"},
      {"into the backup box", shell::EVENT_DEPOSIT_CHANGED, 44, {{1, 1}, {2, 1}, {8, 30}}, {}, false,
       "AddChatLine  <z=kv系统通知> 您得到了积分<c=255>30<>, 请到后备箱领取 \r\n"},
      {"destination 3", shell::EVENT_DEPOSIT_CHANGED, 44, {{1, 3}, {2, 0}, {8, 30}}, {}, false, ""},
      {"currency 3", shell::EVENT_DEPOSIT_CHANGED, 44, {{1, 0}, {2, 3}, {8, 30}}, {}, false, ""},
      {"lottery status with a text", net::EVT_MATCH_214100, 64, {}, {{40, "开奖啦"}}, false, "AddChatLine 开奖啦"},
      {"lottery status without one", net::EVT_MATCH_214101, 40, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}}, {},
       false, "AddChatLine myID=1001, ntfID=1, \r\n剩余：2, 已玩：3, 4局一抽, 最大：5, 已用：6\r\n"},
      {"lottery: nothing won", net::EVT_MATCH_214102, 64, {{1, -1}}, {{32, "谢谢参与"}}, false,
       "AddChatLine  <z=kv系统通知> 谢谢参与\r\n"},
      {"lottery: an amount", net::EVT_MATCH_214102, 64, {{1, 1}, {2, 20}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}},
       {{32, "银子"}}, false, "AddChatLine 抽中银子20\r\n剩余：3, 已玩：5, 6局一抽, 最大：7, 已用：4\r\n"},
      {"lottery: a code", net::EVT_MATCH_214102, 64, {{1, 1}, {2, 0}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}},
       {{32, "话费"}, {48, "AB12"}}, false,
       "AddChatLine 抽中话费, 代号AB12\r\n剩余：3, 已玩：5, 6局一抽, 最大：7, 已用：4\r\n"},
      {"lottery broadcast", net::EVT_MATCH_214103, 64, {{4, 1}}, {{20, "系统"}, {52, "恭喜"}}, false,
       "AddChatLine  <z=kv系统通知> 收到广播[抽奖]\r\n来自:系统, 信息:恭喜\r\n"},
      {"other broadcast", net::EVT_MATCH_214103, 64, {{4, 2}}, {{20, "系统"}}, false, ""},
      {"server text", net::EVT_ERROR_TEXT, 32, {}, {{16, "维护中"}}, false, "AddChatLine  <z=kv系统通知> 维护中\r\n"},
      {"task award failed", net::EVT_MATCH_214110, 36, {}, {{8, "已领过"}}, false,
       "AddChatLine  <z=kv系统通知> 任务领奖失败：<c=255>已领过<>\r\n"},
      {"task award done", net::EVT_MATCH_214110, 36, {{8, 1}}, {{8, "好"}}, false, ""},
      {"amulet", net::EVT_MATCH_211900, 68, {{0, 1}, {1, kOther}, {2, kMember}, {9, 5}, {10, 7}}, {}, false,
       "chat.AppendRawText  <m=kv蓝钻><c=15098910>会员甲<>发动<c=15098910>会员积分护身符<>技能，补回<c=255>7<>分\r\n"},
      {"amulet not used", net::EVT_MATCH_211900, 68, {{1, kMember}, {9, 5}}, {}, false, ""},
      {"chat message", net::EVT_TEXT_201210, 64, {{0, kOther}}, {{48, "你好"}}, false,
       "chat.AppendText  <c=15098910>张三说: <c=4210752>你好\n"},
      {"a member's privileged-looking message keeps its tags as text", net::EVT_TEXT_201210, 80, {{0, kMember}},
       {{48, "<size=99>#打牌#<x>"}}, false,
       "chat.AppendText  <m=kv蓝钻><c=15098910>会员甲说: <c=4210752>#<size=99#>#打牌#<x#>\n"},
      {"a chat message longer than a line shows is cut on a whole character", net::EVT_TEXT_201210,
       48 + kLongText.size() + 1, {{0, kOther}}, {{48, kLongText}}, false,
       "chat.AppendText  <c=15098910>张三说: <c=4210752>" + kLongTextShown + "\n"},
      {"privileged message", net::EVT_TEXT_201210, 64, {{0, kPrivileged}}, {{48, "静"}}, false,
       "chat.AppendText  <c=15098910>管理员说: <c=4210752><c=255,e=b,s=240>静\n"},
      {"server system text", net::EVT_SUBSYSTEM_211200, 64, {{2, 2}}, {{36, "<c=255>公告"}}, false,
       "chat.AppendText <c=255>公告"},
      {"my chat from the server", net::EVT_SUBSYSTEM_211200, 64, {{0, kMe}, {2, 8}}, {{36, "a>b"}}, false,
       "chat.AppendText  <c=7895040>我说: a#>b"},
      {"another's chat from the server", net::EVT_SUBSYSTEM_211200, 64, {{0, kMember}, {2, 8}}, {{36, "嗨"}}, false,
       "chat.AppendText  <m=kv蓝钻><c=15098910>会员甲说: 嗨"},
      {"a long chat from the server is cut as a chat message is", net::EVT_SUBSYSTEM_211200, 36 + kLongText.size() + 1,
       {{0, kMember}, {2, 8}}, {{36, kLongText}}, false,
       "chat.AppendText  <m=kv蓝钻><c=15098910>会员甲说: " + kLongTextShown},
      {"a stranger's chat is dropped", net::EVT_SUBSYSTEM_211200, 64, {{0, kStranger}, {2, 8}}, {{36, "x"}}, false,
       ""},
      {"other kinds", net::EVT_SUBSYSTEM_211200, 64, {{0, kOther}, {2, 3}}, {{36, "x"}}, false, ""},
  };
  // Made before the loop, so calls from building the panel are cleared away before the first row
  // is judged.
  RecordingPanel* panel = MakeRecordingPanel();
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Both lists are emptied, because a line may go to the chat box directly or through the
    // application.
    log.clear();
    app.calls.clear();
    // Set for every row, since the application keeps the value from the row before.
    app.roomOption8 = c.seatedOnly;
    Record record(c.bytes);
    for (const auto& [index, value] : c.words) record.Word(index, value);
    // Written after the words, so a text would win where the two share bytes.
    for (const auto& [offset, text] : c.texts) record.Text(offset, text);
    // The two table events have no record; their lines take the number from app.tableNo, where 6
    // is shown as 7.
    Send(panel, c.id, c.bytes != 0 ? record.Address() : 0, c.bytes);
    std::vector<std::string> got;
    // The children's calls are put before the application's, so the order between the two lists is
    // not tested. With at most one call expected, that loses nothing.
    for (const auto* calls : {&log, &app.calls}) {
      for (const std::string& call : *calls) {
        // Carries no line, so it is left out of the comparison; any other additional call makes
        // the row fail.
        if (call != "ResetRoundHistory") got.push_back(call);
      }
    }
    // An empty expectation means that no call was made at all, not a call with an empty text.
    EXPECT_EQ(got, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected});
  }
}

// The handler both reads the record and wipes it. If it wiped first, the user id and table number
// would be 0 and the line could not name the player or table 3.
TEST_F(Lines, TheLeaveLineIsBuiltBeforeTheSeatRecordIsCleared) {
  RecordingPanel* panel = MakeRecordingPanel();
  Record seat(320);
  // The table number sits in bytes 140 to 143 and the name starts at byte 20. The suffix in the
  // expected line is not in the record; it comes from the application's display name.
  seat.Word(0, kOther).Word(35, 2).Text(20, "张三");
  Send(panel, shell::EVENT_PLAYER_LEFT_SEAT, seat.Address(), 320);
  EXPECT_EQ(app.lines, std::vector<std::string>{" <c=255>张三[小二]离开第3桌 \r\n"});
  // The panel writes through the address it was sent, so the test's own bytes show that all 320
  // were cleared.
  EXPECT_EQ(seat.data, std::vector<uint8_t>(320, 0));
}

TEST_F(Lines, TheWelcomeLineNamesTheTableUnlessSeatedOnly) {
  const std::vector<std::tuple<bool, bool, std::string>> rooms = {
      {false, false, " 欢迎来到 <s=180,c=10715996,e=b>二人麻将\r\n<> 您的位置：新手场 第7桌\r\n"},
      {true, false, " 欢迎来到 <s=180,c=10715996,e=b>二人麻将\r\n<> 您的位置：新手场\r\n"},
      {true, true, " 欢迎来到 <s=180,c=10715996,e=b>二人麻将\r\n<> 您的位置：新手场 第7桌\r\n"},
  };
  for (const auto& [option8, lookerOn, line] : rooms) {
    // Cleared before the panel is built, so a recorded application call made during building would
    // fail the comparison too.
    app.calls.clear();
    app.roomOption8 = option8;
    app.lookerOn = lookerOn;
    RecordingPanel* panel = MakeRecordingPanel();
    panel->OnInitDone();
    // Compares the whole list, which also fixes the order: the welcome line first, then the notice
    // download.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"AddChatLine " + line, "StartNoticeDownload"}));
  }
}

}  // namespace
}  // namespace panels_test

namespace panels_test {
namespace {

TEST_F(Lines, TheScreenshotLineLinksTheFolderOnlyWhenTheFileWasWritten) {
  RecordingPanel* panel = MakeRecordingPanel();
  Tick();
  const std::string folder = ::testing::TempDir() + "qomi-panel-shots/";
  // Pictures left by an earlier run would be counted below and break the expected single file.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The folder goes into the link exactly as set here, with its closing slash.
  app.tempDir = folder;
  panel->SaveScreenshot();
  // Stops the test here if the line is absent, because the next check indexes into the list.
  ASSERT_EQ(app.lines.size(), 1u);
  EXPECT_EQ(app.lines[0], " <z=kv系统通知><c=255> 游戏截图已保存到<url_text=" + folder + ",临时目录><c=255>\r\n");
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Adds 1 for a matching file and 0 for another. The 1001 is kMe; what follows it in the name
    // is not checked.
    files += entry.path().filename().string().rfind("qomi_1001_", 0) == 0 && entry.path().extension() == ".jpg";
  }
  EXPECT_EQ(files, 1u);
  std::filesystem::remove_all(folder);
  // The folder does not exist, so no file can be written and the line must come without a link.
  app.tempDir = "/nonexistent-folder/";
  panel->SaveScreenshot();
  // The lines were not cleared in between, so the failure line is the second one.
  ASSERT_EQ(app.lines.size(), 2u);
  EXPECT_EQ(app.lines[1], " <z=kv系统通知><c=255> 游戏截图保存失败\r\n");
}

TEST_F(Lines, WithoutAServiceAddressTheComplaintButtonOpensNothing) {
  RecordingPanel* panel = MakeRecordingPanel();
  app.serviceBase = "";
  panel->OpenComplaintPage();
  // Covers both ways of opening a page, in the hall or outside it, as well as calls made while the
  // panel was being built.
  EXPECT_TRUE(app.calls.empty());
}

}  // namespace
}  // namespace panels_test
