// The subsidy worker hands a due attempt to its owner once, waits until the
// owner has run it before handing over another, and stops when it goes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "shell/app/AppPrompts.h"
#include "table/duo/SubsidyWorker.h"

namespace tabletest {
namespace {

using namespace std::chrono_literals;

bool WaitFor(const std::atomic<int>& value, int wanted, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (value.load() != wanted) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

bool AsleepWithin(table::SubsidyWorker& worker, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!worker.Asleep()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(SubsidyWorker, HandsOverOneAttemptAtATimeAndOnlyWhileOneIsDue) {
  std::atomic<int> handed{0};
  shell::SubsidyAutoFlag() = 1;
  {
    table::SubsidyWorker worker([&handed] { ++handed; });
    ASSERT_TRUE(WaitFor(handed, 1, 3s));
    // Not again until the one handed over has run: it sleeps.
    EXPECT_TRUE(AsleepWithin(worker, 3s));
    EXPECT_EQ(handed.load(), 1);
    worker.AttemptDone();
    ASSERT_TRUE(WaitFor(handed, 2, 3s));
    // The attempt cleared the flag: nothing is due any more.
    shell::SubsidyAutoFlag() = 0;
    worker.AttemptDone();
    // A worker that took the done attempt for a due one would hand it over a
    // pass later: the window is that pass and a margin. A starved machine
    // can only make it miss such a fault, never fail a sound worker.
    std::this_thread::sleep_for(table::SubsidyWorker::PASS_INTERVAL + 300ms);
    EXPECT_EQ(handed.load(), 2);
  }
  // Gone and joined: a due flag reaches nobody.
  shell::SubsidyAutoFlag() = 1;
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(handed.load(), 2);
  shell::SubsidyAutoFlag() = 0;
}

// A worker started with nothing due sleeps: it hands over the attempt of a
// flag raised later once told of it.
TEST(SubsidyWorker, SleepsUntilToldTheFlagWasRaised) {
  std::atomic<int> handed{0};
  shell::SubsidyAutoFlag() = 0;
  table::SubsidyWorker worker([&handed] { ++handed; });
  // Asleep, having found nothing due.
  ASSERT_TRUE(AsleepWithin(worker, 3s));
  shell::SubsidyAutoFlag() = 1;
  // Not told, it would hand the attempt over a pass after it saw the flag:
  // the window is that pass and a margin (a must-not: a starved machine can
  // only make it miss a fault, never fail a sound worker).
  std::this_thread::sleep_for(table::SubsidyWorker::PASS_INTERVAL + 300ms);
  EXPECT_EQ(handed.load(), 0);
  worker.FlagRaised();
  EXPECT_TRUE(WaitFor(handed, 1, 3s));
  shell::SubsidyAutoFlag() = 0;
}

}  // namespace
}  // namespace tabletest
