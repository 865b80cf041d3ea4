/*
 * Everything here writes into one CallLog owned by RecordingGameApp; its table view, data, frame
 * and event panel hold that log by reference, so calls on different interfaces land in a single
 * sequence whose order a test can compare. A test first sets the public fields, then calls Seat,
 * which reads some of them, then runs the code under test and finally inspects the log. Lookups
 * answer from those fields and from raw little-endian byte records, and they leave no line. Calls
 * that would show something or change state mostly just leave a line, so their effect is not
 * visible through the lookups.
 */
#pragma once
// Recording stand-ins for the application and its screens: every call the
// request client or the notification sink makes is kept as a line of text
// (name and the values that matter) so that tests can compare what happened.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "net/GameAppServices.h"
#include "platform/LittleEndian.h"

namespace testsupport {

using net::Bytes;

// Keeps the length of the payload and drops its content: 12 bytes passed to OnPung give
// "OnPung:12", and so do any other 12 bytes. A test that cares about the bytes must check them
// some other way.
inline std::string Sized(const char* name, Bytes data) {
    return std::string(name) + ":" + std::to_string(data.size());
}

class CallLog {
public:
    void Add(std::string line) { calls.push_back(std::move(line)); }
    // Compares whole lines, so "OnPung" does not find "OnPung:12"; use After to match on the start
    // of a line.
    bool Has(const std::string& line) const {
        for (const auto& c : calls) {
            if (c == line) return true;
        }
        return false;
    }
    // The rest of each line that starts with `prefix`, in order.
    std::vector<std::string> After(const std::string& prefix) const {
        std::vector<std::string> rests;
        for (const auto& c : calls) {
            // Searching backwards from position 0 can match at the very start only, which makes
            // this a starts-with test. With "SetMatchState:" the line "SetMatchState:3" yields
            // "3". End the prefix with the colon: "OnMatchEnd" would also pick up
            // "OnMatchEndedNotice:8", as "edNotice:8".
            if (c.rfind(prefix, 0) == 0) rests.push_back(c.substr(prefix.size()));
        }
        return rests;
    }
    // Lines in the order of the calls, repeats included. It is public, so a test can compare the
    // whole list or clear it between two steps.
    std::vector<std::string> calls;
};

// Logs events under the name given to it, so several targets can share one log and still be told
// apart. The log is held by reference and must outlive the target.
struct RecordingEventTarget : net::IEventTarget {
    explicit RecordingEventTarget(CallLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    void HandleEvent(uint32_t eventId, uintptr_t param1, uintptr_t param2) override {
        // For this event param1 must be a NUL-terminated array made with new char[]. The text goes
        // into the log before it is deleted, and the early return keeps the dead pointer out of
        // lastParam1.
        if (eventId == 80000060) {  // a heap copy of a text: the receiver frees it
            char* text = reinterpret_cast<char*>(param1);
            log_.Add(name_ + ":" + std::to_string(eventId) + ":" + text);
            delete[] text;
            return;
        }
        // Only param2 is written out. If param1 is a pointer, its value would change from run to
        // run and make lines impossible to compare, so it goes to lastParam1 instead.
        log_.Add(name_ + ":" + std::to_string(eventId) + ":" + std::to_string(param2));
        lastParam1 = param1;
    }
    uintptr_t lastParam1 = 0;

protected:
    CallLog& log_;
    std::string name_;
};

struct RecordingTableView : net::IMahjongTableView {
    explicit RecordingTableView(CallLog& log) : log_(log) {}
    // Treats all event ids alike: param1 is stored and nothing is freed, so whoever passed a heap
    // pointer here still owns it.
    void HandleEvent(uint32_t eventId, uintptr_t param1, uintptr_t param2) override {
        lastParam1 = param1;
        log_.Add("MainGame:" + std::to_string(eventId) + ":" + std::to_string(param2));
    }
    void OnPlayerStarted(int32_t chair) override { log_.Add("OnPlayerStarted:" + std::to_string(chair)); }
    void RefreshPlayerBoards() override { log_.Add("RefreshPlayerBoards"); }
    void OnSeeCardsAsked(Bytes d) override { log_.Add(Sized("OnSeeCardsAsked", d)); }
    void OnSeeCardsAnswered(Bytes d) override { log_.Add(Sized("OnSeeCardsAnswered", d)); }
    void OnTileDiscarded(Bytes d) override { log_.Add(Sized("OnTileDiscarded", d)); }
    void OnTileDrawn(Bytes d) override { log_.Add(Sized("OnTileDrawn", d)); }
    void OnPung(Bytes d) override { log_.Add(Sized("OnPung", d)); }
    void OnChow(Bytes d) override { log_.Add(Sized("OnChow", d)); }
    void OnFlower(Bytes d) override { log_.Add(Sized("OnFlower", d)); }
    void OnHandsShown(Bytes d) override { log_.Add(Sized("OnHandsShown", d)); }
    void OnTableMessage(Bytes d) override { log_.Add(Sized("OnTableMessage", d)); }
    // The id becomes part of the name, before the colon: id 5 with 8 bytes gives "OnKong5:8". The
    // temporary string behind c_str() lives until the whole expression ends, after Sized has
    // copied it.
    void OnKong(uint32_t id, Bytes d) override { log_.Add(Sized(("OnKong" + std::to_string(id)).c_str(), d)); }
    void OnPlayerOffline(uint32_t userId) override { log_.Add("OnPlayerOffline:" + std::to_string(userId)); }
    void On229165(Bytes d) override { log_.Add(Sized("On229165", d)); }
    void On229180(Bytes d) override { log_.Add(Sized("On229180", d)); }
    void On229185(Bytes d) override { log_.Add(Sized("On229185", d)); }
    void On229190(Bytes d) override { log_.Add(Sized("On229190", d)); }
    void RunPendingAction() override { log_.Add("RunPendingAction"); }
    uintptr_t lastParam1 = 0;

private:
    CallLog& log_;
};

struct RecordingGameData : net::IGameData {
    explicit RecordingGameData(CallLog& log) : log_(log) {}
    void MarkChairStarted(Bytes d) override { log_.Add(Sized("MarkChairStarted", d)); }
    void SetLastExitRequestTime(uint32_t ticks) override { log_.Add("SetLastExitRequestTime:" + std::to_string(ticks)); }
    // This span and the next are empty, while the functions of the same names on RecordingGameApp
    // return real buffers. Code that goes through IGameData must therefore cope with a size of 0.
    std::span<uint8_t> GetStartData() override { return {}; }
    std::span<uint8_t> GetTableInfo() override { return {}; }

private:
    CallLog& log_;
};

struct RecordingGameFrame : net::IGameFrame {
    explicit RecordingGameFrame(CallLog& log) : log_(log) {}
    void PlaySound(const std::string& name) override { log_.Add("PlaySound:" + name); }
    void ShowExitRequestDialog(Bytes d) override { log_.Add(Sized("ShowExitRequestDialog", d)); }
    // Logs the first little-endian word of the record, which is the user id in a record written by
    // Seat. It is read during the call, so clearing the record afterwards does not change the
    // line. The pointer must have at least 4 readable bytes behind it.
    void OnLookerOnLeft(uint8_t* r) override { log_.Add("OnLookerOnLeft:" + std::to_string(platform::ReadLe32(r))); }
    void OnTableAssigned() override { log_.Add("OnTableAssigned"); }
    void OnPlayerSeated(uint8_t* r) override { log_.Add("OnPlayerSeated:" + std::to_string(platform::ReadLe32(r))); }
    void OnPlayerLeftSeat(uint8_t* r) override { log_.Add("OnPlayerLeftSeat:" + std::to_string(platform::ReadLe32(r))); }
    void OnMatchRound() override { log_.Add("OnMatchRound"); }
    void OnMatchEndedNotice(Bytes d) override { log_.Add(Sized("OnMatchEndedNotice", d)); }
    void OnMatchResultNotice(Bytes d) override { log_.Add(Sized("OnMatchResultNotice", d)); }
    void OnMatchBegin(Bytes d) override { log_.Add(Sized("OnMatchBegin", d)); }
    void ShowBoardSystemCancel() override { log_.Add("ShowBoardSystemCancel"); }
    void OnSignUpResult() override { log_.Add("OnSignUpResult"); }
    void OnWithdrawResult() override { log_.Add("OnWithdrawResult"); }
    void ShowSystemTextBoard(const std::string& text, uint32_t colour, int size) override {
        // Numbers are written in decimal and the text is not escaped: "hi" with colour 255 and
        // size 2 gives "ShowSystemTextBoard:hi:255:2".
        log_.Add("ShowSystemTextBoard:" + text + ":" + std::to_string(colour) + ":" + std::to_string(size));
    }
    void OnTablesLeft(Bytes d) override { log_.Add(Sized("OnTablesLeft", d)); }
    void OnMatchUserDetail(Bytes d) override { log_.Add(Sized("OnMatchUserDetail", d)); }
    void OnTableChanged() override { log_.Add("OnTableChanged"); }

private:
    CallLog& log_;
};

// The application: fields a test sets, records it reads and writes, and the log.
class RecordingGameApp : public net::IGameApp {
public:
    using Record = std::array<uint8_t, net::kPlayerRecordBytes>;

