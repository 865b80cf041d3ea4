/*
 * Gives the replay panel access to the application, mostly by passing calls on to CGameApp. Match
 * state is exposed as raw bytes of the application's own objects, so what a replay writes there
 * takes effect at once. CopyMatchTableInfo and SetSeatFromMatchRecord then carry those bytes into
 * the room, table and seat state, so the blocks must be filled before they are called.
 */
#include "shell/app/AppReplayHost.h"

#include <array>

#include "net/GameAppServices.h"
#include "platform/IniFile.h"
#include "shell/app/ClientUtils.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrameEvents.h"

namespace shell {

namespace {

constexpr const char* REPLAY_SECTION = "REPLAY";
constexpr int FTP_PORT = 21;

// The record words SetRoomTable reads: room id, table, player count, room type, options.
constexpr size_t ROOM_TABLE_WORDS = 17;

// The replay side sees these objects as bytes: the table block must match in size exactly, and a
// match record must be at least as large as the replay side's record, or a write would run past
// its end.
static_assert(sizeof(MatchTableBlock) == net::kMatchTableBlockBytes);
static_assert(sizeof(MatchRecord) >= net::kMatchRecordBytes);

}  // namespace

net::ReplayUploadSettings ReadReplayUploadSettings(const platform::IniFile& ini) {
  net::ReplayUploadSettings settings;
  settings.server = ini.GetString(REPLAY_SECTION, "UploadServer", "");
  const int port = ini.GetInt(REPLAY_SECTION, "UploadPort", FTP_PORT);
  // A port outside 1 to 65535, such as 0 or 70000, falls back to 21 rather than being cut to 16
  // bits.
  settings.port = port > 0 && port <= 0xFFFF ? uint16_t(port) : uint16_t(FTP_PORT);
  return settings;
}

std::string AppReplayHost::GetAppName() const { return app_.GetAppName(); }

bool AppReplayHost::IsMatchMode() const { return app_.IsMatchMode(); }

void AppReplayHost::SetReplayMode(bool on) { app_.SetReplayMode(on); }

std::string AppReplayHost::GetHallDir() const { return shell::GetHallDir(); }

uint32_t AppReplayHost::GetRoomType() const { return uint32_t(app_.GetRoomType()); }

bool AppReplayHost::IsSilverRoom() const { return app_.IsSilverRoom(); }

std::string AppReplayHost::GetMatchText() const { return app_.GetMatchText(); }

std::span<uint8_t> AppReplayHost::GetMatchTableBlock() {
  return {reinterpret_cast<uint8_t*>(&app_.MatchTable()), sizeof(MatchTableBlock)};
}

uint8_t* AppReplayHost::GetMatchRecord(int seat) {
  if (seat < 0 || seat >= MATCH_RECORD_COUNT) return nullptr;
  return reinterpret_cast<uint8_t*>(&app_.Match(seat));
}

void AppReplayHost::SetMyUser(uint32_t userId, int32_t chair) {
  app_.CmdLine().userId = int32_t(userId);
  app_.CmdLine().chair = chair;
}

void AppReplayHost::SetRoomTable(const net::ReplayRoomTable& table) {
  // Words not set below, such as word 3, stay zero. The options sit in word 16, the last one,
  // which is why the record is 17 words long.
  std::array<int32_t, ROOM_TABLE_WORDS> record{};
  record[0] = int32_t(table.roomId);
  record[1] = int32_t(table.tableNo);
  record[2] = int32_t(table.playerCount);
  record[4] = int32_t(table.roomType);
  record[16] = int32_t(table.roomOptions);
  app_.SetRoomTable(record);
}

void AppReplayHost::CopyMatchTableInfo() { app_.CopyMatchTableInfo(); }

void AppReplayHost::SetSeatFromMatchRecord(int seat, uint32_t tableNo) {
  if (seat < 0 || seat >= MATCH_RECORD_COUNT) return;
  app_.SetSeatFromMatchRecord(app_.Match(seat), seat, int32_t(tableNo));
}

void AppReplayHost::ForwardReplayEvent() {
  // The step is dropped while the application has no prompt target.
  if (PromptTarget* target = app_.GetPromptTarget()) target->SendToTableView({0, EVENT_REPLAY_STEP, 0, 0});
}

void AppReplayHost::ShowMessageBox(const std::string& text, int seconds) {
  if (PromptTarget* target = app_.GetPromptTarget()) target->ShowMessageBox(text, nullptr, nullptr, seconds, 0, "");
}

}  // namespace shell
