#pragma once
// The subsidy for players out of silver: the configuration the server
// answers (request 214010) and who may claim.

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace activities {

struct SubsidyConfig {
  static constexpr size_t WORDS = 31;
  static constexpr size_t BYTES = 4 * WORDS;
  std::array<int32_t, WORDS> words{};

  int32_t ActivityId() const { return words[1]; }  // negative: no activity
  int32_t State() const { return words[18]; }      // 2: closed
  int32_t GiftsPerDay() const { return words[19]; }
  int32_t Threshold() const { return words[20]; }

  // Missing bytes read as zero.
  static SubsidyConfig Parse(std::span<const uint8_t> data);
};

enum SubsidyEligibility : int { SUBSIDY_ELIGIBLE = 0, SUBSIDY_CLOSED = -1, SUBSIDY_ENOUGH_SILVER = -2 };

// `mode` is the automatic flag: 0 a player's own request (compared with the
// threshold), 1 the automatic claim (compared with half of it, truncated);
// another mode is never refused for silver. The safe box is asked only when
// the carried silver alone does not already refuse.
int CheckSubsidyEligibility(const SubsidyConfig& config, int32_t mode, int64_t carried,
                            const std::function<int64_t()>& safeBoxBalance);

// Whether the automatic attempt after a round sends the configuration
// request: never for a looker-on, nor without an activity, nor during a game.
bool AutoSubsidyAttemptSends(bool gameRunning, bool lookerOn, int32_t activityId, int32_t autoFlag);

}  // namespace activities
