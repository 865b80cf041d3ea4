#pragma once
// Timed tasks of the object module: a task is stepped on every object module
// update (no faster than its interval) until its step function reports that
// it is done; tasks gather into groups, and groups into sequences of steps.
// Both records are blocks of the object module's pools, zero-filled when
// handed out.

#include <cstddef>
#include <cstdint>

#include "engine/core/EngineEvent.h"

class CEngineObject;
class GameCore;
struct TaskGroup;

// Nonzero when the task is finished. elapsed = last run - first run (ms).
using TaskStepFunction = int (*)(CEngineObject* object, void* params, GameCore* core, uint32_t elapsed);

// When the step next has something to do, as the time since the first run
// (elapsed of the last run given): a task whose steps would mostly find
// nothing to do (a frame animation between its frame changes, a time limit)
// lets the engine rest until then. UINT32_MAX: not by itself.
using TaskDueFunction = uint32_t (*)(CEngineObject* object, const void* params, uint32_t startTime,
                                     uint32_t elapsed);

// Large enough for the biggest parameter record of a task kind with 64-bit
// pointers (a placement, an event record with pointer-sized params).
constexpr size_t TASK_PARAM_BYTES = 96;

struct EngineTask {
  uint64_t handle;          // the module's serial counter + 1 at allocation
  TaskGroup* group;         // null outside groups
  CEngineObject* object;    // first argument of the step function
  uint32_t objectId;        // the object's id when the task was started
  uint32_t waiting;         // 1 while the group is not active yet
  uint32_t cancelled;       // 1 once cancelling was asked for
  uint32_t startTime;       // time of the first run; 0 = not started
  uint32_t lastRun;
  uint32_t interval;        // least time between two runs
  alignas(8) unsigned char params[TASK_PARAM_BYTES];  // owned by the step function
  TaskStepFunction step;
  TaskDueFunction due;      // null: every interval
  EngineEvent doneEvent;    // event id 0 = none
  EngineTask* next;
};

struct TaskGroup {
  uint64_t handle;
  TaskGroup* parent;
  TaskGroup* previousStep;  // non-null: this group waits for that one
  TaskGroup* nextStep;
  TaskGroup* firstChild;    // first step of each nested sequence
  TaskGroup* nextSibling;
  uint32_t pending;         // unfinished tasks plus unfinished nested sequences
};
