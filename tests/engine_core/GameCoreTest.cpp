/*
 * Drives the engine core with a hand-set clock and recording modules, and checks module loading,
 * ticking, messaging and fault handling. A tick visits the modules in load order: each one
 * collects the records posted for it, then updates if it is enabled and its interval has passed,
 * and the core handles its own records last. Sent messages skip that path and are answered at
 * once. The modules write into logs held by the fixture, which must live longer than the core that
 * owns the modules. Log files are compared byte for byte against a fixed date and time that is
 * independent of the tick clock.
 */
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <stdexcept>
#include <thread>

#include "engine/core/EngineLog.h"
#include "engine/core/GameCore.h"
#include "engine/core/ManualTimer.h"
#include "platform/MessageBox.h"
#include "tests/engine_core/ScratchProgramFolder.h"
#include "tests/engine_core/TestModule.h"
#include "tests/platform/MessageBoxRecorder.h"

namespace {

class GameCoreTest : public ScratchProgramFolder {
 protected:
  GameCoreTest() {
    auto clock = std::make_unique<ManualTimer>();
    // The core owns the timer and this is only a borrowed pointer, so TickAt may be used only
    // while the core built here is alive.
    clock_ = clock.get();
    core_ = std::make_unique<GameCore>(std::move(clock));
  }

  // Returns a borrowed pointer: the core owns the module, and the pointer is good only until that
  // module is unloaded. The generated name, such as Module1001 for id 1001, shows up in log texts
  // that tests compare.
  TestModule* Load(uint32_t id, TestModuleLog& log, bool enable = true, bool protect = false,
                   uint32_t interval = MODULE_DEFAULT_INTERVAL) {
    auto module = std::make_unique<TestModule>(id, log, "Module" + std::to_string(id));
    TestModule* raw = module.get();
    module->SetInterval(interval);
    EXPECT_EQ(core_->LoadModule(std::move(module), enable, protect), GLIMWELL_RETURN_OK);
    return raw;
  }

  void TickAt(uint32_t ms) {
    clock_->Set(ms);
    core_->Tick();
  }

  std::string DailyLog() { return ReadFile("Game20141223.log"); }

  // Logs outlive the core, whose destructor still releases modules.
  TestModuleLog& NewLog() { return logs_.emplace_back(); }

