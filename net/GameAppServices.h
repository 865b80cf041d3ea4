#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "net/GameScreens.h"

namespace net {

class CGameNotifySink;
class CGameRequestClient;

// Sizes of the application's records that the client and the sink fill.
constexpr size_t kPlayerRecordBytes = 320;
constexpr size_t kCompactPlayerBytes = 120;   // the 30-word head of a server player record
constexpr size_t kServerPlayerBytes = 136;
constexpr size_t kTableInfoBytes = 6304;
constexpr size_t kUserListHeadBytes = 24;
constexpr size_t kUserListEntryBytes = 64;
constexpr size_t kUserListEntries = 100;
constexpr size_t kMatchRecordBytes = 268;     // words 0 to 66
constexpr int kSeatCount = 8;
constexpr size_t NOTICE_TEXT_BYTES = 256;     // the application's buffer of the side panel's text

// Room option word A bits.
constexpr uint32_t ROOM_OPTION_2 = 0x2;
constexpr uint32_t ROOM_OPTION_8 = 0x8;
constexpr uint32_t ROOM_OPTION_40 = 0x40;
constexpr uint32_t ROOM_OPTION_80 = 0x80;
constexpr uint32_t ROOM_OPTION_1000 = 0x1000;

// What the request client and the notification sink use of the application:
// its copy of the user, room, table, seats and match, the operations that
// change that state, and the way to the scene root and its children. The
// application implements it; it is the running application of GetApp.
class IGameApp {
public:
    virtual ~IGameApp() = default;

    // Identity, room and table.
    virtual uint32_t GetMyUserId() const = 0;
    virtual int32_t GetMyChair() const = 0;
    virtual uint32_t GetRoomId() const = 0;
    virtual uint32_t GetTableNo() const = 0;
    virtual uint32_t GetGameId() const = 0;
    virtual std::string GetMachineUniqueId() const = 0;
    virtual std::string GetWindowTitle() const = 0;
    virtual bool IsLookerOn() const = 0;
    virtual bool IsQuickCatchOn() const = 0;
    virtual uint32_t GetRoomOptions() const = 0;
    virtual uint32_t GetRoomWord334() const = 0;
    virtual uint32_t GetRoomWord33C() const = 0;
    virtual uint32_t GetMatchWord1() const = 0;
    virtual bool IsSafeBoxRoom() const = 0;
    virtual bool IsGameRunning() const = 0;
    virtual int GetChairCount() const = 0;
    virtual int GetVersionMajor() const = 0;
    virtual int GetVersionMinor() const = 0;
    bool IsRoomOption2() const { return GetRoomOptions() & ROOM_OPTION_2; }
    bool IsRoomOption8() const { return GetRoomOptions() & ROOM_OPTION_8; }
    bool IsRoomOption40() const { return GetRoomOptions() & ROOM_OPTION_40; }
    bool IsRoomOption80() const { return GetRoomOptions() & ROOM_OPTION_80; }

    // Users and seats: records are 320 bytes, null when absent.
    virtual uint8_t* FindUser(uint32_t userId) = 0;
    virtual uint8_t* GetSeatRecord(int chair) = 0;
    virtual bool IsSeatTaken(int chair) const = 0;
    virtual int GetPlayerCount() const = 0;
    virtual void SetPlayerCount(int count) = 0;
    virtual std::string GetUserName(uint32_t userId) const = 0;
    virtual std::string GetUserDisplayName(uint32_t userId) const = 0;
    virtual std::string GetSeatDisplayName(int chair) const = 0;
    virtual int32_t GetUserChair(uint32_t userId) const = 0;
    virtual uint32_t GetUserWord41(uint32_t userId) const = 0;
    virtual bool IsRejectKanPaiAsk() const = 0;
    // The compact record of a 320-byte record (kCompactPlayerBytes into `out`),
    // and a seat record cleared and filled from a compact record.
    virtual void CopyUserRecordOut(const uint8_t* record, uint8_t* out) = 0;
    virtual void FillUserRecord(uint8_t* seatRecord, Bytes compact) = 0;
    virtual uint8_t* FindMatchRecord(uint32_t userId) = 0;

