/*
 * Stores a match's table block and seat records in a replay image, restores them on loading, and
 * can upload the file after a save. The data goes straight between the host's match block and
 * match records and the image, by the two field tables below. WriteTableInfo and PrepareTable both
 * do nothing unless the host's block has its full size.
 */
#include "shell/replay/CMatchReplay.h"

#include <vector>

#include "engine/core/EngineFiles.h"
#include "engine/core/FtpUploadTask.h"
#include "net/GameAppServices.h"
#include "net/ReplayHost.h"
#include "platform/LittleEndian.h"

namespace shell {
namespace {

// Word 2 of the match table block, the table number that the first entry of kTableFields carries.
constexpr size_t kMatchBlockTableNo = 2 * 4;

// The table block's parts of the match table block.
constexpr net::ReplayField kTableFields[] = {
    {0, 0, 16, false},     // words 0-3: room id, match word, table number, player count
    {16, 116, 28, false},  // words 29-35, the last the upload switch
    {44, 144, 16, true},
    {60, 160, 84, true},
};

// The player record's parts of a seat's match record.
constexpr net::ReplayField kMatchPlayerFields[] = {
    {0, 0, 20, false}, {20, 20, 32, true},   {52, 52, 16, true},   {68, 96, 4, false},
    {72, 100, 4, false}, {76, 264, 4, false}, {84, 184, 32, false},
};

}  // namespace

// StartRecording calls this once the zeroed header is in the image and the host and application
// are known to exist; the text is written straight into those header bytes.
void CMatchReplay::WriteOwnHeaderFields() {
    net::WriteReplayText(Image().GetData() + net::REPLAY_B_MATCH_NAME, net::REPLAY_B_MATCH_NAME_BYTES, Host()->GetMatchText());
    SetHeaderWord(net::REPLAY_B_MATCH_WORD, App()->GetMatchWord1());
}

std::string CMatchReplay::GetReplayName() const { return Host() ? Host()->GetMatchText() : std::string(); }

void CMatchReplay::WriteTableInfo() {
    const std::span<uint8_t> match = Host() ? Host()->GetMatchTableBlock() : std::span<uint8_t>();
    if (!IsRecording() || match.size() < net::kMatchTableBlockBytes) return;
    std::vector<uint8_t> block(Layout().tableBlockBytes, 0);
    net::CopyFieldsToFile(kTableFields, match.data(), block.data());
    // Only seats the table has and whose match record exists are written.
    uint32_t players = std::min(platform::ReadLe32(&block[Layout().tablePlayerCount]), GetSeatLimit());
    while (players > 0 && !Host()->GetMatchRecord(int(players - 1))) --players;
    // Only missing seats at the end lower the count: with 4 seats and no record for seat 3 it
    // becomes 3. A gap lower down stays counted and gets a zeroed record, so the seats after it
    // keep their places.
    platform::WriteLe32(&block[Layout().tablePlayerCount], players);
    Image().Write(block.data(), block.size());
    for (uint32_t seat = 0; seat < players; ++seat) WritePlayerRecord(int(seat));
}

void CMatchReplay::WritePlayerRecord(int seat) {
    if (!IsRecording() || !Host()) return;
    std::vector<uint8_t> record(Layout().playerRecordBytes, 0);
    if (const uint8_t* match = Host()->GetMatchRecord(seat)) net::CopyFieldsToFile(kMatchPlayerFields, match, record.data());
    Image().Write(record.data(), record.size());
}

void CMatchReplay::PrepareTable() {
    const uint8_t* table = GetTableInfo();
    const std::span<uint8_t> match = Host() ? Host()->GetMatchTableBlock() : std::span<uint8_t>();
    if (!table || match.size() < net::kMatchTableBlockBytes) return;
    // The host's own block is overwritten first, because the table number read below and passed on
    // with each seat comes from it.
    net::CopyFieldsToApp(kTableFields, table, match.data());
    Host()->CopyMatchTableInfo();
    const uint32_t tableNo = platform::ReadLe32(match.data() + kMatchBlockTableNo);
    const uint32_t players = platform::ReadLe32(table + Layout().tablePlayerCount);
    for (uint32_t seat = 0; seat < players; ++seat) {
        const uint8_t* record = GetPlayerRecord(int(seat));
        uint8_t* matchRecord = Host()->GetMatchRecord(int(seat));
        // A seat missing from the image or from the host is left as it was, and the seats after it
        // are still restored.
        if (!record || !matchRecord) continue;
        net::CopyFieldsToApp(kMatchPlayerFields, record, matchRecord);
        Host()->SetSeatFromMatchRecord(int(seat), tableNo);
    }
    // The frame is told after the seats have been filled in, so it does not meet a half-restored
    // table.
    if (net::IGameFrame* frame = App() ? App()->GetGameFrame() : nullptr) frame->OnMatchRound();
    ResetReadPosition();
}

// Save has already cleared the image when it calls this, so the upload works from the file's path
// alone.
void CMatchReplay::AfterSave(const std::string& path) {
    const std::span<uint8_t> match = Host() ? Host()->GetMatchTableBlock() : std::span<uint8_t>();
    if (match.size() < net::kMatchTableBlockBytes || platform::ReadLe32(match.data() + net::MATCH_BLOCK_UPLOAD_WORD) == 0) return;
    const net::ReplayUploadSettings upload = Host()->GetReplayUploadSettings();
    // An empty server name means there is nowhere to send the file, even with the upload word set.
    if (upload.server.empty()) return;
    FtpUploadTask(path, upload.server, "", GetLowerFileName(path), upload.user, upload.password, nullptr, 0, {},
                  upload.port);
}

}  // namespace shell
