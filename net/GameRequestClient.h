#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/GameChannel.h"
#include "net/ProxySocket.h"
#include "net/RequestRecord.h"
#include "net/SlicedWaitWorker.h"

namespace net {

class IGameApp;
struct EnterSeatLayout;

// Reply codes made here (never sent by the server) and the server's shared ones.
constexpr uint32_t RSP_SUCCESS = 10;
constexpr uint32_t RSP_TIMEOUT = 1030;
constexpr uint32_t RSP_NOT_CONNECTED = 1031;
constexpr uint32_t RSP_ERROR_TEXT = 60031;
constexpr uint32_t RSP_NOT_PROCESSED = 10100;
// Why a start check was refused with a code that names no reason of its own:
// the server still plays a hand.
constexpr const char* START_REFUSED_TEXT = "开始游戏失败，请等待本局结果提交。";

// Framework request ids.
constexpr uint32_t REQ_ENTER_GAME = 200110;
constexpr uint32_t REQ_SAFEBOX_QUERY = 200040;
constexpr uint32_t REQ_SAFEBOX_TAKE = 200041;
constexpr uint32_t REQ_SAFEBOX_SAVE = 200042;
constexpr uint32_t REQ_SAFEBOX_PASSWORD_QUERY = 200043;
constexpr uint32_t REQ_CHECK_VERSION = 201001;
constexpr uint32_t REQ_PULSE = 201020;
constexpr uint32_t REQ_QUIT_TABLE = 201120;
constexpr uint32_t REQ_LEAVE_GAME = 201125;
constexpr uint32_t REQ_LEAVE_CHECK = 201130;
constexpr uint32_t REQ_QUERY_201140 = 201140;
constexpr uint32_t REQ_START_GAME = 201160;
constexpr uint32_t REQ_QUERY_201161 = 201161;
constexpr uint32_t REQ_REPORT_NOTIFY_FAULT = 201162;
constexpr uint32_t REQ_QUERY_201165 = 201165;
constexpr uint32_t REQ_QUERY_201180 = 201180;
constexpr uint32_t REQ_CALL_PLAYER = 201200;
constexpr uint32_t REQ_TEXT_201210 = 201210;
constexpr uint32_t REQ_CHAT_SEND = 201211;
constexpr uint32_t REQ_EXIT_REQUEST = 201212;
constexpr uint32_t REQ_EXIT_ANSWER = 201213;
constexpr uint32_t REQ_ENTER_MATCH = 201220;
constexpr uint32_t REQ_QUERY_201221 = 201221;
constexpr uint32_t REQ_QUERY_201230 = 201230;
constexpr uint32_t REQ_QUERY_201231 = 201231;
constexpr uint32_t REQ_QUERY_201232 = 201232;
constexpr uint32_t REQ_CHANGE_TABLE = 201300;
constexpr uint32_t REQ_QUERY_201302 = 201302;
constexpr uint32_t REQ_SILVER_REWARD = 201303;
constexpr uint32_t REQ_SUBSIDY_CLAIM = 214000;
constexpr uint32_t REQ_SUBSIDY_CLAIM_EX = 214001;
constexpr uint32_t REQ_SUBSIDY_CONFIG = 214010;
constexpr uint32_t REQ_MATCH_214102 = 214102;
constexpr uint32_t REQ_MATCH_214104 = 214104;
constexpr uint32_t REQ_MATCH_214110 = 214110;
constexpr uint32_t REQ_SEE_CARDS_PERMIT = 229560;

// The [PROXY] section of the hall's ini.
struct ProxySettings {
    int need = 0;
    int port = 1080;
    int type = PROXY_SOCKS5;
    std::string host;
    std::string user;
    std::string password;
};

// The framework-level client of the game server: the game channel with the
// hall's proxy settings, the codec choice, the connection and its greeting,
// the one blocking exchange every typed request goes through, the reply
// time-outs, reply-time statistics and the texts of the reply codes. All
// requests are sent from the UI thread.
class CGameRequestClient : public CGameChannel {
public:
    static constexpr int kConnectTimeoutSec = 10;
    static constexpr int kAttachTimeoutSec = 5;
    static constexpr int kGreetingTimeoutMs = 10000;
    static constexpr int kTextFieldMax = 31;
    // The UI thread's wait is cut into slices; the wait hook (the wait
    // dialog's repaint) runs between them.
    static constexpr int kWaitSliceMs = 40;
    static constexpr uint32_t kReplyTimeCapMs = 60000;

