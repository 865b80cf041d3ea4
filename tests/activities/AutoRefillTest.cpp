// The automatic refill from the safe box: the check after a hand reads the
// player's file and tops the carried silver up to the threshold, at once when
// the box has no protection password, else through the refill keypad whose
// answer comes back on a later tick; failed takes are reported in the chat.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "activities/CDuoAutoRefill.h"
#include "panels/safebox/CDuoNumKeyPadDlg.h"
#include "platform/ProgramFolder.h"
#include "table/boards/TablePanels.h"
#include "tests/activities/StandInActivityHost.h"
#include "tests/panels/SafeBoxFixture.h"

namespace activities {
namespace {

using panels_test::ScriptedAnswer;

// The view as the refill sees it: the player's file and the carried silver.
struct StandInRefillView : table::IAutoRefillHost {
  std::string GetUserDataPath() const override { return path; }
  // The tests call the refill object directly and read its settings back from it, so the view's
  // own switch does nothing here.
  void SetAutoRefill(int64_t, bool) override {}
  bool IsGamePlaying() const override { return false; }
  bool IsOwnChairStarted() const override { return false; }
  bool IsOnlyWatching() const override { return false; }
  int64_t GetCarriedSilver() const override { return carried; }
  void AutoRefillFromSafeBox(int64_t) override {}

