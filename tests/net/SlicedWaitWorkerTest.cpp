#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <stdexcept>
#include <thread>

#include "net/SlicedWaitWorker.h"

namespace {

using namespace std::chrono_literals;

// A job that waits for its release, so that the slices that pass are the caller's to count.
struct HeldJob {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::thread::id ranOn;
    bool operator()() {
        ranOn = std::this_thread::get_id();
        released.wait();
        return true;
    }
};

TEST(SlicedWaitWorkerTest, WaitsRunOnOneKeptThreadOffTheCaller) {
    net::SlicedWaitWorker worker;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 3; ++i) {
        HeldJob job;
        int slices = 0;
        // The hook lets the job finish on its third slice.
        EXPECT_TRUE(worker.Run([&] { return job(); }, 1ms, [&] {
            if (++slices == 3) job.release.set_value();
        }));
        EXPECT_GE(slices, 3);
        EXPECT_NE(job.ranOn, std::this_thread::get_id());
        threads.insert(job.ranOn);
    }
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(worker.HelperCount(), 1u);
}

TEST(SlicedWaitWorkerTest, ResultAndFailureReachTheCaller) {
    net::SlicedWaitWorker worker;
    auto noHook = [] {};
    EXPECT_FALSE(worker.Run([] { return false; }, 1ms, noHook));
    EXPECT_TRUE(worker.Run([] { return true; }, 1ms, noHook));
    EXPECT_THROW(worker.Run([]() -> bool { throw std::runtime_error("lost"); }, 1ms, noHook), std::runtime_error);
    // The helper serves on after a failure.
    EXPECT_TRUE(worker.Run([] { return true; }, 1ms, noHook));
    EXPECT_EQ(worker.HelperCount(), 1u);
}

TEST(SlicedWaitWorkerTest, AWaitStartedFromASliceGetsItsOwnHelper) {
    net::SlicedWaitWorker worker;
    HeldJob outer;
    std::atomic<int> innerRuns{0};
    std::thread::id innerThread;
    bool nested = false;
    EXPECT_TRUE(worker.Run([&] { return outer(); }, 1ms, [&] {
        if (nested) return;
        nested = true;
        // The outer job still runs: the inner one must not queue behind it.
        EXPECT_TRUE(worker.Run([&] {
            innerThread = std::this_thread::get_id();
            return ++innerRuns == 1;
        }, 1ms, [] {}));
        outer.release.set_value();
    }));
    EXPECT_EQ(innerRuns, 1);
    EXPECT_NE(innerThread, outer.ranOn);
    EXPECT_EQ(worker.HelperCount(), 2u);
}

} // namespace
