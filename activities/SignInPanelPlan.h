#pragma once
// What one refresh of the daily sign-in panel shows, worked out from the
// service's calendar, the own level and the room's sign-in gate: the state of
// each day cell, today's line and reward picture, the sign-in button and the
// four milestone boxes (7, 14, 21 and 28 days).

#include <array>
#include <cstdint>
#include <optional>

#include "activities/SignInRecord.h"

namespace activities {

struct SignInPanelPlan {
  static constexpr int MILESTONES = 4;
  static constexpr int32_t MILESTONE_DAYS = 7;

  enum class CellState { Claimed, Today, Other };
  // A milestone box's text "连续签到N天可领取", its claim button, its claimed mark, or nothing.
  enum class Milestone { Text, Button, Mark, Nothing };
  // The left pane's line about today.
  enum class TodayLine { None, LevelTooLow, Experience, Silver };

  struct Cell {
    int32_t day = 0;
    bool rewarded = false;
    CellState state = CellState::Other;
  };

  int32_t currentDay = 0;  // what the record keeps after the refresh
  int32_t marker = 0;      // the current day when it is in the calendar, else 0
  bool claimable = false;  // today is open: the sign-in button shows
  bool signInEnabled = false;
  TodayLine todayLine = TodayLine::None;
  int32_t gate = -1;             // the level the sign-in needs (-1: none)
  int32_t todayAmount = 0;       // the experience or the silver of today's line
  // Set on an experience day; other refreshes keep the last value.
  std::optional<int32_t> experienceReward;
  const char* todayPicture = nullptr;  // null: the picture stays
  std::array<Milestone, MILESTONES> milestones{};
  std::array<Cell, table::SignInRecord::CALENDAR_DAYS> cells{};
};

// None while the record holds fewer than 30 days (nothing is shown then).
// `gateWord` is the sign-in word of the start data; 1 there means no gate.
std::optional<SignInPanelPlan> PlanSignInPanel(const table::SignInRecord& record, int32_t ownLevel, int32_t gateWord);

// Days 1-13 but day 7 give experience (100 in the first week, 200 in the
// second); the others silver.
bool IsExperienceDay(int32_t day);

// The silver picture of a reward: "签到银两少" below 500, "签到银两中" to 999, "签到银两多" from 1000.
const char* SilverPicture(int32_t silver);

}  // namespace activities
