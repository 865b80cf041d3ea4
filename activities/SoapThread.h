#pragma once
// The sign-in worker: takes the commands of the process's queue at most one
// a second (asleep while there is none), talks to the sign-in service and keeps the parsed replies for
// the UI thread, which alone applies them to the view's record; it tells the
// UI thread when a reply is kept, so that nothing there polls. The worker
// stops within about a second, also in the middle of an exchange, and is
// joined by its owner.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "table/duo/CheckinUrl.h"
#include "activities/SignInRecord.h"

namespace table {

class SoapCommandQueue;

// One command's outcome. A reply that could not be read (or no reply) leaves
// its value empty: a query then stores nothing, a claim counts as failed.
struct SoapReply {
  int32_t command = 0;
  std::optional<SignInQueryReply> query;
  std::optional<SignInClaimReply> claim;
};

class SoapThread {
 public:
  static constexpr std::chrono::milliseconds PASS_INTERVAL{1000};

  // Runs on the worker once a reply is kept: tells the UI thread to take it.
  using RepliesReady = std::function<void()>;

  // Starts at once.
  SoapThread(SoapCommandQueue& queue, CheckinIdentity identity, RepliesReady repliesReady = {});
  ~SoapThread();
  SoapThread(const SoapThread&) = delete;
  SoapThread& operator=(const SoapThread&) = delete;

  // Once the panel has shown the calendar, a query command does nothing.
  void SetReplyShown() { replyShown_ = true; }
  // The replies since the last call, oldest first.
  std::vector<SoapReply> TakeReplies();

 private:
  void Run();
  void RunCommand(int32_t command);
  std::string Exchange(int kind) const;

  SoapCommandQueue& queue_;
  const CheckinIdentity identity_;
  const RepliesReady repliesReady_;
  std::atomic<bool> replyShown_{false};
  std::atomic<bool> stopping_{false};
  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<SoapReply> replies_;
  std::thread thread_;
};

}  // namespace table
