#include "tests/skin/SceneRootRun.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/media/MusicModule.h"
#include "panels/PanelDialogs.h"
#include "platform/LittleEndian.h"
#include "platform/ProgramFolder.h"
#include "tests/skin/SkinFixture.h"

namespace skin_test {

namespace {

constexpr EngineRect kWorkArea{0, 0, 1366, 728};

// A record of words (little-endian), the rest zero.
std::vector<uint8_t> Record(size_t bytes, std::initializer_list<std::pair<size_t, int32_t>> words) {
  std::vector<uint8_t> record(bytes, 0);
  for (const auto& [word, value] : words) platform::WriteLe32(&record[word * 4], static_cast<uint32_t>(value));
  return record;
}

}  // namespace

SceneRootRun::SceneRootRun(bool matchMode, bool withSkin) {
  // The program folder of the run holds the drawn skin and names the folder
  // with the hall's default character in its machine file.
  if (withSkin) {
    std::filesystem::create_directory_symlink(std::filesystem::path(ProgramDir()) / "skins",
                                              program_.Path() + "skins");
    program_.Write("wqtz.ini", "[SYSTEM]\r\nExePath=" + ProgramDir() + "hall/hall.exe\r\n");
  }
  platform::SetProgramFolder(program_.Path());
  panels::InstallPanelDialogs();
  window_.workArea = kWorkArea;
  window_.window = kWorkArea;
  app_.SetMatchMode(matchMode);
  // A muted music module: sounds are looked up (and heard) but not played.
  auto music = std::make_unique<MusicModule>();
  music->SetMuted(true);
  engine_ = std::make_unique<HeadlessEngine>(kWorkArea.right, kWorkArea.bottom, std::move(music));
  recorder_ = std::make_unique<SkinNameRecorder>(*engine_);
}

SceneRootRun::~SceneRootRun() {
  recorder_.reset();
  engine_.reset();
  platform::SetProgramFolder("");
}

std::string SceneRootRun::RunLog() const {
  std::ifstream in(program_.Path() + kRunLogName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void SceneRootRun::SaveScreen(const std::string& path) {
  engine_->objects->RedrawAll();
  Tick();
  const std::vector<uint32_t>& shown = engine_->paint->GetPresentBuffer();
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << kWorkArea.right << " " << kWorkArea.bottom << "\n255\n";
  for (size_t i = 0; i < shown.size() && i < size_t(kWorkArea.right) * kWorkArea.bottom; ++i) {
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
  if (app_.IsMatchMode()) ShowTournamentScreens();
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
  std::strcpy(player.name, "玩家");
  std::strcpy(player.levelName, "新手");
  player.score = -5;
  player.character = 3;  // no pictures of its own: the default character's
  frame_->ShowPlayerDetail(player);
  frame_->PlaceUserDetailBoard(7, 300, 300);
  Tick();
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
  app_.SetMatchState(500);
  frame_->OnMatchBegin({});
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
