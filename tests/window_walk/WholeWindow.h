#pragma once
// The program's whole window on a headless engine over the default skin:
// the game's frame made as the program makes it, with the two-player table
// from the view factory, the side panel from the panel factory, the table's
// panels and the activities of the program's libraries. The side panel
// answers from the seats of the table's application, in a safe-box room (so
// that the silver menu, the safe box and the quick-set dialog are built).
// The sign-in is switched on when asked, over a calendar a web server serves.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "activities/CDuoActivities.h"
#include "engine/media/MusicModule.h"
#include "engine/media/ResourceModule.h"
#include "panels/boards/TablePanels.h"
#include "panels/chat/InputBar.h"
#include "panels/dialogs/PanelDialogs.h"
#include "panels/safebox/NumKeyPadDlg.h"
#include "panels/side/AppSidePanelLink.h"
#include "panels/side/SubSystem.h"
#include "panels/users/CUserList.h"
#include "panels/users/UserListBar.h"
#include "platform/ProgramFolder.h"
#include "shell/app/DuoApp.h"
#include "shell/frame/DuoGameFrame.h"
#include "shell/frame/GameView.h"
#include "shell/frame/SplitterBar.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/duo/CheckinUrl.h"
#include "table/duo/SoapCommandQueue.h"
#include "tests/activities/PostedEvents.h"
#include "tests/game_frame/FrameFixture.h"
#include "tests/panels/PlainSidePanelApp.h"
#include "tests/panels/SafeBoxFixture.h"
#include "tests/shell/ScratchFolder.h"
#include "tests/support/WebServer.h"
#include "tests/table/DefaultSkinTable.h"
#include "tests/table/TableWalkObjects.h"
#include "tests/table/ViewServices.h"

namespace windowwalk {

// The panel's questions answered from the table application's seats.
class SeatsPanelApp : public panels_test::PlainSidePanelApp {
 public:
  explicit SeatsPanelApp(tabletest::TableApp& app) : app_(app) {
    safeBoxRoom = true;
    offline = false;
    welcomeName = "二人麻将";
    locationText = "新手场";
    tableNo = 6;
    me = app.CmdLine().userId;
    myChair = app.CmdLine().chair;
    safeBox = &safeBox_;
  }
  const shell::PlayerRecord* GetSeatRecord(int chair) const override {
    return chair >= 0 && chair < 2 && app_.Seat(chair).userId != 0 ? &app_.Seat(chair) : nullptr;
  }
  int GetUserChair(int32_t user) const override {
    for (int chair = 0; chair < 2; ++chair)
      if (app_.Seat(chair).userId == user) return chair;
    return -1;
  }
  std::string GetUserName(int32_t user) const override {
    const int chair = GetUserChair(user);
    return chair < 0 ? std::string() : app_.Seat(chair).name;
  }
  std::string GetUserDisplayName(int32_t user) const override { return GetUserName(user); }

 private:
  tabletest::TableApp& app_;
  panels_test::RecordingSafeBoxApp safeBox_;
};

inline std::unique_ptr<MusicModule> MutedMusic() {
  auto music = std::make_unique<MusicModule>();
  music->SetMuted(true);
  return music;
}

struct WholeWindow {
  WholeWindow(int32_t w, int32_t h) : screen{0, 0, w, h}, engine(w, h, MutedMusic()) {
    // The calendar the view's sign-in asks for is this window's alone.
    while (table::GetSoapCommandQueue().Pop()) {
    }
    app.CmdLine().chair = tablewindow::kOwnChair;
    app.CmdLine().userId = 22;
    panels::InstallPanelDialogs();
    panels::InstallSidePanel(panelApp);
    panels::InstallTablePanels(duoApp);
    activities::InstallDuoActivities();
    shell::InstallTableViewFactory(
        [this] { return new table::CDuoTableView(table::DuoTableLinks{&app, &services, nullptr, &store}); });
    window.workArea = screen;
    window.window = screen;
    NamePictures();
    frame = new gameframe::TestFrame(shell::GameFrameLinks{&app, nullptr, &window, nullptr});
    engine.objects->AddObject(frame, nullptr);
    frame->Layout();
    view = dynamic_cast<table::CDuoTableView*>(frame->GetMainGame());
    services.view = view;
    panel = dynamic_cast<panels::SubSystem*>(frame->GetSubSystem());
    if (panel != nullptr) {
      panel->OnInitDone();
      panel->RefreshUserList();
    }
    engine.Tick(40);
  }
  ~WholeWindow() {
    static_cast<ResourceModule*>(engine.core->FindModule(MODULE_ID_RESOURCE))->SetLookupObserver(nullptr);
    shell::InstallSidePanelFactory(nullptr);
    shell::InstallTableViewFactory(nullptr);
    table::InstallTablePanelMaker(nullptr);
    table::InstallDuoActivitiesMaker(nullptr);
  }
  WholeWindow(const WholeWindow&) = delete;
  WholeWindow& operator=(const WholeWindow&) = delete;

