// The automatic refill against the local game server's safe box on loopback:
// the real request client asks whether the box has a protection password and
// takes the shortfall; with a password the keypad's answer, computed from the
// digits clicked, reaches the server a tick after the keypad closed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "activities/CDuoAutoRefill.h"
#include "panels/safebox/CDuoNumKeyPadDlg.h"
#include "platform/ProgramFolder.h"
#include "table/boards/TablePanels.h"
#include "tests/activities/StandInActivityHost.h"
#include "tests/activities/LoopbackSafeBox.h"
#include "tests/panels/SafeBoxFixture.h"
#include "localgame/SafeBoxModel.h"

namespace activities {
namespace {

using localgame::SafeBoxAccount;
using localgame::SafeBoxModel;

constexpr uint32_t kMe = 501;
constexpr int32_t kFactor = 4321;
const std::string kPassword = "12345678";

// The view: the player's file and the silver the server says is carried.
struct ModelView : table::IAutoRefillHost {
  explicit ModelView(const SafeBoxModel& m) : model(m) {}
  std::string GetUserDataPath() const override { return path; }
  void SetAutoRefill(int64_t, bool) override {}
  bool IsGamePlaying() const override { return false; }
  bool IsOwnChairStarted() const override { return false; }
  bool IsOnlyWatching() const override { return false; }
  int64_t GetCarriedSilver() const override { return model.Account(kMe).carried; }
  void AutoRefillFromSafeBox(int64_t) override {}

  const SafeBoxModel& model;
  std::string path;
};

class AutoRefillModelTest : public panels_test::SafeBoxFixture {
 protected:
  AutoRefillModelTest() {
    folder = std::filesystem::temp_directory_path() / ("refillmodel." + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "users");
    view.path = (folder / "users" / "501.dat").string();
    platform::SetProgramFolder(folder.string() + "/");
    std::ofstream(folder / "qomi.ini") << "[WEB]\nServiceBase=http://service.test\n";
    mainGame = Receiver("MainGame");
    mainGame->onEvent = [this](EngineEvent* ev) {
      if (ev->eventId == panels::CMD_AUTO_REFILL_ANSWER)
        refill.TakeSilverForAutoRefill(int64_t(ev->param1), int32_t(uint32_t(ev->param2)));
    };
  }
  void SetUp() override {
    loopback.SetUp();
    if (HasFatalFailure()) return;
    model.SetAccount(kMe, {.balance = 50000, .carried = 3000, .factor = kFactor, .chair = 1});
    model.ServeOn(*loopback.server_);
    loopback.ConnectDirect();
  }
  void TearDown() override { loopback.TearDown(); }
  ~AutoRefillModelTest() override { std::filesystem::remove_all(folder); }

  void SetPassword() {
    SafeBoxAccount account = model.Account(kMe);
    account.password = kPassword;
    model.SetAccount(kMe, account);
  }
  void Type(const std::string& digits) {
    panels::CDuoNumKeyPadDlg* keypad = refill.GetKeyPad();
    ASSERT_NE(keypad, nullptr);
    for (char digit : digits) {
      for (size_t key = 0; key < 10; ++key) {
        if (keypad->GetKeyDigit(key) == digit - '0') ClickOn(keypad->GetKey(key));
      }
    }
  }
  void TypeAndConfirm(const std::string& digits) {
    Type(digits);
    ClickOn(refill.GetKeyPad()->GetKey(11));
  }
  std::vector<int32_t> TakenAmounts() const {
    std::vector<int32_t> amounts;
    for (const localgame::SafeBoxMove& move : model.Moves()) {
      if (move.requestId == localgame::SAFE_BOX_TAKE && move.code == 10) amounts.push_back(move.amount);
    }
    return amounts;
  }

