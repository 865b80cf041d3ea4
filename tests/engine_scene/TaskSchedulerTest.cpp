// The task scheduler: run times, completion, cancelling and task groups.

#include <cstring>

#include "tests/engine_scene/SceneFixture.h"

namespace scene_test {
namespace {

// Parameters of the test step: how many runs it takes, and a log of
// (task tag, elapsed) pairs.
struct StepLog {
  std::vector<std::pair<int, uint32_t>> runs;
};
// Start copies these bytes into the task's params with memcpy, so the struct must stay trivially
// copyable and fit that buffer.
struct CountingParams {
  StepLog* log;
  int tag;
  int runsToFinish;  // 0 = never
  int runs;
};

int CountingStep(CEngineObject*, void* params, GameCore*, uint32_t elapsed) {
  auto* p = static_cast<CountingParams*>(params);
  p->log->runs.emplace_back(p->tag, elapsed);
  // The count goes up before the comparison, so the first run compares 1. A runsToFinish of 2
  // therefore returns 1 on the second run, and 0 never matches. Returning 1 ends the task.
  return ++p->runs == p->runsToFinish ? 1 : 0;
}

class TaskSchedulerTest : public SceneFixture {
 protected:
  // Posts a task as the actor's starters do.
  EngineTask* Start(int tag, int runsToFinish, uint32_t interval = 30, CEngineObject* object = nullptr,
                    EngineEvent done = {}) {
    EngineTask* task = objects->AllocTask();
    CountingParams params{&log, tag, runsToFinish, 0};
    // The task keeps its own copy, so its run counter lives on in the task after this local is
    // gone, while log still points at the fixture's shared log.
    std::memcpy(task->params, &params, sizeof params);
    task->step = CountingStep;
    task->interval = interval;
    task->object = object;
    task->objectId = object != nullptr ? object->GetId() : 0;
    task->doneEvent = done;
    // Tasks and group markers travel through the same message queue, so a task joins whichever
    // group is open when its message is handled. Nothing runs until the next tick.
    core->PostMessage(MODULE_ID_OBJECT, OBJECT_MSG_ADD_TASK, reinterpret_cast<uintptr_t>(task), 0);
    return task;
  }
  void Post(uint32_t msg, uintptr_t p1 = 0) { core->PostMessage(MODULE_ID_OBJECT, msg, p1, 0); }
  TaskGroup* Begin() {
    TaskGroup* g = objects->AllocTaskGroup();
    Post(OBJECT_MSG_BEGIN_GROUP, reinterpret_cast<uintptr_t>(g));
    return g;
  }
  TaskGroup* Next() {
    TaskGroup* g = objects->AllocTaskGroup();
    Post(OBJECT_MSG_NEXT_GROUP, reinterpret_cast<uintptr_t>(g));
    return g;
  }
  void End() { Post(OBJECT_MSG_END_GROUP); }
  // Sets an absolute time, where Tick advances by a difference.
  void At(int64_t ms) {
    clock->Set(ms);
    core->Tick();
  }
  std::vector<int> Tags() const {
    std::vector<int> tags;
    for (const auto& run : log.runs) tags.push_back(run.first);
    return tags;
  }