    CGameRequestClient();
    ~CGameRequestClient() override;

    // Connection.
    virtual void InitCodec();
    virtual void Disconnect();
    // Non-zero on success; *proxyFailed is set to 1 only when the proxy failed.
    virtual int ConnectServer(const std::string& name, const std::string& host, int port,
                              int* proxyFailed);
    virtual std::string GetProxyHost() const { return proxy_.host; }
    virtual void SetNotifyThread(platform::DWORD threadId) { notifyThread_ = threadId; }
    virtual void LoadProxySettings(const std::string& iniPath);
    const ProxySettings& GetProxySettings() const { return proxy_; }

    // One request and, with `wait`, its reply: 1 when the exchange worked (the
    // caller tests the reply code), 0 otherwise with the failure text. The
    // reply's data goes to *reply (may be null).
    virtual int SendAndWait(std::string& text, uint32_t requestId, const void* data, int32_t length,
                            uint32_t& replyCode, std::vector<uint8_t>* reply, bool wait);
    virtual int GetRequestTimeout(uint32_t requestId) const;
    virtual void GetErrorText(std::string& text, uint32_t code) const;
    virtual void GetHallErrorText(std::string& text, uint32_t code) const;
    virtual void GetCommonErrorText(std::string& text, uint32_t code) const;
    virtual IGameApp* GetApp() const { return app_; }
    void SetApp(IGameApp* app) { app_ = app; }
    // Runs between the wait slices of a waited request on the UI thread
    // (the wait dialog's repaint); nothing else runs there meanwhile, in
    // particular no notification is dispatched.
    void SetWaitHook(std::function<void()> hook) { waitHook_ = std::move(hook); }

    // Typed requests.
    virtual int RequestLeaveCheck();
    virtual int Request201140();
    virtual int RequestCheckVersion(std::string& text, int* serverMajor, int* serverMinor);
    virtual int RequestEnterMatch(std::string& text);
    virtual int RequestEnterGame(std::string& text);
    virtual int Request201165(std::string& text);
    virtual int RequestSilverReward(std::string& text, int32_t kind);
    virtual int RequestStartGame(std::string& text);
    virtual int Request201161(std::string& text);
    virtual int RequestQuitTable(uint32_t userId, int32_t chair);
    virtual int RequestLeaveGame(std::string& text, uint32_t userId, int32_t chair);
    virtual int Request201210(const std::string& text);
    virtual int RequestSendChat(const std::string& text);
    virtual int RequestCallPlayer(uint32_t calleeUserId);
    virtual int Request201180(uint32_t value);
    virtual int RequestPulse();
    virtual int Request201221();
    virtual int ReportNotifyFailure(uint32_t notificationId, const uint8_t* data, uint32_t size);
    virtual int Request201230(uint32_t value);
    virtual int Request201231();
    virtual int Request201232();
    virtual int RequestExit(const std::string& reason);
    virtual int RequestExitReply(uint32_t valueA, uint32_t valueB);
    virtual int RequestWatchPermission(uint32_t valueA, uint32_t valueB);
    virtual int Request214102();
    virtual int Request214104();
    virtual int Request214110(uint32_t value);
    virtual int RequestChangeTable(std::string& text);
    virtual int Request201302(std::string& text);
    virtual int RequestSafeBoxQuery(std::string& text, uint32_t balance[8]);
    virtual int RequestSafeBoxSave(std::string& text, int32_t* amount, uint32_t* replyCode);
    virtual int RequestSafeBoxTake(std::string& text, int32_t amount, int32_t passwordAnswer);
    virtual int RequestSafeBoxPasswordQuery(std::string& text, uint32_t record[6], uint32_t* replyCode);
    virtual int RequestSubsidyConfig(std::string& text, int32_t kind, uint32_t record[31]);
    virtual int ClaimSubsidy(std::string& text, int32_t value, int32_t kind, int32_t* result);
    virtual int ClaimSubsidyEx(std::string& text, int32_t value, int32_t kind, int32_t* result);

