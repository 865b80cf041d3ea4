// Who may claim the subsidy, as the application's handler asks the table:
// the carried silver first, the safe box only when that does not already
// refuse, against the threshold or, in the automatic claim, half of it.
#include <gtest/gtest.h>

#include <vector>

#include "activities/CDuoActivities.h"
#include "platform/LittleEndian.h"
#include "shell/app/AppPrompts.h"
#include "tests/activities/StandInActivityHost.h"

namespace activities {
namespace {

std::vector<uint8_t> Config(int32_t activityId, int32_t state, int32_t threshold) {
  std::vector<uint8_t> config(4 * 31, 0);
  platform::WriteLe32(config.data() + 4 * 1, uint32_t(activityId));
  platform::WriteLe32(config.data() + 4 * 18, uint32_t(state));
  platform::WriteLe32(config.data() + 4 * 20, uint32_t(threshold));
  return config;
}

TEST(SubsidyEligibility, CarriedSilverThenTheSafeBoxAgainstTheThresholdOrItsHalf) {
  const struct {
    const char* name;
    int mode;
    int32_t activityId, state;
    int64_t carried, safeBox;
    int expected;
    int safeBoxQueries;
  } cases[] = {
      {"player, below", 0, 5, 1, 999, 0, 0, 1},
      {"player, safe box makes it", 0, 5, 1, 999, 1, -2, 1},
      {"player, carried enough", 0, 5, 1, 1000, 0, -2, 0},
      {"automatic, exactly half", 1, 5, 1, 500, 0, -2, 0},
      {"automatic, one below half", 1, 5, 1, 499, 0, 0, 1},
      {"automatic, safe box reaches half", 1, 5, 1, 499, 1, -2, 1},
      {"closed", 0, 5, 2, 0, 0, -1, 0},
      {"no activity", 0, -1, 1, 0, 0, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StandInActivityHost host;
    host.carried = c.carried;
    host.safeBox = c.safeBox;
    CDuoActivities activities(host);
    shell::SubsidyAutoFlag() = c.mode;
    EXPECT_EQ(activities.CheckSubsidyEligibility(Config(c.activityId, c.state, 1000)), c.expected);
    EXPECT_EQ(host.safeBoxQueries, c.safeBoxQueries);
  }
  shell::SubsidyAutoFlag() = 0;
}

}  // namespace
}  // namespace activities