  std::string path;
  // Set by hand in each test: a scripted take does not raise it, so a second request would see the
  // same shortfall unless the test changes it.
  int64_t carried = 0;
};

// A query that fails also starts with 0, but carries a reason text. With this answer the refill
// goes straight on to the take, with no keypad.
const ScriptedAnswer kNoPassword{0, "", 60000};
const ScriptedAnswer kTaken{1};
constexpr int32_t kAccountFactor = 4321;
// "12345678" against the factor: 1234 + 5678 + 0 + 4321.
constexpr int32_t kAnswer = 11233;

class AutoRefillTest : public panels_test::SafeBoxFixture {
 protected:
  // The process id in the folder name keeps test processes running side by side apart. The users
  // folder is not made here but in WriteSettings, so until that runs view.path names a file that
  // does not exist.
  AutoRefillTest() {
    folder = std::filesystem::temp_directory_path() / ("autorefill." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    view.path = (folder / "users" / "777.dat").string();
    platform::SetProgramFolder(folder.string() + "/");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // anything reads it. The address ends in a slash here, while the expected appeal link has a
    // single slash at that place, so joining the two must not double it.
    std::ofstream(folder / "qomi.ini") << "[WEB]\nServiceBase=http://service.test/\n";
    // The view hands the keypad's answer on as the table view does.
    mainGame = Receiver("MainGame");
    // param1 carries the amount and param2 the answer. The step through uint32_t keeps the low 32
    // bits before they are read as a signed number.
    mainGame->onEvent = [this](EngineEvent* ev) {
      if (ev->eventId == panels::CMD_AUTO_REFILL_ANSWER)
        refill.TakeSilverForAutoRefill(int64_t(ev->param1), int32_t(uint32_t(ev->param2)));
    };
  }
  ~AutoRefillTest() override { std::filesystem::remove_all(folder); }

  // The values are written as raw text so that a case can also store letters, a sign or leading
  // zeros. Each call replaces the whole file.
  void WriteSettings(const std::string& threshold, const std::string& on) {
    std::filesystem::create_directories(folder / "users");
    std::ofstream(view.path) << "[FIXDEPOSIT]\nAutoFix=" << threshold << "\nbAutoFix=" << on << "\n";
  }
  // The requests and boxes without the wait texts.
  std::vector<std::string> Requests() const {
    std::vector<std::string> out;
    for (const std::string& call : app.calls) {
      // rfind with position 0 can only match at the start, so this drops the calls that begin with
      // the prefix and keeps one that merely contains it.
      if (call.rfind("wait ", 0) != 0 && call.rfind("done ", 0) != 0) out.push_back(call);
    }
    return out;
  }
  // Types the digits on the shown keypad, wherever the shuffle put them, and confirms.
  void TypeAndConfirm(const std::string& digits) {
    panels::CDuoNumKeyPadDlg* keypad = refill.GetKeyPad();
    // A failed ASSERT leaves only this helper; the calling test goes on after it.
    ASSERT_NE(keypad, nullptr);
    for (char digit : digits) {
      // Keys 0 to 9 hold the digits in shuffled order, so the key is looked up by the digit it
      // shows. Key 10 is the backspace and key 11 confirms.
      for (size_t key = 0; key < 10; ++key) {
        if (keypad->GetKeyDigit(key) == digit - '0') ClickOn(keypad->GetKey(key));
      }
    }
    ClickOn(keypad->GetKey(11));
  }

  std::filesystem::path folder;
  StandInRefillView view;
  StandInActivityHost host;
  // Declared after view and host because it is constructed with them; it is also destroyed before
  // them.
  CDuoAutoRefill refill{host, view, app, *owner};
  panels_test::Owner* mainGame = nullptr;
};

// The amount asked for is the threshold less the carried silver: 5000 - 4800 = 200, and with a
// debt 100 - (-50) = 150. The last case gives 2147483647 + 5, which is cut to 2147483647.
TEST_F(AutoRefillTest, TheCheckTopsTheCarriedSilverUpToTheThresholdWhenOneIsDue) {
  struct Case {
    const char* name;
    const char* threshold;
    const char* on;
    int64_t carried;
    bool lookerOn, safeBoxRoom;
    std::vector<std::string> requests;
  } cases[] = {
      {"below", "5000", "1", 4800, false, true, {"password query", "take 200 answer 0"}},
      {"any nonzero switch", "5000", "7", 0, false, true, {"password query", "take 5000 answer 0"}},
      {"carrying the threshold", "5000", "1", 5000, false, true, {}},
      {"carrying more", "5000", "1", 6000, false, true, {}},
      {"switch off", "5000", "0", 10, false, true, {}},
      {"looker-on", "5000", "1", 10, true, true, {}},
      {"no safe-box moves in this room", "5000", "1", 10, false, false, {}},
      {"letters", "abc", "1", 0, false, true, {}},
      {"negative threshold", "-30", "1", 0, false, true, {}},
      {"in debt", "100", "1", -50, false, true, {"password query", "take 150 answer 0"}},
      // The shortfall goes out as a 32-bit amount: more is cut there, never wrapped.
      {"beyond a 32-bit amount", "2147483647", "1", -5, false, true,
       {"password query", "take 2147483647 answer 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(c.threshold, c.on);
    view.carried = c.carried;
    host.lookerOn = c.lookerOn;
    app.safeBoxRoom = c.safeBoxRoom;
    app.calls.clear();
    // One refill object serves all cases, so the script is set anew each time; answers left unused
    // by a case without requests must not reach the next one.
    app.answers = {kNoPassword, kTaken};
    refill.CheckAutoRefill();
    EXPECT_EQ(Requests(), c.requests);
  }
}

TEST_F(AutoRefillTest, TheCheckKeepsTheFilesSettingsAndALookerOnReadsNothing) {
  // The leading zeros must not make the number octal: 0012 is expected as 12, not 10.
  WriteSettings("0012", "1");
  refill.SetAutoRefill(9, false);
  host.lookerOn = true;
  refill.CheckAutoRefill();
  EXPECT_EQ(refill.GetThreshold(), 9);
  EXPECT_FALSE(refill.IsOn());
  host.lookerOn = false;
  // 50 is above the threshold of 12, so the check reads the file but sends no request, and no
  // scripted answer is needed.
  view.carried = 50;
  refill.CheckAutoRefill();
  EXPECT_EQ(refill.GetThreshold(), 12);
  EXPECT_TRUE(refill.IsOn());
  // Without the player's file (no hall folder): off.
  view.path.clear();
  // The 12 read before must not survive: without a file the threshold falls back to 0.
  refill.CheckAutoRefill();
  EXPECT_EQ(refill.GetThreshold(), 0);
  EXPECT_FALSE(refill.IsOn());
  EXPECT_TRUE(app.calls.empty());
}

TEST_F(AutoRefillTest, EachRequestShowsItsWaitText) {
  view.carried = 100;
  app.answers = {kNoPassword, kTaken};
  // The argument is the threshold, not the amount to take: 300 - 100 carried gives the take of
  // 200. Each wait text is ended before the next request puts up its own.
  refill.AutoRefillFromSafeBox(300);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"wait 正在查询保护密码，请稍等......", "password query",
                                                 "done 正在查询保护密码，请稍等......", "wait 正在取银子，请您稍等......",
                                                 "take 200 answer 0", "done 正在取银子，请您稍等......"}));
  EXPECT_TRUE(app.messages.empty());
  EXPECT_TRUE(host.chatLines.empty());
}

TEST_F(AutoRefillTest, WithAPasswordTheKeypadsAnswerTakesTheShortfallOnALaterTick) {
  view.carried = 3000;
  // The last value of the query's answer is the factor that goes into the keypad's result; the
  // shortfall is 5000 - 3000 = 2000.
  app.answers = {{1, "", 10, 0, kAccountFactor}, kTaken};
  refill.AutoRefillFromSafeBox(5000);
  panels::CDuoNumKeyPadDlg* keypad = refill.GetKeyPad();
  ASSERT_NE(keypad, nullptr);
  EXPECT_NE(keypad->IsShown(), 0);
  EXPECT_DOUBLE_EQ(keypad->GetZ(), CDuoAutoRefill::KEYPAD_DEPTH);
  EXPECT_DOUBLE_EQ(keypad->GetX(), controls_test::kScreenWidth / 2);
  EXPECT_DOUBLE_EQ(keypad->GetY(), controls_test::kScreenHeight / 2);
  EXPECT_EQ(keypad->GetReceiver(), panels::KEYPAD_RECEIVER_NONE);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"password query"}));
  Tick();

  TypeAndConfirm("12345678");
  EXPECT_EQ(keypad->IsShown(), 0);
  // Confirming closes the keypad at once, but the answer event arrives only while time runs on, so
  // the take is checked after this.
  RunFor(50);
  EXPECT_EQ(mainGame->Count(panels::CMD_AUTO_REFILL_ANSWER), 1u);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"password query", "take 2000 answer " + std::to_string(kAnswer)}));

  // The answer is used once: the same event again takes nothing.
  refill.TakeSilverForAutoRefill(2000, kAnswer);
  EXPECT_EQ(Requests().size(), 2u);
}