    // The four recorders bind to this object's own log. A memberwise copy would have recorders
    // that still write to the first object's log, so pass the app by reference.
    RecordingGameApp() : view(log), data(log), frame(log), panel(log, "SubSystem") {
        startData.fill(0);
        tableInfo.assign(net::kTableInfoBytes, 0);
        // One zeroed block with room for the head and the full number of entries. Spans handed out
        // by GetUserListBlock point into this vector, so resizing it invalidates them.
        userList.assign(net::kUserListHeadBytes + net::kUserListEntryBytes * net::kUserListEntries, 0);
        for (auto& s : seats) s.fill(0);
        for (auto& m : matchRecords) m.fill(0);
    }

    // Puts a user on a seat: user id at word 0, table at word 35, chair at word 36.
    void Seat(int chair, uint32_t userId, uint32_t table) {
        // The chair is not checked here and must lie in 0..kSeatCount-1.
        Record& r = seats[size_t(chair)];
        // Wipes whatever the previous occupant left, so the words not written below read as 0.
        r.fill(0);
        // Word n sits at byte 4n, so words 35 and 36 are at bytes 140 and 144. A user id of 0
        // leaves the seat counting as empty, even though the other words are still filled in.
        platform::WriteLe32(&r[0], userId);
        platform::WriteLe32(&r[4], 0x11);
        platform::WriteLe32(&r[140], table);
        platform::WriteLe32(&r[144], uint32_t(chair));
        // Only the player's own record gets silver, at byte 80. Both fields are read now, so set
        // myUserId and mySilver before calling Seat; changing them later does not update the
        // record.
        if (userId == myUserId) {
            platform::WriteLe32(&r[80], mySilver);
        }
    }