  StepLog log;
};

TEST_F(TaskSchedulerTest, ATaskRunsFirstWhenAddedThenAtTheFirstUpdateAfterEachInterval) {
  clock->Set(990);
  Start(1, 0, 30);
  // Elapsed counts from the first run at 1000, not from the post at 990. At 1015 only 15 ms have
  // passed, so nothing runs; 1031 gives 31. The next run is due 30 ms after that one, so 1046 is
  // too early and 1062 gives 62.
  for (int64_t t : {1000, 1015, 1031, 1046, 1062}) At(t);
  EXPECT_EQ(log.runs, (std::vector<std::pair<int, uint32_t>>{{1, 0}, {1, 31}, {1, 62}}));
  EXPECT_EQ(objects->GetTaskCount(), 1u);
}

TEST_F(TaskSchedulerTest, AFinishedTaskDeliversItsEventInTheUpdateThatAddedIt) {
  Probe* p = Add(0, 0, 1, 1);
  Start(1, 1, 30, nullptr, {p->GetId(), 80000009, 4, 0});
  Start(2, 1, 30);
  Tick();
  EXPECT_EQ(Tags(), (std::vector<int>{1, 2}));  // creation order
  EXPECT_EQ(p->Ids(), (std::vector<uint32_t>{80000009}));
  ASSERT_EQ(p->done.size(), 1u);
  EXPECT_EQ(objects->GetTaskCount(), 0u);
}

TEST_F(TaskSchedulerTest, CancellingDropsTheEventButStillReportsDone) {
  Probe* p = Add(0, 0, 1, 1);
  EngineTask* task = Start(1, 0, 30, nullptr, {p->GetId(), 80000009, 0, 0});
  const uint64_t handle = task->handle;
  Tick();
  Post(OBJECT_MSG_CANCEL_TASK, handle);
  // 40 ms is past the 30 ms interval, so a second logged run would show that the cancel came too
  // late.
  Tick(40);
  EXPECT_EQ(log.runs.size(), 1u);
  EXPECT_TRUE(p->got.empty());
  EXPECT_EQ(p->done.size(), 1u);
  EXPECT_EQ(objects->GetTaskCount(), 0u);
}

TEST_F(TaskSchedulerTest, HandlesAbove31BitsStayCancellable) {
  EngineTask* task = objects->AllocTask();
  // Cut to 32 bits this handle would equal 7, so the cancel of 7 below would wrongly hit it. The
  // message parameter must be 64 bits wide to carry it whole.
  task->handle = (uint64_t{1} << 32) + 7;  // as if billions of tasks had gone before
  CountingParams params{&log, 1, 0, 0};
  std::memcpy(task->params, &params, sizeof params);
  task->step = CountingStep;
  task->interval = 30;
  Post(OBJECT_MSG_ADD_TASK, reinterpret_cast<uintptr_t>(task));
  Post(OBJECT_MSG_CANCEL_TASK, 7);  // the low word alone is another task
  Tick();
  EXPECT_EQ(objects->GetTaskCount(), 1u);
  Post(OBJECT_MSG_CANCEL_TASK, (uint64_t{1} << 32) + 7);
  Tick(40);
  EXPECT_EQ(objects->GetTaskCount(), 0u);
}

TEST_F(TaskSchedulerTest, RemovingAnObjectCancelsItsTasksEvenOnesStillOnTheirWay) {
  Probe* p = Add(0, 0, 1, 1);
  Start(1, 0, 30, p);
  Tick();
  EXPECT_EQ(log.runs.size(), 1u);
  objects->RemoveObject(p->GetId());
  Probe* q = Add(0, 0, 1, 1);
  Start(2, 0, 30, q);
  // Task 2 is still in the queue here; its tag must never reach the log.
  objects->RemoveObject(q->GetId());  // before the task reaches the module
  Tick(40);
  Tick(40);
  EXPECT_EQ(Tags(), (std::vector<int>{1}));
  EXPECT_EQ(objects->GetTaskCount(), 0u);
}

TEST_F(TaskSchedulerTest, TheNextStepWaitsForEveryTaskOfTheStepBefore) {
  Begin();
  Start(1, 1);
  Start(2, 2);
  Next();
  Start(3, 1);
  End();
  Tick();  // A's tasks run; 1 finishes
  EXPECT_EQ(Tags(), (std::vector<int>{1, 2}));
  // Task 3 becomes active only after this update's runs, so its first run comes one tick later.
  Tick(40);  // 2 finishes; B becomes active
  EXPECT_EQ(Tags(), (std::vector<int>{1, 2, 2}));
  Tick(40);
  EXPECT_EQ(Tags(), (std::vector<int>{1, 2, 2, 3}));
  EXPECT_EQ(objects->GetTaskCount(), 0u);
}

TEST_F(TaskSchedulerTest, AnEmptyStepIsReplacedByTheNextOne) {
  Begin();
  Next();
  Start(1, 1);
  End();
  // A single tick is enough: the empty step costs no update of its own.
  Tick();
  EXPECT_EQ(Tags(), (std::vector<int>{1}));
}

TEST_F(TaskSchedulerTest, AStepAfterANestedGroupWaitsForTheNestedTasks) {
  Begin();  // outer
  Begin();  // inner
  Start(1, 2);
  // Closes only the inner group, so the Next below applies to the outer one.
  End();
  Next();  // outer's next step C
  Start(2, 1);
  End();
  Tick();
  Tick(40);  // the inner task finishes: C becomes active
  Tick(40);
  EXPECT_EQ(Tags(), (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(objects->GetTaskCount(), 0u);
}

TEST_F(TaskSchedulerTest, CancellingAGroupCancelsItsFollowingStepsAndNestedGroups) {
  TaskGroup* a = Begin();
  Start(1, 0);
  Begin();
  Start(2, 0);
  End();
  Next();
  Start(3, 0);
  End();
  Tick();
  Post(OBJECT_MSG_CANCEL_GROUP, reinterpret_cast<uintptr_t>(a));
  Tick(40);
  Tick(40);
  // Tasks 1 and 2 never finish, so 3 never started; the task count of 0 shows that it was dropped
  // as well.
  EXPECT_EQ(Tags(), (std::vector<int>{1, 2}));
  EXPECT_EQ(objects->GetTaskCount(), 0u);
}

TEST_F(TaskSchedulerTest, GroupMisuseIsReportedAndIgnored) {
  Next();
  End();
  // With no group open after the stray markers, this task runs as an ungrouped one.
  Start(1, 1);
  Tick();
  EXPECT_EQ(Tags(), (std::vector<int>{1}));
}

TEST_F(TaskSchedulerTest, TasksAddedToAnOpenGroupAfterItsEarlierTasksFinishedStillRun) {
  Begin();
  Start(1, 1);
  Tick();  // the group's only task finished while the group is still open
  // Task 2 still belongs to the first step, so 3 must wait for it: the three ticks run 1, 2 and 3
  // in turn.
  Start(2, 1);
  Next();
  Start(3, 1);
  End();
  Tick();
  Tick(40);
  EXPECT_EQ(Tags(), (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace scene_test