  // A deque, because modules keep references to their logs and emplace_back on a deque leaves
  // references to earlier elements valid. A vector could move them.
  std::deque<TestModuleLog> logs_;
  ManualTimer* clock_;
  // Declared after the logs, so it is destroyed before them.
  std::unique_ptr<GameCore> core_;
};

// The daily log puts six spaces between time and text, while the lines of GameRun.log have five.
std::string DailyLine(const std::string& text) { return "2014/12/23     17:26:25      " + text + "\r\n"; }

TEST_F(GameCoreTest, StartStoresDefaultsAndWritesTheBanner) {
  int window = 0;
  core_->Start(&window);
  EXPECT_EQ(core_->GetWindow(), &window);
  EXPECT_EQ(ReadFile("GameRun.log"),
            "2014/12/23     17:26:25     GameCore Start\r\n"
            "2014/12/23     17:26:25     GlimwellVesion:1.000000\r\n"
            "2014/12/23     17:26:25     GlimwellLastBulid:<Dec 23 2014>,<17:26:25>\r\n");

  const std::pair<uint32_t, int32_t> ints[] = {{3, 22},        {4, 16},       {5, 14},       {6, 12},
                                               {7, 40},        {8, 0xFFFFFF}, {9, 0x8000},   {10, 0},
                                               {11, 0xFF0080}, {16, 0},       {17, 19840388}};
  for (auto [id, value] : ints) EXPECT_EQ(core_->GetCoreInt(id), value) << id;
  EXPECT_EQ(core_->GetCoreInt(CORE_INT_GDI_PAINT), -1);
  EXPECT_STREQ(core_->GetCoreText(22), "ScrollBar_VertBack");
  EXPECT_STREQ(core_->GetCoreText(26), "ScrollBar_VertDownBtn");
  EXPECT_STREQ(core_->GetCoreText(31), "ScrollBar_HorzRightBtn");
  EXPECT_EQ(core_->GetCoreText(32), nullptr);
}

// Setting an id again replaces its value. Since -1 also reports a missing integer, a stored -1
// could not be told apart from an absent one, whereas other negatives such as -3 come back as they
// are.
TEST_F(GameCoreTest, CoreValuesReplaceAndReportAbsence) {
  EXPECT_EQ(core_->GetCoreInt(99), -1);
  EXPECT_EQ(core_->GetCoreText(99), nullptr);
  core_->SetCoreInt(5, 16);
  EXPECT_EQ(core_->GetCoreInt(5), 16);
  core_->SetCoreInt(5, -3);
  EXPECT_EQ(core_->GetCoreInt(5), -3);
  core_->SetCoreText(50007, "宋体");
  EXPECT_STREQ(core_->GetCoreText(50007), "宋体");
  core_->SetCoreText(50007, "x");
  EXPECT_STREQ(core_->GetCoreText(50007), "x");
}

TEST_F(GameCoreTest, DuplicateIdIsRefusedAndTheNewObjectDestroyed) {
  TestModuleLog& first = NewLog();
  TestModuleLog& second = NewLog();
  TestModule* loaded = Load(MODULE_ID_OBJECT, first);
  EXPECT_EQ(loaded->GetCore(), core_.get());
  EXPECT_EQ(loaded->GetLoadCount(), 1u);
  EXPECT_EQ(core_->LoadModule(std::make_unique<TestModule>(MODULE_ID_OBJECT, second), true, false),
            GLIMWELL_RETURN_MODULE_CRASH);
  // Ownership moved into LoadModule, so the refused object dies there. It is not released, because
  // it never became a loaded module.
  EXPECT_EQ(second.destroyed, 1);
  EXPECT_EQ(second.releases, 0);
  EXPECT_EQ(core_->FindModule(MODULE_ID_OBJECT), loaded);
  EXPECT_EQ(DailyLog(), DailyLine("GameCore::LoadModule---->GLIMWELL_RETURN_MODULE_CRASH"));
  TickAt(11);
  EXPECT_EQ(first.updates, std::vector<uint32_t>{11});  // the first one keeps working
}

TEST_F(GameCoreTest, FailedInitIsRefusedAndLogged) {
  TestModuleLog& log = NewLog();
  auto module = std::make_unique<TestModule>(MODULE_ID_PAINT, log, "PaintModule");
  module->initResult = 0;
  EXPECT_EQ(core_->LoadModule(std::move(module), true, true), GLIMWELL_RETURN_MODULE_INITIAL_FAILD);
  EXPECT_EQ(log.destroyed, 1);
  // Release belongs to modules that were loaded, so a failed init leads to destruction without it.
  EXPECT_EQ(log.releases, 0);
  EXPECT_EQ(core_->FindModule(MODULE_ID_PAINT), nullptr);
  EXPECT_EQ(DailyLog(), DailyLine("GameCore::LoadModule---->GLIMWELL_RETURN_MODULE_INITIAL_FAILD") +
                            DailyLine("ErrorModulePaintModule"));
}

TEST_F(GameCoreTest, NoticeTakenByAMonitorSkipsTheLog) {
  TestModuleLog& monitorLog = NewLog();
  TestModuleLog& log = NewLog();
  // A module under this id receives the core's notices directly, without waiting for a tick. The
  // same failure without such a module writes two lines to the daily log.
  Load(MODULE_EVENT_TARGET, monitorLog);
  auto module = std::make_unique<TestModule>(MODULE_ID_PAINT, log);
  module->initResult = 0;
  EXPECT_EQ(core_->LoadModule(std::move(module), true, true), GLIMWELL_RETURN_MODULE_INITIAL_FAILD);
  ASSERT_EQ(monitorLog.received.size(), 1u);
  EXPECT_EQ(monitorLog.received[0].msg, MODULE_EVENT_INIT_FAILED);
  EXPECT_FALSE(Exists("Game20141223.log"));
}

TEST_F(GameCoreTest, UnloadReleasesAndDestroysInLoadOrder) {
  TestModuleLog& a = NewLog();
  TestModuleLog& b = NewLog();
  Load(MODULE_ID_RESOURCE, a);
  Load(MODULE_ID_OBJECT, b);
  EXPECT_EQ(core_->UnloadModule(4711), GLIMWELL_RETURN_MODULE_NOT_FOUND);
  EXPECT_EQ(core_->UnloadModule(MODULE_ID_OBJECT), GLIMWELL_RETURN_OK);
  EXPECT_EQ(b.releases, 1);
  EXPECT_EQ(b.destroyed, 1);
  EXPECT_EQ(core_->FindModule(MODULE_ID_OBJECT), nullptr);
  EXPECT_EQ(core_->UnloadModule(MODULE_ID_OBJECT), GLIMWELL_RETURN_MODULE_NOT_FOUND);
  // The remaining module is released and destroyed inside this call, which is why its log can be
  // checked right after it.
  core_.reset();  // the destructor unloads the rest
  EXPECT_EQ(a.releases, 1);
  EXPECT_EQ(a.destroyed, 1);
}

TEST_F(GameCoreTest, LoadFlagsFollowTheArguments) {
  TestModuleLog& a = NewLog();
  TestModuleLog& b = NewLog();
  TestModule* enabled = Load(MODULE_ID_RESOURCE, a, true, true);
  TestModule* disabled = Load(MODULE_ID_OBJECT, b, false, false);
  EXPECT_EQ(enabled->GetFlags(), MODULE_FLAG_ENABLED | MODULE_FLAG_PROTECTED);
  EXPECT_EQ(disabled->GetFlags(), 0u);
}

// With an interval of 10 and a last update at 0, time 10 is too early (10 is not more than 10) and
// 11 runs. Then 21 is again exactly 10 later and is skipped, and 22 runs.
TEST_F(GameCoreTest, UpdateRunsOnlyWhenStrictlyMoreThanTheIntervalPassed) {
  TestModuleLog& log = NewLog();
  Load(MODULE_ID_RESOURCE, log);
  for (uint32_t t : {0u, 10u, 11u, 21u, 22u}) TickAt(t);
  EXPECT_EQ(log.updates, (std::vector<uint32_t>{11, 22}));

  TestModuleLog& slow = NewLog();
  // Loaded while the clock stands at 22, yet first updated at 101: the last update time starts at
  // 0, not at the moment of loading.
  Load(MODULE_ID_MUSIC, slow, true, false, 100);
  for (uint32_t t : {100u, 101u, 150u, 201u, 202u}) TickAt(t);
  EXPECT_EQ(slow.updates, (std::vector<uint32_t>{101, 202}));
}

TEST_F(GameCoreTest, ModuleTickWrapsWith32BitTime) {
  TestModuleLog& log = NewLog();
  TestModule* module = Load(MODULE_ID_RESOURCE, log);
  EXPECT_EQ(module->Tick(0xFFFFFFF0u), 1);  // far ahead of 0: updates
  // Unsigned subtraction gives 0x1 - 0xFFFFFFF0 = 17, which is more than the interval of 10.
  // Comparing the two times directly would stall the module after the wrap.
  EXPECT_EQ(module->Tick(0x00000001u), 1);  // 17 ms later across the wrap
  EXPECT_EQ(log.updates, (std::vector<uint32_t>{0xFFFFFFF0u, 0x1u}));
}

TEST_F(GameCoreTest, DisabledModuleCollectsButNeverUpdates) {
  TestModuleLog& log = NewLog();
  TestModule* module = Load(MODULE_ID_INPUT, log, false);
  // The limit is tested before a record is added. The fifth record finds 4 queued, which is not
  // more than 4, so the queue reaches 5. The next one finds 5, empties the queue and goes in
  // alone.
  module->queueLimit = 4;
  EXPECT_EQ(module->Tick(1000), 0);
  for (int i = 0; i < 5; ++i) core_->PostMessage(MODULE_ID_INPUT, 1, i, 0);
  TickAt(100);
  EXPECT_TRUE(log.updates.empty());
  EXPECT_EQ(module->GetQueue().GetSize(), 5u);
  core_->PostMessage(MODULE_ID_INPUT, 2, 0, 0);
  TickAt(200);  // more than the limit held: all dropped, then the new one queued
  EXPECT_EQ(module->GetQueue().GetSize(), 1u);
  EXPECT_TRUE(log.received.empty());
}

// SendMessage returns the receiver's own answer, or 0 when no module has the id. Id 0 addresses
// the core itself, so neither of the last two calls shows up in the module's log.
TEST_F(GameCoreTest, SentMessagesReachDisabledModulesAtOnce) {
  TestModuleLog& log = NewLog();
  TestModule* module = Load(MODULE_ID_MUSIC, log, false);
  EXPECT_EQ(core_->SendMessage(MODULE_ID_MUSIC, 77, 1, 2), 1);
  module->answer = 0;
  EXPECT_EQ(core_->SendMessage(MODULE_ID_MUSIC, 78, 0, 0), 0);
  EXPECT_EQ(core_->SendMessage(4711, 1, 0, 0), 0);
  EXPECT_EQ(core_->SendMessage(0, 4711, 0, 0), 1);  // the core takes anything
  ASSERT_EQ(log.received.size(), 2u);
  EXPECT_EQ(log.received[0].msg, 77u);
  EXPECT_EQ(log.received[0].p1, 1u);
  EXPECT_EQ(log.received[0].p2, 2u);
}

TEST_F(GameCoreTest, QueueOverflowDropsEverythingThenQueuesTheNew) {
  TestModuleLog& monitorLog = NewLog();
  TestModuleLog& log = NewLog();
  // The interval of 100 lets the tick at 50 collect without updating, so the queue can fill up
  // before anything drains it.
  TestModule* input = Load(MODULE_ID_INPUT, log, true, true, 100);
  input->queueLimit = 1024;
  for (int i = 0; i < 1025; ++i) core_->PostMessage(MODULE_ID_INPUT, 1, i, 0);
  TickAt(50);  // collected, no update yet
  EXPECT_EQ(input->GetQueue().GetSize(), 1025u);
  // Loaded disabled on purpose: the overflow notice is sent rather than posted, so it arrives
  // anyway. It names the module whose queue overflowed in its first parameter.
  Load(MODULE_EVENT_TARGET, monitorLog, false);
  core_->PostMessage(MODULE_ID_INPUT, 2, 9, 0);
  // Collection comes before the update within one tick: the overflow drops the 1025 old records,
  // the new one is queued, and the update then delivers just that one.
  TickAt(101);
  ASSERT_EQ(log.received.size(), 1u);
  EXPECT_EQ(log.received[0].msg, 2u);
  EXPECT_EQ(log.received[0].p1, 9u);
  ASSERT_EQ(monitorLog.received.size(), 1u);
  EXPECT_EQ(monitorLog.received[0].msg, MODULE_EVENT_QUEUE_OVERFLOW);
  EXPECT_EQ(monitorLog.received[0].p1, MODULE_ID_INPUT);
}

TEST_F(GameCoreTest, PostedMessagesArriveInTheSameTickOnlyForLaterModules) {
  TestModuleLog& resource = NewLog();
  TestModuleLog& object = NewLog();
  TestModuleLog& input = NewLog();
  TestModule* first = Load(MODULE_ID_RESOURCE, resource);
  // Interval 0 makes this module update whenever the time has moved at all, so it also runs at 12,
  // only 1 ms after 11.
  Load(MODULE_ID_OBJECT, object, true, false, 0);
  TestModule* last = Load(MODULE_ID_INPUT, input);
  first->onUpdate = [](TestModule& m) {
    // The last update time already holds the current tick when this hook runs. The receiver comes
    // later in load order and has yet to collect, so it gets the message at 11.
    if (m.GetLastUpdateTime() == 11) m.PostMessage(MODULE_ID_OBJECT, 100, 0, 0);
  };
  last->onUpdate = [](TestModule& m) {
    // The receiver has already had its turn in this tick, so the record stays posted until the
    // tick at 12.
    if (m.GetLastUpdateTime() == 11) m.PostMessage(MODULE_ID_OBJECT, 200, 0, 0);
  };
  TickAt(11);
  TickAt(12);
  ASSERT_EQ(object.received.size(), 2u);
  EXPECT_EQ(object.received[0].msg, 100u);
  EXPECT_EQ(object.received[0].at, 11u);  // same tick
  EXPECT_EQ(object.received[1].msg, 200u);
  EXPECT_EQ(object.received[1].at, 12u);  // next tick
}

TEST_F(GameCoreTest, QueuedMessagesWaitForTheNextUpdate) {
  TestModuleLog& log = NewLog();
  Load(MODULE_ID_OBJECT, log);
  core_->PostMessage(MODULE_ID_OBJECT, 5, 0, 0);
  TickAt(5);  // collected, interval not passed
  EXPECT_TRUE(log.received.empty());
  TickAt(11);
  ASSERT_EQ(log.received.size(), 1u);
  EXPECT_EQ(log.received[0].at, 11u);
}

// The engine rests (no tick wanted) until something is queued or posted;
// then the next tick is due once the module's interval has passed since its
// last update, and a record for the core itself is due at once.
TEST_F(GameCoreTest, TheNextTickIsWantedOnlyForWorkAndNotBeforeTheInterval) {
  Load(MODULE_ID_OBJECT, NewLog());
  TestModule* slow = Load(MODULE_ID_INPUT, NewLog(), true, false, 100);
  EXPECT_EQ(core_->NextTickDelay(), std::nullopt);
  TickAt(1000);  // both update: 1000 is past their intervals
  EXPECT_EQ(core_->NextTickDelay(), std::nullopt);

  struct Case {
    uint32_t target;
    uint32_t at;
    std::optional<uint32_t> delay;
  };
  // The delay is last update + interval + 1 - now, and never below 0. With both modules updated at
  // 1000, the object module at 1004 gives 1000 + 10 + 1 - 1004 = 7, and the input module at 1050
  // gives 1000 + 100 + 1 - 1050 = 51.
  const Case cases[] = {
      {MODULE_ID_OBJECT, 1000, 11},  // posted: after the interval of 10, strictly
      {MODULE_ID_OBJECT, 1004, 7},
      {MODULE_ID_OBJECT, 1011, 0},
      {MODULE_ID_OBJECT, 5000, 0},
      {MODULE_ID_INPUT, 1050, 51},
      {MODULE_ID_INPUT, 1101, 0},
      {0, 1000, 0},      // the core's own records are handled by any tick
      {4711, 1000, std::nullopt},  // no module takes it
  };
  for (const Case& c : cases) {
    TestModuleLog& log = NewLog();
    auto owned = std::make_unique<ManualTimer>(1000);
    ManualTimer& clock = *owned;
    // Each case gets its own core, because a posted record left over from one case would change
    // the delay of the next.
    GameCore fresh(std::move(owned));
    for (uint32_t id : {MODULE_ID_OBJECT, MODULE_ID_INPUT}) {
      auto module = std::make_unique<TestModule>(id, log);
      module->SetInterval(id == MODULE_ID_INPUT ? 100 : 10);
      fresh.LoadModule(std::move(module), true, false);
    }
    // At 1000 both intervals have passed since 0, so this tick sets both last update times to
    // 1000, the base of the expected delays.
    fresh.Tick();
    fresh.PostMessage(c.target, 1, 0, 0);
    clock.Set(c.at);
    EXPECT_EQ(fresh.NextTickDelay(), c.delay) << c.target << " at " << c.at;
  }

  // Collected into the queue, the work stays until the update takes it.
  core_->PostMessage(MODULE_ID_INPUT, 1, 0, 0);
  // Only 50 ms after the update at 1000, so the record moves into the module's queue and waits. At
  // 1101 the gap is 101, the update drains the queue and no tick is wanted any more.
  TickAt(1050);
  EXPECT_EQ(slow->GetQueue().GetSize(), 1u);
  EXPECT_EQ(core_->NextTickDelay(), 51u);
  TickAt(1101);
  EXPECT_EQ(core_->NextTickDelay(), std::nullopt);

  // A disabled module's queue wants no tick: no tick would update it.
  slow->Disable();
  core_->PostMessage(MODULE_ID_INPUT, 1, 0, 0);
  EXPECT_EQ(core_->NextTickDelay(), std::nullopt);
}

TEST_F(GameCoreTest, PostedCoreMessagesRunAtTheEndOfTheTick) {
  TestModuleLog& log = NewLog();
  Load(MODULE_ID_PAINT, log, true, false, 0);
  // The message carries the address of the id, not the id itself, so for a posted message the
  // variable must still exist when a later tick reads it.
  static const uint32_t paintId = MODULE_ID_PAINT;
  EXPECT_EQ(core_->PostMessage(0, CORE_MSG_DISABLE_MODULE, reinterpret_cast<uintptr_t>(&paintId), 0), 1u);
  TickAt(1);
  EXPECT_EQ(log.updates.size(), 1u);  // still updated in that tick
  EXPECT_EQ(core_->GetPostedCount(), 0u);
  TickAt(2);
  EXPECT_EQ(log.updates.size(), 1u);
  // Sent instead of posted, so the module is enabled before the next tick starts and takes part in
  // it.
  core_->SendMessage(0, CORE_MSG_ENABLE_MODULE, reinterpret_cast<uintptr_t>(&paintId), 0);
  TickAt(3);
  EXPECT_EQ(log.updates.size(), 2u);

  static const uint32_t missing = 4711;
  // An id that no module has is passed over, just like the null pointer below.
  core_->SendMessage(0, CORE_MSG_DISABLE_MODULE, reinterpret_cast<uintptr_t>(&missing), 0);
  core_->SendMessage(0, CORE_MSG_ENABLE_MODULE, 0, 0);  // null id: nothing
  core_->SendMessage(0, CORE_MSG_UNLOAD_MODULE, reinterpret_cast<uintptr_t>(&paintId), 0);
  EXPECT_EQ(log.destroyed, 1);
}

TEST_F(GameCoreTest, LoadThroughACoreMessageIsDisabledAndProtected) {
  TestModuleLog& log = NewLog();
  // The bare pointer travels inside the message and the object is loaded when the core handles it,
  // hence no delete here. A posted load that no tick handles would leave the object outside the
  // core.
  auto* module = new TestModule(MODULE_ID_MUSIC, log);
  core_->PostMessage(0, CORE_MSG_LOAD_MODULE, reinterpret_cast<uintptr_t>(module), 0);
  TickAt(1);
  ASSERT_EQ(core_->FindModule(MODULE_ID_MUSIC), module);
  EXPECT_FALSE(module->IsEnabled());
  EXPECT_TRUE(module->IsProtected());
}

TEST_F(GameCoreTest, MessagesForAbsentModulesWaitUntilOneIsLoaded) {
  core_->PostMessage(MODULE_ID_MUSIC, 42, 0, 0);
  TickAt(50);
  // With no taker, the record stays in the core's posted list across ticks. Once the module
  // exists, the tick at 100 both collects the record and delivers it, since 100 is past the
  // interval.
  EXPECT_EQ(core_->GetPostedCount(), 1u);
  TestModuleLog& log = NewLog();
  Load(MODULE_ID_MUSIC, log);
  TickAt(100);
  ASSERT_EQ(log.received.size(), 1u);
  EXPECT_EQ(log.received[0].msg, 42u);
}

TEST_F(GameCoreTest, ProtectedModuleFaultDisablesReportsAndGoesOn) {
  MessageBoxRecorder recorder;
  const std::vector<platform::MessageBoxRequest>& boxes = recorder.boxes;
  int window = 0;
  // Start hands the core its window, which later becomes the owner of the message box.
  core_->Start(&window);
  TestModuleLog& faultyLog = NewLog();
  TestModuleLog& nextLog = NewLog();
  auto faulty = std::make_unique<TestModule>(MODULE_ID_PAINT, faultyLog, "PaintModule");
  faulty->onUpdate = [](TestModule&) { throw std::runtime_error("fault"); };
  TestModule* raw = faulty.get();
  ASSERT_EQ(core_->LoadModule(std::move(faulty), true, true), GLIMWELL_RETURN_OK);
  Load(MODULE_ID_MUSIC, nextLog);
  TickAt(11);

  EXPECT_FALSE(raw->IsEnabled());
  EXPECT_EQ(core_->FindModule(MODULE_ID_PAINT), raw);  // stays loaded
  // The fault ends only the faulty module's turn, and the module after it still updates in the
  // same tick.
  EXPECT_EQ(nextLog.updates, std::vector<uint32_t>{11});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, &window);
  EXPECT_EQ(boxes[0].text, "模块:<PaintModule>因故障关闭!");
  EXPECT_EQ(boxes[0].style, platform::MB_OK);
  EXPECT_EQ(DailyLog(), DailyLine("模块:<PaintModule>因故障关闭!"));
  // At 30 the faulty module would be due again (30 - 11 = 19, more than 10), so its single
  // recorded update shows that it stays disabled. That one was recorded before the hook threw.
  TickAt(30);
  EXPECT_EQ(faultyLog.updates.size(), 1u);
}