    uint32_t GetMyUserId() const override { return myUserId; }
    int32_t GetMyChair() const override { return myChair; }
    uint32_t GetRoomId() const override { return roomId; }
    uint32_t GetTableNo() const override { return tableNo; }
    uint32_t GetGameId() const override { return gameId; }
    std::string GetMachineUniqueId() const override { return machineId; }
    std::string GetWindowTitle() const override { return windowTitle; }
    bool IsLookerOn() const override { return lookerOn; }
    bool IsQuickCatchOn() const override { return quickCatch; }
    uint32_t GetRoomOptions() const override { return roomOptions; }
    uint32_t GetRoomWord334() const override { return roomWord334; }
    uint32_t GetRoomWord33C() const override { return roomWord33C; }
    uint32_t GetMatchWord1() const override { return matchWord1; }
    bool IsSafeBoxRoom() const override { return safeBoxRoom; }
    bool IsGameRunning() const override { return gameRunning; }
    // Fixed at 2 and independent of kSeatCount, which sizes the seats array and bounds the seat
    // lookups.
    int GetChairCount() const override { return 2; }
    int GetVersionMajor() const override { return 8; }
    int GetVersionMinor() const override { return 1; }

    uint8_t* FindUser(uint32_t userId) override {
        // Empty seats hold 0 as their user id, so without this check a search for user 0 would
        // return an empty seat.
        if (userId == 0) return nullptr;
        for (auto& s : seats) {
            // The result points into seats, so writes through it change the stored record. If an
            // id sits on two seats, the lower chair wins.
            if (platform::ReadLe32(s.data()) == userId) return s.data();
        }
        return nullptr;
    }
    // An empty seat still gives its zeroed record; null means the chair is out of range. Ask
    // IsSeatTaken whether someone sits there.
    uint8_t* GetSeatRecord(int chair) override {
        return chair >= 0 && chair < net::kSeatCount ? seats[size_t(chair)].data() : nullptr;
    }
    bool IsSeatTaken(int chair) const override {
        return chair >= 0 && chair < net::kSeatCount && platform::ReadLe32(seats[size_t(chair)].data()) != 0;
    }
    // A plain field, not a count of taken seats: Seat leaves it alone, and SetPlayerCount changes
    // it without a log line.
    int GetPlayerCount() const override { return playerCount; }
    void SetPlayerCount(int count) override { playerCount = count; }
    // The names are built from the number alone, so nobody has to be seated. User 501 is "u501"
    // here and "d501" as a display name, which shows in the log which of the two lookups was used.
    std::string GetUserName(uint32_t userId) const override { return "u" + std::to_string(userId); }
    std::string GetUserDisplayName(uint32_t userId) const override { return "d" + std::to_string(userId); }
    std::string GetSeatDisplayName(int chair) const override { return "seat" + std::to_string(chair); }
    int32_t GetUserChair(uint32_t userId) const override {
        for (int c = 0; c < net::kSeatCount; ++c) {
            // The answer is the position in seats, not the chair word stored at byte 144 of the
            // record.
            if (platform::ReadLe32(seats[size_t(c)].data()) == userId) return c;
        }
        return -1;
    }
    uint32_t GetUserWord41(uint32_t userId) const override { return userId == word41User ? 1 : 0; }
    bool IsRejectKanPaiAsk() const override { return rejectKanPai; }
    void CopyUserRecordOut(const uint8_t* record, uint8_t* out) override {
        // Clearing the full compact size first makes the bytes not copied below a definite 0; the
        // caller's buffer must be that large.
        std::memset(out, 0, net::kCompactPlayerBytes);
        std::memcpy(out, record, 8);  // words 0 and 1
        // The chair moves from byte 144 of the full record to byte 16 of the compact one. After
        // Seat(1, 501, 12) the output holds 501 at byte 0 and 1 at byte 16.
        platform::WriteLe32(out + 16, platform::ReadLe32(record + 144));
    }
    void FillUserRecord(uint8_t* seat, Bytes compact) override {
        // The reverse of CopyUserRecordOut: user id, word 1 and chair are overwritten, while the
        // table at byte 140 and the silver at byte 80 stay as they were. The compact record must
        // hold at least 20 bytes.
        std::memcpy(seat, compact.data(), 8);
        platform::WriteLe32(seat + 144, platform::ReadLe32(compact.data() + 16));
        log.Add(Sized("FillUserRecord", compact));
    }
    uint8_t* FindMatchRecord(uint32_t userId) override {
        for (auto& m : matchRecords) {
            // Unused records are all zero, so the check against 0 keeps them from matching. No
            // method here fills matchRecords; a test writes the user id into the first 4 bytes
            // itself.
            if (userId != 0 && platform::ReadLe32(m.data()) == userId) return m.data();
        }
        return nullptr;
    }

