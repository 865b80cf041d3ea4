/*
 * Turns the server's little-endian words into the big-winner structures, answering nullopt when a
 * record is too short for the words read.
 */
#include "activities/BigWinnerRanking.h"

#include "platform/LittleEndian.h"

namespace activities {

namespace {

constexpr size_t OWN_RECORD = 4 * 41;

int32_t Word(std::span<const uint8_t> data, size_t index) {
  return int32_t(platform::ReadLe32(data.data() + 4 * index));
}

}  // namespace

std::optional<BigWinnerOwnRank> BigWinnerOwnRank::Parse(std::span<const uint8_t> record) {
  if (record.size() < BYTES) return std::nullopt;
  return BigWinnerOwnRank{Word(record, 1), Word(record, 2)};
}

std::optional<BigWinnerRanking> BigWinnerRanking::Parse(std::span<const uint8_t> data) {
  if (data.size() < BYTES) return std::nullopt;
  BigWinnerRanking ranking;
  ranking.enabled = Word(data, 0) != 0;
  // The amounts sit on alternate words: rank 1 is word 2 and rank 20 is word 40, so the own record
  // can begin at word 41.
  for (size_t i = 0; i < RANKS; ++i) ranking.amounts[i] = Word(data, 2 + 2 * i);
  ranking.own = *BigWinnerOwnRank::Parse(data.subspan(OWN_RECORD));
  return ranking;
}

}  // namespace activities
