#pragma once
// What the replay panel needs of the application and the scene root beyond
// IGameApp: the modes, the match state it records and restores, the places
// its files go, the scene root's message box and the replay upload settings.
// The application implements it.

#include <cstdint>
#include <span>
#include <string>

namespace net {

class IGameApp;

constexpr size_t kMatchTableBlockBytes = 61 * 4;
// Word 35 of the match table block: upload the match's replay when set.
constexpr size_t MATCH_BLOCK_UPLOAD_WORD = 35 * 4;

// Where a finished match replay goes. No server: nothing is uploaded.
struct ReplayUploadSettings {
    std::string server;
    uint16_t port = 21;
    std::string user;
    std::string password;
};

// The room and table words a format A replay restores.
struct ReplayRoomTable {
    uint32_t roomId = 0;
    uint32_t tableNo = 0;
    uint32_t playerCount = 0;
    uint32_t roomType = 0;
    uint32_t roomOptions = 0;
};

class IReplayHost {
public:
    virtual ~IReplayHost() = default;

    virtual IGameApp* GetGameApp() = 0;
    virtual std::string GetAppName() const = 0;
    virtual bool IsMatchMode() const = 0;
    // Replay mode also takes the application offline.
    virtual void SetReplayMode(bool on) = 0;
    // The hall program's folder with its trailing separator.
    virtual std::string GetHallDir() const = 0;

    // Recorded state.
    virtual uint32_t GetRoomType() const = 0;
    virtual bool IsSilverRoom() const = 0;
    virtual std::string GetMatchText() const = 0;
    // The 61-word match table block, writable in place.
    virtual std::span<uint8_t> GetMatchTableBlock() = 0;
    // The match record of a seat (kMatchRecordBytes), null past the last seat.
    virtual uint8_t* GetMatchRecord(int seat) = 0;

    // Restoring a replay's table.
    virtual void SetMyUser(uint32_t userId, int32_t chair) = 0;
    virtual void SetRoomTable(const ReplayRoomTable& table) = 0;
    // Room id, match word, table number and player count of the match block
    // into the room and table records.
    virtual void CopyMatchTableInfo() = 0;
    // The seat record of a seat filled from its match record.
    virtual void SetSeatFromMatchRecord(int seat, uint32_t tableNo) = 0;
    // The scene root hands the replay's start to the table view.
    virtual void ForwardReplayEvent() = 0;

    // The scene root's skinned message box: no buttons' events, a countdown.
    virtual void ShowMessageBox(const std::string& text, int seconds) = 0;
    virtual ReplayUploadSettings GetReplayUploadSettings() const = 0;
};

}  // namespace net
