#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "net/GameRequestClient.h"

namespace net {

// Table request ids of the mahjong family.
constexpr uint32_t REQ_DISCARD_TILE = 222080;
constexpr uint32_t REQ_DRAW_TILE = 229000;
constexpr uint32_t REQ_PASS = 229005;
constexpr uint32_t REQ_PUNG = 229010;
constexpr uint32_t REQ_KONG = 229015;
constexpr uint32_t REQ_CHOW = 229020;
constexpr uint32_t REQ_PUNG_FOLLOWUP = 229025;
constexpr uint32_t REQ_TABLE_ACTION_229030 = 229030;
constexpr uint32_t REQ_KONG_VARIANT_229045 = 229045;
constexpr uint32_t REQ_KONG_VARIANT_229047 = 229047;
constexpr uint32_t REQ_KONG_VARIANT_229049 = 229049;
constexpr uint32_t REQ_FLOWER_REPLACE = 229060;
constexpr uint32_t REQ_WIN = 229080;
constexpr uint32_t REQ_TABLE_MESSAGE = 229510;
constexpr uint32_t REQ_SEE_CARDS_ASK = 229550;
constexpr uint32_t RSP_DRAW_REFUSED = 229101;

// The mahjong family level of the request client: the table requests of a
// hand, whose payload records the table view builds (each beginning with the
// request head), sent with a short reply time-out; and the table message that
// carries an inner game-message id. Table requests show no text of their own:
// they report the reply code (10100 when unanswered).
class CMahjongRequestClient : public CGameRequestClient {
public:
    static constexpr uint32_t kFamilyIdBase = 220000;
    static constexpr int kTableTimeoutSec = 5;
    static constexpr size_t kDiscardFixedBytes = 104;
    static constexpr size_t kDiscardMaxTiles = 64;
    static constexpr size_t kTableMessageHeadBytes = 20;

    int GetRequestTimeout(uint32_t requestId) const override;
    int SendAndWait(std::string& text, uint32_t requestId, const void* data, int32_t length,
                    uint32_t& replyCode, std::vector<uint8_t>* reply, bool wait) override;
    int ReportNotifyFailure(uint32_t notificationId, const uint8_t* data, uint32_t size) override;

    // `record` is the table view's whole payload record.
    virtual int RequestSeeCards();
    virtual int RequestDiscardTile(std::string& text, const std::vector<uint8_t>& record, uint32_t* replyCode);
    virtual int RequestDrawTile(std::string& text, const std::vector<uint8_t>& record, uint32_t result[8]);
    virtual int RequestPass(std::string& text, const std::vector<uint8_t>& record);
    virtual int RequestPung(std::string& text, const std::vector<uint8_t>& record);
    virtual int RequestKong(std::string& text, const std::vector<uint8_t>& record, uint32_t result[12]);
    virtual int RequestChow(std::string& text, const std::vector<uint8_t>& record);
    virtual int RequestPungFollowup(std::string& text, uint32_t* replyCode, const std::vector<uint8_t>& record);
    virtual int Request229030(std::string& text, const std::vector<uint8_t>& record, uint32_t* replyCode);
    virtual int SendActionRequest(std::string& text, uint32_t requestId, const std::vector<uint8_t>& record,
                                  uint32_t result[8], uint32_t* replyCode);
    virtual int RequestFlowerReplace(std::string& text, const std::vector<uint8_t>& record, uint32_t result[8]);
    virtual uint32_t RequestWin(std::string& text, const std::vector<uint8_t>& record);

    // The reply code when sent (0 without waiting), else 10100.
    uint32_t SendTableMessage(uint32_t innerId, int32_t length, const void* data, bool wait);
    // The reply data (empty on failure, with the reply code 10100).
    std::vector<uint8_t> SendTableMessageWait(uint32_t innerId, uint32_t* replyCode, int32_t length,
                                              const void* data);

protected:
    // Sends `size` bytes of the record (fewer when the record is shorter:
    // nothing is read past it), waited or not.
    int SendRecord(std::string& text, uint32_t requestId, const std::vector<uint8_t>& record, size_t size,
                   bool wait, uint32_t& code, std::vector<uint8_t>* reply);
    // A reply 10 to a draw, flower replacement, kong variant, pung follow-up or
    // 229030, with the request's record: the game level takes the claim
    // options it carries (nothing at this level).
    virtual void OnActionReply(uint32_t /*requestId*/, const std::vector<uint8_t>& /*record*/,
                               const std::vector<uint8_t>& /*reply*/) {}

private:
    int DrawOrFlower(std::string& text, uint32_t requestId, const std::vector<uint8_t>& record,
                     uint32_t result[8]);
    uint32_t ExchangeTableMessage(uint32_t innerId, int32_t length, const void* data, bool wait,
                                  std::vector<uint8_t>* reply);
    int WaitedCode(std::string& text, uint32_t requestId, const std::vector<uint8_t>& record,
                   uint32_t* replyCode);
};

} // namespace net
