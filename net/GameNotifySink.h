#pragma once
#include <cstdint>

#include "net/RequestRecord.h"

namespace net {

class IGameApp;
class IEventTarget;
class IMahjongTableView;

// The last notification the sink received, for a fault report.
struct NotifyRecord {
    uint32_t id = 0;
    uint32_t innerId = 0;  // the inner message id of a table message, else 0
    uint32_t size = 0;
    uint32_t time = 0;     // tick count when recorded
};

// Framework notification ids.
constexpr uint32_t NTF_ERROR_TEXT = 60031;
constexpr uint32_t NTF_PLAYER_CALLED = 201200;
constexpr uint32_t NTF_TEXT_201210 = 201210;
constexpr uint32_t NTF_EXIT_REQUESTED = 201212;
constexpr uint32_t NTF_EXIT_ANSWERED = 201213;
constexpr uint32_t NTF_SERVER_MESSAGE_BOX = 210530;
constexpr uint32_t NTF_QUIT_GAME = 211000;
constexpr uint32_t NTF_PLAYER_LEFT = 211010;
constexpr uint32_t NTF_PLAYER_ARRIVED = 211011;
constexpr uint32_t NTF_LOOKER_ON_LEFT = 211020;
constexpr uint32_t NTF_HALL_RELAY = 211025;
constexpr uint32_t NTF_PLAYER_REFRESH = 211028;
constexpr uint32_t NTF_PLAYER_FIELDS = 211030;
constexpr uint32_t NTF_END_NO_SILVER = 211110;
constexpr uint32_t NTF_END_SEAT_EMPTY = 211120;
constexpr uint32_t NTF_END_NO_SCORE = 211130;
constexpr uint32_t NTF_END_SCORE_LIMIT = 211132;
constexpr uint32_t NTF_END_PLAYER_ROUNDS = 211134;
constexpr uint32_t NTF_END_TABLE_ROUNDS = 211136;
constexpr uint32_t NTF_END_CLOSED_HOURS = 211137;
constexpr uint32_t NTF_TIMED_TEXT = 211138;
constexpr uint32_t NTF_ROUND_INFO = 211150;
constexpr uint32_t NTF_TABLE_LIST = 211170;
constexpr uint32_t NTF_MATCH_ENDED = 211190;
constexpr uint32_t NTF_MATCH_211191 = 211191;
constexpr uint32_t NTF_MATCH_STARTED = 211199;
constexpr uint32_t NTF_SUBSYSTEM_211200 = 211200;
constexpr uint32_t NTF_MATCH_CANCELLED = 211201;
constexpr uint32_t NTF_IGNORED_211202 = 211202;
constexpr uint32_t NTF_SIGNUP_OK = 211203;
constexpr uint32_t NTF_WITHDRAW_OK = 211204;
constexpr uint32_t NTF_SIGNUP_FAILED = 211205;
constexpr uint32_t NTF_WITHDRAW_FAILED = 211206;
constexpr uint32_t NTF_ELIMINATION_FULL = 211210;
constexpr uint32_t NTF_TABLES_LEFT = 211220;
constexpr uint32_t NTF_ROUND_TIMEOUT = 211230;
constexpr uint32_t NTF_MATCH_211241 = 211241;
constexpr uint32_t NTF_FRAME_211242 = 211242;
constexpr uint32_t NTF_SYSTEM_BOARD_TEXT = 211243;
constexpr uint32_t NTF_SUBSYSTEM_TEXT = 211400;
constexpr uint32_t NTF_RESULT_PROMPT = 211410;
constexpr uint32_t NTF_MATCH_211430 = 211430;
constexpr uint32_t NTF_MATCH_211440 = 211440;
constexpr uint32_t NTF_MATCH_211510 = 211510;
constexpr uint32_t NTF_MATCH_211600 = 211600;
constexpr uint32_t NTF_MATCH_211601 = 211601;
constexpr uint32_t NTF_MATCH_211700 = 211700;
constexpr uint32_t NTF_IDLE_ROUNDS_WARNING = 211800;
constexpr uint32_t NTF_MATCH_211900 = 211900;
constexpr uint32_t NTF_MATCH_211910 = 211910;
constexpr uint32_t NTF_MATCH_211920 = 211920;
constexpr uint32_t NTF_MATCH_211930 = 211930;
constexpr uint32_t NTF_MATCH_211931 = 211931;
constexpr uint32_t NTF_MATCH_214100 = 214100;
constexpr uint32_t NTF_MATCH_214101 = 214101;
constexpr uint32_t NTF_MATCH_214102 = 214102;
constexpr uint32_t NTF_MATCH_214103 = 214103;
constexpr uint32_t NTF_MATCH_214110 = 214110;

// Events the sink sends to the table view and the side panel.
constexpr uint32_t EVT_MATCH_ENDED = 80000026;
constexpr uint32_t EVT_FRAME_VALUE = 80000028;
constexpr uint32_t EVT_TEXT_201210 = 80000058;
constexpr uint32_t EVT_SUBSYSTEM_211200 = 80000059;
constexpr uint32_t EVT_NOTICE_TEXT = 80000060;
constexpr uint32_t EVT_MATCH_211900 = 80000061;
constexpr uint32_t EVT_MATCH_211920 = 80000063;
constexpr uint32_t EVT_USER_STATE = 80000064;
constexpr uint32_t EVT_USER_READY = 80000065;
constexpr uint32_t EVT_MATCH_214100 = 80000066;
constexpr uint32_t EVT_MATCH_214101 = 80000067;
constexpr uint32_t EVT_MATCH_214102 = 80000068;
constexpr uint32_t EVT_MATCH_214103 = 80000069;
constexpr uint32_t EVT_ERROR_TEXT = 80000070;
constexpr uint32_t EVT_MATCH_214110 = 80000071;

// Turns every notification the game server pushes into a call of its
// handler: the framework level of the chain (game, family, framework). Each
// handler checks the payload against its layout before reading it and answers
// false when it does not fit; Dispatch then logs the id and size and drops the
// notification, having changed nothing. Runs on the UI thread.
class CGameNotifySink {
public:
    virtual ~CGameNotifySink() = default;

