#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace net {

// Runs a job on a kept helper thread while the calling thread runs a hook
// every slice until the job is done. A request waited for is one such job:
// the threads stay for the next one instead of one being started a request.
// A job started from inside a hook (a nested wait) gets another helper,
// likewise kept.
class SlicedWaitWorker {
public:
    SlicedWaitWorker();
    ~SlicedWaitWorker();
    SlicedWaitWorker(const SlicedWaitWorker&) = delete;
    SlicedWaitWorker& operator=(const SlicedWaitWorker&) = delete;

    // The job's result (or its exception), once `eachSlice` has run after
    // every `slice` the job took.
    bool Run(const std::function<bool()>& job, std::chrono::milliseconds slice,
             const std::function<void()>& eachSlice);

    // Helper threads made so far.
    size_t HelperCount() const;

private:
    class Helper;
    Helper& IdleHelper();
    void Release(Helper& helper);

    mutable std::mutex helpersLock_;
    std::vector<std::unique_ptr<Helper>> helpers_;
};

} // namespace net
