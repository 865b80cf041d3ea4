/*
 * Turns the moves and wishes of a two-player table into request records and reads back the
 * answers. Records the view has built leave through the inherited SendRecord; the others are
 * filled here word by word and leave through SendBuilt and this class's SendAndWait. What is not
 * waited for gives the caller no sign of a failed send. Claim options run the other way, out of an
 * action reply through Bounded into the table view.
 */
#include "table/data/CDuoRequestClient.h"

#include <algorithm>

#include "net/GameAppServices.h"
#include "table/duo/DuoViewCalls.h"

namespace table {

namespace {

// Where the claim options of a successful reply start, and how many there
// are: never more than the reply holds or the view keeps.
struct Options {
  // Zero and null together mean no options, which is also a result the view is told of.
  int count = 0;
  const uint8_t* records = nullptr;
};

// Takes the least of the announced count, the whole records present after `offset` and the view's
// limit. With 5 announced and bytes for 3 and a half, at most 3 come out. The size test comes
// first because the unsigned subtraction below it would wrap for a short reply. The records
// pointer leads into `reply` and lasts no longer than that vector.
Options Bounded(const std::vector<uint8_t>& reply, size_t offset, int64_t announced) {
  if (reply.size() <= offset || announced <= 0) return {};
  const int64_t present = int64_t((reply.size() - offset) / IDuoTableView::ACTION_OPTION_BYTES);
  const int count = int(std::min({announced, present, int64_t(IDuoTableView::MAX_ACTION_OPTIONS)}));
  return count > 0 ? Options{count, reply.data() + offset} : Options{};
}

}  // namespace

// Calls the CGameRequestClient version by name, so no override between that class and this one
// takes part. Ids up to kFamilyIdBase keep its result; above it the result becomes 0 or 1, and a
// failed send gives 0 only when waited for.
int CDuoRequestClient::SendAndWait(std::string& text, uint32_t requestId, const void* data, int32_t length,
                                   uint32_t& replyCode, std::vector<uint8_t>* reply, bool wait) {
  const int result = CGameRequestClient::SendAndWait(text, requestId, data, length, replyCode, reply, wait);
  if (requestId <= kFamilyIdBase) return result;
  return !wait || result ? 1 : 0;
}

void CDuoRequestClient::OnActionReply(uint32_t requestId, const std::vector<uint8_t>& record,
                                      const std::vector<uint8_t>& reply) {
  net::IGameApp* app = GetApp();
  // The cast is null both without a main game and for one that is not a two-player table; the
  // options are then dropped.
  auto* view = app ? dynamic_cast<IDuoTableView*>(app->GetMainGame()) : nullptr;
  if (!view) return;
  const net::PayloadReader request(record.data(), record.size());
  const net::PayloadReader answer(reply.data(), reply.size());
  Options options;
  // The chair is the word at 12, so the request must hold 16 bytes; a shorter one counts as chair
  // 0.
  int32_t chair = request.Has(16) ? request.Int(12) : 0;
  switch (requestId) {
    case net::REQ_PUNG_FOLLOWUP:
    case net::REQ_TABLE_ACTION_229030:
      // These replies are options from the first byte with no count word, so the count comes from
      // the length.
      options = Bounded(reply, 0, int64_t(reply.size() / IDuoTableView::ACTION_OPTION_BYTES));
      break;
    case net::REQ_FLOWER_REPLACE:
      // A flower reply names its chair in its first word, which replaces the request's; the
      // options then lie where the default case reads them.
      chair = answer.Has(4) ? answer.Int(0) : 0;
      [[fallthrough]];
    default:
      // 36 bytes present means the count word at 32 can be read. A reply of exactly 36 bytes has
      // no option behind it and gives none.
      if (answer.Has(kActionOptionsOffset)) {
        options = Bounded(reply, kActionOptionsOffset, answer.Int(kActionOptionCountOffset));
      }
      break;
  }
  view->StoreActionOptions(chair, options.count, options.records);
}

// The length follows the count word: 13 tiles give 104 + 52 = 156 bytes. The cap of 64 tiles holds
// it to 360, even for a count of -1, which reads as a huge unsigned number. The reply code is
// dropped, so the result does not tell whether the server agreed.
int CDuoRequestClient::SendTing(std::string& text, uint32_t requestId, const std::vector<uint8_t>& record) {
  uint32_t code = 0;
  // The count word says how many tile words follow.
  const uint32_t tiles = net::PayloadReader(record.data(), record.size()).Word(100);
  const size_t size = kTingFixedBytes + 4 * std::min<size_t>(tiles, kTingMaxTiles);
  return SendRecord(text, requestId, record, size, true, code, nullptr);
}

int CDuoRequestClient::Request229610(std::string& text, const std::vector<uint8_t>& record) {
  return SendTing(text, REQ_GAME_229610, record);
}

int CDuoRequestClient::RequestTingDiscard(std::string& text, const std::vector<uint8_t>& record) {
  return SendTing(text, REQ_TING_DISCARD, record);
}

// A failed send and a refusal both give 0; the result alone does not tell them apart.
int CDuoRequestClient::RequestDoubleChoice(std::string& text, const std::vector<uint8_t>& record) {
  uint32_t code = 0;
  return SendRecord(text, REQ_DOUBLE_CHOICE, record, kDoubleBytes, true, code, nullptr) && code == net::RSP_SUCCESS;
}

int CDuoRequestClient::RequestTileExchange(std::string& text, const std::vector<uint8_t>& record,
                                           uint32_t reply[13]) {
  uint32_t code = 0;
  std::vector<uint8_t> data;
  if (!SendRecord(text, REQ_TILE_EXCHANGE, record, kExchangeBytes, true, code, &data) || code != net::RSP_SUCCESS) {
    return 0;
  }
  const net::PayloadReader answer(data.data(), data.size());
  // A short answer fills only the words it holds: 20 bytes set reply[0] to reply[4] and leave the
  // rest as the caller had them, still with result 1. On result 0 nothing is written.
  for (size_t i = 0; i < kExchangeReplyWords && answer.Has(4 * i + 4); ++i) reply[i] = answer.Word(4 * i);
  return 1;
}

int CDuoRequestClient::RequestDouble(std::string& text, const std::vector<uint8_t>& record, int32_t* out) {
  // Cleared before sending, so a failure or an answer without a word leaves 0 and no old value. A
  // null `out` is allowed.
  if (out) *out = 0;
  uint32_t code = 0;
  std::vector<uint8_t> data;
  if (!SendRecord(text, REQ_DOUBLE, record, kDoubleBytes, true, code, &data) || code != net::RSP_SUCCESS) return 0;
  const net::PayloadReader answer(data.data(), data.size());
  if (out && answer.Has(4)) *out = answer.Int(0);
  return 1;
}

// The text stays local, so callers learn of a failure only through the code, and for an unwaited
// game-level id not even that.
uint32_t CDuoRequestClient::SendBuilt(uint32_t requestId, const net::RequestRecord& payload, bool wait) {
  std::string text;
  uint32_t code = 0;
  if (!SendAndWait(text, requestId, payload.data(), int32_t(payload.size()), code, nullptr, wait)) {
    return net::RSP_NOT_PROCESSED;
  }
  return code;
}

uint32_t CDuoRequestClient::Request229623() {
  net::IGameApp* app = GetApp();
  if (!app) return net::RSP_NOT_PROCESSED;
  net::RequestRecord payload(k229623Bytes);
  payload.PutHead(*app);
  return SendBuilt(REQ_GAME_229623, payload, true);
}

int CDuoRequestClient::Request220612() {
  net::IGameApp* app = GetApp();
  if (!app) return 0;
  net::RequestRecord payload(k220612Bytes);
  payload.PutHead(*app);
  // The result is not looked at: 1 means only that there was an application to send for.
  SendBuilt(REQ_GAME_220612, payload, false);
  return 1;
}

int CDuoRequestClient::Request220613(int32_t first, int32_t second) {
  net::IGameApp* app = GetApp();
  if (!app) return 0;
  net::RequestRecord payload(k220613Bytes);
  payload.PutHead(*app);
  payload.PutInt(16, first);
  payload.PutInt(20, second);
  SendBuilt(REQ_GAME_220613, payload, false);
  return 1;
}

uint32_t CDuoRequestClient::RequestRanking() {
  // Not waited for: the board comes as notification 401011.
  if (net::IGameApp* app = GetApp()) {
    net::RequestRecord payload(kRankingBytes);
    payload.PutWord(0, app->GetMyUserId());
    payload.PutWord(4, app->GetGameId());
    // The name gets all that is left after the two words, 104 - 8 = 96 bytes.
    payload.PutText(8, kRankingBytes - 8, app->GetUserName(app->GetMyUserId()));
    SendBuilt(REQ_RANKING_LIST, payload, false);
  }
  return net::RSP_SUCCESS;
}

uint32_t CDuoRequestClient::RequestLevelInfo(int32_t first, int32_t second, int32_t third, uint32_t userId) {
  net::IGameApp* app = GetApp();
  // A looker-on gets the same success code as a player, though nothing is sent.
  if (!app || app->IsLookerOn()) return net::RSP_SUCCESS;
  net::RequestRecord payload(kLevelInfoBytes);
  payload.PutHead(*app);
  // Written after PutHead so that this id stands in word 0 whatever the head put there. The name
  // below stays the own player's even when another user is asked about.
  payload.PutWord(0, userId != 0 ? userId : app->GetMyUserId());
  payload.PutText(16, 32, app->GetUserName(app->GetMyUserId()));
  payload.PutWord(48, app->GetGameId());
  payload.PutInt(52, first);
  payload.PutInt(56, second);
  payload.PutInt(60, third);
  SendBuilt(REQ_ACTIVITY_401020, payload, false);
  return net::RSP_SUCCESS;
}

void CDuoRequestClient::RequestPrizeList(int32_t flag) {
  net::IGameApp* app = GetApp();
  if (!app) return;
  // Room and chair stand the other way round in this request.
  net::RequestRecord payload(kPrizeListRequestBytes);
  payload.PutWord(0, app->GetMyUserId());
  payload.PutInt(4, app->GetMyChair());
  payload.PutWord(8, app->GetTableNo());
  payload.PutWord(12, app->GetRoomId());
  payload.PutInt(16, flag);
  SendBuilt(REQ_TICKETS_401033, payload, false);
}

void CDuoRequestClient::RequestRecentExchanges() {
  net::IGameApp* app = GetApp();
  if (!app) return;
  net::RequestRecord payload(kRecentExchangesRequestBytes);
  payload.PutHead(*app);
  SendBuilt(REQ_TICKETS_401035, payload, false);
}

void CDuoRequestClient::SendTicketExchange(int32_t prizeIndex, const std::string& phone, const std::string& second,
                                           const std::string& third, int32_t tickets) {
  net::IGameApp* app = GetApp();
  if (!app) return;
  net::RequestRecord payload(kTicketExchangeBytes);
  payload.PutHead(*app);
  payload.PutInt(24, prizeIndex);
  // The fields from here on adjoin: 32 + 32 = 64, then 76, 88, 140 and 144, ending at 148, the
  // record's size. Widening one moves all that follow.
  payload.PutText(32, 32, app->GetUserName(app->GetMyUserId()));
  payload.PutText(64, 12, phone);
  payload.PutText(76, 12, second);
  payload.PutText(88, 52, third);
  payload.PutWord(140, app->GetMyUserId());
  payload.PutInt(144, tickets);
  SendBuilt(REQ_TICKETS_401032, payload, false);
}

}  // namespace table