  shell::SplitterBar* Splitter() const { return dynamic_cast<shell::SplitterBar*>(frame->FindObjectByName("SplitterBar")); }
  bool PanelOpen() const { return Splitter()->IsFoldStateClear(); }
  // A press on the splitter's arrow, as the player folds or opens the panel.
  void TogglePanel() {
    EngineEvent press{Splitter()->GetId(), shell::SplitterBar::EVENT_ARROW_PRESS, 0, 0};
    Splitter()->HandleEvent(&press);
    engine.Tick(40);
  }
  // The frame's own pieces: its bars, edges, buttons, the table's back and the splitter.
  std::vector<const CEngineObject*> FramePieces() const {
    const gameframe::TestFrame& f = *frame;
    return {f.titleBar_,    f.caption_,        f.leftEdge_,      f.rightEdge_,   f.bottomEdge_,  f.closeButton_,
            f.fitButton_,   f.minimizeButton_, f.helpButton_,    f.settingsButton_, f.shopButton_, f.signUpButton_,
            f.withdrawButton_, f.backTop_,     f.backLeft_,      f.backRight_,   f.backBottom_,  Splitter()};
  }
  activities::CDuoActivities* Activities() const { return dynamic_cast<activities::CDuoActivities*>(view->GetActivities()); }
  panels::InputBar* Bar() const { return dynamic_cast<panels::InputBar*>(panel->FindObjectByName(panels::INPUT_BAR_NAME)); }
  table::CDuoPlayerBoard* Board(int seat) const {
    return dynamic_cast<table::CDuoPlayerBoard*>(view->m_apPlayerBoards[size_t(seat)]);
  }
  void LevelArrives(int chair, int32_t level) {
    tabletest::PayloadBuilder record(68);
    record.Word(0, tabletest::W(app.Seat(chair).userId)).Word(12, tabletest::W(chair)).Word(28, tabletest::W(level));
    view->OnLevelUpdate(record.Bytes());
  }

  // The skin name a picture was loaded by ("" where none was); a failure names pictures by it.
  std::string PictureName(const CEngineObject* o) const {
    FrameView* graphic = const_cast<CEngineObject*>(o)->GetGraphic();
    if (graphic == nullptr) return {};
    ImagePlacement placement;
    graphic->GetPlacement(&placement);
    const auto found = pictureNames.find(placement.key);
    return found != pictureNames.end() ? found->second : std::string();
  }
  // Every skin name found from now on, by the key its pictures carry.
  void NamePictures() {
    auto* resources = static_cast<ResourceModule*>(engine.core->FindModule(MODULE_ID_RESOURCE));
    resources->SetLookupObserver([this, resources](std::string_view keyString, bool found) {
      if (found) pictureNames.emplace(resources->KeyOfName(keyString), keyString);
    });
  }

  // The sign-in switched on as a game start with its switch does it (the icon shown, the worker
  // started, here against the web server's `base`), until the calendar of the worker's reply has come
  // through the view's event; false when it did not come in 20 s.
  bool SwitchSignInOn(const std::string& base) {
    activities::CDuoActivities& activities = *Activities();
    view->ShowSignInIcon(true);
    const table::CheckinIdentity identity{table::CheckinBaseUrl(base), int32_t(app.CmdLine().userId), "Local player",
                                          "m22"};
    if (!activities.StartSignInWorker(identity, [this](uint32_t eventId) { posted.Post(eventId); })) return false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         std::chrono::steady_clock::now() < until;) {
      for (const uint32_t eventId : posted.Take(std::chrono::milliseconds(100))) {
        EngineEvent event{view->GetId(), eventId, 0, 0};
        view->HandleEvent(&event);
      }
      if (activities.SignIn().Record().rewards.size() == table::SignInRecord::CALENDAR_DAYS) return true;
    }
    return false;
  }

  // A program folder of its own with the drawn skin in it, the program's folder before the engine is.
  static bool UseProgramFolder(const ScratchFolder& folder) {
    std::filesystem::create_directory_symlink(std::string(SKIN_PROGRAM_DIR) + "skins", folder.Path() + "skins");
    platform::SetProgramFolder(folder.Path());
    return true;
  }

  EngineRect screen;
  std::map<NameKey, std::string> pictureNames;
  ScratchFolder program;
  bool programFolderUsed = UseProgramFolder(program);
  gameframe::FakeFrameWindow window;
  tabletest::TableApp app;
  shell::CDuoApp duoApp;
  table::CDuoGameData store{app};
  tabletest::ViewServices services{app, nullptr, nullptr, &store};
  SeatsPanelApp panelApp{app};
  // Outlives the sign-in's worker, which the engine's view ends.
  activities::PostedEvents posted;
  HeadlessEngine engine;
  gameframe::TestFrame* frame = nullptr;  // owned by the engine
  table::CDuoTableView* view = nullptr;
  panels::SubSystem* panel = nullptr;
};

// A key pressed and released, as the player types it.
inline void PressKey(WholeWindow& w, uint32_t key) {
  w.engine.input->OnKeyDown(key, 1, 0);
  w.engine.input->OnKeyUp(key, 1, 0);
  w.engine.Tick(40);
}

inline panels::CUserList& UserList(const WholeWindow& w) {
  return *dynamic_cast<panels::UserListBar*>(w.panel->FindObjectByName(panels::USER_LIST_BAR_NAME))->GetUserList();
}

// Tests of the whole window: the sign-in's calendar comes from a web server, as in a session.
class WholeWindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { server = new platform::test::WebServer; }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  static inline platform::test::WebServer* server = nullptr;
};

// Every registered object of the window that shows and has a size, in id order.
inline std::vector<const CEngineObject*> ShownObjects(const WholeWindow& w) {
  std::vector<const CEngineObject*> shown;
  const size_t count = w.engine.objects->GetObjectCount();
  size_t found = 0;
  for (uint32_t id = 1; found < count; ++id) {
    const CEngineObject* o = w.engine.objects->FindObject(id);
    if (o == nullptr) continue;
    ++found;
    if (o->IsShown() != 0 && o->IsVisible() && tabletest::HasSize(o)) shown.push_back(o);
  }
  return shown;
}

}  // namespace windowwalk
