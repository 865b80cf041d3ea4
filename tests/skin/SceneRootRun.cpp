/*
 * Drives the game frame in a headless engine through its boxes, boards, side panel and, in match
 * mode, its tournament screens, so that the skin behind them is looked up and drawn. The
 * constructor fills a scratch program folder, installs the panel and table factories, sets the
 * match mode and then makes the engine and its recorder. Run adds the frame and opens the screens
 * group by group, with engine ticks in between. The program folder and the factories are set
 * through free functions, not per object, so one run must be destroyed before the next is built.
 */
#include "tests/skin/SceneRootRun.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/media/MusicModule.h"
#include "panels/side/AppSidePanelLink.h"
#include "panels/chat/ChatBox.h"
#include "panels/chat/CFacePicker.h"
#include "panels/chat/InputBar.h"
#include "panels/safebox/NumKeyPadDlg.h"
#include "panels/dialogs/PanelDialogs.h"
#include "panels/safebox/SafeBoxApp.h"
#include "panels/side/SubSystem.h"
#include "panels/boards/TablePanels.h"
#include "shell/frame/GameFrameEvents.h"
#include "shell/frame/GameView.h"
#include "platform/LittleEndian.h"
#include "platform/ProgramFolder.h"
#include "table/duo/CDuoTableView.h"
#include "tests/panels/PlainSidePanelApp.h"
#include "tests/skin/SkinFixture.h"

namespace skin_test {

namespace {

// A record of words (little-endian), the rest zero.
std::vector<uint8_t> Record(size_t bytes, std::initializer_list<std::pair<size_t, int32_t>> words) {
  // The first number of each pair counts 32-bit words, not bytes: {5, 3} puts 3 into bytes 20 to
  // 23. Nothing checks the index, so it must stay below bytes / 4, which is 16 for a 64-byte
  // record.
  std::vector<uint8_t> record(bytes, 0);
  for (const auto& [word, value] : words) platform::WriteLe32(&record[word * 4], static_cast<uint32_t>(value));
  return record;
}

// The safe box of the run: 1000 silver in it, every request answered.
class RunSafeBoxApp : public panels::SafeBoxApp {
 public:
  void ShowMessageBox(const std::string&, const EngineEvent*, const EngineEvent*, uint32_t) override {}
  void SetStatusText(const std::string&, bool) override {}
  std::string GetWindowTitle() const override { return "二人麻将"; }
  std::string GetIniPath() const override { return ""; }
  std::string GetUserDataPath() const override { return ""; }
  int32_t GetCarriedSilver() const override { return 0; }
  bool IsSafeBoxRoom() const override { return true; }
  std::string GetPayUrl() const override { return ""; }
  void OpenUrlInHall(const std::string&, int) override {}
  // Fills word 1 alone; the other seven words stay as the caller left them.
  int RequestSafeBoxQuery(std::string&, uint32_t record[8]) override {
    record[1] = 1000;
    return 1;
  }
  int RequestSafeBoxSave(std::string&, int32_t*, uint32_t*) override { return 1; }
  int RequestSafeBoxPasswordQuery(std::string&, uint32_t[6], uint32_t*) override { return 1; }
  int RequestSafeBoxTake(std::string&, int32_t, int32_t) override { return 1; }
  void ShowKeyPad(int32_t, int32_t) override {}
  int32_t TakeKeyPadAnswer() override { return 0; }
};

// The side panel's questions answered for the run: a safe-box room, so that
// every system-bar button, the silver menu and the safe box are built.
class RunPanelApp : public panels_test::PlainSidePanelApp {
 public:
  // The ids and chairs here must agree with the records below: me is 7 in me_ and in the match
  // list's first entry, and myChair is the chair 1 that GetSeatRecord answers for. The app is held
  // by reference and has to outlive this object.
  explicit RunPanelApp(const shell::CGameApp& app) : app_(app) {
    safeBoxRoom = true;
    offline = false;
    welcomeName = "二人麻将";
    locationText = "新手场";
    me = 7;
    safeBox = &safeBox_;
    myChair = 1;
    matchList = TwoPlayerMatch();
    matchText = "春季杯";
  }
  // Asks the app at each call instead of keeping a copy, because the run sets the match mode after
  // this object is built.
  bool IsMatchMode() const override { return app_.IsMatchMode(); }
  std::string GetUserName(int32_t) const override { return "玩家"; }
  std::string GetUserDisplayName(int32_t) const override { return "玩家"; }
  bool IsMemberUser(int32_t) const override { return true; }
  // Hands the line to the side panel as an event carrying a bare pointer to its characters. The
  // pointer holds only while the caller's string lives, so a handler must not keep it. The panel
  // is looked up at each call, and a line that arrives before there is one is dropped; a current
  // frame must exist, though.
  void AddChatLine(const std::string& line) override {
    if (CEngineObject* panel = shell::CGameFrame::Current()->FindObjectByName(panels::SUBSYSTEM_NAME)) {
      EngineEvent ev{panel->GetId(), 80000057, reinterpret_cast<uintptr_t>(line.c_str()), 0};
      panel->HandleEvent(&ev);
    }
  }
  // Me at chair 1 and one looker-on watching me: the user list draws a portrait and a looker-on mark.
  const shell::PlayerRecord* GetSeatRecord(int chair) const override { return chair == 1 ? &me_ : nullptr; }
  const shell::PlayerRecord* GetLookerOnRecord(int index) const override { return index == 0 ? &looker_ : nullptr; }
  int GetUserChair(int32_t) const override { return 1; }
  bool IsOnlyLookerOn(int32_t userId) const override { return userId == looker_.userId; }