    // The handler's answer; true for an id no level handles.
    virtual bool Dispatch(uint32_t notificationId, const uint8_t* data, uint32_t size);
    virtual void RecordNotify(uint32_t notificationId, const uint8_t* data, uint32_t size);
    const NotifyRecord& GetLastNotify() const { return last_; }
    void SetApp(IGameApp* app) { app_ = app; }
    // On while a replay plays recorded notifications through the sink: the
    // effects that belong to a live table are left out (nothing goes to the
    // hall, to the server or to a web link).
    void SetPlayback(bool on) { playback_ = on; }
    bool IsPlayback() const { return playback_; }

    using Payload = PayloadReader;

    virtual bool OnPlayerCalled(const Payload& data);
    virtual bool OnSubSystemText(const Payload& data);
    virtual bool On201210(const Payload& data);
    virtual bool OnPlayerFields(const Payload& data);
    virtual bool OnQuitGame(const Payload& data);
    virtual bool OnExitRequest(const Payload& data);
    virtual bool OnExitReply(const Payload& data);
    virtual bool OnHallRelay(const Payload& data);
    virtual bool OnLookerOnLeft(const Payload& data);
    virtual bool OnEndSeatEmpty(const Payload& data);
    virtual bool OnEndNoSilver(const Payload& data);
    virtual bool OnEndNoScore(const Payload& data);
    virtual bool OnEndScoreLimit(const Payload& data);
    virtual bool OnEndPlayerRounds(const Payload& data);
    virtual bool OnEndTableRounds(const Payload& data);
    virtual bool OnEndClosedHours(const Payload& data);
    virtual bool OnTimedText(const Payload& data);
    virtual bool On211200(const Payload& data);
    virtual bool OnResultPrompt(const Payload& data);
    virtual bool OnIdleRoundsWarning(const Payload& data);
    virtual bool On211900(const Payload& data);
    virtual bool On211910(const Payload& data);
    virtual bool On211920(const Payload& data);
    virtual bool OnPlayerArrived(const Payload& data);
    virtual bool OnPlayerLeft(const Payload& data);
    virtual bool OnPlayerRefresh(const Payload& data);
    // The bytes after the player records of 211028 (nothing at this level).
    virtual bool OnPlayerRefreshTail(const Payload& tail);
    virtual bool OnRoundInfo(const Payload& data);
    virtual bool OnTableList(const Payload& data);
    virtual bool OnServerMessageBox(const Payload& data);
    virtual bool OnMatchStarted(const Payload& data);
    virtual bool OnTablesLeft(const Payload& data);
    virtual bool On211241(const Payload& data);
    virtual bool OnMatchEnded(const Payload& data);
    virtual bool On211191(const Payload& data);
    virtual bool OnEliminationFull(const Payload& data);
    virtual bool OnRoundTimeout(const Payload& data);
    virtual bool OnMatchCancelled(const Payload& data);
    virtual bool On211202(const Payload& data);
    virtual bool OnSignUpOk(const Payload& data);
    virtual bool OnWithdrawOk(const Payload& data);
    virtual bool OnSignUpFailed(const Payload& data);
    virtual bool OnWithdrawFailed(const Payload& data);
    virtual bool On211242(const Payload& data);
    virtual bool OnSystemBoardText(const Payload& data);
    virtual bool On211510(const Payload& data);
    virtual bool On211600(const Payload& data);
    virtual bool On211601(const Payload& data);
    virtual bool On211930(const Payload& data);
    virtual bool On211931(const Payload& data);
    virtual bool On211700(const Payload& data);
    virtual bool On211430(const Payload& data);
    virtual bool On211440(const Payload& data);
    virtual bool On214100(const Payload& data);
    virtual bool On214101(const Payload& data);
    virtual bool On214102(const Payload& data);
    virtual bool On214103(const Payload& data);
    virtual bool OnErrorText(const Payload& data);
    virtual bool On214110(const Payload& data);

protected:
    IGameApp* GetApp() const { return app_; }
    void SetLastNotify(const NotifyRecord& record) { last_ = record; }
    // Logs a notification whose payload does not fit its layout.
    static void LogUnfit(uint32_t notificationId, uint32_t size);

private:
    // Event to MainGame and then SubSystem (or the reverse) with the data.
    void SendDataEvent(uint32_t eventId, const Payload& data, bool mainGameFirst = true);
    // param1 the data, param2 its size.
    void SendDataEvent(IEventTarget* target, uint32_t eventId, const Payload& data);
    void SendEvent(IEventTarget* target, uint32_t eventId, uintptr_t param1, uintptr_t param2);
    void ShowQuitBox(const std::string& text, int seconds, uint32_t style = 1, const std::string& face = {});
    bool ShowUserQuitBox(const Payload& data, const char* format);
    bool ShowFailureBoard(const Payload& data, const char* fallback);

    IGameApp* app_ = nullptr;
    NotifyRecord last_;
    bool playback_ = false;
};

} // namespace net
