/*
 * Turns a calendar record, the player's level and the gate word into a plain value for the panel
 * to draw, changing neither the record nor the screen. The current day is settled first, then one
 * pass over the 30 entries fills the cells and, on the entry for that day, the marker and today's
 * reward. The button and the milestones come last because they read what that pass left.
 */
#include "activities/SignInPanelPlan.h"

namespace activities {

namespace {

using Plan = SignInPanelPlan;

Plan::Milestone MilestoneState(const Plan& plan, int milestone) {
  const int32_t marker = plan.marker;
  if (marker < Plan::MILESTONE_DAYS) return Plan::Milestone::Text;
  if (marker > int32_t(table::SignInRecord::CALENDAR_DAYS)) return Plan::Milestone::Nothing;
  // Integer division: marker 16 gives 16 / 7 - 1 = 1, so milestone 0 and 1 are marked and 2 and 3
  // keep their text.
  const int reached = int(marker / Plan::MILESTONE_DAYS) - 1;  // the last milestone the marker has reached
  if (milestone < reached) return Plan::Milestone::Mark;
  if (milestone > reached) return Plan::Milestone::Text;
  const bool today = plan.claimable && marker == Plan::MILESTONE_DAYS * (milestone + 1);
  return today ? Plan::Milestone::Button : Plan::Milestone::Mark;
}

void PlanToday(Plan& plan, int32_t ownLevel, int32_t silver) {
  const int32_t day = plan.marker;
  // A level below the gate still leaves the day claimable, so the button shows but stays disabled.
  if (ownLevel < plan.gate) {
    plan.todayLine = Plan::TodayLine::LevelTooLow;
  } else if (IsExperienceDay(day)) {
    plan.todayLine = Plan::TodayLine::Experience;
    plan.todayAmount = day < Plan::MILESTONE_DAYS ? 100 : 200;
    plan.experienceReward = plan.todayAmount;
    plan.todayPicture = "签到经验";
  } else {
    plan.todayLine = Plan::TodayLine::Silver;
    plan.todayAmount = silver;
    plan.todayPicture = SilverPicture(silver);
  }
  plan.claimable = true;
}

}  // namespace

bool IsExperienceDay(int32_t day) { return day <= 13 && day != SignInPanelPlan::MILESTONE_DAYS; }

const char* SilverPicture(int32_t silver) {
  if (silver < 500) return "签到银两少";
  return silver < 1000 ? "签到银两中" : "签到银两多";
}

std::optional<SignInPanelPlan> PlanSignInPanel(const table::SignInRecord& record, int32_t ownLevel,
                                               int32_t gateWord) {
  constexpr size_t DAYS = table::SignInRecord::CALENDAR_DAYS;
  if (record.rewards.size() < DAYS) return std::nullopt;
  Plan plan;
  const bool open = record.queryStatus == table::SignInRecord::STATUS_OPEN;
  plan.currentDay = record.currentDay;
  // While open, the first unrewarded entry overrides the stored day; if all 30 are rewarded, the
  // stored day stands.
  if (open) {
    for (size_t i = 0; i < DAYS; ++i) {
      if (record.rewards[i].isRewarded) continue;
      plan.currentDay = record.rewards[i].continueJoinNum;
      break;
    }
  }
  plan.gate = gateWord == 1 ? -1 : gateWord;
  for (size_t i = 0; i < DAYS; ++i) {
    const table::SignInReward& entry = record.rewards[i];
    Plan::Cell& cell = plan.cells[i];
    cell.day = entry.continueJoinNum;
    cell.rewarded = entry.isRewarded;
    const bool today = open && entry.continueJoinNum == plan.currentDay;
    // Claimed wins over today when an entry is both.
    cell.state = entry.isRewarded ? Plan::CellState::Claimed : today ? Plan::CellState::Today : Plan::CellState::Other;
    if (entry.continueJoinNum != plan.currentDay) continue;
    plan.marker = plan.currentDay;
    if (open) PlanToday(plan, ownLevel, entry.silverNum);
  }
  plan.signInEnabled = plan.claimable && ownLevel >= plan.gate;
  for (int k = 0; k < Plan::MILESTONES; ++k) plan.milestones[size_t(k)] = MilestoneState(plan, k);
  return plan;
}

}  // namespace activities