 private:
  const shell::CGameApp& app_;
  RunSafeBoxApp safeBox_;
  // Both people get chair 1, which makes the looker-on sit with me. Static, since it runs in the
  // member initialisers while the object is still being built.
  static shell::PlayerRecord Person(int32_t userId, int32_t lookerOn) {
    shell::PlayerRecord r{};
    r.userId = userId;
    r.chair = 1;
    r.lookerOn = lookerOn;
    return r;
  }
  const shell::PlayerRecord me_ = Person(7, 0);
  const shell::PlayerRecord looker_ = Person(8, 1);
  // Me and one other player in a match of two players left: the match list draws two rows and my rank.
  static shell::UserListBlock TwoPlayerMatch() {
    shell::UserListBlock list{};
    list.count = 2;
    list.word3 = 2;
    list.entries[0].userId = 7;
    list.entries[0].sortValue = 1;
    list.entries[1].userId = 8;
    list.entries[1].sortValue = 2;
    return list;
  }
};

}  // namespace

// The screen's right and bottom serve as the engine's width and height, so the rectangle must
// start at 0, 0.
SceneRootRun::SceneRootRun(bool matchMode, bool withSkin, EngineRect screen) : screen_(screen) {
  // The program folder of the run holds the drawn skin and names the folder
  // with the hall's default character in its machine file.
  if (withSkin) {
    // A link, not a copy: the run reads the drawn skin itself, while files written straight into
    // the program folder stay in the scratch folder.
    std::filesystem::create_directory_symlink(std::filesystem::path(ProgramDir()) / "skins",
                                              program_.Path() + "skins");
    program_.Write("wqtz.ini", "[SYSTEM]\r\nExePath=" + ProgramDir() + "hall/hall.exe\r\n");
  }
  platform::SetProgramFolder(program_.Path());
  panels::InstallPanelDialogs();
  panelApp_ = std::make_unique<RunPanelApp>(app_);
  panels::InstallSidePanel(*panelApp_);
  panels::InstallTablePanels(panelsApp_);
  requests_.SetApp(&services_);
  notifications_.SetApp(&services_);
  // The factory captures this run and gives each view pointers to its members, so it must be
  // withdrawn before they go; the destructor does that first.
  shell::InstallTableViewFactory([this] {
    return new table::CDuoTableView(table::DuoTableLinks{&app_, &services_, &requests_, &store_, &replayHost_});
  });
  window_.workArea = screen;
  window_.window = screen;
  app_.SetMatchMode(matchMode);
  // A muted music module: sounds are looked up (and heard) but not played.
  auto music = std::make_unique<MusicModule>();
  // Must come before the move below, which leaves music null.
  music->SetMuted(true);
  engine_ = std::make_unique<HeadlessEngine>(screen.right, screen.bottom, std::move(music));
  recorder_ = std::make_unique<SkinNameRecorder>(*engine_);
}

// The factories go first, so nothing new can be made from this run's members. The recorder was
// built over the engine and goes before it. Resetting the engine here, not leaving it to member
// destruction, ends it while the apps and services its objects point to still exist.
SceneRootRun::~SceneRootRun() {
  shell::InstallSidePanelFactory(nullptr);
  shell::InstallTableViewFactory(nullptr);
  table::InstallTablePanelMaker(nullptr);
  recorder_.reset();
  engine_.reset();
  platform::SetProgramFolder("");
}

// A log that was never written reads as an empty string, the same as an empty one.
std::string SceneRootRun::RunLog() const {
  std::ifstream in(program_.Path() + kRunLogName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Redraws everything and ticks once, so that the buffer holds the present state, then writes a
// binary PPM. The top byte of a pixel is dropped and the rest goes out red first: 0xFF102030
// becomes the bytes 10 20 30. The loop stops at the shorter of buffer and screen, so a smaller
// buffer gives a file shorter than its header says.
void SceneRootRun::SaveScreen(const std::string& path) {
  engine_->objects->RedrawAll();
  Tick();
  const std::span<const uint32_t> shown = engine_->paint->GetPresentBuffer();
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << screen_.right << " " << screen_.bottom << "\n255\n";
  for (size_t i = 0; i < shown.size() && i < size_t(screen_.right) * screen_.bottom; ++i) {
    const uint32_t p = shown[i];
    out.put(char((p >> 16) & 0xFF)).put(char((p >> 8) & 0xFF)).put(char(p & 0xFF));
  }
}

void SceneRootRun::Tick(int times) {
  for (int i = 0; i < times; ++i) engine_->Tick(40);
}

void SceneRootRun::Run() {
  frame_ = new shell::CDuoGameFrame(shell::GameFrameLinks{&app_, nullptr, &window_, nullptr});
  engine_->objects->AddObject(frame_, nullptr);
  frame_->Layout();
  Tick();
  // Normal size and back: the fit button's two pictures.
  frame_->ToggleMaximize();
  frame_->Layout();
  frame_->ToggleMaximize();
  frame_->Layout();
  Tick();
  ShowBoxesAndBoards();
  ShowSidePanel();
  if (app_.IsMatchMode()) ShowTournamentScreens();
}

void SceneRootRun::ShowSidePanel() {
  // Without a side panel of this type the whole step is skipped and the face count keeps its
  // earlier value.
  auto* panel = dynamic_cast<panels::SubSystem*>(frame_->GetSubSystem());
  if (panel == nullptr) return;
  panel->OnInitDone();
  panel->HandleEvent(shell::EVENT_MATCH_LIST_SORTED, 0, 0);
  panel->HandleEvent(shell::EVENT_MATCH_BEGAN, 0, 0);
  const std::string line = " <m=kv蓝钻><c=255>玩家说: #打牌\r\n";
  panel->AppendChatText(line);
  panel->ToggleFacePicker();
  auto* box = dynamic_cast<panels::ChatBox*>(panel->FindObjectByName(panels::CHAT_BOX_NAME));
  // The picker is asked for only after the toggle above, and the count is taken while it is there.
  if (box != nullptr && box->GetFacePicker() != nullptr) {
    faceCount_ = box->GetFacePicker()->GetFaces().size();
    box->GetFacePicker()->OnHover(5, 5);
  }
  Tick();
  // The silver button's menu, the safe box window, the quick-set dialog and the keypad.
  if (auto* bar = dynamic_cast<panels::InputBar*>(panel->FindObjectByName(panels::INPUT_BAR_NAME))) {
    panel->ToggleDepositMenu();
    bar->OpenSafeBox();
    bar->OpenSetDepositDlg();
    bar->ShowKeyPad(1, 0, panels::KEYPAD_RECEIVER_INPUT_BAR);
  }
  Tick();
}

void SceneRootRun::ShowBoxesAndBoards() {
  frame_->ShowSystemTextBoard("系统消息", 0xFFFFFF, 16);
  frame_->ShowMessageBox("消息", nullptr, nullptr, 5, 0x31, "jqf打牌");
  frame_->ShowQuitBox("离开", 10, 0x35, "jqf疑问");
  frame_->ShowTwoButtonBox("成绩", "http://127.0.0.1/", 1, 60, 0x1, "", "查看成绩", "退出");
  frame_->ShowRechargeMessageBox("充值", nullptr, nullptr, 0, 0x10, "jqf财神");
  frame_->ShowAutoPlayAnimation(true);
  frame_->ShowQuitBoard();
  Tick();
  shell::PlayerRecord player{};
  player.userId = 7;
  // strcpy checks no length: a replacement text must fit the record's field with its closing zero.
  std::strcpy(player.name, "玩家");
  std::strcpy(player.levelName, "新手");
  player.score = -5;
  player.character = 3;  // no pictures of its own: the default character's
  frame_->ShowPlayerDetail(player);
  // The id is the one in the record just shown.
  frame_->PlaceUserDetailBoard(7, 300, 300);
  Tick();
  // The ranking board with the top three's medals.
  if (auto* view = dynamic_cast<table::CDuoTableView*>(frame_->FindObjectByName("MainGame"))) {
    // Rows 0 to 2 get medal frames 0 to 2 and the rest keep their defaults, so RANKING_ROWS must
    // be at least 3.
    std::array<table::RankingRowTexts, table::RANKING_ROWS> rows;
    for (size_t i = 0; i < 3; ++i) rows[i].medalFrame = int(i);
    view->DrawRankingBoard(rows, {});
    Tick();
  }
}

void SceneRootRun::ShowTournamentScreens() {
  frame_->ShowBoardNoSignUp();
  frame_->ShowBoardSelfCancel();
  frame_->ShowBoardWashout();
  frame_->ShowBoardMatchEnd();
  frame_->ShowBoardMatchLate();
  frame_->ShowBoardMatchStarted();
  frame_->ShowBoardSystemCancel();
  frame_->ShowBoardWaitSignUpCheck();
  frame_->ShowBoardSystemRejected();
  frame_->ShowMatchWaiting(3, 0);
  frame_->ShowMatchWaiting(4, 0);
  app_.SetMatchStateWord(8, 3725);
  frame_->OnMatchEntered();
  Tick();
  // The state is set before the frame is told, here and at the match's end, so that a handler
  // asking the app already finds the new one.
  app_.SetMatchState(500);
  frame_->OnMatchBegin({});
  // Sixty steps of 40 advance the engine by 2400, giving what the match's beginning started time
  // to play on before the round event.
  Tick(60);
  frame_->OnMatchRound();
  const std::vector<uint8_t> tablesLeft = Record(64, {{4, 0}, {5, 3}, {6, 8}});
  frame_->OnTablesLeft(tablesLeft);
  app_.SetMatchState(600);
  frame_->OnMatchEnd({});
  const std::vector<uint8_t> result = Record(224, {{3, 7}, {5, 2}, {6, 10}, {8, 500}, {9, 5}});
  frame_->ShowMatchResult(result);
  const std::vector<uint8_t> summary = Record(160, {{0, 7}, {4, 3}, {14, 4}});
  frame_->OnMatchUserDetail(summary);
  Tick();
}

}  // namespace skin_test