    // These spans are writable views of the fields, so what the code under test writes there is
    // found in the fields and not in the log.
    std::span<uint8_t> GetStartData() override { return startData; }
    std::span<uint8_t> GetTableInfo() override { return tableInfo; }
    std::span<uint8_t> GetUserListBlock() override { return userList; }

    void SetRoomTypeWord(uint32_t v) override { log.Add("SetRoomTypeWord:" + std::to_string(v)); }
    void SetWord118(uint32_t v) override { log.Add("SetWord118:" + std::to_string(v)); }
    // Leaves gameRunning as it is; IsGameRunning keeps giving the value the test chose.
    void SetGameRunning() override { log.Add("SetGameRunning"); }
    void SetMatchState(int state) override { log.Add("SetMatchState:" + std::to_string(state)); }
    void SetNoticeText(const std::string& text) override { log.Add("SetNoticeText:" + text); }
    void SortUserList() override { log.Add("SortUserList"); }
    void AddChatLine(const std::string& markup) override { log.Add("AddChatLine:" + markup); }

    void OnEnterReplyStart(Bytes d) override { log.Add(Sized("OnEnterReplyStart", d)); }
    void OnEnterReplyPlayers(Bytes d) override { log.Add(Sized("OnEnterReplyPlayers", d)); }
    void OnEnterReplyTable(Bytes d) override { log.Add(Sized("OnEnterReplyTable", d)); }
    void OnPlayersUpdate(Bytes d) override { log.Add(Sized("OnPlayersUpdate", d)); }
    void OnMatchEntered(Bytes d) override { log.Add(Sized("OnMatchEntered", d)); }
    void OnMatchNoSignUp(Bytes d) override { log.Add(Sized("OnMatchNoSignUp", d)); }
    void OnMatchWashout(Bytes d) override { log.Add(Sized("OnMatchWashout", d)); }
    void OnMatchEnd(Bytes d) override { log.Add(Sized("OnMatchEnd", d)); }
    void OnMatchLate(Bytes d) override { log.Add(Sized("OnMatchLate", d)); }
    void OnMatchStarted(Bytes d) override { log.Add(Sized("OnMatchStarted", d)); }
    void OnMatchSystemCancel(Bytes d) override { log.Add(Sized("OnMatchSystemCancel", d)); }
    void OnMatchSelfCancel(Bytes d) override { log.Add(Sized("OnMatchSelfCancel", d)); }
    void OnMatchWaitSignUpCheck(Bytes d) override { log.Add(Sized("OnMatchWaitSignUpCheck", d)); }
    void OnMatchSystemRejected(Bytes d) override { log.Add(Sized("OnMatchSystemRejected", d)); }
    // Just logs and returns, so the caller carries on after it as after any other call.
    void ShowTextAndQuit(const std::string& text) override { log.Add("ShowTextAndQuit:" + text); }
    void OnSilverTooLow(Bytes d) override { log.Add(Sized("OnSilverTooLow", d)); }
    void OnSilverTooHigh(Bytes d) override { log.Add(Sized("OnSilverTooHigh", d)); }
    void OnTablePlayers(Bytes d) override { log.Add(Sized("OnTablePlayers", d)); }
    bool OnMatchTableInfo(Bytes d) override {
        log.Add(Sized("OnMatchTableInfo", d));
        // Set matchTableAccepted to false to send the caller down its other path; the call is
        // logged either way.
        return matchTableAccepted;
    }
    bool SetUserState(Bytes d) override {
        log.Add(Sized("SetUserState", d));
        // SetUserReady returns the same userChanged flag, so a test cannot give the two calls
        // different answers at the same time. Neither of them touches the seat records.
        return userChanged;
    }
    bool SetUserReady(Bytes d) override {
        log.Add(Sized("SetUserReady", d));
        return userChanged;
    }
    void OnUserResult(Bytes d) override { log.Add(Sized("OnUserResult", d)); }
    void OnUserSilver(Bytes d) override { log.Add(Sized("OnUserSilver", d)); }
    void OnUserScore(Bytes d) override { log.Add(Sized("OnUserScore", d)); }
    void OnTableEntered(Bytes d) override { log.Add(Sized("OnTableEntered", d)); }
    void SetSeatNames(Bytes d) override { log.Add(Sized("SetSeatNames", d)); }
    void OnUserDepositChange(Bytes d) override { log.Add(Sized("OnUserDepositChange", d)); }
    void OnUserDepositChangeEx(Bytes d) override { log.Add(Sized("OnUserDepositChangeEx", d)); }