TEST_F(GameCoreTest, FaultWithoutWindowOnlyLogs) {
  MessageBoxRecorder recorder;
  TestModuleLog& log = NewLog();
  TestModule* module = Load(MODULE_ID_RESOURCE, log, true, true);
  // Throws a plain int, so the protection has to catch more than std::exception. Start was never
  // called, so there is no window and no box appears.
  module->onUpdate = [](TestModule&) { throw 7; };
  TickAt(11);
  EXPECT_TRUE(recorder.boxes.empty());
  EXPECT_EQ(DailyLog(), DailyLine("模块:<Module1001>因故障关闭!"));
}

TEST_F(GameCoreTest, UnprotectedFaultLeavesTheCoreUnlocked) {
  TestModuleLog& log = NewLog();
  TestModule* module = Load(MODULE_ID_OBJECT, log, true, false);
  module->onUpdate = [](TestModule&) { throw std::runtime_error("fault"); };
  clock_->Set(11);
  // Without protection the exception leaves Tick and reaches the caller, so the lock has to be
  // released during unwinding.
  EXPECT_THROW(core_->Tick(), std::runtime_error);
  bool locked = false;
  // The check needs a second thread: the lock is recursive, so this thread could take it again
  // even if the tick had left it held. A lock still held would make the join hang.
  std::thread other([&] {
    core_->Lock();
    locked = true;
    core_->Unlock();
  });
  other.join();
  EXPECT_TRUE(locked);
}