    // Records of the game-data store and the user list, writable in place.
    virtual std::span<uint8_t> GetStartData() = 0;
    virtual std::span<uint8_t> GetTableInfo() = 0;
    virtual std::span<uint8_t> GetUserListBlock() = 0;

    // State writers.
    virtual void SetRoomTypeWord(uint32_t value) = 0;
    virtual void SetWord118(uint32_t value) = 0;
    virtual void SetGameRunning() = 0;
    virtual void SetMatchState(int state) = 0;
    // The side panel's text of notification 211400, at most NOTICE_TEXT_BYTES - 1 bytes.
    virtual void SetNoticeText(const std::string& text) = 0;
    virtual void SortUserList() = 0;
    virtual void AddChatLine(const std::string& markup) = 0;

    // Reply and notification records handed over whole.
    virtual void OnEnterReplyStart(Bytes data) = 0;
    virtual void OnEnterReplyPlayers(Bytes data) = 0;
    virtual void OnEnterReplyTable(Bytes data) = 0;
    virtual void OnPlayersUpdate(Bytes data) = 0;
    virtual void OnMatchEntered(Bytes data) = 0;
    virtual void OnMatchNoSignUp(Bytes data) = 0;
    virtual void OnMatchWashout(Bytes data) = 0;
    virtual void OnMatchEnd(Bytes data) = 0;
    virtual void OnMatchLate(Bytes data) = 0;
    virtual void OnMatchStarted(Bytes data) = 0;
    virtual void OnMatchSystemCancel(Bytes data) = 0;
    virtual void OnMatchSelfCancel(Bytes data) = 0;
    virtual void OnMatchWaitSignUpCheck(Bytes data) = 0;
    virtual void OnMatchSystemRejected(Bytes data) = 0;
    virtual void ShowTextAndQuit(const std::string& text) = 0;
    virtual void OnSilverTooLow(Bytes data) = 0;
    virtual void OnSilverTooHigh(Bytes data) = 0;
    virtual void OnTablePlayers(Bytes data) = 0;
    virtual bool OnMatchTableInfo(Bytes data) = 0;
    virtual bool SetUserState(Bytes data) = 0;
    virtual bool SetUserReady(Bytes data) = 0;
    virtual void OnUserResult(Bytes data) = 0;
    virtual void OnUserSilver(Bytes data) = 0;
    virtual void OnUserScore(Bytes data) = 0;
    virtual void OnTableEntered(Bytes data) = 0;
    virtual void SetSeatNames(Bytes data) = 0;
    virtual void OnUserDepositChange(Bytes data) = 0;
    virtual void OnUserDepositChangeEx(Bytes data) = 0;

    // The main window and the hall.
    virtual bool HasMainWindow() const = 0;
    virtual void ShowQuitBox(const std::string& text, int seconds, uint32_t style,
                             const std::string& face) = 0;
    virtual void ShowTwoButtonBox(const std::string& message, const std::string& link, int linkKind,
                                  int seconds, uint32_t style, const std::string& okImage,
                                  const std::string& cancelImage) = 0;
    virtual void ShowServerMessageBox(const std::string& text) = 0;
    virtual void ClearActiveTableFlag() = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void CloseServerConnection() = 0;
    // Posts message 37127 to the hall window: wParam the main window, lParam the value.
    virtual void PostHallRelay(uint32_t value) = 0;

    // Members and screens, null when absent.
    virtual CGameRequestClient* GetRequestClient() = 0;
    virtual CGameNotifySink* GetNotifySink() = 0;
    virtual IGameData* GetGameData() = 0;
    virtual IGameFrame* GetGameFrame() = 0;
    virtual IMahjongTableView* GetMainGame() = 0;
    virtual IEventTarget* GetSubSystem() = 0;
};

} // namespace net