    bool HasMainWindow() const override { return mainWindow; }
    void ShowQuitBox(const std::string& text, int seconds, uint32_t style, const std::string& face) override {
        log.Add("ShowQuitBox:" + text + ":" + std::to_string(seconds) + ":" + std::to_string(style) + ":" + face);
    }
    // Returns at once without reporting a button; the log line lists the arguments in the order
    // they are declared.
    void ShowTwoButtonBox(const std::string& message, const std::string& link, int linkKind, int seconds,
                          uint32_t style, const std::string& okImage, const std::string& cancelImage) override {
        log.Add("ShowTwoButtonBox:" + message + ":" + link + ":" + std::to_string(linkKind) + ":" +
                std::to_string(seconds) + ":" + std::to_string(style) + ":" + okImage + ":" + cancelImage);
    }
    void ShowServerMessageBox(const std::string& text) override { log.Add("ShowServerMessageBox:" + text); }
    void ClearActiveTableFlag() override { log.Add("ClearActiveTableFlag"); }
    void SetStatusText(const std::string& text) override { log.Add("SetStatusText:" + text); }
    void CloseServerConnection() override { log.Add("CloseServerConnection"); }
    void PostHallRelay(uint32_t value) override { log.Add("PostHallRelay:" + std::to_string(value)); }

