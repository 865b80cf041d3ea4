/*
 * Decodes the subsidy configuration and decides from it, the silver and the game's state whether a
 * claim or an automatic request may go ahead.
 */
#include "activities/SubsidyRules.h"

#include <algorithm>

#include "platform/LittleEndian.h"

namespace activities {

namespace {

constexpr int32_t STATE_CLOSED = 2;

bool HasEnough(int32_t mode, int64_t silver, int32_t threshold) {
  if (mode == 0) return silver >= threshold;
  // The halving is in integers: a threshold of 3001 needs 1500.
  if (mode == 1) return silver >= threshold / 2;
  return false;
}

}  // namespace

SubsidyConfig SubsidyConfig::Parse(std::span<const uint8_t> data) {
  std::array<uint8_t, BYTES> record{};
  // Bytes past the 31 words are ignored.
  std::copy_n(data.begin(), std::min(data.size(), record.size()), record.begin());
  SubsidyConfig config;
  for (size_t i = 0; i < WORDS; ++i) config.words[i] = int32_t(platform::ReadLe32(record.data() + 4 * i));
  return config;
}

int CheckSubsidyEligibility(const SubsidyConfig& config, int32_t mode, int64_t carried,
                            const std::function<int64_t()>& safeBoxBalance) {
  if (config.State() == STATE_CLOSED || config.ActivityId() < 0) return SUBSIDY_CLOSED;
  const int32_t threshold = config.Threshold();
  if (HasEnough(mode, carried, threshold)) return SUBSIDY_ENOUGH_SILVER;
  // Carried 2000 and a box of 1500 reach a threshold of 3000 in mode 0, so the claim is refused
  // although neither does alone.
  if (HasEnough(mode, carried + safeBoxBalance(), threshold)) return SUBSIDY_ENOUGH_SILVER;
  return SUBSIDY_ELIGIBLE;
}

bool AutoSubsidyAttemptSends(bool gameRunning, bool lookerOn, int32_t activityId, int32_t autoFlag) {
  return !gameRunning && !lookerOn && activityId != -1 && autoFlag == 1;
}

}  // namespace activities
