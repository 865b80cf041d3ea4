#include <span>

#include "engine/core/EngineLog.h"
#include "shell/replay/CGameReplay.h"
#include "net/ReplayFormat.h"
#include "platform/LittleEndian.h"
#include "shell/app/GameApp.h"
#include "table/duo/CDuoTableView.h"
#include "table/boards/CMahjongPlayerBoard.h"
#include "table/data/IGameData.h"

namespace table {

// The view's start-up once the start data is applied: the own board, and the tables of the replay
// and offline modes.

namespace {

constexpr const char* REPLAY_SERVER_HOST = "127.0.0.1";
constexpr const char* REPLAY_WINDOW_TITLE = "二人麻将1V1";

uint32_t WordAt(const uint8_t* block, size_t offset) { return platform::ReadLe32(block + offset); }

}  // namespace

void CDuoTableView::OnInitDone() {
  CMahjongTableView::OnInitDone();
  shell::CGameApp* app = duoLinks_.app;
  if (app == nullptr) return;
  if (app->IsReplayMode()) {
    StartReplayTable();
  } else if (app->IsOffline()) {
    ShowOfflineTable();
  }
}

void CDuoTableView::StartReplayTable() {
  shell::CGameApp& app = *duoLinks_.app;
  // Only the ordinary replay format has the 108-byte header these words belong to.
  auto* panel = dynamic_cast<shell::CGameReplay*>(GetReplayPanel());
  const std::string& path = app.GetStartReplayPath();
  if (panel != nullptr && panel->IsEmpty() && !path.empty() && !panel->LoadFile(path)) {
    // The program was started to show this replay alone.
    app.EndOnReplayFailure("the replay file \"" + path + "\" cannot be played: " + panel->GetRefusal());
  }
  // Both pointers exist only for a file the replay reader accepted: it checked the header and
  // that the table block is whole, and the words below are taken as values only.
  const uint8_t* header = panel != nullptr ? panel->GetStreamData() : nullptr;
  const uint8_t* block = panel != nullptr ? panel->GetTableInfo() : nullptr;
  if (header != nullptr && block != nullptr) {
    shell::CmdLineBlock& start = app.CmdLine();
    start.gameId = int32_t(WordAt(header, net::REPLAY_A_GAME_ID));
    start.userId = int32_t(WordAt(header, net::kReplayLayoutA.userId));
    start.chair = int32_t(WordAt(header, net::kReplayLayoutA.chair));
    start.lookerOn = 0;
    start.relaunch = 0;
    shell::SetFieldText(start.serverHost, REPLAY_SERVER_HOST);
    shell::SetFieldText(start.displayName, REPLAY_WINDOW_TITLE);
    std::span<uint8_t> table = GetGameDataStore() != nullptr ? GetGameDataStore()->GetTableInfo() : std::span<uint8_t>{};
    for (const auto& [blockOffset, tableOffset] : shell::REPLAY_A_TABLE_INFO_WORDS) {
      if (tableOffset + 4 <= table.size()) platform::WriteLe32(&table[tableOffset], WordAt(block, blockOffset));
    }
  } else {
    WriteRunLog("table: replay mode without a replay: the table shows no recorded start");
  }
  for (int chair = 0; chair < CHAIRS; ++chair) {
    const int seat = ChairToSeat(chair);
    if (seat < 0 || seat >= SEATS || m_apPlayerBoards[size_t(seat)] == nullptr) continue;
    m_apPlayerBoards[size_t(seat)]->SetSeat(seat);
    m_apPlayerBoards[size_t(seat)]->ShowRankMark(chair);
  }
  // A replay the program was started with plays at once.
  if (header != nullptr && !path.empty() && !panel->IsPlaying()) panel->TogglePlayStop();
}

void CDuoTableView::ShowOfflineTable() {
  for (int chair = 0; chair < CHAIRS; ++chair) {
    const int seat = ChairToSeat(chair);
    if (seat >= 0 && seat < SEATS && m_apPlayerBoards[size_t(seat)] != nullptr)
      m_apPlayerBoards[size_t(seat)]->ShowRankMark(chair);
  }
  SetStartButtonShown(true);
}

}  // namespace table
