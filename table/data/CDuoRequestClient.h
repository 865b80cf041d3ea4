#pragma once
// The two-player level of the request client: game-level requests wait by
// their own rule, the claim options of a successful action reply go to the
// table view, and the requests of this game (ready hand, doubling, tile
// exchange) and of its activities (ranking board, level information).

#include "net/MahjongRequestClient.h"

namespace table {

constexpr uint32_t REQ_GAME_229610 = 229610;
constexpr uint32_t REQ_TING_DISCARD = 229613;
constexpr uint32_t REQ_DOUBLE_CHOICE = 229616;
constexpr uint32_t REQ_TILE_EXCHANGE = 229618;
constexpr uint32_t REQ_DOUBLE = 229619;
constexpr uint32_t REQ_GAME_229623 = 229623;
constexpr uint32_t REQ_GAME_220612 = 220612;
constexpr uint32_t REQ_GAME_220613 = 220613;
constexpr uint32_t REQ_RANKING_LIST = 401011;
constexpr uint32_t REQ_ACTIVITY_401020 = 401020;
constexpr uint32_t REQ_TICKETS_401032 = 401032;
constexpr uint32_t REQ_TICKETS_401033 = 401033;
constexpr uint32_t REQ_TICKETS_401035 = 401035;
constexpr uint32_t RSP_NO_DRAW = net::RSP_DRAW_REFUSED;

class CDuoRequestClient : public net::CMahjongRequestClient {
 public:
  static constexpr size_t kTingFixedBytes = 104;
  static constexpr size_t kTingMaxTiles = 64;
  static constexpr size_t kDoubleBytes = 20;
  static constexpr size_t kExchangeBytes = 52;
  static constexpr size_t kExchangeReplyWords = 13;
  static constexpr size_t k229623Bytes = 28;
  static constexpr size_t k220612Bytes = 20;
  static constexpr size_t k220613Bytes = 24;
  static constexpr size_t kRankingBytes = 104;
  // A 28-byte head and room for the block the answer brings.
  static constexpr size_t kPrizeListRequestBytes = 8608;
  static constexpr size_t kRecentExchangesRequestBytes = 1468;
  static constexpr size_t kTicketExchangeBytes = 148;
  static constexpr size_t kLevelInfoBytes = 128;
  // An action reply: 8 result words, the option count, the options.
  static constexpr size_t kActionOptionCountOffset = 32;
  static constexpr size_t kActionOptionsOffset = 36;

  // Game-level ids: 1 when not waited for, whatever the send did.
  int SendAndWait(std::string& text, uint32_t requestId, const void* data, int32_t length, uint32_t& replyCode,
                  std::vector<uint8_t>* reply, bool wait) override;

  // The ready-hand payload the view builds: 1 when sent.
  int Request229610(std::string& text, const std::vector<uint8_t>& record);
  int RequestTingDiscard(std::string& text, const std::vector<uint8_t>& record);
  // 1 when sent and answered 10.
  int RequestDoubleChoice(std::string& text, const std::vector<uint8_t>& record);
  // 1 when sent and answered 10; the reply's 13 words to `reply` as far as they come.
  int RequestTileExchange(std::string& text, const std::vector<uint8_t>& record, uint32_t reply[13]);
  // 1 when sent and answered 10, with the reply's first word in `out` (0 without).
  int RequestDouble(std::string& text, const std::vector<uint8_t>& record, int32_t* out);

  // The reply code, 10100 when the send failed.
  virtual uint32_t Request229623();
  virtual int Request220612();
  virtual int Request220613(int32_t first, int32_t second);
  // Not waited for: 10.
  virtual uint32_t RequestRanking();
  // Of `userId` (0: own); a looker-on sends nothing. 10.
  virtual uint32_t RequestLevelInfo(int32_t first, int32_t second, int32_t third, uint32_t userId);
  // The prize list (with the flag: 1 after a failed exchange) and the recent
  // exchanges again; their answers come as notifications.
  virtual void RequestPrizeList(int32_t flag);
  virtual void RequestRecentExchanges();
  // One exchange of tickets for the prize, with the contact texts (already
  // cut to their fields) and the tickets as the client knows them; its
  // answer comes as a notification.
  virtual void SendTicketExchange(int32_t prizeIndex, const std::string& phone, const std::string& second,
                                  const std::string& third, int32_t tickets);

 protected:
  void OnActionReply(uint32_t requestId, const std::vector<uint8_t>& record,
                     const std::vector<uint8_t>& reply) override;

 private:
  int SendTing(std::string& text, uint32_t requestId, const std::vector<uint8_t>& record);
  uint32_t SendBuilt(uint32_t requestId, const net::RequestRecord& payload, bool wait);
};

}  // namespace table
