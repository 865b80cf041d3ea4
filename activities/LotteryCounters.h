#pragma once
// The lottery's counters as the server sends them (seven words, in the
// progress notification and after each draw) and what the box derives.

#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace activities {

struct LotteryCounters {
  static constexpr size_t WORDS = 7;
  static constexpr size_t BYTES = 4 * WORDS;
  int32_t minDelay = 0;  // seconds the start button stays off after a prize at least
  int32_t delay = 0;     // seconds it stays off after the block arrives
  int32_t dailyMaxDraws = 0;
  int32_t roundsPerDraw = 0;
  int32_t roundsPlayed = 0;
  int32_t drawsUsed = 0;

  // From `BYTES` bytes at `at` (word 4 is not read).
  static LotteryCounters Read(const uint8_t* at);

  // Rounds counted towards the next draws, at most what today's remaining
  // draws can use; figured wide and kept within 32 bits.
  int32_t Progress() const;
  int32_t RemainingToday() const;
  // No draws, and no division, when the server sends no positive rounds per
  // draw; never a negative count.
  int32_t DrawsAvailable() const;
  bool CanStart() const { return DrawsAvailable() > 0; }
};

// Seconds the start button waits: the larger of the two, a negative one
// counting as none, and never more than an hour.
int32_t StartDelaySeconds(int32_t delay, int32_t minDelay = 0);

// The ring of twelve prize cells, clockwise from the top-left corner.
constexpr size_t PRIZE_CELLS = 12;
extern const std::array<const char*, PRIZE_CELLS> PRIZE_NAMES;

// Cells whose prize is this result's: "<amount>两" for silver (kind 1),
// "<amount>话费" for anything else (no cell shows phone credit).
std::vector<int> PrizeCellCandidates(int32_t kind, int32_t amount);
// One of the candidates, or -1 when there is none.
int FindPrizeCell(int32_t kind, int32_t amount, std::mt19937& random);

// An eleven-digit mobile number.
bool IsValidPhoneNumber(std::span<const char> text);

}  // namespace activities
