/*
 * Decodes two fixed-layout server blocks into lists of records. Each Parse checks the block's size
 * before any read, takes the entry count from the first word and limits it, then reads each entry
 * at a computed offset.
 */
#include "activities/TicketRecords.h"

#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"

namespace activities {

namespace {

constexpr size_t PRIZE_FIRST = 4;
// A prize is 12 bytes of words and 256 of text; prize 2 starts at 4 + 2 * 268 = 540.
constexpr size_t PRIZE_PITCH = 268;
constexpr size_t PRIZE_TEXT = 12;
constexpr size_t PRIZE_TEXT_BYTES = 256;
constexpr size_t NAME_FIRST = 4;
constexpr size_t TICKET_NAME_BYTES = 32;
// The names end where the texts start: 4 + 5 * 32 = 164.
constexpr size_t TEXT_FIRST = 164;
constexpr size_t TEXT_BYTES = 255;

int32_t Word(const uint8_t* at) { return int32_t(platform::ReadLe32(at)); }

// The sign is tested before the cast, since -1 as size_t would be huge and pass as the full limit.
size_t CountWithin(int32_t count, size_t most) { return count <= 0 ? 0 : std::min(size_t(count), most); }

}  // namespace

std::string FieldText(const uint8_t* field, size_t size) {
  const auto* end = static_cast<const uint8_t*>(std::memchr(field, 0, size));
  return std::string(reinterpret_cast<const char*>(field), end ? size_t(end - field) : size);
}

std::optional<PrizeList> PrizeList::Parse(std::span<const uint8_t> block) {
  if (block.size() < BLOCK_BYTES) return std::nullopt;
  PrizeList list;
  const size_t count = CountWithin(Word(block.data()), MAX_PRIZES);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = block.data() + PRIZE_FIRST + PRIZE_PITCH * i;
    list.prizes.push_back({Word(record + 4), Word(record + 8), FieldText(record + PRIZE_TEXT, PRIZE_TEXT_BYTES)});
  }
  return list;
}

std::optional<RecentExchanges> RecentExchanges::Parse(std::span<const uint8_t> block) {
  if (block.size() < BLOCK_BYTES) return std::nullopt;
  RecentExchanges recent;
  const size_t count = CountWithin(Word(block.data()), MAX_ENTRIES);
  for (size_t i = 0; i < count; ++i) {
    recent.entries.push_back({FieldText(block.data() + NAME_FIRST + TICKET_NAME_BYTES * i, TICKET_NAME_BYTES),
                              FieldText(block.data() + TEXT_FIRST + TEXT_BYTES * i, TEXT_BYTES)});
  }
  return recent;
}

}  // namespace activities
