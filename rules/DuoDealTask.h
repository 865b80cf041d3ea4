#pragma once
// The deal task: a condition on the winner's hand (an exposed pung or a kong of
// a given shape, a fan pattern, or a number of doublings) that multiplies the
// fan total when met.

#include <cstdint>

#include "rules/DuoFanPatterns.h"
#include "rules/DuoFanView.h"

namespace rules {

constexpr int DEAL_TASK_KINDS = 69;

struct DuoDealTask {
    int32_t kind = -1;       // 0-68; anything else is no task
    int32_t multiplier = 1;
};

// The pattern a task kind 16-47 asks for, -1 for other kinds.
int DealTaskPattern(int kind);

int HasPungOfShape(const DuoFanView& view, TileShape shape);
int HasKongOfShape(const DuoFanView& view, TileShape shape);

// 1 when the winner's hand meets the task: view and row are the winner's,
// doublingCount its doublings. Whether the chair is the deal's winner at all is
// the caller's test.
int IsDealTaskMet(const DuoDealTask& task, const DuoFanView& view, const FanRow& row, int doublingCount);

}  // namespace rules
