// The typed requests of the framework client: each builds its payload from the
// application's state, sends it and interprets the reply.
#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "net/GameAppServices.h"
#include "net/GameNotifySink.h"
#include "net/GameRequestClient.h"
#include "net/PklLog.h"
#include "platform/MonotonicClock.h"

namespace net {
namespace {

// The leave check has its own success code: RequestLeaveCheck accepts this one and treats
// RSP_SUCCESS like a refusal.
constexpr uint32_t RSP_LEAVE_CHECK_OK = 210030;
// These three codes are the accepted answers to REQ_ENTER_GAME. Each one selects its own store and
// its own application handler in RequestEnterGame.
constexpr uint32_t RSP_ENTER_START = 210200;
constexpr uint32_t RSP_ENTER_PLAYERS = 210210;
constexpr uint32_t RSP_ENTER_TABLE = 210220;
constexpr uint32_t RSP_LEAVE_WAIT_SECONDS = 210085;
constexpr uint32_t RSP_LEAVE_KEEP_PLAYING = 210086;
// Shared by entering and leaving with opposite return values: RequestEnterGame returns 0 on it,
// RequestLeaveGame returns 1.
constexpr uint32_t RSP_RESULT_PENDING = 210087;
constexpr uint32_t RSP_MATCH_SHOW_AND_QUIT = 210530;
constexpr uint32_t RSP_SILVER_TOO_LOW = 210541;
constexpr uint32_t RSP_SILVER_TOO_HIGH = 210542;
constexpr uint32_t RSP_CHANGE_TOO_OFTEN = 210550;
constexpr uint32_t RSP_ABOVE_ROOM_LIMIT = 229604;
constexpr uint32_t RSP_BELOW_ROOM_LIMIT = 229603;
constexpr uint32_t RSP_GAME_PLAYING = 229601;
constexpr uint32_t RSP_GAME_READY = 229600;
constexpr uint32_t RSP_SILVER_FORBIDDEN = 60042;
constexpr uint32_t RSP_OVER_BALANCE = 60005;
constexpr uint32_t RSP_WRONG_PASSWORD_ANSWER = 1011;
constexpr uint32_t RSP_PASSWORD_LOCKED = 60029;
constexpr uint32_t RSP_GIFT_ROUNDS = 60070;
constexpr uint32_t RSP_GIFT_MINUTES = 60071;
constexpr uint32_t RSP_GIFT_LIMIT = 60092;
constexpr uint32_t RSP_DAILY_LIMIT = 60086;
constexpr uint32_t RSP_MONTHLY_LIMIT = 60095;

// Sizes of the fixed request layouts in bytes. An enter request is this block alone or this block
// followed by the player block, so 108 or 108 + 136 = 244 bytes.
constexpr size_t kEnterBlockBytes = 108;
constexpr size_t kPlayerBlockBytes = 136;
constexpr size_t kEnterMatchBytes = 176;
// Player records start right behind this head, whose word at offset 8 holds their number; record n
// begins at 60 + n * kServerPlayerBytes.
constexpr size_t kEnterPlayersHeadBytes = 60;
constexpr size_t kLeaveBlockBytes = 96;
constexpr size_t kTextBlockBytes = 128;
constexpr size_t kFaultReportBytes = 128;
constexpr size_t kSafeBoxMoveBytes = 112;
constexpr int kVersionWords = 7;

// Copies the shorter of the two lengths. A 20-byte reply changes only the first 20 bytes of a
// 100-byte record and the rest keeps its earlier content; the tail of a reply longer than the
// record is dropped.
void CopyInto(std::span<uint8_t> record, const std::vector<uint8_t>& data) {
    // An empty reply has no bytes to copy from (its data pointer may be null).
    const size_t size = std::min(record.size(), data.size());
    if (size > 0) std::memcpy(record.data(), data.data(), size);
}

// Copies the first `count` words of the reply (as far as it reaches) into `words`.
void CopyWords(uint32_t* words, size_t count, const std::vector<uint8_t>& data) {
    // Only whole words are taken: a 10-byte reply yields two words, because the third would need
    // 12 bytes. The remaining elements are left untouched, so a caller that reads them all has to
    // initialise the array first.
    PayloadReader reader(data.data(), data.size());
    for (size_t i = 0; i < count && reader.Has(4 * i + 4); ++i) words[i] = reader.Word(4 * i);
}

// Only writes the log line. The caller still has to choose the failure text and the return value.
void LogUnfitReply(uint32_t requestId, uint32_t code, size_t size) {
    LogPrintf("reply %u to request %u does not fit its layout (%zu bytes), dropped", code, requestId, size);
}

} // namespace

// The failure text and reply code end in locals, so callers learn only whether the request went
// out. Nothing the server answers can be seen through this path.
int CGameRequestClient::SendOnly(uint32_t requestId, const RequestRecord& record) {
    std::string text;
    uint32_t code = 0;
    return SendAndWait(text, requestId, record.data(), int32_t(record.size()), code, nullptr, false);
}

// The head goes in before fill runs, so fill must stay clear of the head's bytes; the fills used
// here write from offset 16 on. Without an application nothing is sent and the result is 0.
int CGameRequestClient::SendHeaded(uint32_t requestId, size_t size, const HeadedFill& fill) {
    IGameApp* app = GetApp();
    if (!app) return 0;
    RequestRecord record(size);
    record.PutHead(*app);
    // Calling an empty std::function throws, and requests that consist of the head alone pass
    // none.
    if (fill) fill(record, *app);
    return SendOnly(requestId, record);
}

// A 1 says only that a reply came, even if that reply is a refusal. Callers must test the code
// before they use the data.
int CGameRequestClient::Ask(std::string& text, uint32_t requestId, const RequestRecord& record, uint32_t& code,
                            std::vector<uint8_t>& reply) {
    return SendAndWait(text, requestId, record.data(), int32_t(record.size()), code, &reply, true);
}

int CGameRequestClient::AskHeaded(std::string& text, uint32_t requestId, const IGameApp& app, uint32_t& code,
                                  std::vector<uint8_t>& reply) {
    RequestRecord record(32);
    record.PutHead(app);
    return Ask(text, requestId, record, code, reply);
}

// Gives 1 only for RSP_LEAVE_CHECK_OK. No text reaches the caller, so a refusal and a failed
// exchange look the same.
int CGameRequestClient::RequestLeaveCheck() {
    IGameApp* app = GetApp();
    if (!app) return 0;
    std::string text;
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    if (!AskHeaded(text, REQ_LEAVE_CHECK, *app, code, reply)) return 0;
    // Taken before the code is tested, so a refusal updates the room type word too. A reply
    // shorter than one word leaves it as it was.
    if (reply.size() >= 4) app->SetRoomTypeWord(PayloadReader(reply.data(), reply.size()).Word(0));
    return code == RSP_LEAVE_CHECK_OK ? 1 : 0;
}

int CGameRequestClient::Request201140() {
    IGameApp* app = GetApp();
    if (!app) return 0;
    std::string text;
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    if (!AskHeaded(text, REQ_QUERY_201140, *app, code, reply)) return 0;
    // A success without data counts as a failure, and the table info then keeps its earlier
    // content.
    if (code != RSP_SUCCESS || reply.empty()) return 0;
    CopyInto(app->GetTableInfo(), reply);
    return 1;
}

int CGameRequestClient::RequestCheckVersion(std::string& text, int* serverMajor, int* serverMinor) {
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    // Words 0 and 1 are read: a reply shorter than both counts as no answer,
    // unless the server gave its own reason.
    if (!SendAndWait(text, REQ_CHECK_VERSION, nullptr, 0, code, &reply, true) || reply.size() < 8) {
        // The server's own wording survives only when it came with RSP_ERROR_TEXT and is not
        // empty; otherwise the general "busy" text replaces it.
        if (code != RSP_ERROR_TEXT || text.empty()) text = "服务器繁忙，请稍候再试。";
        return 0;
    }
    // Zeroed because CopyWords leaves the words a short reply does not reach. Only the first two
    // are used, and the length test above guarantees them.
    uint32_t words[kVersionWords] = {};
    CopyWords(words, kVersionWords, reply);
    int major = int32_t(words[0]), minor = int32_t(words[1]);
    IGameApp* app = GetApp();
    // The check also runs without an application and then compares against version 8.1.
    int myMajor = app ? app->GetVersionMajor() : 8;
    int myMinor = app ? app->GetVersionMinor() : 1;
    if (major == myMajor && minor == myMinor) return 1;
    // The major numbers decide first; the minor ones count only when the majors are equal. Server
    // 9.0 against own 8.5 is therefore newer, although its minor is lower.
    if (major > myMajor) {
        text = "您的游戏程序太旧了,必须下载新的程序才能玩游戏。";
        if (serverMajor) *serverMajor = major;
    } else if (major < myMajor) {
        text = "服务正在更新中，请稍候再试。";
    } else if (minor > myMinor) {
        text = "您的游戏程序需要更新。";
        if (serverMinor) *serverMinor = minor;
    } else {
        text = "服务正在更新中，请稍候再试。";
    }
    return 0;
}

const uint8_t* CGameRequestClient::MyUserRecord() const {
    IGameApp* app = GetApp();
    return app ? app->FindUser(app->GetMyUserId()) : nullptr;
}

// Where the seat's words stand in an enter request; both kinds open with the
// player's first eight bytes and the game.
struct EnterSeatLayout {
    // Byte offsets into the request block. The callers fill this struct by position, so changing
    // the order of the members would silently move fields in the messages.
    size_t room, table, chair, machineId, lookerOn;
};

// The player's record is looked up before the first write, so a null result leaves the block as it
// was. A non-null result also tells the caller that the application exists.
IGameApp* CGameRequestClient::PutEnterSeat(RequestRecord& block, const EnterSeatLayout& at) {
    const uint8_t* me = MyUserRecord();
    if (!me) return nullptr;
    IGameApp* app = GetApp();
    // The first word of these eight bytes is what RequestEnterGame and RequestEnterMatch later
    // test for zero.
    block.PutBytes(0, me, 8);
    block.PutWord(8, app->GetGameId());
    block.PutWord(at.room, app->GetRoomId());
    block.PutWord(at.table, app->GetTableNo());
    block.PutInt(at.chair, app->GetMyChair());
    block.PutMachineId(at.machineId, *app);
    block.PutWord(at.lookerOn, app->IsLookerOn() ? 1 : 0);
    return app;
}

bool CGameRequestClient::FillEnterRequest(RequestRecord& block) {
    // Room at 12, table at 16, chair at 20, machine id at 24 and the looker-on flag at 56. The
    // words at 72 and 88 belong to this kind of enter request alone.
    IGameApp* app = PutEnterSeat(block, {12, 16, 20, 24, 56});
    if (!app) return false;
    block.PutWord(72, app->IsQuickCatchOn() ? 1 : 0);
    block.PutWord(88, app->GetRoomWord33C());
    return true;
}

// Builds the player block that follows the enter block when the room has option 40. The
// application converts its full record into the compact form in a zeroed buffer, so bytes it does
// not fill go out as zero.
bool CGameRequestClient::PrepareEnterRequest(RequestRecord& player) {
    const uint8_t* me = MyUserRecord();
    if (!me) return false;
    IGameApp* app = GetApp();
    uint8_t compact[kCompactPlayerBytes] = {};
    app->CopyUserRecordOut(me, compact);
    player.PutBytes(0, compact, sizeof compact);
    return true;
}

bool CGameRequestClient::FillEnterRequestEx(RequestRecord& block) {
    // Each offset is four higher than in FillEnterRequest, because the match word takes offset 12
    // behind the game id.
    IGameApp* app = PutEnterSeat(block, {16, 20, 24, 28, 60});
    if (!app) return false;
    block.PutWord(12, app->GetMatchWord1());
    block.PutWord(64, app->GetRoomWord334());
    block.PutWord(68, app->GetRoomWord33C());
    return true;
}

// Goes to the start data, while the two other enter replies are stored in the table info.
void CGameRequestClient::StoreEnterData(const std::vector<uint8_t>& reply) {
    if (IGameApp* app = GetApp()) CopyInto(app->GetStartData(), reply);
}

// Must run only after RequestEnterGame has checked the reply's length, since the record count
// below comes from the server and sets where the table info begins.
void CGameRequestClient::StoreEnterReply(const std::vector<uint8_t>& reply) {
    IGameApp* app = GetApp();
    if (!app) return;
    if (app->IsRoomOption8() && !app->IsLookerOn()) {
        // Checked by RequestEnterGame: a 60-byte head, n records, then the rest.
        size_t records = PayloadReader(reply.data(), reply.size()).Word(8);
        // The application gets the whole reply here, head included, not just the player records.
        app->OnPlayersUpdate(Bytes(reply));
        // With three records the table info starts at 60 + 3 * kServerPlayerBytes. If the records
        // end exactly at the end of the reply, rest is empty and the table info stays as it was. A
        // count too large for the reply would put this start past its end, which the earlier check
        // rules out.
        std::vector<uint8_t> rest(reply.begin() + long(kEnterPlayersHeadBytes + kServerPlayerBytes * records),
                                  reply.end());
        CopyInto(app->GetTableInfo(), rest);
    } else {
        // For lookers-on, and in rooms without option 8, the reply has no player records and is
        // table info from its first byte.
        CopyInto(app->GetTableInfo(), reply);
    }
}

void CGameRequestClient::StoreEnterExtra(const std::vector<uint8_t>& reply) {
    if (IGameApp* app = GetApp()) CopyInto(app->GetTableInfo(), reply);
}

// Builds the request, waits for the answer and, for one of the three accepted codes, stores the
// data before it tells the application, so the handlers already find the new state. Every other
// outcome gives 0.
int CGameRequestClient::RequestEnterGame(std::string& text) {
    IGameApp* app = GetApp();
    RequestRecord block(kEnterBlockBytes);
    RequestRecord player(kPlayerBlockBytes);
    // Passing this test also proves that app is not null, because FillEnterRequest fails without
    // one; the code below relies on that. A player record whose first word is zero is refused
    // before anything is sent.
    if (!FillEnterRequest(block) || PayloadReader(block.data(), block.size()).Word(0) == 0) {
        text = "对象不存在。";
        return 0;
    }
    // The result can be ignored: it fails only without the player's own record, which
    // FillEnterRequest has just found.
    PrepareEnterRequest(player);
    RequestRecord payload(kEnterBlockBytes + kPlayerBlockBytes);
    payload.PutBytes(0, block.data(), block.size());
    payload.PutBytes(kEnterBlockBytes, player.data(), player.size());
    // The payload is built in full either way, and the length decides what goes out: 244 bytes
    // with option 40, otherwise only the first 108.
    int32_t length = int32_t(app->IsRoomOption40() ? payload.size() : kEnterBlockBytes);
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    if (!SendAndWait(text, REQ_ENTER_GAME, payload.data(), length, code, &reply, true)) {
        // Replaces whatever text the exchange produced, so each failed exchange reads the same to
        // the player.
        text = "服务器未回应登入请求!";
        return 0;
    }
    switch (code) {
    case RSP_ENTER_START:
        app->SetWord118(0);
        StoreEnterData(reply);
        app->OnEnterReplyStart(Bytes(reply));
        return 1;
    case RSP_ENTER_PLAYERS:
        if (app->IsRoomOption8() && !app->IsLookerOn()) {
            PayloadReader reader(reply.data(), reply.size());
            // The head must be complete before its count at offset 8 is read, and that many
            // records must then fit behind it. StoreEnterReply cuts the reply by this count
            // without checking again. The test has the same condition as the split there, and the
            // two must stay alike.
            if (!reader.Has(kEnterPlayersHeadBytes) ||
                !reader.HasItems(kEnterPlayersHeadBytes, reader.Word(8), kServerPlayerBytes)) {
                LogUnfitReply(REQ_ENTER_GAME, code, reply.size());
                text = "请求处理失败。";
                return 0;
            }
        }
        // Ends up 1 only for a seated player who gets this reply; lookers-on and the two other
        // accepted replies set 0.
        app->SetWord118(app->IsLookerOn() ? 0 : 1);
        StoreEnterReply(reply);
        app->OnEnterReplyPlayers(Bytes(reply));
        return 1;
    case RSP_ENTER_TABLE:
        app->SetWord118(0);
        StoreEnterExtra(reply);
        app->OnEnterReplyTable(Bytes(reply));
        return 1;
    case RSP_RESULT_PENDING:
        text = "进入游戏失败，请等待本局结果提交。";
        return 0;
    default:
        return 0;
    }
}

// A 1 means that the reply was passed to the application, not that the player is in the match:
// late, rejected and finished matches also return 1. Only an unlisted code or a failed request
// gives 0.
int CGameRequestClient::RequestEnterMatch(std::string& text) {
    IGameApp* app = GetApp();
    RequestRecord block(kEnterMatchBytes);
    if (!FillEnterRequestEx(block) || PayloadReader(block.data(), block.size()).Word(0) == 0) {
        text = "对象不存在。";
        return 0;
    }
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    if (!Ask(text, REQ_ENTER_MATCH, block, code, reply)) {
        text = "服务器未回应登入请求!";
        return 0;
    }
    // Maps each reply code to the handler that receives the raw reply. A new reply of this form
    // needs only another row.
    static constexpr struct {
        uint32_t code;
        void (IGameApp::*handler)(Bytes);
    } kMatchReplies[] = {
        {210500, &IGameApp::OnMatchEntered},
        {210521, &IGameApp::OnMatchNoSignUp},
        {210531, &IGameApp::OnMatchWashout},
        {210534, &IGameApp::OnMatchEnd},
        {210540, &IGameApp::OnMatchLate},
        {210533, &IGameApp::OnMatchStarted},
        {210536, &IGameApp::OnMatchSystemCancel},
        {210537, &IGameApp::OnMatchSelfCancel},
        {210538, &IGameApp::OnMatchWaitSignUpCheck},
        {210539, &IGameApp::OnMatchSystemRejected},
    };
    // Kept out of the table because its handler takes a text instead of the reply's bytes.
    if (code == RSP_MATCH_SHOW_AND_QUIT) {
        app->ShowTextAndQuit(PayloadReader(reply.data(), reply.size()).Text(0));
        return 1;
    }
    for (const auto& entry : kMatchReplies) {
        if (entry.code == code) {
            (app->*entry.handler)(Bytes(reply));
            return 1;
        }
    }
    return 0;
}

// Shared by Request201165 and Request201302. Only RSP_SUCCESS gives 1; the two silver refusals
// leave the explanation to the application's handlers, which receive the reply's data.
int CGameRequestClient::StartCheck(std::string& text, uint32_t requestId) {
    IGameApp* app = GetApp();
    if (!app) return 0;
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    if (!AskHeaded(text, requestId, *app, code, reply)) return 0;
    switch (code) {
    case RSP_SILVER_TOO_LOW:
        app->OnSilverTooLow(Bytes(reply));
        return 0;
    case RSP_SILVER_TOO_HIGH:
        app->OnSilverTooHigh(Bytes(reply));
        return 0;
    case RSP_SUCCESS:
        // Runs before this function returns, so the pending action has already been carried out
        // when the caller sees the 1. Without a main view the check still succeeds.
        if (IMahjongTableView* view = app->GetMainGame()) view->RunPendingAction();
        return 1;
    default:
        // Overwrites any text from the exchange, whatever the code was.
        text = START_REFUSED_TEXT;
        return 0;
    }
}

int CGameRequestClient::Request201165(std::string& text) { return StartCheck(text, REQ_QUERY_201165); }

int CGameRequestClient::Request201302(std::string& text) {
    text.clear();
    IGameApp* app = GetApp();
    // The check is sent only for a seated player in a room with both option 2 and option 80.
    // Otherwise the result is 0 with an empty text.
    if (!app || app->IsLookerOn() || !app->IsRoomOption2() || !app->IsRoomOption80()) return 0;
    return StartCheck(text, REQ_QUERY_201302);
}

// The layout has no table head; user, game, room, table and chair are written one by one instead.
// A negative kind is refused before anything is sent and leaves the caller's text alone.
int CGameRequestClient::RequestSilverReward(std::string& text, int32_t kind) {
    IGameApp* app = GetApp();
    if (!app || kind < 0) return 0;
    RequestRecord record(192);
    record.PutWord(0, app->GetMyUserId());
    record.PutWord(4, app->GetGameId());
    record.PutWord(8, app->GetRoomId());
    record.PutWord(12, app->GetTableNo());
    record.PutInt(16, app->GetMyChair());
    record.PutInt(20, kind);
    record.PutMachineId(28, *app);
    text.clear();
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    if (!Ask(text, REQ_SILVER_REWARD, record, code, reply)) return 0;
    PayloadReader reader(reply.data(), reply.size());
    switch (code) {
    case RSP_SUCCESS:
        return 1;
    case RSP_NOT_PROCESSED:
        text = "请求处理失败。";
        break;
    case RSP_ABOVE_ROOM_LIMIT:
        // The reply's first word is the limit shown to the player.
        text = FormatText("高于房间最高银子限制【%d两】。", reader.Int(0));
        break;
    case RSP_SILVER_FORBIDDEN:
        text = FormatText("系统禁止在【%s】里存放银子。", app->GetWindowTitle().c_str());
        break;
    default:
        GetCommonErrorText(text, code);
        break;
    }
    return 0;
}

// Does not wait for a reply: 1 means only that the request went out, and a refusal by the server
// cannot be seen here.
int CGameRequestClient::RequestStartGame(std::string& text) {
    text.clear();
    return SendHeaded(REQ_START_GAME, 32);
}

int CGameRequestClient::Request201161(std::string&) { return SendHeaded(REQ_QUERY_201161, 32); }

namespace {

// Used for quitting a table and for leaving the game. The first words name the user who is to go
// and that user's chair; the words at 24 and 28 name the local player who sends the request.
RequestRecord LeaveBlock(const IGameApp& app, uint32_t userId, int32_t chair) {
    RequestRecord record(kLeaveBlockBytes);
    record.PutWord(0, userId);
    record.PutWord(4, app.GetRoomId());
    record.PutWord(8, app.GetTableNo());
    record.PutInt(12, chair);
    // 1 when the request concerns somebody else: with own id 500, a userId of 700 gives 1 and 500
    // gives 0.
    record.PutWord(16, userId != app.GetMyUserId() ? 1 : 0);
    record.PutWord(20, app.GetTableNo());
    record.PutInt(24, app.GetMyChair());
    record.PutWord(28, app.GetMyUserId());
    record.PutMachineId(32, app);
    return record;
}

} // namespace

int CGameRequestClient::RequestQuitTable(uint32_t userId, int32_t chair) {
    IGameApp* app = GetApp();
    if (!app) return 0;
    return SendOnly(REQ_QUIT_TABLE, LeaveBlock(*app, userId, chair));
}

// The result reads differently from the other requests: 1 means that the server holds the player
// back and text says why. A 0 covers every other reply code as well as a missing application or a
// failed exchange.
int CGameRequestClient::RequestLeaveGame(std::string& text, uint32_t userId, int32_t chair) {
    text.clear();
    IGameApp* app = GetApp();
    if (!app) return 0;
    RequestRecord record = LeaveBlock(*app, userId, chair);
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    if (!Ask(text, REQ_LEAVE_GAME, record, code, reply)) return 0;
    switch (code) {
    case RSP_LEAVE_KEEP_PLAYING:
        text = "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)";
        return 1;
    case RSP_LEAVE_WAIT_SECONDS:
        // The first word of the reply is the number of seconds still to wait.
        text = FormatText("系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。",
                          PayloadReader(reply.data(), reply.size()).Int(0));
        return 1;
    case RSP_RESULT_PENDING:
        text = "离开游戏失败，请等待本局结果提交。";
        return 1;
    default:
        return 0;
    }
}

int CGameRequestClient::SendTextBlock(uint32_t requestId, const std::string& text) {
    // Capturing the text by reference is fine because SendHeaded runs the fill before it returns.
    // The text field takes 62 bytes from offset 48 and ends at 110, inside the 128-byte record.
    return SendHeaded(requestId, kTextBlockBytes, [&text](RequestRecord& record, const IGameApp& app) {
        record.PutMachineId(16, app);
        record.PutText(48, 62, text);
    });
}

int CGameRequestClient::Request201210(const std::string& text) { return SendTextBlock(REQ_TEXT_201210, text); }

int CGameRequestClient::RequestSendChat(const std::string& text) { return SendTextBlock(REQ_CHAT_SEND, text); }

// Sends the callee's id together with the chair the application currently has for that user.
int CGameRequestClient::RequestCallPlayer(uint32_t calleeUserId) {
    return SendHeaded(REQ_CALL_PLAYER, 40, [calleeUserId](RequestRecord& record, const IGameApp& app) {
        record.PutWord(16, calleeUserId);
        record.PutInt(20, app.GetUserChair(calleeUserId));
    });
}

int CGameRequestClient::Request201180(uint32_t value) {
    return SendHeaded(REQ_QUERY_201180, 36,
                      [value](RequestRecord& record, const IGameApp&) { record.PutWord(16, value); });
}

// The three figures belong together: RequestPulse divides the total by the count and clears all of
// them at once, so they must be updated together.
void CGameRequestClient::RecordReplyTime(uint32_t elapsedMs) {
    replyTimeTotal_ += elapsedMs;
    ++replyTimeCount_;
    if (elapsedMs > replyTimeMax_) replyTimeMax_ = elapsedMs;
}

// Reports the mean and the longest reply time since the last pulse, both capped. Replies of 100,
// 300 and 80000 ms give a mean of 80400 / 3 = 26800 and a maximum cut to 60000.
int CGameRequestClient::RequestPulse() {
    uint32_t mean = 0, maximum = 0;
    // Without a waited reply since the last pulse there is nothing to divide by, and both figures
    // go out as 0.
    if (replyTimeCount_ != 0) {
        mean = std::min(replyTimeTotal_ / replyTimeCount_, kReplyTimeCapMs);
        maximum = std::min(replyTimeMax_, kReplyTimeCapMs);
    }
    // Cleared before the send, so the figures of a pulse that fails to go out are not carried into
    // the next one.
    replyTimeTotal_ = replyTimeCount_ = replyTimeMax_ = 0;
    IGameApp* app = GetApp();
    RequestRecord record(16);
    // The pulse goes out even without an application, with user id 0, unlike the requests that
    // start with the table head.
    record.PutWord(0, app ? app->GetMyUserId() : 0);
    record.PutWord(4, mean);
    record.PutWord(8, maximum);
    return SendOnly(REQ_PULSE, record);
}

int CGameRequestClient::Request201221() {
    IGameApp* app = GetApp();
    if (!app) return 0;
    RequestRecord record(32);
    record.PutWord(0, app->GetMyUserId());
    record.PutWord(4, app->GetMatchWord1());
    record.PutWord(8, app->GetRoomId());
    record.PutWord(12, app->GetRoomWord33C());
    return SendOnly(REQ_QUERY_201221, record) ? 1 : 0;
}

// The notification's bytes are not sent; the report holds only its id and size, with inner id 0.
int CGameRequestClient::ReportNotifyFailure(uint32_t notificationId, const uint8_t*, uint32_t size) {
    return SendFaultReport(notificationId, 0, size);
}

int CGameRequestClient::SendFaultReport(uint32_t notificationId, uint32_t innerId, uint32_t size) {
    IGameApp* app = GetApp();
    if (!app) return 0;
    RequestRecord record(kFaultReportBytes);
    record.PutWord(0, app->GetMyUserId());
    record.PutWord(4, app->GetRoomId());
    record.PutWord(8, app->GetTableNo());
    record.PutWord(12, app->GetTableNo());
    record.PutWord(16, app->IsLookerOn() ? 1 : 0);
    record.PutWord(20, notificationId);
    record.PutWord(24, innerId);
    record.PutWord(28, size);
    record.PutWord(32, platform::GetTickCount());
    // Adds the id, inner id, size and time of the last notification the sink recorded, next to the
    // failed one described above. Without a sink these four words are not written.
    if (const CGameNotifySink* sink = app->GetNotifySink()) {
        const NotifyRecord& last = sink->GetLastNotify();
        record.PutWord(36, last.id);
        record.PutWord(40, last.innerId);
        record.PutWord(44, last.size);
        record.PutWord(48, last.time);
    }
    return SendOnly(REQ_REPORT_NOTIFY_FAULT, record);
}

int CGameRequestClient::Request201230(uint32_t value) {
    IGameApp* app = GetApp();
    if (!app) return 0;
    RequestRecord record(32);
    // Here the room comes before the user, the reverse of the neighbouring layouts.
    record.PutWord(0, app->GetRoomId());
    record.PutWord(4, app->GetMyUserId());
    record.PutWord(8, value);
    return SendOnly(REQ_QUERY_201230, record);
}

// Shared by two requests that differ only in their id. Of the 56 bytes only the first three words
// are filled here.
int CGameRequestClient::SendUserAndGame(uint32_t requestId) {
    IGameApp* app = GetApp();
    if (!app) return 0;
    RequestRecord record(56);
    record.PutWord(0, app->GetMyUserId());
    record.PutWord(4, app->GetGameId());
    record.PutWord(8, app->GetRoomId());
    return SendOnly(requestId, record);
}

int CGameRequestClient::Request201231() { return SendUserAndGame(REQ_QUERY_201231); }

int CGameRequestClient::Request201232() { return SendUserAndGame(REQ_QUERY_201232); }

int CGameRequestClient::RequestExit(const std::string& reason) {
    return SendHeaded(REQ_EXIT_REQUEST, 84, [&reason](RequestRecord& record, const IGameApp&) {
        // The reason takes the 64 bytes from offset 20 and ends exactly at the record's 84 bytes.
        record.PutText(20, 64, reason);
    });
}

int CGameRequestClient::SendTwoWords(uint32_t requestId, uint32_t valueA, uint32_t valueB) {
    return SendHeaded(requestId, 40, [valueA, valueB](RequestRecord& record, const IGameApp&) {
        record.PutWord(16, valueA);
        record.PutWord(20, valueB);
    });
}

int CGameRequestClient::RequestExitReply(uint32_t valueA, uint32_t valueB) {
    return SendTwoWords(REQ_EXIT_ANSWER, valueA, valueB);
}

int CGameRequestClient::RequestWatchPermission(uint32_t valueA, uint32_t valueB) {
    return SendTwoWords(REQ_SEE_CARDS_PERMIT, valueA, valueB);
}

// The name field runs from 28 to 60 and the machine id follows directly. The send's result is not
// handed on, so the 1 returned by the two callers does not say that the request went out.
void CGameRequestClient::SendMatchNameBlock(uint32_t requestId) {
    SendHeaded(requestId, 428, [](RequestRecord& record, const IGameApp& app) {
        record.PutText(28, 32, app.GetUserName(app.GetMyUserId()));
        record.PutMachineId(60, app);
    });
}

int CGameRequestClient::Request214102() {
    SendMatchNameBlock(REQ_MATCH_214102);
    return 1;
}

int CGameRequestClient::Request214104() {
    SendMatchNameBlock(REQ_MATCH_214104);
    return 1;
}

int CGameRequestClient::Request214110(uint32_t value) {
    return SendHeaded(REQ_MATCH_214110, 380, [value](RequestRecord& record, const IGameApp& app) {
        // The name takes 36 bytes from offset 16, so the value follows directly at 52.
        record.PutText(16, 36, app.GetUserName(app.GetMyUserId()));
        record.PutWord(52, value);
    });
}

int CGameRequestClient::RequestChangeTable(std::string& text) {
    text.clear();
    IGameApp* app = GetApp();
    if (!app || app->IsLookerOn()) return 0;
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    if (!AskHeaded(text, REQ_CHANGE_TABLE, *app, code, reply)) return 0;
    if (code == RSP_SUCCESS) return 1;
    if (code == RSP_CHANGE_TOO_OFTEN) {
        // Only this refusal gets a text of its own. The same line, with its formatting tags and
        // line break, goes both to the caller and into the chat.
        text = " <z=kv系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n";
        app->AddChatLine(text);
    }
    return 0;
}

// Dereferences the application without a test, so callers must have checked GetApp() first. The
// balance query and the password query both send this record.
RequestRecord CGameRequestClient::SafeBoxQueryRecord() const {
    const IGameApp& app = *GetApp();
    RequestRecord record(76);
    record.PutWord(0, app.GetMyUserId());
    record.PutWord(4, app.GetGameId());
    record.PutMachineId(12, app);
    return record;
}

int CGameRequestClient::RequestSafeBoxQuery(std::string& text, uint32_t balance[8]) {
    text.clear();
    IGameApp* app = GetApp();
    if (!app || app->IsLookerOn()) return 0;
    RequestRecord record = SafeBoxQueryRecord();
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    if (!Ask(text, REQ_SAFEBOX_QUERY, record, code, reply)) return 0;
    // A success without data is treated like a refusal, since there would be no balance to hand
    // over.
    if (code != RSP_SUCCESS || reply.empty()) {
        GetHallErrorText(text, code);
        return 0;
    }
    // A reply shorter than 32 bytes fills only the leading words; the others keep what the caller
    // put there.
    CopyWords(balance, 8, reply);
    return 1;
}

int CGameRequestClient::RequestSafeBoxPasswordQuery(std::string& text, uint32_t passwordRecord[6],
                                                    uint32_t* replyCode) {
    text.clear();
    IGameApp* app = GetApp();
    if (!app) return 0;
    RequestRecord record = SafeBoxQueryRecord();
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    int sent = Ask(text, REQ_SAFEBOX_PASSWORD_QUERY, record, code, reply);
    // Handed out before the exchange is tested, so the caller gets the code of a failed exchange
    // too. Only the early return without an application leaves it unset.
    if (replyCode) *replyCode = code;
    if (!sent) return 0;
    if (code != RSP_SUCCESS || reply.empty()) {
        GetHallErrorText(text, code);
        return 0;
    }
    CopyWords(passwordRecord, 6, reply);
    return 1;
}

namespace {

// The refusals that moving silver meets in either direction; false for another code.
bool SilverMoveRefusal(uint32_t code, const IGameApp& app, std::string& text) {
    // On false the text is untouched, and the caller falls back to the hall's text for the code.
    switch (code) {
    case RSP_SILVER_FORBIDDEN:
        text = FormatText("系统禁止在【%s】里存放银子。", app.GetWindowTitle().c_str());
        return true;
    case RSP_GAME_PLAYING:
        text = "正在玩的游戏不能划帐。";
        return true;
    case RSP_GAME_READY:
        text = "已经准备的游戏不能划帐。";
        return true;
    default:
        return false;
    }
}

} // namespace

// Common to both directions: kind is 1 for saving and 2 for taking. The application must exist,
// which both callers test first.
RequestRecord CGameRequestClient::SafeBoxMoveRecord(int32_t amount, uint32_t kind) const {
    IGameApp& app = *GetApp();
    RequestRecord record(kSafeBoxMoveBytes);
    record.PutWord(0, app.GetMyUserId());
    record.PutWord(4, app.GetGameId());
    record.PutWord(8, app.GetRoomId());
    record.PutWord(12, app.GetTableNo());
    record.PutInt(16, app.GetMyChair());
    record.PutInt(20, amount);
    record.PutMachineId(48, app);
    // The word at 80 comes from the same offset of the player's own seat record and is not written
    // when there is no such record.
    if (const uint8_t* seat = app.GetSeatRecord(app.GetMyChair())) {
        record.PutWord(80, PayloadReader(seat, kPlayerRecordBytes).Word(80));
    }
    record.PutWord(84, kind);
    return record;
}

// The amount goes in and can come out changed: on RSP_GIFT_LIMIT it is replaced by what the server
// still lets the player move. The result is 0 then, so a caller can offer the new amount in
// another try.
int CGameRequestClient::RequestSafeBoxSave(std::string& text, int32_t* amount, uint32_t* replyCode) {
    text.clear();
    IGameApp* app = GetApp();
    if (!app || !amount || !app->IsSafeBoxRoom()) return 0;
    RequestRecord record = SafeBoxMoveRecord(*amount, 1);
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    int sent = Ask(text, REQ_SAFEBOX_SAVE, record, code, reply);
    if (replyCode) *replyCode = code;
    if (!sent) return 0;
    PayloadReader reader(reply.data(), reply.size());
    switch (code) {
    case RSP_SUCCESS:
        return 1;
    case RSP_OVER_BALANCE:
        text = "您的划帐数额超过现在拥有的金额。";
        break;
    case RSP_BELOW_ROOM_LIMIT:
        text = FormatText("低于房间最低银子限制【%d两】。", reader.Int(0));
        break;
    case RSP_GIFT_ROUNDS:
        text = FormatText("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 局才能转出。", reader.Int(0));
        break;
    case RSP_GIFT_MINUTES:
        text = FormatText("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 分钟才能转出。", reader.Int(0));
        break;
    case RSP_GIFT_LIMIT:
        // Both words are needed for the subtraction. With 5000 in the first and 2000 in the
        // second, *amount becomes 3000 and the text names 3000 as movable and 2000 as the part to
        // keep. A shorter reply leaves *amount alone and gets the hall's text.
        if (!reader.Has(8)) {
            LogUnfitReply(REQ_SAFEBOX_SAVE, code, reply.size());
            GetHallErrorText(text, code);
            break;
        }
        // In 64 bits: any two words the server sends give a difference, kept to what an amount holds.
        *amount = int32_t(std::clamp<int64_t>(int64_t{reader.Int(0)} - reader.Int(4), INT32_MIN, INT32_MAX));
        text = FormatText("很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出%d两。(至少保留%d两)",
                          *amount, reader.Int(4));
        break;
    default:
        // The refusals common to both directions are tried first; the hall's text is used only for
        // a code they do not cover.
        if (!SilverMoveRefusal(code, *app, text)) GetHallErrorText(text, code);
        break;
    }
    return 0;
}

int CGameRequestClient::RequestSafeBoxTake(std::string& text, int32_t amount, int32_t passwordAnswer) {
    text.clear();
    IGameApp* app = GetApp();
    if (!app || !app->IsSafeBoxRoom()) return 0;
    RequestRecord record = SafeBoxMoveRecord(amount, 2);
    // Only taking silver needs the answer; it goes into the word right behind the amount, which
    // SafeBoxMoveRecord leaves unwritten.
    record.PutInt(24, passwordAnswer);
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    if (!Ask(text, REQ_SAFEBOX_TAKE, record, code, reply)) return 0;
    PayloadReader reader(reply.data(), reply.size());
    const std::string title = app->GetWindowTitle();
    switch (code) {
    case RSP_SUCCESS:
        text = "银子已经成功划入您指定的游戏。";
        return 1;
    case RSP_OVER_BALANCE:
        text = "您的保险箱里的银子不够。";
        break;
    case RSP_WRONG_PASSWORD_ANSWER:
        text = "保护密码计算结果错误。";
        break;
    case RSP_ABOVE_ROOM_LIMIT:
        text = FormatText("高于房间最高银子限制【%d两】。", reader.Int(0));
        break;
    case RSP_PASSWORD_LOCKED:
        text = "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。";
        break;
    case RSP_DAILY_LIMIT: {
        // The amount already moved comes first and the limit second. A limit of 1000 with 400
        // taken leaves 600; with 1000 taken, left is 0 and the player is told to wait until
        // tomorrow.
        int32_t taken = reader.Int(0), limit = reader.Int(4);
        const int64_t left = int64_t{limit} - taken;  // 64 bits: no two words overflow it
        if (!reader.Has(8)) {
            LogUnfitReply(REQ_SAFEBOX_TAKE, code, reply.size());
            GetHallErrorText(text, code);
        } else if (left > 0) {
            // PRId64 supplies the length that a 64-bit argument needs; a plain %d would read it
            // wrongly.
            text = FormatText("系统限定每日划入【%s】不能超过%d两，\r\n今天您最多还可以划入%" PRId64 "两。", title.c_str(),
                              limit, left);
        } else {
            text = FormatText("系统限定每日划入【%s】不能超过%d两，\r\n今天您已经超限，到明天才能划银。", title.c_str(),
                              limit);
        }
        break;
    }
    case RSP_MONTHLY_LIMIT: {
        // The monthly figures are 64-bit values, hence the 16 bytes required below. A limit of
        // INT64_MAX with -1 taken would overflow, so left becomes INT64_MAX and the player still
        // sees an amount remaining.
        int64_t taken = reader.Int64(0), limit = reader.Int64(8), left = 0;
        // Words far apart would overflow even 64 bits: such a difference is the largest there is.
        if (__builtin_sub_overflow(limit, taken, &left)) left = limit > taken ? INT64_MAX : INT64_MIN;
        if (!reader.Has(16)) {
            LogUnfitReply(REQ_SAFEBOX_TAKE, code, reply.size());
            GetHallErrorText(text, code);
        } else if (left > 0) {
            text = FormatText("系统限定每月划入游戏总额不能超过%" PRId64 "两，\r\n本月您最多还可以划入%" PRId64 "两。", limit,
                              left);
        } else {
            text = FormatText("系统限定每月划入游戏不能超过%" PRId64 "两，\r\n本月您已经超限，到下个月才能划银。", limit);
        }
        break;
    }
    default:
        if (!SilverMoveRefusal(code, *app, text)) GetHallErrorText(text, code);
        break;
    }
    return 0;
}

int CGameRequestClient::RequestSubsidyConfig(std::string& text, int32_t kind, uint32_t record[31]) {
    // The caller reads the record whatever the answer: it never keeps an
    // earlier configuration.
    std::fill(record, record + 31, 0u);
    IGameApp* app = GetApp();
    if (!app) return 0;
    RequestRecord payload(320);
    payload.PutHead(*app);
    // The kind stands at offset 20, behind the table head; the rest of the 320 bytes is not filled
    // here.
    payload.PutInt(20, kind);
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    if (!Ask(text, REQ_SUBSIDY_CONFIG, payload, code, reply)) return 0;
    if (code != RSP_SUCCESS || reply.empty()) return 0;
    // A full record is 31 * 4 = 124 bytes. After a shorter reply the missing words stay at the
    // zeros written at the start.
    CopyWords(record, 31, reply);
    return 1;
}

// Only seated players can claim, and only with kind 0 or 1. The two public claims differ in
// request id, record size and the machine id.
int CGameRequestClient::ClaimSubsidyCommon(std::string& text, uint32_t requestId, size_t size,
                                           int32_t value, int32_t kind, int32_t* result) {
    IGameApp* app = GetApp();
    if (!app || app->IsLookerOn() || (kind != 0 && kind != 1)) return 0;
    // Set after the argument checks: a call refused by them leaves *result and text as they were,
    // while any later failure leaves *result at 0.
    if (result) *result = 0;
    text.clear();
    RequestRecord record(size);
    record.PutHead(*app);
    // The name takes 36 bytes from offset 16, so value and kind follow directly at 52 and 56.
    record.PutText(16, 36, app->GetUserName(app->GetMyUserId()));
    record.PutInt(52, value);
    record.PutInt(56, kind);
    // Only the extended claim carries the machine id; the plain one goes out without it.
    if (requestId == REQ_SUBSIDY_CLAIM_EX) record.PutMachineId(72, *app);
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    if (!Ask(text, requestId, record, code, reply)) return 0;
    if (code != RSP_SUCCESS) return 0;
    // Read only after a success, from the reply's first word.
    if (result) *result = PayloadReader(reply.data(), reply.size()).Int(0);
    return 1;
}

int CGameRequestClient::ClaimSubsidy(std::string& text, int32_t value, int32_t kind, int32_t* result) {
    return ClaimSubsidyCommon(text, REQ_SUBSIDY_CLAIM, 104, value, kind, result);
}

int CGameRequestClient::ClaimSubsidyEx(std::string& text, int32_t value, int32_t kind, int32_t* result) {
    return ClaimSubsidyCommon(text, REQ_SUBSIDY_CLAIM_EX, 136, value, kind, result);
}

} // namespace net