    // This pointer and the sink's are null until a test assigns them, and the app does not delete
    // them, so the test keeps ownership.
    net::CGameRequestClient* GetRequestClient() override { return requestClient; }
    net::CGameNotifySink* GetNotifySink() override { return notifySink; }
    net::IGameData* GetGameData() override { return &data; }
    net::IGameFrame* GetGameFrame() override { return &frame; }
    // With withScreens false both the table view and the panel are reported as null, while the
    // game data and frame stay available. HasMainWindow follows its own flag.
    net::IMahjongTableView* GetMainGame() override { return withScreens ? &view : nullptr; }
    net::IEventTarget* GetSubSystem() override { return withScreens ? &panel : nullptr; }

    // These defaults describe user 501 on chair 1 of table 12, but all seats start empty.
    // FindUser(501) returns null until the test calls Seat(1, 501, 12).
    uint32_t myUserId = 501;
    int32_t myChair = 1;
    uint32_t roomId = 33;
    uint32_t tableNo = 12;
    uint32_t gameId = 77;
    uint32_t mySilver = 4321;
    std::string machineId = "MACHINE-0123456789";
    std::string windowTitle = "qomi";
    bool lookerOn = false;
    bool quickCatch = true;
    uint32_t roomOptions = 0;
    // This word and the two around it that tests read back have different defaults (820 and 828 in
    // decimal for the room words), so reading one in place of the other shows up.
    uint32_t roomWord334 = 0x334;
    uint32_t roomWord33C = 0x33C;
    uint32_t matchWord1 = 0x5151;
    bool safeBoxRoom = true;
    bool gameRunning = false;
    bool mainWindow = true;
    bool rejectKanPai = false;
    uint32_t word41User = 0;
    bool matchTableAccepted = true;
    bool userChanged = true;
    bool withScreens = true;
    int playerCount = 0;
    net::CGameRequestClient* requestClient = nullptr;
    net::CGameNotifySink* notifySink = nullptr;

    std::array<uint8_t, 256> startData{};
    std::vector<uint8_t> tableInfo;
    std::vector<uint8_t> userList;
    // Indexed by chair; a first word of 0 marks the seat as empty.
    std::array<Record, net::kSeatCount> seats{};
    std::array<std::array<uint8_t, net::kMatchRecordBytes>, 4> matchRecords{};

    // Declared ahead of the recorders that refer to it: members are destroyed in reverse order, so
    // the log outlives them.
    CallLog log;
    RecordingTableView view;
    RecordingGameData data;
    RecordingGameFrame frame;
    RecordingEventTarget panel;
};

} // namespace testsupport
