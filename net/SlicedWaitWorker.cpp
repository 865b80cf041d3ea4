/*
 * Lends each caller a helper thread for its job and keeps the calling thread in a timed wait that
 * breaks off for a hook every slice. Run takes an idle helper, or makes one, and hands it a
 * pointer to the job; the helper's loop executes it and publishes the outcome for the caller to
 * return or rethrow. The helper list and the busy marks share the worker's lock, while each helper
 * guards its own job state with another, so a job or hook runs with neither held.
 */
#include "net/SlicedWaitWorker.h"

#include <condition_variable>
#include <exception>
#include <thread>
#include <utility>

namespace net {

// One kept thread and the job it runs; `busy` (under the worker's lock)
// marks it taken by a caller.
class SlicedWaitWorker::Helper {
public:
    Helper() : thread_([this] { Serve(); }) {}
    ~Helper() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
        }
        changed_.notify_all();
        // Serve looks at the stop flag only between jobs, so the join lasts until a running job
        // has returned.
        thread_.join();
    }

    bool Run(const std::function<bool()>& job, std::chrono::milliseconds slice,
             const std::function<void()>& eachSlice) {
        std::unique_lock<std::mutex> hold(lock_);
        job_ = &job;
        done_ = false;
        changed_.notify_all();
        // With a 50 ms slice and a 120 ms job the hook runs at about 50 and 100 ms; a job done
        // within the first slice never triggers it.
        while (!changed_.wait_for(hold, slice, [this] { return done_; })) {
            // Unlocked for the hook, so that the helper can publish its result meanwhile.
            hold.unlock();
            eachSlice();
            hold.lock();
        }
        job_ = nullptr;
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
        return result_;
    }

    bool busy = false;

private:
    void Serve() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            // `done_` keeps a finished job from running again before the caller has woken and
            // cleared `job_`.
            changed_.wait(hold, [this] { return stopping_ || (job_ && !done_); });
            if (stopping_) return;
            const std::function<bool()>& job = *job_;
            hold.unlock();
            bool result = false;
            std::exception_ptr failure;
            try {
                result = job();
            } catch (...) {
                failure = std::current_exception();
            }
            hold.lock();
            result_ = result;
            failure_ = failure;
            done_ = true;
            changed_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    const std::function<bool()>* job_ = nullptr;
    bool done_ = false;
    bool result_ = false;
    std::exception_ptr failure_;
    bool stopping_ = false;
    // Declared last: the thread starts in the constructor and uses the members above, which must
    // be initialised by then.
    std::thread thread_;
};

SlicedWaitWorker::SlicedWaitWorker() = default;

SlicedWaitWorker::~SlicedWaitWorker() = default;

bool SlicedWaitWorker::Run(const std::function<bool()>& job, std::chrono::milliseconds slice,
                           const std::function<void()>& eachSlice) {
    Helper& helper = IdleHelper();
    // Gives the helper back on a rethrown job exception as well as on a normal return.
    struct Releaser {
        SlicedWaitWorker& worker;
        Helper& helper;
        ~Releaser() { worker.Release(helper); }
    } releaser{*this, helper};
    return helper.Run(job, slice, eachSlice);
}

size_t SlicedWaitWorker::HelperCount() const {
    std::lock_guard<std::mutex> hold(helpersLock_);
    return helpers_.size();
}

SlicedWaitWorker::Helper& SlicedWaitWorker::IdleHelper() {
    std::lock_guard<std::mutex> hold(helpersLock_);
    for (auto& helper : helpers_) {
        if (!helper->busy) {
            helper->busy = true;
            return *helper;
        }
    }
    // The vector holds pointers, so its growth during a nested wait leaves references to busy
    // helpers valid.
    helpers_.push_back(std::make_unique<Helper>());
    helpers_.back()->busy = true;
    return *helpers_.back();
}

void SlicedWaitWorker::Release(Helper& helper) {
    std::lock_guard<std::mutex> hold(helpersLock_);
    helper.busy = false;
}

} // namespace net
