/*
 * Implements the host interface on plain public fields, so a test can drive an activity without a
 * real table. The test sets the fields that the getters return, lets the activity call the host,
 * then reads the lists and counters. Calls are only recorded: no request is answered, so a test
 * has to deliver any reply itself. Each kind of call has its own list, which keeps the order
 * within a kind but not between kinds.
 */
#pragma once
// A stand-in for the two-player view as the activities see it: a manual tick
// clock, settable seat and game flag, and a record of what was sent.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "table/duo/DuoActivitiesLink.h"
#include "table/data/TicketStore.h"

namespace activities {

// The widget pointers are borrowed: this class deletes neither the creator nor the ticket icon, so
// whoever sets them keeps them alive while they are in use.
class StandInActivityHost : public table::IDuoActivityHost {
 public:
  bool lookerOn = false;
  int chair = 1;
  uint32_t userId = 4242;
  bool gameRunning = false;
  // Time stands still until a test writes this field, which makes elapsed times exact.
  uint32_t ticks = 100000;

  // Inner id and payload of each message, in sending order.
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> messages;
  std::vector<int32_t> prizeListRequests;
  int recentExchangeRequests = 0;
  std::vector<std::string> chatLines;
  std::vector<std::vector<uint8_t>> silverChanges;
  std::vector<std::vector<uint8_t>> levelRecords, chestRecords, conversions, progressRecords, listRecords;
  // Whether the panel built its list, for each record in listRecords.
  std::vector<bool> listsBuilt;
  // SendTicketExchange fills this by position, so a reordered member would take the wrong
  // argument; the three strings could be swapped without a compile error.
  struct Exchange {
    int32_t prizeIndex;
    std::string phone, second, third;
    int32_t tickets;
  };
  std::vector<Exchange> exchanges;
  std::vector<std::string> statusTexts;
  // The widgets are made only with a creator.
  CEngineActor* creator = nullptr;
  EngineRect area{0, 0, 1024, 738};
  int32_t gameFlags = 0;
  int64_t carried = 0, safeBox = 0;
  int safeBoxQueries = 0;
  CEngineObject* ticketIcon = nullptr;
  // Handed out by reference, so what an activity changes here is visible to the test and lasts as
  // long as the host.
  table::TicketStore tickets;
  // The ranking board's lines as drawn last, and how often it was drawn.
  std::array<table::RankingRowTexts, table::RANKING_ROWS> rankingRows;
  table::RankingRowTexts rankingOwn;
  int rankingDraws = 0;

  bool IsLookerOn() const override { return lookerOn; }
  int GetOwnChair() const override { return chair; }
  uint32_t GetOwnUserId() const override { return userId; }
  bool IsGameRunning() const override { return gameRunning; }
  uint32_t GetActivityTicks() const override { return ticks; }
  void SendActivityMessage(uint32_t innerId, net::Bytes data) override {
    // The bytes are copied, so the entry stays valid after the sender's buffer is reused or freed.
    messages.emplace_back(innerId, std::vector<uint8_t>(data.begin(), data.end()));
  }
  void RequestPrizeList(int32_t flag) override { prizeListRequests.push_back(flag); }
  void RequestRecentExchanges() override { ++recentExchangeRequests; }
  void AddActivityChatLine(const std::string& markup) override { chatLines.push_back(markup); }
  void ApplySilverChange(net::Bytes record) override { silverChanges.emplace_back(record.begin(), record.end()); }
  CEngineActor* GetActivityCreator() override { return creator; }
  EngineRect GetActivityArea() const override { return area; }
  int32_t GetActivityGameFlags() const override { return gameFlags; }
  CEngineObject* GetTicketIcon() override { return ticketIcon; }
  table::TicketStore& GetTicketStore() override { return tickets; }
  void SendTicketExchange(int32_t prizeIndex, const std::string& phone, const std::string& second,
                          const std::string& third, int32_t tickets) override {
    exchanges.push_back({prizeIndex, phone, second, third, tickets});
  }
  int64_t GetCarriedSilver() const override { return carried; }
  int64_t QuerySafeBoxBalance() override {
    // Counted because asking is itself a result: a test can prove that the carried silver alone
    // settled the matter.
    ++safeBoxQueries;
    return safeBox;
  }
  void SetActivityStatusText(const std::string& text, bool shown) override {
    // Text and visibility share one string: hiding "x" is logged as "hidden x", and calls that
    // hide are kept as well.
    statusTexts.push_back((shown ? "shown " : "hidden ") + text);
  }
  void UpdateLotteryProgress(net::Bytes record) override { progressRecords.emplace_back(record.begin(), record.end()); }
  void OnBigWinnerRowsDone(net::Bytes record, bool listBuilt) override {
    // Both lists grow together, so listsBuilt[i] belongs to listRecords[i]; pushing to one alone
    // would shift every later pair.
    listRecords.emplace_back(record.begin(), record.end());
    listsBuilt.push_back(listBuilt);
  }
  void OnLevelUpdate(net::Bytes record) override { levelRecords.emplace_back(record.begin(), record.end()); }
  void OnChestOpened(net::Bytes record) override { chestRecords.emplace_back(record.begin(), record.end()); }
  void OnTicketsConverted(net::Bytes record) override { conversions.emplace_back(record.begin(), record.end()); }
  void DrawRankingBoard(const std::array<table::RankingRowTexts, table::RANKING_ROWS>& rows,
                        const table::RankingRowTexts& own) override {
    rankingRows = rows;
    rankingOwn = own;
    // Only the last board is kept, so the counter is what reveals a redraw with unchanged texts.
    ++rankingDraws;
  }
};

}  // namespace activities
