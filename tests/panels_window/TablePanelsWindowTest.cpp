// The table's panels in a real window on an X server, made by the side
// panels' maker for a recording stand-in of the table view and driven with
// xdotool: the settings board's label presses and OK write the program ini
// and tell "MainGame"; the refill box's OK with the switch on and too little
// silver asks the local game server's safe box whether a password is set, the
// refill keypad shows, and the digits clicked on it reach the server as the
// right answer with the take. The sliders stand beside them. Screenshots stay
// in the build folder.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "activities/CDuoAutoRefill.h"
#include "engine/controls/CCheckBox.h"
#include "engine/core/GameCore.h"
#include "engine/media/ResourceModule.h"
#include "engine/scene/CEngineArea.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/CGlimwellWnd.h"
#include "net/GameAppServices.h"
#include "panels/safebox/CAutoRefillBox.h"
#include "panels/safebox/CDigitEdits.h"
#include "panels/safebox/CDuoNumKeyPadDlg.h"
#include "panels/boards/CGameSettingsBoard.h"
#include "panels/boards/TablePanels.h"
#include "platform/IniFile.h"
#include "platform/MessageLoop.h"
#include "platform/ProgramFolder.h"
#include "platform/Timer.h"
#include "platform/sdl/SdlDisplay.h"
#include "shell/app/DuoApp.h"
#include "tests/activities/LoopbackSafeBox.h"
#include "tests/activities/StandInActivityHost.h"
#include "localgame/SafeBoxModel.h"
#include "tests/support/XvfbSession.h"

// SDL's video start-up keeps a block of the D-Bus library and fontconfig a
// few from parsing its configuration, for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libfontconfig.so\n"; }

namespace {

using platform::test::XvfbSession;
using localgame::SafeBoxModel;

constexpr int kTableScreenW = 1024, kTableScreenH = 768;
constexpr uint32_t kMe = 501;
constexpr int32_t kFactor = 4321;
const std::string kPassword = "12345678";
// The buttons "系统信息框_确定" of the default skin.
constexpr double kOkWidth = 72;

// The table view as its panels see it: it records what it is told, hands
// the refill box's calls and the keypad's answer to the refill, and carries
// the silver the server says.
class StandInView : public CEngineActor, public table::IAutoRefillHost {
 public:
  explicit StandInView(const SafeBoxModel& model) : model_(model) {}
  int32_t HandleEvent(EngineEvent* ev) override {
    told.push_back(ev->eventId);
    if (ev->eventId == panels::CMD_AUTO_REFILL_ANSWER && refill != nullptr)
      refill->TakeSilverForAutoRefill(int64_t(ev->param1), int32_t(uint32_t(ev->param2)));
    return 1;
  }
  std::string GetUserDataPath() const override { return path; }
  void SetAutoRefill(int64_t threshold, bool on) override {
    if (refill != nullptr) refill->SetAutoRefill(threshold, on);
  }
  bool IsGamePlaying() const override { return false; }
  bool IsOwnChairStarted() const override { return false; }
  bool IsOnlyWatching() const override { return false; }
  int64_t GetCarriedSilver() const override { return model_.Account(kMe).carried; }
  void AutoRefillFromSafeBox(int64_t target) override {
    if (refill != nullptr) refill->AutoRefillFromSafeBox(target);
  }

  std::string path;
  activities::CDuoAutoRefill* refill = nullptr;
  std::vector<uint32_t> told;

 private:
  const SafeBoxModel& model_;
};

class TablePanelsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = std::make_unique<XvfbSession>(kTableScreenW, kTableScreenH);
    ASSERT_TRUE(xvfb_->Started()) << "Xvfb did not start";
    platform::SdlDisplay::Install();
    std::filesystem::create_directories(SHOTS_DIR);
    folder_ = std::filesystem::temp_directory_path() / ("tablepanels." + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    platform::SetProgramFolder(folder_.string() + "/");
    std::ofstream(folder_ / "qomi.ini") << "[GAMESET]\nBKMusic=1\nSoundEffect=1\n";
    app_.LoadGameSettings();

    loopback_.SetUp();
    ASSERT_FALSE(HasFatalFailure());
    model_.SetAccount(kMe, {.balance = 50000, .carried = 3000, .password = kPassword, .factor = kFactor, .chair = 1});
    model_.ServeOn(*loopback_.server_);
    loopback_.ConnectDirect();

    ASSERT_TRUE(window_.Create("table-panels-window-test", platform::WS_VISIBLE, 0,
                               platform::RECT{0, 0, kTableScreenW, kTableScreenH}, nullptr));
    root_ = new CEngineArea;
    window_.Start(root_);
    root_->SetScreenColour(0x204030);
    auto* resources = static_cast<ResourceModule*>(window_.GetCore()->FindModule(MODULE_ID_RESOURCE));
    const std::string skins = std::filesystem::path(QOMI_PROGRAM).parent_path().string() + "/skins/";
    for (const char* package : {"common.jqr", "聊天框资源包.jqr"})
      ASSERT_GT(resources->LoadPackage(skins + package), 0) << package;

    view_ = new StandInView(model_);
    root_->AddObject(view_);
    view_->SetName("MainGame");
    view_->path = (folder_ / "users" / "501.dat").string();
    refill_ = std::make_unique<activities::CDuoAutoRefill>(host_, *view_, safeBox_, *view_);
    view_->refill = refill_.get();
    root_->RedrawAll();
  }
  void TearDown() override {
    view_->refill = nullptr;
    refill_.reset();
    if (window_.GetSafeHwnd() != nullptr) platform::DestroyWindow(window_.GetSafeHwnd());
    loopback_.TearDown();
    xvfb_.reset();
    std::filesystem::remove_all(folder_);
  }

