/*
 * Writes the room, table and seat data of a game into a replay image and puts it back into the
 * application when a replay is loaded. WriteTableInfo appends the table block and then one record
 * for each seat up to the seat limit, and PrepareTable reads the block and the records from the
 * same offsets. Both directions share the constants and the field table below, so a change to
 * either also changes how replays already saved are read.
 */
#include "shell/replay/CGameReplay.h"

#include <vector>

#include "engine/controls/CImageButton.h"
#include "net/GameAppServices.h"
#include "net/ReplayHost.h"
#include "platform/LittleEndian.h"

namespace shell {
namespace {

// Byte offsets within the table block, each of a little-endian 32-bit word. The player count's
// offset comes from the layout instead, because the base panel needs it too.
constexpr size_t kTableRoomId = 0;
constexpr size_t kTableNumber = 4;
constexpr size_t kTableRoomType = 16;
constexpr size_t kTableSilver = 20;
constexpr size_t kTableRoomOptions = 64;

// The player record's fields, in the layout of the server's player record.
constexpr net::ReplayField kPlayerFields[] = {
    {0, 0, 4, false},     {4, 4, 4, false},     {8, 8, 4, false},     {12, 144, 4, false},
    {16, 68, 4, false},   {20, 72, 4, false},   {24, 76, 4, false},   {28, 20, 32, true},
    {60, 52, 16, true},   {76, 80, 4, false},   {80, 84, 4, false},   {84, 88, 16, true},
    {100, 104, 4, false}, {104, 112, 4, false}, {108, 120, 4, false}, {112, 124, 4, false},
    {116, 128, 4, false}, {120, 132, 4, false}, {124, 136, 4, false},
};

}  // namespace

void CGameReplay::WriteOwnHeaderFields() { SetHeaderWord(net::REPLAY_A_GAME_ID, App()->GetGameId()); }

std::string CGameReplay::GetReplayName() const { return App() ? App()->GetWindowTitle() : std::string(); }

void CGameReplay::WriteTableInfo() {
    net::IGameApp* app = App();
    // App() is null without a host, so this one check also covers the Host() calls below.
    if (!IsRecording() || !app) return;
    std::vector<uint8_t> block(Layout().tableBlockBytes, 0);
    const uint32_t players = GetSeatLimit();
    platform::WriteLe32(&block[kTableRoomId], app->GetRoomId());
    platform::WriteLe32(&block[kTableNumber], app->GetTableNo());
    platform::WriteLe32(&block[Layout().tablePlayerCount], players);
    platform::WriteLe32(&block[kTableRoomType], Host()->GetRoomType());
    platform::WriteLe32(&block[kTableSilver], Host()->IsSilverRoom() ? 1 : 0);
    const std::span<uint8_t> tableInfo = app->GetTableInfo();
    for (const auto& [blockOffset, infoOffset] : REPLAY_A_TABLE_INFO_WORDS) {
        // A word is copied only when all four of its bytes are there: the pair {28, 32} needs a
        // TableInfo of at least 36 bytes. Otherwise the block keeps its zero.
        if (infoOffset + 4 <= tableInfo.size()) {
            platform::WriteLe32(&block[blockOffset], platform::ReadLe32(&tableInfo[infoOffset]));
        }
    }
    platform::WriteLe32(&block[kTableRoomOptions], app->GetRoomOptions());
    Image().Write(block.data(), block.size());
    for (uint32_t seat = 0; seat < players; ++seat) WritePlayerRecord(int(seat));
}

void CGameReplay::WritePlayerRecord(int seat) {
    net::IGameApp* app = App();
    if (!IsRecording() || !app) return;
    std::vector<uint8_t> record(Layout().playerRecordBytes, 0);
    // A seat without a record still gets a zeroed one, since later seats and the first event are
    // found by counting whole records.
    if (const uint8_t* player = app->GetSeatRecord(seat)) net::CopyFieldsToFile(kPlayerFields, player, record.data());
    Image().Write(record.data(), record.size());
}

void CGameReplay::PrepareTable() {
    const uint8_t* table = GetTableInfo();
    net::IGameApp* app = App();
    if (!table || !app) return;
    net::ReplayRoomTable room;
    room.roomId = platform::ReadLe32(table + kTableRoomId);
    room.tableNo = platform::ReadLe32(table + kTableNumber);
    room.playerCount = platform::ReadLe32(table + Layout().tablePlayerCount);
    room.roomType = platform::ReadLe32(table + kTableRoomType);
    room.roomOptions = platform::ReadLe32(table + kTableRoomOptions);
    Host()->SetRoomTable(room);
    // The count comes from the replay, so each seat is checked on both sides and skipped if either
    // record is missing.
    for (uint32_t seat = 0; seat < room.playerCount; ++seat) {
        const uint8_t* record = GetPlayerRecord(int(seat));
        uint8_t* player = app->GetSeatRecord(int(seat));
        if (record && player) net::CopyFieldsToApp(kPlayerFields, record, player);
    }
    Host()->ForwardReplayEvent();
    ResetReadPosition();
}

void CGameReplay::UpdateButtons() {
    CReplayPanel::UpdateButtons();
    // The base call has just set this button from the position alone, so the ban has to be applied
    // after it.
    if (stepBackForbidden_ && GetButton(REPLAY_BUTTON_PREV)) GetButton(REPLAY_BUTTON_PREV)->Enable(false);
}

}  // namespace shell
