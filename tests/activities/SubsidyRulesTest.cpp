/*
 * Checks the subsidy rules as free functions, without a host or a table. RulesConfig writes a
 * reply as bytes and parses it, so the eligibility cases also pass through SubsidyConfig::Parse.
 * The safe box is a callback, which lets a case check both the result and whether the balance was
 * asked for.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "activities/SubsidyRules.h"
#include "platform/LittleEndian.h"

namespace activities {
namespace {

// Word n starts at byte 4 * n. The cast to unsigned keeps the bit pattern, so an activity id of -1
// comes back as -1.
SubsidyConfig RulesConfig(int32_t activityId, int32_t state, int32_t threshold) {
  std::array<uint8_t, SubsidyConfig::BYTES> reply{};
  platform::WriteLe32(reply.data() + 4 * 1, uint32_t(activityId));
  platform::WriteLe32(reply.data() + 4 * 18, uint32_t(state));
  platform::WriteLe32(reply.data() + 4 * 19, 3);
  platform::WriteLe32(reply.data() + 4 * 20, uint32_t(threshold));
  return SubsidyConfig::Parse(reply);
}

// Results are 0 for eligible, -1 for a closed or absent activity and -2 for too much silver.
// Reaching the limit already refuses: 1000 against 1000 gives -2, and then the safe box is not
// asked.
TEST(SubsidyEligibility, Table) {
  const struct {
    int32_t mode;
    // These need 64 bits: 2147483646 + 2147483647 wraps to -3 in 32 bits, which would pass as
    // below the threshold.
    int64_t carried, balance;
    int32_t threshold, state, activity;
    int result;
    bool asksSafeBox;
  } cases[] = {
      {0, 999, 0, 1000, 1, 7, 0, true},
      // Just below the threshold, the safe box above it.
      {0, 999, 1, 1000, 1, 7, -2, true},
      {0, 1000, 0, 1000, 1, 7, -2, false},
      // The automatic claim compares with half the threshold.
      {1, 500, 0, 1000, 1, 7, -2, false},
      {1, 499, 0, 1000, 1, 7, 0, true},
      {1, 499, 1, 1000, 1, 7, -2, true},
      {1, 999, 0, 1000, 1, 7, -2, false},
      // Half of an odd threshold is cut: 1001 / 2 = 500.
      {1, 500, 0, 1001, 1, 7, -2, false},
      {1, 499, 0, 1001, 1, 7, 0, true},
      // Another mode is never refused for silver.
      {2, 1000000, 1000000, 1000, 1, 7, 0, true},
      // Closed or absent activities.
      {0, 0, 0, 1000, 2, 7, -1, false},
      {1, 0, 0, 1000, 2, 7, -1, false},
      {0, 0, 0, 1000, 1, -1, -1, false},
      // Sums past 32 bits.
      {0, 2147483647, 2147483647, 2147483647, 1, 7, -2, false},
      {0, 2147483646, 2147483647, 2147483647, 1, 7, -2, true},
  };
  for (const auto& c : cases) {
    int asked = 0;
    const int result = CheckSubsidyEligibility(RulesConfig(c.activity, c.state, c.threshold), c.mode, c.carried,
                                               [&] { ++asked; return c.balance; });
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " carried " << c.carried << " balance " << c.balance
                                    << " threshold " << c.threshold << " state " << c.state);
    EXPECT_EQ(result, c.result);
    // At most one query is allowed, and none once the activity or the carried silver has decided.
    EXPECT_EQ(asked, c.asksSafeBox ? 1 : 0);
  }
}

TEST(SubsidyConfig, ReadsItsWordsAndZeroFillsShortReplies) {
  const SubsidyConfig config = RulesConfig(9, 1, 2000);
  EXPECT_EQ(config.ActivityId(), 9);
  EXPECT_EQ(config.GiftsPerDay(), 3);
  EXPECT_EQ(config.Threshold(), 2000);
  // Two words only: word 1 is read as 5, while the threshold at byte 80 lies past the end and
  // reads as 0.
  const std::array<uint8_t, 8> cut = {0, 0, 0, 0, 5, 0, 0, 0};
  EXPECT_EQ(SubsidyConfig::Parse(cut).ActivityId(), 5);
  EXPECT_EQ(SubsidyConfig::Parse(cut).Threshold(), 0);
}

// Each later row changes one input of the first, so a failure points at one condition. Activity 0
// still counts as present; -1 does not.
TEST(AutoSubsidyAttempt, OnlyAPlayerOutsideAGameWithAnActivityAndTheFlag) {
  const struct {
    bool gameRunning, lookerOn;
    int32_t activity, flag;
    bool sends;
  } cases[] = {{false, false, 7, 1, true},  {true, false, 7, 1, false}, {false, true, 7, 1, false},
               {false, false, -1, 1, false}, {false, false, 7, 0, false}, {false, false, 0, 1, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(AutoSubsidyAttemptSends(c.gameRunning, c.lookerOn, c.activity, c.flag), c.sends)
        << c.gameRunning << c.lookerOn << c.activity << c.flag;
  }
}

}  // namespace
}  // namespace activities
