#pragma once
// The exchange tickets as the game data keeps them for the whole process: the
// player's ticket record and the server's latest prize list and recent
// exchanges, each block kept whole as it came. The activities write them from
// the ticket notifications; the prize panel and the exchange read them.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace table {

struct TicketRecord {
  // Set by the server, raised by each award; sent with every exchange.
  int32_t count = 0;
  // The contact texts the contact form starts from; nothing in the client writes them.
  std::string phone, second, third;
};

class TicketStore {
 public:
  static constexpr size_t PRIZE_LIST_BYTES = 8580;
  static constexpr size_t RECENT_EXCHANGE_BYTES = 1440;

  TicketStore();
  ~TicketStore();

  TicketRecord& GetTicketRecord() { return record_; }
  const TicketRecord& GetTicketRecord() const { return record_; }
  // Each copies the whole block (false, keeping the last, when it is shorter);
  // each getter answers empty until a first block came.
  bool SetPrizeList(std::span<const uint8_t> block);
  std::span<const uint8_t> GetPrizeList() const;
  bool SetRecentExchanges(std::span<const uint8_t> block);
  std::span<const uint8_t> GetRecentExchanges() const;

 private:
  TicketRecord record_;
  std::unique_ptr<std::array<uint8_t, PRIZE_LIST_BYTES>> prizeList_;
  std::unique_ptr<std::array<uint8_t, RECENT_EXCHANGE_BYTES>> recentExchanges_;
};

}  // namespace table