TEST_F(GameCoreTest, ModuleMayUnloadItselfDuringItsUpdate) {
  TestModuleLog& selfLog = NewLog();
  TestModuleLog& nextLog = NewLog();
  TestModule* self = Load(MODULE_ID_RESOURCE, selfLog);
  Load(MODULE_ID_OBJECT, nextLog);
  self->onUpdate = [](TestModule& m) {
    // A local is enough here, as a sent message is handled before SendMessage returns.
    uint32_t id = m.GetID();
    m.SendMessage(0, CORE_MSG_UNLOAD_MODULE, reinterpret_cast<uintptr_t>(&id), 0);
    EXPECT_EQ(m.GetID(), MODULE_ID_RESOURCE);  // still alive until the tick ends
  };
  TickAt(11);
  // The unload releases the module, but its destruction waits until the tick is done with it, so
  // the running update never works on a dead object. The walk then goes on to the next module.
  EXPECT_EQ(selfLog.releases, 1);
  EXPECT_EQ(selfLog.destroyed, 1);
  EXPECT_EQ(nextLog.updates, std::vector<uint32_t>{11});
}

// A module of a type of its own, for the typed lookups.
class OtherTestModule : public TestModule {
 public:
  using TestModule::TestModule;
};

// Modules of either type loaded and unloaded at random under three ids: the
// typed lookup, which keeps what it found, answers what a cast of the plain
// lookup answers after every step.
TEST_F(GameCoreTest, TypedLookupAnswersAsACastOfThePlainOneWhateverIsLoaded) {
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    // A fresh core without a clock for each seed. It replaces the fixture's core and with it the
    // timer, so nothing in this test may tick.
    core_ = std::make_unique<GameCore>(nullptr);
    std::mt19937 random(seed);
    for (int step = 0; step < 60; ++step) {
      // Only three ids, so that refused duplicates, unloads and reloads of the same id under the
      // other type come up often. The seeds are fixed, so the seed and step printed on failure
      // lead back to the same sequence.
      const uint32_t id = 1 + random() % 3;
      switch (random() % 4) {
        case 0:
          core_->LoadModule(std::make_unique<TestModule>(id, NewLog()), true, false);
          break;
        case 1:
          core_->LoadModule(std::make_unique<OtherTestModule>(id, NewLog()), true, false);
          break;
        case 2:
          core_->UnloadModule(id);
          break;
        // A step that changes nothing, so the lookups below repeat and must give the same answers
        // from what they kept.
        default:
          break;
      }
      // Asking for every id after every step fills the kept answers, so one that outlived an
      // unload or a change of type would differ from the cast. A module of the derived type must
      // be found under both types, a plain one only under its own.
      for (uint32_t asked = 1; asked <= 3; ++asked) {
        EngineModule* plain = core_->FindModule(asked);
        ASSERT_EQ(core_->FindModuleAs<TestModule>(asked), dynamic_cast<TestModule*>(plain)) << seed << " " << step;
        ASSERT_EQ(core_->FindModuleAs<OtherTestModule>(asked), dynamic_cast<OtherTestModule*>(plain))
            << seed << " " << step;
      }
    }
  }
}

TEST_F(GameCoreTest, LockIsRecursive) {
  core_->Lock();
  core_->Lock();
  core_->Tick();  // a tick inside the lock, as during a modal box
  // Each Lock needs its own Unlock, so the core becomes free for other threads only after the
  // second one.
  core_->Unlock();
  core_->Unlock();
}

TEST(GameCoreClock, NoClockReadsZero) {
  // A null clock is accepted and stops time at 0, unlike the default constructor, which brings a
  // running clock.
  GameCore core(nullptr);
  EXPECT_EQ(core.GetTime(), 0u);
}

TEST(GameCoreClock, DefaultClockStartsNearZero) {
  GameCore core;
  // A loose bound: it shows that the clock counts from about the core's creation, with room for a
  // slow machine.
  EXPECT_LT(core.GetTime(), 10000u);
}

}  // namespace