  // Handles the window's messages until the condition holds (false after
  // thirty seconds); the server's pushes to this thread are dropped. The
  // button and key releases handled are counted.
  static bool PumpUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const platform::UINT_PTR tick = platform::SetTimer(nullptr, 0, 10, nullptr);
    bool reached = done();
    platform::MSG msg;
    while (!reached && std::chrono::steady_clock::now() < giveUp && platform::GetMessage(&msg, nullptr, 0, 0)) {
      if (msg.message == net::WM_SOCKET_NOTIFY) {
        net::FreeNotifyRecords(reinterpret_cast<net::SocketNotifyHeader*>(msg.wParam),
                               reinterpret_cast<net::SocketNotifyBody*>(msg.lParam));
      } else {
        platform::DispatchMessage(&msg);
        if (msg.message == platform::WM_LBUTTONUP) ++buttonUps_;
        if (msg.message == platform::WM_KEYUP) ++keyUps_;
      }
      reached = done();
    }
    platform::KillTimer(nullptr, tick);
    return reached;
  }
  // The click has reached the window once its release has (the X server
  // keeps the order of its input: the pointer's move came before); the
  // engine takes what it posts at its next ticks, which the checks wait for.
  static void ClickAt(double x, double y) {
    const int ups = buttonUps_;
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(int(x)), std::to_string(int(y))}));
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
    ASSERT_TRUE(PumpUntil([&] { return buttonUps_ > ups; })) << "the click at (" << x << ", " << y << ") never came";
  }
  // So many keys pressed and released have reached the window.
  static void Keys(const std::vector<std::string>& xdotoolArgs, int count) {
    const int ups = keyUps_;
    ASSERT_TRUE(XvfbSession::Xdotool(xdotoolArgs));
    ASSERT_TRUE(PumpUntil([&] { return keyUps_ >= ups + count; })) << "the keys never came";
  }
  static void ClickOn(const CEngineObject* object) { ClickAt(object->GetX(), object->GetY()); }
  // The OK button of a board: 1.5 button widths and 35 pixels in from the right edge.
  static void ClickOk(const CEngineBlock& board, double row) {
    ClickAt(board.GetX() + board.GetWidth() / 2 - 1.5 * kOkWidth - 35, board.GetY() - board.GetHeight() / 2 + row);
  }
  // The screen once two shots in a row agree (the window's messages handled
  // between them), kept as a PPM file.
  std::vector<unsigned char> Shot(const std::string& name) {
    std::vector<unsigned char> last, now;
    EXPECT_TRUE(PumpUntil([&] {
      last = std::move(now);
      now = xvfb_->KeepScreenshot(std::string(SHOTS_DIR) + "/" + name);
      return !now.empty() && now == last;
    })) << name << ": the screen never settled";
    return now;
  }
  template <typename T>
  T* Place(T* block, double x, double y) {
    view_->AddObject(block);
    block->SetPosition(x, y);
    block->SetZ(80000);
    block->Show();
    block->Invalidate();
    return block;
  }

  static inline int buttonUps_ = 0;
  static inline int keyUps_ = 0;
  std::unique_ptr<XvfbSession> xvfb_;
  std::filesystem::path folder_;
  shell::CDuoApp app_;
  activities::LoopbackClient loopback_;
  SafeBoxModel model_{3};
  activities::ServerSafeBoxApp safeBox_{loopback_.client_};
  activities::StandInActivityHost host_;
  CGlimwellWnd window_;
  CEngineArea* root_ = nullptr;
  StandInView* view_ = nullptr;
  std::unique_ptr<activities::CDuoAutoRefill> refill_;
};