TEST_F(AutoRefillTest, AnAnswerWithoutAKeypadWaitingTakesNothing) {
  refill.TakeSilverForAutoRefill(2000, kAnswer);
  EXPECT_TRUE(app.calls.empty());
}

TEST_F(AutoRefillTest, TwoHandEndsWhileTheKeypadIsOpenTakeTheNewerShortfall) {
  view.carried = 3000;
  // Both calls query the password again, so the script needs two such answers before the one for
  // the take.
  app.answers = {{1, "", 10, 0, kAccountFactor}, {1, "", 10, 0, kAccountFactor}, kTaken};
  refill.AutoRefillFromSafeBox(5000);
  panels::CDuoNumKeyPadDlg* keypad = refill.GetKeyPad();
  ASSERT_NE(keypad, nullptr);
  Tick();
  const int32_t firstKey = keypad->GetKeyDigit(0);
  // One digit is left typed on purpose, so that a cleared or reopened keypad would show in the
  // count below.
  ClickOn(keypad->GetKey(0));
  view.carried = 1000;
  refill.AutoRefillFromSafeBox(5000);
  // The same keypad, still open, its digits neither reshuffled nor cleared.
  EXPECT_EQ(refill.GetKeyPad(), keypad);
  EXPECT_NE(keypad->IsShown(), 0);
  EXPECT_EQ(keypad->GetKeyDigit(0), firstKey);
  EXPECT_EQ(keypad->GetTypedCount(), 1u);
  // The open keypad takes over the new shortfall, 5000 - 1000 = 4000, in place of the earlier
  // 2000.
  EXPECT_EQ(keypad->GetAmount(), 4000);
  ClickOn(keypad->GetKey(10));  // backspace
  TypeAndConfirm("12345678");
  RunFor(50);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"password query", "password query",
                                                  "take 4000 answer " + std::to_string(kAnswer)}));
}

// A failed query is reported in a message box, unlike a failed take, which goes to the chat.
TEST_F(AutoRefillTest, AFailedPasswordQueryShowsTheReasonAndTakesNothing) {
  view.carried = 10;
  app.answers = {{0, "网络连接失败。", 0}};
  refill.AutoRefillFromSafeBox(500);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"password query"}));
  // ASSERT rather than EXPECT, because the next lines index the first entry.
  ASSERT_EQ(app.messages, (std::vector<std::string>{"网络连接失败。"}));
  EXPECT_EQ(app.styles[0], 0u);
  EXPECT_EQ(app.okEvents[0].eventId, 0u);
  EXPECT_EQ(refill.GetKeyPad(), nullptr);
}

// The two password reasons add a second line with the appeal link; the spent daily limit gets the
// failure line alone. Whether the refill stays on depends on gameRunning, not on the reason.
TEST_F(AutoRefillTest, AFailedTakeIsReportedInTheChatAndTurnsTheRefillOffBetweenHands) {
  const std::string appeal = "http://service.test/self/restsecurepwdbyappeal.aspx";
  struct Case {
    const char* reason;
    bool gameRunning;
    std::vector<std::string> lines;
    bool stillOn;
  } cases[] = {
      {"保护密码计算结果错误。", false,
       {" <z=kv系统通知> <size=12>自动取银失败：<c=255>保护密码计算结果错误。<>\r\n",
        "您可以前往:<url_text=" + appeal + ", " + appeal + ">进行修改。\r\n"},
       false},
      {"密码位数不正确。", true,
       {" <z=kv系统通知> <size=12>自动取银失败：<c=255>密码位数不正确。<>\r\n",
        "您可以前往:<url_text=" + appeal + ", " + appeal + ">进行修改。\r\n"},
       true},
      {"今天取银次数已满。", false, {" <z=kv系统通知> <size=12>自动取银失败：<c=255>今天取银次数已满。<>\r\n"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Switched on again for each case, since a failure between hands has turned it off.
    refill.SetAutoRefill(500, true);
    host.gameRunning = c.gameRunning;
    host.chatLines.clear();
    view.carried = 10;
    // With no password the take is sent within the call itself, so its failure can be checked
    // without running any ticks.
    app.answers = {kNoPassword, {0, c.reason}};
    refill.AutoRefillFromSafeBox(500);
    EXPECT_EQ(host.chatLines, c.lines);
    EXPECT_EQ(refill.IsOn(), c.stillOn);
    // A failure touches only the switch; the threshold is kept.
    EXPECT_EQ(refill.GetThreshold(), 500);
  }
}

}  // namespace
}  // namespace activities