    // Record builders and reply stores of the enter requests.
    virtual bool PrepareEnterRequest(RequestRecord& player);
    virtual bool FillEnterRequest(RequestRecord& block);
    virtual bool FillEnterRequestEx(RequestRecord& block);
    // The player's own record from the application; null without one.
    const uint8_t* MyUserRecord() const;
    // Writes the player, the game and the seat where the layout puts them;
    // the application, or null (nothing written) without the player's record.
    IGameApp* PutEnterSeat(RequestRecord& block, const EnterSeatLayout& at);
    virtual void StoreEnterData(const std::vector<uint8_t>& reply);
    virtual void StoreEnterReply(const std::vector<uint8_t>& reply);
    virtual void StoreEnterExtra(const std::vector<uint8_t>& reply);

    // Reply-time statistics since the last pulse.
    uint32_t ReplyTimeTotal() const { return replyTimeTotal_; }
    uint32_t ReplyTimeCount() const { return replyTimeCount_; }
    uint32_t ReplyTimeMax() const { return replyTimeMax_; }
    // One waited reply's time, counted toward the next pulse's figures.
    void RecordReplyTime(uint32_t elapsedMs);

    const std::string& ServerHost() const { return serverHost_; }
    int ServerPort() const { return serverPort_; }

protected:
    // The fault report with the given inner id.
    int SendFaultReport(uint32_t notificationId, uint32_t innerId, uint32_t size);
    // A request sent without waiting: 1 when it went out.
    int SendOnly(uint32_t requestId, const RequestRecord& record);

private:
    // Runs the exchange; a waited one on a kept helper thread while this
    // thread runs the wait hook every slice.
    bool RunSliced(const std::function<bool()>& send, bool wait);
    // A request sent without waiting whose record starts with the table head;
    // fill writes the rest of it.
    using HeadedFill = std::function<void(RequestRecord&, const IGameApp&)>;
    int SendHeaded(uint32_t requestId, size_t size, const HeadedFill& fill = {});
    // A request whose reply is waited for: 1 when it came, with its code and its data.
    int Ask(std::string& text, uint32_t requestId, const RequestRecord& record, uint32_t& code,
            std::vector<uint8_t>& reply);
    // The same with a 32-byte record that holds only the table head.
    int AskHeaded(std::string& text, uint32_t requestId, const IGameApp& app, uint32_t& code,
                  std::vector<uint8_t>& reply);
    int SendTwoWords(uint32_t requestId, uint32_t valueA, uint32_t valueB);
    int SendTextBlock(uint32_t requestId, const std::string& text);
    int SendUserAndGame(uint32_t requestId);
    void SendMatchNameBlock(uint32_t requestId);
    int StartCheck(std::string& text, uint32_t requestId);
    int ClaimSubsidyCommon(std::string& text, uint32_t requestId, size_t size, int32_t value,
                           int32_t kind, int32_t* result);
    RequestRecord SafeBoxQueryRecord() const;
    RequestRecord SafeBoxMoveRecord(int32_t amount, uint32_t kind) const;

    int32_t serverPort_ = 0;
    std::string connectionName_;
    std::string serverHost_;
    ProxySettings proxy_;
    platform::DWORD notifyThread_ = 0;
    CSyncProxySocket proxySocket_;
    uint32_t replyTimeTotal_ = 0;
    uint32_t replyTimeCount_ = 0;
    uint32_t replyTimeMax_ = 0;
    IGameApp* app_ = nullptr;
    std::function<void()> waitHook_;
    SlicedWaitWorker waitWorker_;
};

} // namespace net
