#pragma once
// The day's big winners as the server sends them: the own rank (229624) and
// the whole list (229625: the enabled word, twenty entries, the own rank).

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace activities {

struct BigWinnerOwnRank {
  static constexpr size_t BYTES = 12;  // words 1 and 2 are read
  int32_t rankIndex = 0;
  int32_t amount = 0;
  static std::optional<BigWinnerOwnRank> Parse(std::span<const uint8_t> record);
};

struct BigWinnerRanking {
  static constexpr size_t RANKS = 20;
  static constexpr size_t BYTES = 176;  // words 0 to 43
  bool enabled = false;
  std::array<int32_t, RANKS> amounts{};  // of ranks 1 to 20
  BigWinnerOwnRank own;
  // Empty when the words it reads are not all there.
  static std::optional<BigWinnerRanking> Parse(std::span<const uint8_t> data);
};

}  // namespace activities
