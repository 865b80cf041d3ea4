/*
 * Checks the plan that PlanSignInPanel derives from a sign-in record, a player level and a gate
 * word. The tests build their thirty-day records through Calendar, change at most a field or a
 * row, and read the returned plan, which is empty when the record can't be used. With status 1 the
 * current day comes from the claimed flags; with the other statuses tried here it comes from the
 * record itself. Each test asserts that a plan exists before reading it, since dereferencing an
 * empty one is undefined.
 */
#include "activities/SignInPanelPlan.h"

#include <gtest/gtest.h>

#include <string>

namespace activities {
namespace {

using Plan = SignInPanelPlan;
using M = Plan::Milestone;

// A 30-day calendar whose days before `today` are claimed; `silver` on every day.
table::SignInRecord Calendar(int32_t status, int32_t today, int32_t silver = 300) {
  // currentDay is left at its default, so a test whose status doesn't derive the day has to set
  // it.
  table::SignInRecord record;
  record.queryStatus = status;
  // Claimed days always form an unbroken run from day 1: today 1 claims none, today 4 claims days
  // 1 to 3, and today 31 claims all thirty.
  for (int32_t day = 1; day <= 30; ++day) record.rewards.push_back({day, day < today, silver});
  return record;
}

// One row short is enough for a refusal, even with an open status and a sufficient level; a record
// without rows is refused too.
TEST(SignInPanelPlan, NothingWithoutAFullCalendar) {
  table::SignInRecord record = Calendar(1, 4);
  record.rewards.pop_back();
  EXPECT_FALSE(PlanSignInPanel(record, 10, 0));
  EXPECT_FALSE(PlanSignInPanel(table::SignInRecord{}, 10, 0));
}

// The days sit on both sides of each change. A milestone is Text before its day (7, 14, 21, 28),
// Button on it and Mark afterwards, so day 14 gives Mark, Button, Text, Text.
TEST(SignInPanelPlan, TodayByDayAndMilestones) {
  const struct {
    int32_t today;
    Plan::TodayLine line;
    int32_t amount;
    std::array<M, 4> milestones;
  } cases[] = {
      {1, Plan::TodayLine::Experience, 100, {M::Text, M::Text, M::Text, M::Text}},
      {6, Plan::TodayLine::Experience, 100, {M::Text, M::Text, M::Text, M::Text}},
      {7, Plan::TodayLine::Silver, 300, {M::Button, M::Text, M::Text, M::Text}},
      {8, Plan::TodayLine::Experience, 200, {M::Mark, M::Text, M::Text, M::Text}},
      {13, Plan::TodayLine::Experience, 200, {M::Mark, M::Text, M::Text, M::Text}},
      {14, Plan::TodayLine::Silver, 300, {M::Mark, M::Button, M::Text, M::Text}},
      {20, Plan::TodayLine::Silver, 300, {M::Mark, M::Mark, M::Text, M::Text}},
      {21, Plan::TodayLine::Silver, 300, {M::Mark, M::Mark, M::Button, M::Text}},
      {27, Plan::TodayLine::Silver, 300, {M::Mark, M::Mark, M::Mark, M::Text}},
      {28, Plan::TodayLine::Silver, 300, {M::Mark, M::Mark, M::Mark, M::Button}},
      {30, Plan::TodayLine::Silver, 300, {M::Mark, M::Mark, M::Mark, M::Mark}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("day " + std::to_string(c.today));
    const auto plan = PlanSignInPanel(Calendar(1, c.today), 3, 0);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->currentDay, c.today);
    EXPECT_EQ(plan->marker, c.today);
    EXPECT_TRUE(plan->claimable);
    EXPECT_TRUE(plan->signInEnabled);
    EXPECT_EQ(plan->todayLine, c.line);
    EXPECT_EQ(plan->todayAmount, c.amount);
    // The experience reward must be absent on silver days, not merely zero.
    EXPECT_EQ(plan->experienceReward.has_value(), c.line == Plan::TodayLine::Experience);
    EXPECT_EQ(plan->milestones, c.milestones);
    // Cells count from 0 and days from 1: for day 7, cells 0 to 5 are Claimed, cell 6 is Today and
    // the rest are Other.
    for (int32_t i = 0; i < 30; ++i) {
      const auto expected = i + 1 < c.today    ? Plan::CellState::Claimed
                            : i + 1 == c.today ? Plan::CellState::Today
                                               : Plan::CellState::Other;
      EXPECT_EQ(plan->cells[size_t(i)].state, expected) << "cell " << i;
    }
  }
}

TEST(SignInPanelPlan, ClosedTodayOffersNothing) {
  // Status 0: the current day stays where it was (0 before any claim).
  auto plan = PlanSignInPanel(Calendar(0, 4), 3, 0);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->currentDay, 0);
  EXPECT_FALSE(plan->claimable);
  EXPECT_EQ(plan->todayLine, Plan::TodayLine::None);
  EXPECT_EQ(plan->milestones, (std::array<M, 4>{M::Text, M::Text, M::Text, M::Text}));
  for (const auto& cell : plan->cells) EXPECT_NE(cell.state, Plan::CellState::Today);
  // After a claim of day 7 (status 4, current day 8): the marker follows the day, nothing is open.
  table::SignInRecord claimed = Calendar(4, 8);
  // Status 4 doesn't search the flags, so the day is given here. Day 7 is below 8 and thus
  // claimed, which turns the first milestone into Mark.
  claimed.currentDay = 8;
  plan = PlanSignInPanel(claimed, 3, 0);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->marker, 8);
  EXPECT_FALSE(plan->claimable);
  EXPECT_EQ(plan->milestones, (std::array<M, 4>{M::Mark, M::Text, M::Text, M::Text}));
  // Every day claimed: the current day is kept.
  table::SignInRecord full = Calendar(1, 31);
  // 12 differs from both 0 and 31, so a day that was reset or counted past the end would show.
  full.currentDay = 12;
  plan = PlanSignInPanel(full, 3, 0);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->currentDay, 12);
  // Cell 11 is day 12, the current day; its claimed flag wins over Today.
  EXPECT_EQ(plan->cells[11].state, Plan::CellState::Claimed);
}

