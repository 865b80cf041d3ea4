/*
 * Sends the player's table requests and turns the replies into result words and codes. The public
 * requests pick an id and a size, SendRecord fits the caller's record to that size, and
 * SendAndWait passes it to the framework and reduces the outcome to 1 or 0. That outcome and the
 * server's reply code are separate: a request can succeed in transit and still be refused. Table
 * messages bypass SendRecord, as they carry a head of their own before data of variable length.
 */
#include "net/MahjongRequestClient.h"

#include <algorithm>

#include "net/GameAppServices.h"
#include "net/MahjongNotifySink.h"
#include "net/PklLog.h"

namespace net {
namespace {

constexpr size_t kDrawBytes = 96;
constexpr size_t kPassBytes = 40;
// Shared by pung, chow and kong and by the requests that go through WaitedCode and
// SendActionRequest.
constexpr size_t kClaimBytes = 64;
constexpr size_t kFlowerBytes = 44;
constexpr size_t kWinBytes = 48;
constexpr size_t kSeeCardsBytes = 32;

// The first `count` words of a reply, as far as it reaches.
void CopyResult(uint32_t* result, size_t count, const std::vector<uint8_t>& reply) {
    PayloadReader reader(reply.data(), reply.size());
    // A 10-byte reply fills result[0] and result[1] and stops, since a third word would need 12
    // bytes. Words beyond the reply keep the caller's values, so a caller that must tell them
    // apart sets them beforehand.
    for (size_t i = 0; i < count && reader.Has(4 * i + 4); ++i) result[i] = reader.Word(4 * i);
}

} // namespace

int CMahjongRequestClient::GetRequestTimeout(uint32_t requestId) const {
    // The comparison is strict: an id equal to the base still gets the framework's timeout.
    // SendAndWait draws the line at the same place.
    return requestId > kFamilyIdBase ? kTableTimeoutSec : CGameRequestClient::GetRequestTimeout(requestId);
}

int CMahjongRequestClient::SendAndWait(std::string& text, uint32_t requestId, const void* data, int32_t length,
                                       uint32_t& replyCode, std::vector<uint8_t>* reply, bool wait) {
    int result = CGameRequestClient::SendAndWait(text, requestId, data, length, replyCode, reply, wait);
    // Framework ids keep the framework's own result; the reduction to 1 or 0 below is for table
    // ids.
    if (requestId <= kFamilyIdBase) return result;
    // Without waiting the answer is 1 whatever the framework returned, so for such a request 1 is
    // no proof of delivery.
    if (!wait || result) return 1;
    LogPrintf("ProcoessRequest Faild,ReQuestid:%ld,nResponse:%ld", long(requestId), long(replyCode));
    return 0;
}

int CMahjongRequestClient::ReportNotifyFailure(uint32_t notificationId, const uint8_t* data, uint32_t size) {
    uint32_t innerId = 0;
    // Picks the inner id from the same word as the sink's RecordNotify, so a report and the record
    // of one table message name the same id.
    if (notificationId == NTF_TABLE_MESSAGE) innerId = PayloadReader(data, data ? size : 0).Word(8);
    return SendFaultReport(notificationId, innerId, size);
}

int CMahjongRequestClient::SendRecord(std::string& text, uint32_t requestId, const std::vector<uint8_t>& record,
                                      size_t size, bool wait, uint32_t& code, std::vector<uint8_t>* reply) {
    text.clear();
    RequestRecord payload(size);
    // The request has the given size whatever the record's length: for size 44, a 40-byte record
    // gives 40 bytes and a 50-byte one its first 44.
    payload.PutBytes(0, record.data(), std::min(size, record.size()));
    return SendAndWait(text, requestId, payload.data(), int32_t(size), code, reply, wait);
}

int CMahjongRequestClient::RequestSeeCards() {
    IGameApp* app = GetApp();
    // The head is filled from the app, so without one there is nothing to send.
    if (!app) return 0;
    RequestRecord record(kSeeCardsBytes);
    record.PutHead(*app);
    return SendOnly(REQ_SEE_CARDS_ASK, record);
}

int CMahjongRequestClient::RequestDiscardTile(std::string& text, const std::vector<uint8_t>& record,
                                              uint32_t* replyCode) {
    uint32_t code = RSP_NOT_PROCESSED;
    // The count word says how many tile words follow; the record reserves 64.
    uint32_t tiles = PayloadReader(record.data(), record.size()).Word(100);
    // Just the tile words in use are sent: a count of 3 adds 12 bytes to the fixed part. The cap
    // keeps a large count from stretching the request beyond the reserved words.
    size_t size = kDiscardFixedBytes + 4 * std::min<size_t>(tiles, kDiscardMaxTiles);
    int sent = SendRecord(text, REQ_DISCARD_TILE, record, size, true, code, nullptr);
    // The return value speaks for the exchange alone. A refused discard also returns 1, so the
    // caller has to look at replyCode to learn whether it was accepted.
    if (replyCode) *replyCode = sent ? code : RSP_NOT_PROCESSED;
    return sent;
}

int CMahjongRequestClient::DrawOrFlower(std::string& text, uint32_t requestId, const std::vector<uint8_t>& record,
                                        uint32_t result[8]) {
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    size_t size = requestId == REQ_DRAW_TILE ? kDrawBytes : kFlowerBytes;
    if (!SendRecord(text, requestId, record, size, true, code, &reply)) return 0;
    // The result words are filled before OnActionReply runs. The hook is called on success alone
    // and gets both the record sent and the reply.
    if (code == RSP_SUCCESS) {
        CopyResult(result, 8, reply);
        OnActionReply(requestId, record, reply);
        return 1;
    }
    // Both this refusal and a failed exchange return 0. The mark 0xFFFFFFFF in result[1] lets the
    // caller tell them apart, provided it did not put that value there itself.
    if (code == RSP_DRAW_REFUSED) result[1] = uint32_t(-1);
    return 0;
}

int CMahjongRequestClient::RequestDrawTile(std::string& text, const std::vector<uint8_t>& record,
                                           uint32_t result[8]) {
    return DrawOrFlower(text, REQ_DRAW_TILE, record, result);
}

int CMahjongRequestClient::RequestFlowerReplace(std::string& text, const std::vector<uint8_t>& record,
                                                uint32_t result[8]) {
    return DrawOrFlower(text, REQ_FLOWER_REPLACE, record, result);
}

int CMahjongRequestClient::RequestPass(std::string& text, const std::vector<uint8_t>& record) {
    // No reply is awaited for a pass, so the code is a mere placeholder for the call and is
    // dropped. Pung and chow do the same.
    uint32_t code = 0;
    return SendRecord(text, REQ_PASS, record, kPassBytes, false, code, nullptr);
}

int CMahjongRequestClient::RequestPung(std::string& text, const std::vector<uint8_t>& record) {
    uint32_t code = 0;
    return SendRecord(text, REQ_PUNG, record, kClaimBytes, false, code, nullptr);
}

int CMahjongRequestClient::RequestChow(std::string& text, const std::vector<uint8_t>& record) {
    uint32_t code = 0;
    return SendRecord(text, REQ_CHOW, record, kClaimBytes, false, code, nullptr);
}

int CMahjongRequestClient::RequestKong(std::string& text, const std::vector<uint8_t>& record, uint32_t result[12]) {
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    // Both a completed exchange and a success code are needed; otherwise result stays untouched.
    // Unlike SendActionRequest, a kong does not call OnActionReply.
    if (!SendRecord(text, REQ_KONG, record, kClaimBytes, true, code, &reply) || code != RSP_SUCCESS) return 0;
    CopyResult(result, 12, reply);
    return 1;
}

int CMahjongRequestClient::WaitedCode(std::string& text, uint32_t requestId, const std::vector<uint8_t>& record,
                                      uint32_t* replyCode) {
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    int sent = SendRecord(text, requestId, record, kClaimBytes, true, code, &reply);
    // Written before the success test, so the caller also gets the code of a refusal. A failed
    // exchange is reported as RSP_NOT_PROCESSED rather than as the initial 0.
    if (replyCode) *replyCode = sent ? code : RSP_NOT_PROCESSED;
    if (!sent || code != RSP_SUCCESS) return 0;
    OnActionReply(requestId, record, reply);
    return 1;
}

int CMahjongRequestClient::RequestPungFollowup(std::string& text, uint32_t* replyCode,
                                               const std::vector<uint8_t>& record) {
    return WaitedCode(text, REQ_PUNG_FOLLOWUP, record, replyCode);
}

int CMahjongRequestClient::Request229030(std::string& text, const std::vector<uint8_t>& record, uint32_t* replyCode) {
    return WaitedCode(text, REQ_TABLE_ACTION_229030, record, replyCode);
}

// Follows WaitedCode but also hands out the first eight reply words, copied before OnActionReply
// is called. On failure result is left as it was.
int CMahjongRequestClient::SendActionRequest(std::string& text, uint32_t requestId, const std::vector<uint8_t>& record,
                                             uint32_t result[8], uint32_t* replyCode) {
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    int sent = SendRecord(text, requestId, record, kClaimBytes, true, code, &reply);
    if (replyCode) *replyCode = sent ? code : RSP_NOT_PROCESSED;
    if (!sent || code != RSP_SUCCESS) return 0;
    CopyResult(result, 8, reply);
    OnActionReply(requestId, record, reply);
    return 1;
}

uint32_t CMahjongRequestClient::RequestWin(std::string& text, const std::vector<uint8_t>& record) {
    uint32_t code = 0;
    // Answers the reply code itself, not 1 or 0, so the caller compares it with RSP_SUCCESS.
    return SendRecord(text, REQ_WIN, record, kWinBytes, true, code, nullptr) ? code : RSP_NOT_PROCESSED;
}

uint32_t CMahjongRequestClient::ExchangeTableMessage(uint32_t innerId, int32_t length, const void* data, bool wait,
                                                     std::vector<uint8_t>* reply) {
    IGameApp* app = GetApp();
    // A negative length counts as no inner data, which keeps it from turning into a huge size.
    size_t inner = length > 0 ? size_t(length) : 0;
    RequestRecord payload(kTableMessageHeadBytes + inner);
    payload.PutWord(0, app ? app->GetRoomId() : 0);
    payload.PutWord(4, app ? app->GetMyUserId() : 0);
    payload.PutWord(8, innerId);
    // The length word counts the inner data without the head: for 20 bytes it holds 20, while the
    // whole request is kTableMessageHeadBytes + 20 long. It is written even when data is null, and
    // the body is then left as RequestRecord made it.
    payload.PutWord(16, uint32_t(inner));
    if (data) payload.PutBytes(kTableMessageHeadBytes, static_cast<const uint8_t*>(data), inner);
    std::string text;
    uint32_t code = 0;
    if (!SendAndWait(text, REQ_TABLE_MESSAGE, payload.data(), int32_t(payload.size()), code, reply, wait)) {
        // Emptied so that bytes of a failed exchange cannot pass for an answer.
        if (reply) reply->clear();
        return RSP_NOT_PROCESSED;
    }
    return code;
}

uint32_t CMahjongRequestClient::SendTableMessage(uint32_t innerId, int32_t length, const void* data, bool wait) {
    return ExchangeTableMessage(innerId, length, data, wait, nullptr);
}

std::vector<uint8_t> CMahjongRequestClient::SendTableMessageWait(uint32_t innerId, uint32_t* replyCode, int32_t length,
                                                                 const void* data) {
    std::vector<uint8_t> reply;
    // An empty vector may mean a failed exchange or a reply without data; the code tells the two
    // apart.
    uint32_t code = ExchangeTableMessage(innerId, length, data, true, &reply);
    if (replyCode) *replyCode = code;
    return reply;
}

} // namespace net