TEST_F(TablePanelsWindowTest, TheSettingsBoardSavesAndTheRefillBoxTakesThroughTheKeypad) {
  panels::TablePanels maker(app_);
  for (int i = 0; i < 2; ++i) {
    table::CSlider* slider = maker.MakeSlider();
    view_->AddObject(slider);
    slider->Create("slider_bk", "slider_bar", 1, nullptr, i == 0 ? 37 : 100, 1);
    slider->SetPosition(60 + 50 * i, 600);
    slider->Show();
    slider->Invalidate();
  }

  // The settings board: keeping quiet turns both sounds off; OK saves all seven settings.
  auto* board = Place(static_cast<panels::CGameSettingsBoard*>(maker.MakeSettingsBoard()), 300, 200);
  Shot("settings-board");
  ClickOn(board->GetLabel(panels::CGameSettingsBoard::KEEP_SILENCE));
  PumpUntil([&] { return board->GetCheckBox(panels::CGameSettingsBoard::KEEP_SILENCE)->GetState() == 1; });
  EXPECT_EQ(board->GetCheckBox(panels::CGameSettingsBoard::KEEP_SILENCE)->GetState(), 1);
  EXPECT_EQ(board->GetCheckBox(panels::CGameSettingsBoard::BK_MUSIC)->GetState(), 0);
  Shot("settings-board-quiet");
  ClickOk(*board, 205);
  ASSERT_TRUE(PumpUntil([&] { return board->IsShown() == 0; }));
  EXPECT_EQ(std::count(view_->told.begin(), view_->told.end(), panels::EVENT_SETTINGS_APPLIED), 1);
  const platform::IniFile ini((folder_ / "qomi.ini").string());
  for (const auto& [key, value] : {std::pair{"KeepSilence", "1"}, {"BKMusic", "0"}, {"SoundEffect", "0"},
                                   {"QuickCatch", "0"}, {"RejectKanPaiAsk", "0"}, {"BKVolume", "0"},
                                   {"SoundVolume", "0"}}) {
    EXPECT_EQ(ini.GetString("GAMESET", key, "<missing>"), value) << key;
  }
  // Opened again, Escape closes it as its close box does, changing nothing.
  board->Show();
  board->Invalidate();
  ClickOn(board->GetLabel(panels::CGameSettingsBoard::BK_MUSIC));
  PumpUntil([&] { return board->GetCheckBox(panels::CGameSettingsBoard::BK_MUSIC)->GetState() == 1; });
  Keys({"key", "Escape"}, 1);
  ASSERT_TRUE(PumpUntil([&] { return board->IsShown() == 0; }));
  EXPECT_EQ(board->GetCheckBox(panels::CGameSettingsBoard::BK_MUSIC)->GetState(), 0);
  EXPECT_EQ(ini.GetString("GAMESET", "BKMusic", "<missing>"), "0");

  // The refill box: 5000 typed over the first use's "0", the switch on, OK.
  auto* box = Place(static_cast<panels::CAutoRefillBox*>(maker.MakeAutoRefillBox(*view_)), 700, 260);
  Shot("refill-box");
  ClickOn(box->GetThresholdEdit());
  Keys({"key", "BackSpace"}, 1);
  Keys({"type", "5000"}, 4);
  ClickOn(box->GetSwitch());
  PumpUntil([&] { return box->GetSwitch()->GetState() == 1; });
  EXPECT_EQ(box->GetSwitch()->GetState(), 1);
  Shot("refill-box-filled");
  ClickOk(*box, 180);
  ASSERT_TRUE(PumpUntil([&] { return refill_->GetKeyPad() != nullptr && refill_->GetKeyPad()->IsShown() != 0; }));
  EXPECT_EQ(platform::IniFile(view_->path).GetString("FIXDEPOSIT", "AutoFix", ""), "5000");
  EXPECT_EQ(platform::IniFile(view_->path).GetString("FIXDEPOSIT", "bAutoFix", ""), "1");
  // The keypad came with the server's answer to the password query; nothing was taken yet.
  EXPECT_TRUE(model_.Moves().empty());

  // The password clicked wherever the shuffle put its digits, then confirmed.
  panels::CDuoNumKeyPadDlg* keypad = refill_->GetKeyPad();
  Shot("refill-keypad");
  for (char digit : kPassword) {
    for (size_t key = 0; key < 10; ++key) {
      if (keypad->GetKeyDigit(key) != digit - '0') continue;
      const size_t typed = keypad->GetTypedCount();
      ClickOn(keypad->GetKey(key));
      PumpUntil([&] { return keypad->GetTypedCount() > typed; });
    }
  }
  EXPECT_EQ(keypad->GetTypedCount(), kPassword.size());
  ClickOn(keypad->GetKey(11));
  ASSERT_TRUE(PumpUntil([&] { return !model_.Moves().empty(); }));
  const localgame::SafeBoxMove take = model_.Moves()[0];
  EXPECT_EQ(take.requestId, localgame::SAFE_BOX_TAKE);
  EXPECT_EQ(take.amount, 2000);
  EXPECT_EQ(take.answer, SafeBoxModel::ExpectedAnswer(kPassword, kFactor));
  EXPECT_EQ(take.code, 10u);
  EXPECT_EQ(model_.Account(kMe).carried, 5000);
  EXPECT_EQ(keypad->IsShown(), 0);
  Shot("refilled");
}

}  // namespace
