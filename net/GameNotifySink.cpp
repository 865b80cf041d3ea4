/*
 * Turns server notifications into changes of the application's state, chat lines, boxes and events
 * for the screens. Dispatch finds the id in a constant table and runs its handler on a reader over
 * the payload. A handler answers false only when the payload is too short for the layout it reads,
 * and Dispatch then logs it as dropped. Everything else is reached through app_: a null
 * application, frame or event target skips that step and still counts as handled. Where a handler
 * checks the length, it does so before testing app_, so an unfit record is reported even without
 * an application.
 */
#include "net/GameNotifySink.h"

#include <algorithm>
#include <cstring>

#include "net/GameAppServices.h"
#include "net/GameRequestClient.h"
#include "net/PklLog.h"
#include "platform/LittleEndian.h"
#include "platform/MonotonicClock.h"

namespace net {
namespace {

using Handler = bool (CGameNotifySink::*)(const PayloadReader&);

// One row of the routing table: a notification id and the member function that takes its payload.
struct Route {
    uint32_t id;
    Handler handler;
};

// Searched from the top, first match wins, so an id belongs in one row only. A handler without a
// row here is not reached through Dispatch, and its notification passes without a log line.
constexpr Route kRoutes[] = {
    {NTF_ERROR_TEXT, &CGameNotifySink::OnErrorText},
    {NTF_PLAYER_CALLED, &CGameNotifySink::OnPlayerCalled},
    {NTF_TEXT_201210, &CGameNotifySink::On201210},
    {NTF_EXIT_REQUESTED, &CGameNotifySink::OnExitRequest},
    {NTF_EXIT_ANSWERED, &CGameNotifySink::OnExitReply},
    {NTF_SERVER_MESSAGE_BOX, &CGameNotifySink::OnServerMessageBox},
    {NTF_QUIT_GAME, &CGameNotifySink::OnQuitGame},
    {NTF_PLAYER_LEFT, &CGameNotifySink::OnPlayerLeft},
    {NTF_PLAYER_ARRIVED, &CGameNotifySink::OnPlayerArrived},
    {NTF_LOOKER_ON_LEFT, &CGameNotifySink::OnLookerOnLeft},
    {NTF_HALL_RELAY, &CGameNotifySink::OnHallRelay},
    {NTF_PLAYER_REFRESH, &CGameNotifySink::OnPlayerRefresh},
    {NTF_PLAYER_FIELDS, &CGameNotifySink::OnPlayerFields},
    {NTF_END_NO_SILVER, &CGameNotifySink::OnEndNoSilver},
    {NTF_END_SEAT_EMPTY, &CGameNotifySink::OnEndSeatEmpty},
    {NTF_END_NO_SCORE, &CGameNotifySink::OnEndNoScore},
    {NTF_END_SCORE_LIMIT, &CGameNotifySink::OnEndScoreLimit},
    {NTF_END_PLAYER_ROUNDS, &CGameNotifySink::OnEndPlayerRounds},
    {NTF_END_TABLE_ROUNDS, &CGameNotifySink::OnEndTableRounds},
    {NTF_END_CLOSED_HOURS, &CGameNotifySink::OnEndClosedHours},
    {NTF_TIMED_TEXT, &CGameNotifySink::OnTimedText},
    {NTF_ROUND_INFO, &CGameNotifySink::OnRoundInfo},
    {NTF_TABLE_LIST, &CGameNotifySink::OnTableList},
    {NTF_MATCH_ENDED, &CGameNotifySink::OnMatchEnded},
    {NTF_MATCH_211191, &CGameNotifySink::On211191},
    {NTF_MATCH_STARTED, &CGameNotifySink::OnMatchStarted},
    {NTF_SUBSYSTEM_211200, &CGameNotifySink::On211200},
    {NTF_MATCH_CANCELLED, &CGameNotifySink::OnMatchCancelled},
    {NTF_IGNORED_211202, &CGameNotifySink::On211202},
    {NTF_SIGNUP_OK, &CGameNotifySink::OnSignUpOk},
    {NTF_WITHDRAW_OK, &CGameNotifySink::OnWithdrawOk},
    {NTF_SIGNUP_FAILED, &CGameNotifySink::OnSignUpFailed},
    {NTF_WITHDRAW_FAILED, &CGameNotifySink::OnWithdrawFailed},
    {NTF_ELIMINATION_FULL, &CGameNotifySink::OnEliminationFull},
    {NTF_TABLES_LEFT, &CGameNotifySink::OnTablesLeft},
    {NTF_ROUND_TIMEOUT, &CGameNotifySink::OnRoundTimeout},
    {NTF_MATCH_211241, &CGameNotifySink::On211241},
    {NTF_FRAME_211242, &CGameNotifySink::On211242},
    {NTF_SYSTEM_BOARD_TEXT, &CGameNotifySink::OnSystemBoardText},
    {NTF_SUBSYSTEM_TEXT, &CGameNotifySink::OnSubSystemText},
    {NTF_RESULT_PROMPT, &CGameNotifySink::OnResultPrompt},
    {NTF_MATCH_211430, &CGameNotifySink::On211430},
    {NTF_MATCH_211440, &CGameNotifySink::On211440},
    {NTF_MATCH_211510, &CGameNotifySink::On211510},
    {NTF_MATCH_211600, &CGameNotifySink::On211600},
    {NTF_MATCH_211601, &CGameNotifySink::On211601},
    {NTF_MATCH_211700, &CGameNotifySink::On211700},
    {NTF_IDLE_ROUNDS_WARNING, &CGameNotifySink::OnIdleRoundsWarning},
    {NTF_MATCH_211900, &CGameNotifySink::On211900},
    {NTF_MATCH_211910, &CGameNotifySink::On211910},
    {NTF_MATCH_211920, &CGameNotifySink::On211920},
    {NTF_MATCH_211930, &CGameNotifySink::On211930},
    {NTF_MATCH_211931, &CGameNotifySink::On211931},
    {NTF_MATCH_214100, &CGameNotifySink::On214100},
    {NTF_MATCH_214101, &CGameNotifySink::On214101},
    {NTF_MATCH_214102, &CGameNotifySink::On214102},
    {NTF_MATCH_214103, &CGameNotifySink::On214103},
    {NTF_MATCH_214110, &CGameNotifySink::On214110},
};

constexpr int kPlayerCalledColour = 32768;
constexpr int kExitAnswerColour = 2906200;
constexpr uint32_t kBoardTextColour = 0xFFFFFF;
constexpr int kBoardFontSize = 16;
// Bounded by the layout: the start times begin at 28 and the end times at 60, which leaves room
// for (60 - 28) / 4 = 8 of each.
constexpr size_t kClosedHoursMax = 8;
// The text is the last part of an item: it starts at +20 and takes 32 bytes, which gives 52.
constexpr size_t kFieldItemBytes = 52;
constexpr size_t kFieldTextBytes = 32;
constexpr size_t kLevelNameOffset = 88;
constexpr size_t kLevelNameBytes = 16;
constexpr size_t kRefreshHeadBytes = 64;
constexpr size_t kTableEnteredHeadBytes = 68;
// Listed in the order of the payload, not of the record: the entry's words at +4, +8 and +12 go to
// 188, 192 and 184.
constexpr size_t kMatchRecordValueOffsets[3] = {188, 192, 184};


// The offset counts bytes, not words, and is not checked: offset + 4 must lie within the record.
void PutWord(uint8_t* record, size_t offset, uint32_t value) { platform::WriteLe32(record + offset, value); }

} // namespace

bool CGameNotifySink::Dispatch(uint32_t notificationId, const uint8_t* data, uint32_t size) {
    // Null data counts as an empty payload whatever size says. Handlers that need no body still
    // run, and those that do fail their length check.
    const PayloadReader payload(data, data ? size : 0);
    for (const Route& route : kRoutes) {
        if (route.id != notificationId) continue;
        // False means the layout did not fit, not that the application declined the content.
        if ((this->*route.handler)(payload)) return true;
        LogUnfit(notificationId, size);
        return false;
    }
    // An unknown id is answered like a handled one and is not logged, so false from here stands
    // for an unfit payload alone.
    return true;
}

void CGameNotifySink::RecordNotify(uint32_t notificationId, const uint8_t*, uint32_t size) {
    // Keeps the id, size and arrival tick; the payload itself is not retained.
    last_ = {notificationId, 0, size, platform::GetTickCount()};
}

void CGameNotifySink::LogUnfit(uint32_t notificationId, uint32_t size) {
    LogPrintf("notification %u does not fit its layout (%u bytes), dropped", notificationId, size);
}

void CGameNotifySink::SendEvent(IEventTarget* target, uint32_t eventId, uintptr_t param1, uintptr_t param2) {
    if (target) target->HandleEvent(eventId, param1, param2);
}

// param1 points at the payload's own bytes and param2 is their count. Nothing is copied, so a
// target that needs the data after HandleEvent returns must copy it.
void CGameNotifySink::SendDataEvent(IEventTarget* target, uint32_t eventId, const Payload& data) {
    SendEvent(target, eventId, reinterpret_cast<uintptr_t>(data.data()), data.size());
}

// Gives the same event to both targets, one after the other; mainGameFirst decides which sees it
// first. Either may be null, and the other still gets the event.
void CGameNotifySink::SendDataEvent(uint32_t eventId, const Payload& data, bool mainGameFirst) {
    if (!app_) return;
    IEventTarget* mainGame = app_->GetMainGame();
    IEventTarget* subSystem = app_->GetSubSystem();
    SendDataEvent(mainGameFirst ? mainGame : subSystem, eventId, data);
    SendDataEvent(mainGameFirst ? subSystem : mainGame, eventId, data);
}

// Tests app_ itself, so handlers that need nothing else from the application can call it without a
// test of their own.
void CGameNotifySink::ShowQuitBox(const std::string& text, int seconds, uint32_t style, const std::string& face) {
    if (app_ && app_->HasMainWindow()) app_->ShowQuitBox(text, seconds, style, face);
}

bool CGameNotifySink::OnErrorText(const Payload& data) {
    SendDataEvent(EVT_ERROR_TEXT, data);
    return true;
}

bool CGameNotifySink::OnPlayerCalled(const Payload& data) {
    // The last word read starts at 16, so 16 + 4 = 20 bytes are needed. The other length checks
    // here are derived the same way.
    if (!data.Has(20)) return false;
    if (!app_) return true;
    uint32_t caller = data.Word(0), callee = data.Word(16);
    app_->AddChatLine(FormatText(" %s呼叫 <c=%d>%s\n", app_->GetUserDisplayName(caller).c_str(),
                                 kPlayerCalledColour, app_->GetUserDisplayName(callee).c_str()));
    // The chat line is added whoever was called; the sound plays only for the player who is the
    // callee.
    if (callee == app_->GetMyUserId()) {
        if (IGameFrame* frame = app_->GetGameFrame()) frame->PlaySound("SndAhoo");
    }
    return true;
}

bool CGameNotifySink::On201210(const Payload& data) {
    if (app_) SendDataEvent(app_->GetSubSystem(), EVT_TEXT_201210, data);
    return true;
}

bool CGameNotifySink::OnExitRequest(const Payload& data) {
    if (IGameFrame* frame = app_ ? app_->GetGameFrame() : nullptr) frame->ShowExitRequestDialog(data.Span());
    return true;
}

// Word 0 is the user who answered, +16 the one who asked to leave, and a nonzero word at +20 means
// consent.
bool CGameNotifySink::OnExitReply(const Payload& data) {
    if (!data.Has(24)) return false;
    if (!app_) return true;
    bool agreed = data.Word(20) != 0;
    app_->AddChatLine(FormatText(" <c=%d>%s%s%s的退出请求 \r\n", kExitAnswerColour,
                                 app_->GetUserName(data.Word(0)).c_str(), agreed ? "答应" : "拒绝",
                                 app_->GetUserName(data.Word(16)).c_str()));
    // Only a refusal resets the stored request time; after consent it keeps its value.
    if (!agreed) {
        if (IGameData* store = app_->GetGameData()) store->SetLastExitRequestTime(0);
    }
    return true;
}

bool CGameNotifySink::OnServerMessageBox(const Payload& data) {
    if (app_ && app_->HasMainWindow()) app_->ShowServerMessageBox(data.Text(0));
    return true;
}

bool CGameNotifySink::OnQuitGame(const Payload&) {
    if (!app_) return true;
    app_->ClearActiveTableFlag();
    app_->SetStatusText({});
    app_->CloseServerConnection();
    return true;
}

bool CGameNotifySink::OnPlayerLeft(const Payload& data) {
    if (!data.Has(36)) return false;
    if (!app_) return true;
    // During a running game the seats stay as they are unless the room has ROOM_OPTION_1000.
    // OnPlayerArrived applies the same rule, so arrivals and departures are ignored alike.
    if (app_->IsGameRunning() && !(app_->GetRoomOptions() & ROOM_OPTION_1000)) return true;
    uint8_t* user = app_->FindUser(data.Word(0));
    if (!user) return true;
    PayloadReader record(user, kPlayerRecordBytes);
    int32_t chair = data.Int(4);
    // The user's record must still agree with the notification in the word at 140 and the chair at
    // 144, and have 0 at 148. Otherwise nothing is shown, cleared or counted.
    if (record.Word(140) != data.Word(28) || record.Int(144) != chair || record.Word(148) != 0) return true;
    // A looker-on's own chair number is that of the player being watched, so equal chairs mean two
    // things: for a player, his own departure, boxed only if the word at +32 is nonzero; for a
    // looker-on, the end of watching.
    if (chair == app_->GetMyChair()) {
        if (!app_->IsLookerOn()) {
            if (data.Word(32) != 0) ShowQuitBox("其他玩家同意您退出游戏！", 10, 0x30, "jqf胜利");
        } else {
            ShowQuitBox(FormatText("%s 已经离开，旁观结束。", app_->GetSeatDisplayName(chair).c_str()), 10, 0x30,
                        "jqf抱歉");
        }
    }
    // The seat is cleared only after the box text has taken the name from it and the frame has
    // been handed the record. Clearing it earlier would give both an empty seat.
    uint8_t* seat = app_->GetSeatRecord(chair);
    if (seat && app_->IsSeatTaken(chair)) {
        if (IGameFrame* frame = app_->GetGameFrame()) frame->OnPlayerLeftSeat(seat);
    }
    if (seat) std::memset(seat, 0, kPlayerRecordBytes);
    // Held at 0 from below: a count that is already 0 stays 0.
    app_->SetPlayerCount(std::max(0, app_->GetPlayerCount() - 1));
    // The seat may have held this very record.
    if (user != seat) std::memset(user, 0, kPlayerRecordBytes);
    return true;
}

bool CGameNotifySink::OnPlayerArrived(const Payload& data) {
    if (!data.Has(kCompactPlayerBytes)) return false;
    if (!app_) return true;
    if (app_->IsGameRunning() && !(app_->GetRoomOptions() & ROOM_OPTION_1000)) return true;
    // The id is read as signed, so 0 and values with the top bit set are refused: 0xFFFFFFFF reads
    // as -1.
    if (data.Int(0) <= 0) return true;
    int32_t chair = data.Int(16);
    // Chairs run from 0 to 7; anything else from the server is ignored without being reported as
    // unfit.
    if (chair < 0 || chair >= kSeatCount) return true;
    uint8_t* seat = app_->GetSeatRecord(chair);
    if (!seat) return true;
    // Asked before the seat is overwritten, so that a repeated arrival or a replacement in a taken
    // seat is not counted twice. The chair count is the ceiling: at 4 of 4 the count remains 4.
    if (!app_->IsSeatTaken(chair)) {
        app_->SetPlayerCount(std::min(app_->GetPlayerCount() + 1, app_->GetChairCount()));
    }
    std::memset(seat, 0, kPlayerRecordBytes);
    // Only the first 120 bytes are passed on; a longer payload is accepted and its remainder
    // ignored.
    app_->FillUserRecord(seat, Bytes(data.data(), kCompactPlayerBytes));
    if (IGameFrame* frame = app_->GetGameFrame()) frame->OnPlayerSeated(seat);
    return true;
}

bool CGameNotifySink::OnLookerOnLeft(const Payload& data) {
    if (!data.Has(4)) return false;
    if (!app_) return true;
    uint8_t* user = app_->FindUser(data.Word(0));
    IGameFrame* frame = app_->GetGameFrame();
    // The frame is given the application's record, not the payload, so a user who is no longer
    // known is passed over.
    if (user && frame) frame->OnLookerOnLeft(user);
    return true;
}

bool CGameNotifySink::OnHallRelay(const Payload& data) {
    if (!data.Has(4)) return false;
    // In playback the value is not posted to the hall window.
    if (app_ && !playback_) app_->PostHallRelay(data.Word(0));
    return true;
}

bool CGameNotifySink::OnPlayerRefresh(const Payload& data) {
    // The head must be present before the count at +8 can be read from it; only then are the
    // records measured. A count of 3 needs 64 + 3 * 136 = 472 bytes.
    if (!data.Has(kRefreshHeadBytes) || !data.HasItems(kRefreshHeadBytes, data.Word(8), kServerPlayerBytes)) {
        return false;
    }
    if (!app_) return true;
    app_->OnTablePlayers(data.Span());
    // Called after OnTablePlayers, so the frame finds the application already updated.
    if (IGameFrame* frame = app_->GetGameFrame()) frame->OnTableAssigned();
    // The length check above guarantees that tail does not exceed the payload's size, so the
    // subtraction cannot wrap. With 2 records the tail starts at 64 + 272 = 336, and it may be
    // empty.
    size_t tail = kRefreshHeadBytes + kServerPlayerBytes * data.Word(8);
    return OnPlayerRefreshTail(PayloadReader(data.data() + tail, data.size() - tail));
}

// Accepts a tail of any length, so bytes after the records do not make the notification unfit.
bool CGameNotifySink::OnPlayerRefreshTail(const Payload&) { return true; }

bool CGameNotifySink::OnPlayerFields(const Payload& data) {
    // Items start at 20 and take 52 bytes each, so a count of 2 needs 20 + 104 = 124 bytes.
    if (!data.Has(4) || !data.HasItems(20, data.Word(0), kFieldItemBytes)) return false;
    if (!app_) return true;
    for (uint32_t i = 0; i < data.Word(0); ++i) {
        size_t item = 20 + kFieldItemBytes * i;
        uint8_t* user = app_->FindUser(data.Word(item));
        // One unknown user does not stop the update; the items after it are still applied.
        if (!user) continue;
        // The item's words at +8, +12 and +16 land at 104, 80 and 84 in the record, which is not
        // the same order.
        PutWord(user, 104, data.Word(item + 8));
        PutWord(user, 80, data.Word(item + 12));
        PutWord(user, 84, data.Word(item + 16));
        // The record's level-name field is 16 bytes: a longer name is cut there.
        std::string name = data.Text(item + 20, kFieldTextBytes).substr(0, kLevelNameBytes - 1);
        // The whole field is cleared first, so a shorter name leaves nothing of the old one and
        // the last byte stays NUL. A name of 20 bytes is cut to 15, filling 88 to 102, and byte
        // 103 remains 0.
        std::memset(user + kLevelNameOffset, 0, kLevelNameBytes);
        std::memcpy(user + kLevelNameOffset, name.data(), name.size());
    }
    return true;
}

// The format must contain exactly one %s, filled with the name of the user in word 0.
bool CGameNotifySink::ShowUserQuitBox(const Payload& data, const char* format) {
    if (!data.Has(4)) return false;
    if (app_) ShowQuitBox(FormatText(format, app_->GetUserName(data.Word(0)).c_str()), 5);
    return true;
}

bool CGameNotifySink::OnEndNoSilver(const Payload& data) {
    return ShowUserQuitBox(data, "%s的银子不够了，这一桌游戏结束。");
}

bool CGameNotifySink::OnEndSeatEmpty(const Payload&) {
    ShowQuitBox("有玩家未入座，游戏结束。", 5);
    return true;
}

bool CGameNotifySink::OnEndNoScore(const Payload& data) {
    return ShowUserQuitBox(data, "%s的积分不够了，这一桌游戏结束。");
}

bool CGameNotifySink::OnEndScoreLimit(const Payload& data) {
    return ShowUserQuitBox(data, "%s的积分超出限制，这一桌游戏结束。");
}

bool CGameNotifySink::OnEndPlayerRounds(const Payload& data) {
    if (!data.Has(16)) return false;
    if (app_) {
        ShowQuitBox(FormatText("%s的总局数超出限制(%d局)，这一桌游戏结束。",
                               app_->GetUserName(data.Word(0)).c_str(), data.Int(12)), 30);
    }
    return true;
}

bool CGameNotifySink::OnEndTableRounds(const Payload& data) {
    if (!data.Has(12)) return false;
    // Needs no test of app_ here, as nothing but the payload goes into the text and ShowQuitBox
    // makes the test.
    ShowQuitBox(FormatText("这一桌的局数超出限制(%d局)，游戏结束。", data.Int(8)), 30);
    return true;
}

// The payload has the number of opening periods at +8, their start times from +28 and their end
// times from +60, in two parallel arrays.
bool CGameNotifySink::OnEndClosedHours(const Payload& data) {
    if (!data.Has(12)) return false;
    // A count above 8 is cut to 8, because a ninth start time would be read from the first end
    // time at 28 + 32 = 60.
    size_t windows = std::min<size_t>(data.Word(8), kClosedHoursMax);
    // Without periods the 12 bytes already checked are enough. With 3 periods the last end time
    // finishes at 60 + 12 = 72.
    if (windows > 0 && !data.Has(60 + 4 * windows)) return false;
    std::string text = "已超出限定时间，不能继续游戏。";
    if (windows > 0) text += "下列时间段开放：\r\n\r\n";
    for (size_t i = 0; i < windows; ++i) {
        int32_t start = data.Int(28 + 4 * i), end = data.Int(60 + 4 * i);
        // Times are packed as hour * 100 + minute: 830 gives 8 and 30, and 905 gives 9 and 05.
        text += FormatText("%d点%02d分 ~ %d点%02d分\r\n", start / 100, start % 100, end / 100, end % 100);
    }
    ShowQuitBox(text, 60);
    return true;
}

bool CGameNotifySink::OnTimedText(const Payload& data) {
    if (!data.Has(8)) return false;
    ShowQuitBox(data.Text(8), 60);
    return true;
}

bool CGameNotifySink::OnRoundInfo(const Payload& data) {
    // If the application declines the record, neither the frame nor the running state changes, yet
    // the notification counts as handled.
    if (app_ && app_->OnMatchTableInfo(data.Span())) {
        if (IGameFrame* frame = app_->GetGameFrame()) frame->OnMatchRound();
        app_->SetGameRunning();
    }
    return true;
}

bool CGameNotifySink::OnTableList(const Payload& data) {
    // The full count is checked against the payload, not the count cut to 100, because the loop
    // below visits every entry.
    if (!data.Has(kUserListHeadBytes) || !data.HasItems(kUserListHeadBytes, data.Word(4), kUserListEntryBytes)) {
        return false;
    }
    if (!app_) return true;
    uint32_t count = data.Word(4);
    std::span<uint8_t> block = app_->GetUserListBlock();
    size_t kept = std::min<size_t>(count, kUserListEntries);
    // Limited by the destination as well as by the 100 entries. A count of 150 keeps 100 and
    // copies 24 + 6400 = 6424 bytes, or fewer if the block is smaller.
    size_t bytes = std::min(block.size(), kUserListHeadBytes + kUserListEntryBytes * kept);
    std::memcpy(block.data(), data.data(), bytes);
    // The copy holds at most the block's entries: its count must say so.
    if (block.size() >= 8) PutWord(block.data(), 4, uint32_t(kept));
    // Runs over the count the server sent, not over kept, so match records of users beyond the
    // 100th entry are still updated.
    for (uint32_t i = 0; i < count; ++i) {
        size_t entry = kUserListHeadBytes + kUserListEntryBytes * i;
        uint8_t* match = app_->FindMatchRecord(data.Word(entry));
        if (!match) continue;
        for (size_t v = 0; v < 3; ++v) PutWord(match, kMatchRecordValueOffsets[v], data.Word(entry + 4 + 4 * v));
    }
    // Comes last, when the block holds the new entries and its corrected count.
    app_->SortUserList();
    return true;
}

bool CGameNotifySink::OnMatchEnded(const Payload& data) {
    if (!app_) return true;
    // The state is set before the event and the frame call, so whoever asks for it while handling
    // them finds the new one. OnMatchStarted keeps the same order.
    app_->SetMatchState(600);
    SendEvent(app_->GetSubSystem(), EVT_MATCH_ENDED, 0, 0);
    if (IGameFrame* frame = app_->GetGameFrame()) frame->OnMatchEndedNotice(data.Span());
    return true;
}

bool CGameNotifySink::On211191(const Payload& data) {
    if (IGameFrame* frame = app_ ? app_->GetGameFrame() : nullptr) frame->OnMatchResultNotice(data.Span());
    return true;
}

bool CGameNotifySink::OnMatchStarted(const Payload& data) {
    if (!app_) return true;
    app_->SetMatchState(500);
    if (IGameFrame* frame = app_->GetGameFrame()) frame->OnMatchBegin(data.Span());
    return true;
}

bool CGameNotifySink::On211200(const Payload& data) {
    if (app_) SendDataEvent(app_->GetSubSystem(), EVT_SUBSYSTEM_211200, data);
    return true;
}

bool CGameNotifySink::OnMatchCancelled(const Payload&) {
    if (IGameFrame* frame = app_ ? app_->GetGameFrame() : nullptr) frame->ShowBoardSystemCancel();
    return true;
}

// Has the same effect as an id without a row: accepted, nothing done, nothing logged.
bool CGameNotifySink::On211202(const Payload&) { return true; }

bool CGameNotifySink::OnSignUpOk(const Payload&) {
    if (IGameFrame* frame = app_ ? app_->GetGameFrame() : nullptr) frame->OnSignUpResult();
    return true;
}

bool CGameNotifySink::OnWithdrawOk(const Payload&) {
    if (IGameFrame* frame = app_ ? app_->GetGameFrame() : nullptr) frame->OnWithdrawResult();
    return true;
}

// The server's own text at +16 takes precedence; fallback is shown only when that text is empty.
bool CGameNotifySink::ShowFailureBoard(const Payload& data, const char* fallback) {
    if (!data.Has(16)) return false;
    std::string text = data.Text(16);
    if (text.empty()) text = fallback;
    if (IGameFrame* frame = app_ ? app_->GetGameFrame() : nullptr) {
        frame->ShowSystemTextBoard(text, kBoardTextColour, kBoardFontSize);
    }
    return true;
}

bool CGameNotifySink::OnSignUpFailed(const Payload& data) { return ShowFailureBoard(data, "报名失败,请重试!"); }

bool CGameNotifySink::OnWithdrawFailed(const Payload& data) { return ShowFailureBoard(data, "退赛失败,请重试!"); }

bool CGameNotifySink::OnEliminationFull(const Payload& data) {
    if (!data.Has(12)) return false;
    // The number shown, at +8, is how many players go through to the next stage.
    if (app_) {
        app_->AddChatLine(FormatText(
            " <z=kv系统通知><c=255,s=240> 出局人数已满，本局结束后将等待其他桌结束确定前%d名晋级者。\r\n", data.Int(8)));
    }
    return true;
}

bool CGameNotifySink::OnTablesLeft(const Payload& data) {
    if (IGameFrame* frame = app_ ? app_->GetGameFrame() : nullptr) frame->OnTablesLeft(data.Span());
    return true;
}

bool CGameNotifySink::OnRoundTimeout(const Payload&) {
    if (app_) app_->AddChatLine(" <z=kv系统通知>#r 游戏超时，本局结束!\r\n");
    return true;
}

bool CGameNotifySink::On211241(const Payload& data) {
    if (IGameFrame* frame = app_ ? app_->GetGameFrame() : nullptr) frame->OnMatchUserDetail(data.Span());
    return true;
}

bool CGameNotifySink::On211242(const Payload& data) {
    if (!data.Has(12)) return false;
    if (!app_) return true;
    // The word at +8 travels by value in param1, not as a pointer to the payload as in
    // SendDataEvent.
    SendEvent(app_->GetMainGame(), EVT_FRAME_VALUE, data.Word(8), 0);
    SendEvent(app_->GetSubSystem(), EVT_FRAME_VALUE, data.Word(8), 0);
    return true;
}

bool CGameNotifySink::OnSystemBoardText(const Payload& data) {
    if (!data.Has(24)) return false;
    if (IGameFrame* frame = app_ ? app_->GetGameFrame() : nullptr) {
        frame->ShowSystemTextBoard(data.Text(24), kBoardTextColour, kBoardFontSize);
    }
    return true;
}

bool CGameNotifySink::OnSubSystemText(const Payload& data) {
    if (!data.Has(32)) return false;
    if (!app_) return true;
    // A view into the payload, used only within this call; both receivers get strings of their
    // own.
    const std::string_view text = data.TextView(32);
    // The application keeps what its buffer holds; the panel is given the whole text.
    app_->SetNoticeText(std::string(text.substr(0, NOTICE_TEXT_BYTES - 1)));
    // Tested before allocating, because without a panel nobody would free the copy.
    if (IEventTarget* panel = app_->GetSubSystem()) {
        // The panel owns the copy and frees it (delete[]).
        char* copy = new char[text.size() + 1];
        // copy returns the number of bytes written, which is the index of the terminator: 5 for a
        // text of 5 bytes. The event carries no length, so the panel depends on this NUL.
        copy[text.copy(copy, text.size())] = '\0';
        panel->HandleEvent(EVT_NOTICE_TEXT, reinterpret_cast<uintptr_t>(copy), 0);
    }
    return true;
}

bool CGameNotifySink::OnResultPrompt(const Payload& data) {
    if (!data.Has(32)) return false;
    if (!app_) return true;
    std::string text = data.Text(32);
    // The text is split at its first bar into message and link: "Done|abc" gives "Done" and "abc".
    // Without a bar the message is empty and the whole text is the link.
    size_t bar = text.find('|');
    std::string message = bar == std::string::npos ? std::string() : text.substr(0, bar);
    // Playback shows the same box with an empty link and link kind 0, and leaves the connection
    // alone.
    if (playback_) {
        app_->ShowTwoButtonBox(message, {}, 0, 60, 1, "查看成绩", "退出");
        return true;
    }
    // Disconnects before the box is put up, so the connection is not kept while the player
    // decides.
    if (CGameRequestClient* client = app_->GetRequestClient()) client->Disconnect();
    std::string link = bar == std::string::npos ? text : text.substr(bar + 1);
    app_->ShowTwoButtonBox(message, link, 1, 60, 1, "查看成绩", "退出");
    return true;
}

bool CGameNotifySink::On211430(const Payload& data) {
    // The application takes the record first, and the event follows only if it accepts it, so the
    // screens are not told of a state it refused. On211440 works the same way.
    if (app_ && app_->SetUserState(data.Span())) SendDataEvent(EVT_USER_STATE, data);
    return true;
}

bool CGameNotifySink::On211440(const Payload& data) {
    if (app_ && app_->SetUserReady(data.Span())) SendDataEvent(EVT_USER_READY, data);
    return true;
}

bool CGameNotifySink::On211510(const Payload& data) {
    // Handed over whole without a length check here; the receiver has the span's size to go by.
    // The same holds for the other records passed straight to the application.
    if (app_) app_->OnUserResult(data.Span());
    return true;
}

bool CGameNotifySink::On211600(const Payload& data) {
    if (app_) app_->OnUserSilver(data.Span());
    return true;
}

bool CGameNotifySink::On211601(const Payload& data) {
    if (app_) app_->OnUserScore(data.Span());
    return true;
}

bool CGameNotifySink::On211700(const Payload& data) {
    // {.., table, chair, count at +16, ..} and the 136-byte records from +68.
    if (!data.Has(kTableEnteredHeadBytes) ||
        !data.HasItems(kTableEnteredHeadBytes, data.Word(16), kServerPlayerBytes)) {
        return false;
    }
    if (!app_) return true;
    // The application takes in the new table before the frame is told that it changed.
    app_->OnTableEntered(data.Span());
    if (IGameFrame* frame = app_->GetGameFrame()) frame->OnTableChanged();
    return true;
}

bool CGameNotifySink::OnIdleRoundsWarning(const Payload& data) {
    if (!data.Has(12)) return false;
    // A looker-on has the chair number of the player being watched and must not get that player's
    // warning.
    if (!app_ || app_->IsLookerOn()) return true;
    // Both the user and the chair must match, so a warning for a seat the player has since left is
    // ignored.
    if (data.Word(0) != app_->GetMyUserId() || data.Int(4) != app_->GetMyChair()) return true;
    ShowQuitBox(FormatText("您已经连续%d局未参与本桌游戏了，请您换张桌子！", data.Int(8)), 5);
    return true;
}

bool CGameNotifySink::On211900(const Payload& data) {
    // Unlike the 2141xx events, this one explicitly puts the subsystem before the main game.
    SendDataEvent(EVT_MATCH_211900, data, false);
    return true;
}

bool CGameNotifySink::On211910(const Payload& data) {
    if (app_) app_->SetSeatNames(data.Span());
    return true;
}

bool CGameNotifySink::On211920(const Payload& data) {
    // Goes to the main game alone; the subsystem does not see this event.
    if (app_) SendDataEvent(app_->GetMainGame(), EVT_MATCH_211920, data);
    return true;
}

bool CGameNotifySink::On211930(const Payload& data) {
    if (app_) app_->OnUserDepositChange(data.Span());
    return true;
}

bool CGameNotifySink::On211931(const Payload& data) {
    if (app_) app_->OnUserDepositChangeEx(data.Span());
    return true;
}

// This handler and the four after it differ only in the event id. Both targets get the payload
// with its size, and as no length is checked here, they never report it as unfit.
bool CGameNotifySink::On214100(const Payload& data) {
    SendDataEvent(EVT_MATCH_214100, data);
    return true;
}

bool CGameNotifySink::On214101(const Payload& data) {
    SendDataEvent(EVT_MATCH_214101, data);
    return true;
}

bool CGameNotifySink::On214102(const Payload& data) {
    SendDataEvent(EVT_MATCH_214102, data);
    return true;
}

bool CGameNotifySink::On214103(const Payload& data) {
    SendDataEvent(EVT_MATCH_214103, data);
    return true;
}

bool CGameNotifySink::On214110(const Payload& data) {
    SendDataEvent(EVT_MATCH_214110, data);
    return true;
}

} // namespace net
