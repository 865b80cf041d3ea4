#pragma once
// The exchange tickets' blocks as the server sends them and the game data
// keeps them: the prize list (notification 401033) and the recent exchanges
// (401035, after a 28-byte head).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "table/data/TicketStore.h"

namespace activities {

struct PrizeRecord {
  int32_t price = 0;      // tickets for one exchange
  int32_t remaining = 0;  // the exchange is offered only while above 0
  std::string text;       // GBK, at most its 256-byte field
};

struct PrizeList {
  static constexpr size_t BLOCK_BYTES = table::TicketStore::PRIZE_LIST_BYTES;
  static constexpr size_t MAX_PRIZES = 32;
  std::vector<PrizeRecord> prizes;  // the record's place is the prize index

  // Empty when the block is short; a count above 32 is cut, a negative one is none.
  static std::optional<PrizeList> Parse(std::span<const uint8_t> block);
};

struct RecentExchange {
  std::string userName;
  std::string prizeText;
};

struct RecentExchanges {
  static constexpr size_t HEAD_BYTES = 28;
  static constexpr size_t BLOCK_BYTES = table::TicketStore::RECENT_EXCHANGE_BYTES;
  static constexpr size_t MAX_ENTRIES = 5;
  std::vector<RecentExchange> entries;

  // Empty when the block is short; a count above 5 is cut, a negative one is none.
  static std::optional<RecentExchanges> Parse(std::span<const uint8_t> block);
};

// A zero-terminated text inside a fixed field; one that fills the field stops at its end.
std::string FieldText(const uint8_t* field, size_t size);

}  // namespace activities