  std::filesystem::path folder;
  LoopbackClient loopback;
  SafeBoxModel model{3};
  ModelView view{model};
  ServerSafeBoxApp server{loopback.client_};
  StandInActivityHost host;
  CDuoAutoRefill refill{host, view, server, *owner};
  panels_test::Owner* mainGame = nullptr;
};

TEST_F(AutoRefillModelTest, WithoutAPasswordTheCheckTakesTheShortfallAtOnce) {
  std::ofstream(view.path) << "[FIXDEPOSIT]\nAutoFix=5000\nbAutoFix=1\n";
  refill.CheckAutoRefill();
  EXPECT_EQ(TakenAmounts(), std::vector<int32_t>{2000});
  EXPECT_EQ(model.Account(kMe).carried, 5000);
  EXPECT_EQ(model.Account(kMe).balance, 48000);
  EXPECT_EQ(refill.GetKeyPad(), nullptr);
  // Carrying the threshold now: the next hand's check takes nothing.
  refill.CheckAutoRefill();
  EXPECT_EQ(TakenAmounts().size(), 1u);
}

TEST_F(AutoRefillModelTest, WithAPasswordTheKeypadsAnswerTakesTheShortfallATickLater) {
  SetPassword();
  refill.AutoRefillFromSafeBox(5000);
  panels::CDuoNumKeyPadDlg* keypad = refill.GetKeyPad();
  ASSERT_NE(keypad, nullptr);
  EXPECT_NE(keypad->IsShown(), 0);
  EXPECT_DOUBLE_EQ(keypad->GetZ(), 89980);
  EXPECT_TRUE(model.Moves().empty());
  Tick();
  Type(kPassword);
  keypad->Submit();
  EXPECT_TRUE(model.Moves().empty());  // not during the confirmation
  RunFor(50);
  ASSERT_EQ(model.Moves().size(), 1u);
  EXPECT_EQ(model.Moves()[0].answer, SafeBoxModel::ExpectedAnswer(kPassword, kFactor));
  EXPECT_EQ(TakenAmounts(), std::vector<int32_t>{2000});
  EXPECT_EQ(model.Account(kMe).carried, 5000);

  // Neither the password nor its answer reaches a log (the program folder holds them all).
  std::string logs;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    logs.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(logs.find(kPassword), std::string::npos);
  EXPECT_EQ(logs.find(std::to_string(SafeBoxModel::ExpectedAnswer(kPassword, kFactor))), std::string::npos);
}

TEST_F(AutoRefillModelTest, TwoHandEndsWhileTheKeypadIsOpenTakeTheNewerShortfall) {
  SetPassword();
  refill.AutoRefillFromSafeBox(5000);
  Tick();
  SafeBoxAccount account = model.Account(kMe);
  account.carried = 1000;  // the second hand was lost
  model.SetAccount(kMe, account);
  refill.AutoRefillFromSafeBox(5000);
  TypeAndConfirm(kPassword);
  RunFor(50);
  EXPECT_EQ(TakenAmounts(), std::vector<int32_t>{4000});
  EXPECT_EQ(model.Account(kMe).carried, 5000);
}

TEST_F(AutoRefillModelTest, FailedTakesAreReportedWithTheAppealLinkForPasswordErrors) {
  const std::string appeal = "http://service.test/self/restsecurepwdbyappeal.aspx";
  // A wrong password between hands: the refill waits for the next check to read the file again.
  SetPassword();
  refill.SetAutoRefill(5000, true);
  refill.AutoRefillFromSafeBox(5000);
  Tick();
  TypeAndConfirm("87654321");
  RunFor(50);
  EXPECT_EQ(host.chatLines, (std::vector<std::string>{
                                " <z=kv系统通知> <size=12>自动取银失败：<c=255>保护密码计算结果错误。<>\r\n",
                                "您可以前往:<url_text=" + appeal + ", " + appeal + ">进行修改。\r\n"}));
  EXPECT_FALSE(refill.IsOn());

  // Too little in the box while a hand runs: the failure line alone, the refill stays on.
  SafeBoxAccount account = model.Account(kMe);
  account.password.clear();
  account.balance = 100;
  model.SetAccount(kMe, account);
  refill.SetAutoRefill(5000, true);
  host.gameRunning = true;
  host.chatLines.clear();
  refill.AutoRefillFromSafeBox(5000);
  EXPECT_EQ(host.chatLines,
            std::vector<std::string>{" <z=kv系统通知> <size=12>自动取银失败：<c=255>您的保险箱里的银子不够。<>\r\n"});
  EXPECT_TRUE(refill.IsOn());
  EXPECT_TRUE(TakenAmounts().empty());
  EXPECT_EQ(model.Account(kMe).carried, 3000);
}

}  // namespace
}  // namespace activities
