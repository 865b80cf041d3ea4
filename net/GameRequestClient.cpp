/*
 * Opens the connection to the game server, directly or through a proxy, and sends requests over it
 * one at a time, turning reply codes into text for the player. Proxy settings have to be loaded
 * before connecting, because the connect step reads them to choose its path. Either path ends in
 * the same inherited channel, which the send step then checks for a live connection. While a
 * caller waits, a worker can run the send so that a hook gets its turns. Three separate code
 * tables supply the texts, as the same code can read differently by context.
 */
#include "net/GameRequestClient.h"

#include <chrono>

#include "net/ChannelKeyTable.h"
#include "net/GameNotifySink.h"
#include "net/GameAppServices.h"
#include "net/AesCipher.h"
#include "platform/Cursor.h"
#include "platform/IniFile.h"
#include "platform/MonotonicClock.h"

namespace net {
namespace {

// The wait cursor from construction to destruction.
class WaitCursor {
public:
    // SetCursor returns the cursor it replaces, which the destructor puts back, so every early
    // return in the functions below restores it.
    WaitCursor() : previous_(platform::SetCursor(platform::LoadCursor(nullptr, platform::IDC_WAIT))) {}
    ~WaitCursor() { platform::SetCursor(previous_); }

private:
    platform::HCURSOR previous_;
};

// The limit counts bytes, not characters; a shorter or empty text comes back whole.
std::string CutField(const std::string& text) {
    return text.substr(0, CGameRequestClient::kTextFieldMax);
}

struct CodeText {
    uint32_t code;
    const char* text;
};

// Returns null for an unknown code, leaving each caller to choose between a fallback and keeping
// its old text.
const char* FindText(const CodeText* table, size_t count, uint32_t code) {
    for (size_t i = 0; i < count; ++i) {
        if (table[i].code == code) return table[i].text;
    }
    return nullptr;
}

constexpr CodeText kErrorTexts[] = {
    {1000, "对象不存在。"},
    {1001, "对象已存在。"},
    {1010, "请求处理失败。"},
    {10000, "不支持的请求。"},
    {210008, "用户认证失败。"},
    {210010, "游戏还没有准备好,请稍候再旁观。"},
    {210020, "没有空余的旁观位置。"},
    {210060, "进入游戏失败，请重新开始。"},
    {210070, "进入游戏失败，请重新开始。"},
    {210078, "进入游戏失败，请重新开始。"},
    {210535, "进入游戏失败，请重新开始。"},
};

// Kept apart from the common table because texts differ: 60023 asks for a new hall login here but
// reports a lost connection there.
constexpr CodeText kHallErrorTexts[] = {
    {60017, "该功能暂不支持。"},
    {60019, "非常抱歉，系统正在维护中，请稍候再操作。"},
    {60023, "请求失败，请您重新登录大厅进行身份验证。"},
    {60027, "请求失败，请您重新登录大厅进行身份验证。"},
    {60038, "密码位数不正确。"},
    {60039, "请先登录游戏大厅。"},
    {60040, "对不起，此房间已关闭，请到别的房间。"},
    {60050, "该房间暂时关闭，请换一个房间。"},
    {60078, "房间未开放。"},
    {60087, "服务器繁忙！"},
    {60101, "帐户已被禁用，请与管理员联系。"},
};

constexpr CodeText kCommonErrorTexts[] = {
    {1000, "对象不存在。"},
    {1001, "对象已存在。"},
    {1010, "请求处理失败。"},
    {1011, "无效的参数。"},
    {1020, "密码错误。"},
    {10000, "不支持的请求。"},
    {60017, "该功能暂不支持。"},
    {60019, "非常抱歉，系统正在维护中，请稍候再操作。"},
    {60021, "密码太简单，容易被盗号，请换一个密码。"},
    {60023, "与服务器连接已经断开。"},
    {60027, "请求失败，请您重新登录大厅进行身份验证。"},
    {60035, "没有许可！"},
    {60038, "密码位数不正确。"},
    {60039, "请先登录游戏大厅。"},
    {60040, "对不起，此房间已关闭，请到别的房间。"},
    {60043, "用户名位数不正确。"},
    {60050, "该房间暂时关闭，请换一个房间。"},
    {60060, "身份证号码无效，请准确输入您本人的身份证号码。"},
    {60061, "真实姓名无效，请准确输入您本人的真实姓名。"},
    {60078, "房间未开放。"},
    {60087, "服务器繁忙！"},
    {60101, "帐户已被禁用，请与管理员联系。"},
};

} // namespace

CGameRequestClient::CGameRequestClient() : CGameChannel(nullptr, 0, 0, 0) {
    proxySocket_.CancelWith(&GivingUp());  // a quit ends a tunnel being built too
}

CGameRequestClient::~CGameRequestClient() {
    proxySocket_.Close();
    Close();
}

// A missing Need key gives 0, so the connection is direct; a missing port or type falls back to
// 1080 and SOCKS5.
void CGameRequestClient::LoadProxySettings(const std::string& iniPath) {
    platform::IniFile ini(iniPath);
    proxy_.need = ini.GetInt("PROXY", "Need", 0);
    proxy_.port = ini.GetInt("PROXY", "Port", 1080);
    proxy_.type = ini.GetInt("PROXY", "Sock", PROXY_SOCKS5);
    proxy_.host = CutField(ini.GetString("PROXY", "Host", ""));
    proxy_.user = CutField(ini.GetString("PROXY", "User", ""));
    proxy_.password = CutField(ini.GetString("PROXY", "pwd", ""));
}

void CGameRequestClient::InitCodec() {
    SelectKeySlot(CChannelKeyTable::kGameSlot, CODEC_FLAG_AES, 0);
}

void CGameRequestClient::Disconnect() {
    proxySocket_.Close();
    Close();
}

// Returns 1 or 0. Only a failed tunnel sets proxyFailed, and nothing here clears it, so the caller
// must start it at 0.
int CGameRequestClient::ConnectServer(const std::string& name, const std::string& host, int port,
                                      int* proxyFailed) {
    WaitCursor cursor;
    // Any earlier connection ends first, even if the new attempt then fails.
    Close();
    const char* greeting = GetGreetingText();
    // One byte more than the reported greeting length is passed on, on both paths.
    int greetingLength = GetGreetingLength() + 1;
    bool connected;
    if (proxy_.need == 0) {
        connected = Connect(host, port, kConnectTimeoutSec, nullptr, notifyThread_, false, greeting,
                            greetingLength, kGreetingTimeoutMs);
    } else {
        if (!proxySocket_.ConnectWithTimeout(host, port, proxy_.type, proxy_.host, proxy_.port,
                                             proxy_.user, proxy_.password, kConnectTimeoutSec)) {
            if (proxyFailed) *proxyFailed = 1;
            return 0;
        }
        // Detach hands the finished tunnel's socket to the channel, which uses it from here on in
        // place of proxySocket_.
        connected = Attach(proxySocket_.Detach(), nullptr, notifyThread_, false, greeting,
                           greetingLength, kGreetingTimeoutMs, {}, 0);
    }
    // Name, host and port change only on success, so after a failure they still describe the last
    // server reached.
    if (connected) {
        serverPort_ = port;
        connectionName_ = CutField(name);
        serverHost_ = CutField(host);
    }
    return connected ? 1 : 0;
}

// The send callback refers to locals of SendAndWait, so the worker must not return while that
// callback is still running.
bool CGameRequestClient::RunSliced(const std::function<bool()>& send, bool wait) {
    if (!wait || !waitHook_) return send();
    return waitWorker_.Run(send, std::chrono::milliseconds(kWaitSliceMs), waitHook_);
}

// A result of 1 means a reply was taken, not that the server agreed: a reply of 1010 still returns
// 1, with its text filled in, so callers must check replyCode too.
int CGameRequestClient::SendAndWait(std::string& text, uint32_t requestId, const void* data,
                                    int32_t length, uint32_t& replyCode,
                                    std::vector<uint8_t>* reply, bool wait) {
    WaitCursor cursor;
    // Cleared before the early exits, so a failed request never leaves bytes of an older reply.
    if (reply) reply->clear();
    // A recorded game being played back is history: whatever its handlers would ask the server
    // must not reach the live table.
    if (app_ && app_->GetNotifySink() && app_->GetNotifySink()->IsPlayback()) {
        replyCode = RSP_NOT_PROCESSED;
        text = "录像播放中，不能发送请求。";
        return 0;
    }
    if (!IsConnected()) {
        replyCode = RSP_NOT_CONNECTED;
        text = "与服务器连接断开。";
        return 0;
    }
    SocketNotifyHeader header;
    header.socket = GetSocketHandle();
    header.replyWanted = wait ? 1 : 0;
    SocketNotifyBody body;
    body.messageHeader[1] = requestId;
    body.length = length;
    body.data = static_cast<uint8_t*>(const_cast<void*>(data));
    SocketNotifyBody answer;
    bool timedOut = false;
    // The timeout table is in seconds; the 15 for REQ_CHECK_VERSION becomes 15000 here.
    int timeoutMs = GetRequestTimeout(requestId) * 1000;
    uint32_t start = platform::GetTickCount();

    bool sent = RunSliced([&] { return SendRequest(header, body, &answer, &timedOut, timeoutMs, 0, 0, true); },
                          wait);
    if (!sent) {
        // The answer is released on the failure path as well as after a reply.
        FreeMessageBody(&answer);
        if (timedOut) {
            replyCode = RSP_TIMEOUT;
            text = "请求处理超时。";
        } else {
            text = "请求发送失败。";
        }
        return 0;
    }
    if (wait) RecordReplyTime(platform::GetTickCount() - start);
    replyCode = answer.MessageId();
    std::vector<uint8_t> bytes;
    // The bytes are copied before the answer is freed; the length is signed, so zero and negative
    // values give an empty reply.
    if (answer.data && answer.length > 0) bytes.assign(answer.data, answer.data + answer.length);
    FreeMessageBody(&answer);
    // Here the payload is itself the message, so it is shown as sent, the code tables are skipped
    // and the call counts as failed.
    if (replyCode == RSP_ERROR_TEXT) {
        text = PayloadReader(bytes.data(), bytes.size()).Text(0);
        return 0;
    }
    GetErrorText(text, replyCode);
    if (reply) *reply = std::move(bytes);
    return 1;
}

int CGameRequestClient::GetRequestTimeout(uint32_t requestId) const {
    switch (requestId) {
    case REQ_ENTER_GAME:
    case REQ_ENTER_MATCH:
    case REQ_SUBSIDY_CLAIM:
    case REQ_SUBSIDY_CLAIM_EX:
    case REQ_SUBSIDY_CONFIG:
        return 30;
    case REQ_CHECK_VERSION:
        return 15;
    case REQ_LEAVE_CHECK:
        return 5;
    default:
        return 10;
    }
}

// An unlisted code leaves text as it was: 1011 is only in the common table, so the caller's text
// survives here.
void CGameRequestClient::GetErrorText(std::string& text, uint32_t code) const {
    if (const char* found = FindText(kErrorTexts, std::size(kErrorTexts), code)) text = found;
}

// Unlike the other two lookups, this one always replaces text, using a general failure message for
// unlisted codes.
void CGameRequestClient::GetHallErrorText(std::string& text, uint32_t code) const {
    const char* found = FindText(kHallErrorTexts, std::size(kHallErrorTexts), code);
    text = found ? found : "操作失败！";
}

void CGameRequestClient::GetCommonErrorText(std::string& text, uint32_t code) const {
    if (const char* found = FindText(kCommonErrorTexts, std::size(kCommonErrorTexts), code)) text = found;
}

} // namespace net
