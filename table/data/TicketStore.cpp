/*
 * Keeps the prize list and the recent exchanges as fixed-size copies, both through one pair of
 * helpers, and allocates neither before its first full record comes.
 */
#include "table/data/TicketStore.h"

#include <cstring>

namespace table {

namespace {

// A longer record is taken too, cut to its first N bytes. Later records overwrite the same buffer,
// so a span handed out earlier shows the new bytes.
template <size_t N>
bool KeepBlock(std::unique_ptr<std::array<uint8_t, N>>& block, std::span<const uint8_t> record) {
  if (record.size() < N) return false;
  if (!block) block = std::make_unique<std::array<uint8_t, N>>();
  std::memcpy(block->data(), record.data(), N);
  return true;
}

template <size_t N>
std::span<const uint8_t> BlockOrEmpty(const std::unique_ptr<std::array<uint8_t, N>>& block) {
  return block ? std::span<const uint8_t>(*block) : std::span<const uint8_t>();
}

}  // namespace

TicketStore::TicketStore() = default;

TicketStore::~TicketStore() = default;

bool TicketStore::SetPrizeList(std::span<const uint8_t> block) { return KeepBlock(prizeList_, block); }

std::span<const uint8_t> TicketStore::GetPrizeList() const { return BlockOrEmpty(prizeList_); }

bool TicketStore::SetRecentExchanges(std::span<const uint8_t> block) { return KeepBlock(recentExchanges_, block); }

std::span<const uint8_t> TicketStore::GetRecentExchanges() const { return BlockOrEmpty(recentExchanges_); }

}  // namespace table
