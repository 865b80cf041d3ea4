/*
 * Reads the server's counter block and derives from it the progress, the draws left and the start
 * delay, and matches a prize to a cell of the ring. The functions keep no state, and the counter
 * sums are done in 64 bits and then saturated, so extreme server values cannot overflow.
 */
#include "activities/LotteryCounters.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/LittleEndian.h"
#include "platform/SaturatingInt.h"

namespace activities {

namespace {

constexpr int32_t MAX_DELAY_SECONDS = 3600;
constexpr size_t PHONE_NUMBER_DIGITS = 11;

}  // namespace

// Each label stands twice, six cells apart, so a silver prize listed here has two candidate cells.
const std::array<const char*, PRIZE_CELLS> PRIZE_NAMES = {
    "188两", "500两", "1000两", "5000两", "10000两", "30000两",
    "188两", "500两", "1000两", "5000两", "10000两", "30000两"};

LotteryCounters LotteryCounters::Read(const uint8_t* at) {
  const auto word = [at](size_t index) { return int32_t(platform::ReadLe32(at + 4 * index)); };
  LotteryCounters counters;
  counters.minDelay = word(0);
  counters.delay = word(1);
  counters.dailyMaxDraws = word(2);
  counters.roundsPerDraw = word(3);
  counters.roundsPlayed = word(5);
  counters.drawsUsed = word(6);
  return counters;
}

int32_t LotteryCounters::Progress() const {
  // With 10 rounds per draw, 5 draws a day, 2 used and 37 rounds played, this is 37 - 20 = 17
  // against 10 * 3 = 30, so 17 is shown and one draw is available. With 80 played, the cap of 30
  // applies.
  const int64_t sinceLastDraw = int64_t(roundsPlayed) - int64_t(roundsPerDraw) * drawsUsed;
  const int64_t usable = int64_t(roundsPerDraw) * (int64_t(dailyMaxDraws) - drawsUsed);
  return platform::SaturateToInt32(std::min(sinceLastDraw, usable));
}

int32_t LotteryCounters::RemainingToday() const { return platform::SaturateToInt32(int64_t(dailyMaxDraws) - drawsUsed); }

int32_t LotteryCounters::DrawsAvailable() const {
  if (roundsPerDraw <= 0) return 0;
  return std::max(Progress() / roundsPerDraw, 0);
}

int32_t StartDelaySeconds(int32_t delay, int32_t minDelay) {
  return std::clamp(std::max(delay, minDelay), 0, MAX_DELAY_SECONDS);
}

std::vector<int> PrizeCellCandidates(int32_t kind, int32_t amount) {
  const std::string label = std::to_string(amount) + (kind == 1 ? "两" : "话费");
  std::vector<int> cells;
  for (size_t i = 0; i < PRIZE_CELLS; ++i) {
    if (label == PRIZE_NAMES[i]) cells.push_back(int(i));
  }
  return cells;
}

int FindPrizeCell(int32_t kind, int32_t amount, std::mt19937& random) {
  const std::vector<int> cells = PrizeCellCandidates(kind, amount);
  if (cells.empty()) return -1;
  // The empty case must return earlier, since size() - 1 would wrap.
  return cells[std::uniform_int_distribution<size_t>(0, cells.size() - 1)(random)];
}

bool IsValidPhoneNumber(std::span<const char> text) {
  return text.size() == PHONE_NUMBER_DIGITS &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace activities