TEST(SignInPanelPlan, LevelGate) {
  const struct {
    int32_t gateWord;
    int32_t level;
    bool enabled;
  } cases[] = {
      {0, 0, true}, {1, 0, true},  // 1 means no gate
      {5, 4, false}, {5, 5, true}, {5, 30, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.gateWord) + " " + std::to_string(c.level));
    // Day 7 pays silver and has a milestone, so one record shows both effects of the gate: level 4
    // against gate 5 changes the line and disables signing in, while the claim stays open.
    const auto plan = PlanSignInPanel(Calendar(1, 7), c.level, c.gateWord);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->claimable);
    EXPECT_EQ(plan->signInEnabled, c.enabled);
    EXPECT_EQ(plan->todayLine, c.enabled ? Plan::TodayLine::Silver : Plan::TodayLine::LevelTooLow);
    // The milestone button of day 7 is offered all the same.
    EXPECT_EQ(plan->milestones[0], M::Button);
  }
}

TEST(SignInPanelPlan, SilverPictures) {
  const struct {
    int32_t silver;
    const char* picture;
  } cases[] = {{0, "签到银两少"}, {499, "签到银两少"}, {500, "签到银两中"}, {999, "签到银两中"}, {1000, "签到银两多"}};
  for (const auto& c : cases) {
    // Day 14 pays silver, so the amount picks the picture; the cases straddle the steps at 500 and
    // 1000.
    const auto plan = PlanSignInPanel(Calendar(1, 14, c.silver), 3, 0);
    ASSERT_TRUE(plan);
    EXPECT_STREQ(plan->todayPicture, c.picture) << c.silver;
    EXPECT_EQ(plan->todayAmount, c.silver);
  }
  // Day 3 pays experience, so even 1000 silver must not select a silver picture.
  const auto experience = PlanSignInPanel(Calendar(1, 3, 1000), 3, 0);
  ASSERT_TRUE(experience);
  EXPECT_STREQ(experience->todayPicture, "签到经验");
}

}  // namespace
}  // namespace activities
