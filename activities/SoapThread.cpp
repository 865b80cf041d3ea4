/*
 * Runs one worker thread that pops commands, exchanges them with the service and queues the parsed
 * replies under a lock until TakeReplies empties them. The stop flag is shared by the queue wait,
 * the rest between passes and the HTTP exchange, so setting it ends whichever is under way.
 */
#include "activities/SoapThread.h"

#include <ctime>
#include <utility>
#include <exception>

#include "engine/core/EngineLog.h"
#include "engine/core/HttpFormPoster.h"
#include "shell/app/ClientUtils.h"
#include "table/duo/SoapCommandQueue.h"

namespace table {

// The thread is the last member, so all it uses is built before Run starts.
SoapThread::SoapThread(SoapCommandQueue& queue, CheckinIdentity identity, RepliesReady repliesReady)
    : queue_(queue),
      identity_(std::move(identity)),
      repliesReady_(std::move(repliesReady)),
      thread_(&SoapThread::Run, this) {}

SoapThread::~SoapThread() {
  {
    // Setting the flag under the lock keeps the worker from missing the wake between testing it
    // and going to sleep.
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  queue_.WakeWaiters();
  thread_.join();
}

std::vector<SoapReply> SoapThread::TakeReplies() {
  std::lock_guard<std::mutex> guard(lock_);
  return std::exchange(replies_, {});
}

void SoapThread::Run() {
  try {
    // Asleep until a command comes, then a pass's rest after each.
    while (const std::optional<int32_t> command = queue_.WaitPop(stopping_)) {
      RunCommand(*command);
      std::unique_lock<std::mutex> guard(lock_);
      if (wake_.wait_for(guard, PASS_INTERVAL, [this] { return stopping_.load(); })) break;
    }
    WriteDailyLog("SoapThread End.");
  } catch (const std::exception&) {
    // Later commands stay in the queue.
    WriteDailyLog("SoapThread");
  }
}

void SoapThread::RunCommand(int32_t command) {
  SoapReply reply;
  reply.command = command;
  if (command == CHECKIN_QUERY) {
    // Tested before the exchange, so no request goes out.
    if (replyShown_) return;
    reply.query = SignInRecord::ParseQueryReply(Exchange(CHECKIN_QUERY));
  } else if (command == CHECKIN_CLAIM) {
    reply.claim = SignInRecord::ParseClaimReply(Exchange(CHECKIN_CLAIM));
  } else {
    return;
  }
  if (stopping_) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    replies_.push_back(std::move(reply));
  }
  // Called after the lock is released, so the callback may itself call TakeReplies.
  if (repliesReady_) repliesReady_();
}

std::string SoapThread::Exchange(int kind) const {
  const std::string ip = shell::FormatIpAddress(shell::GetLocalIpAddress());
  const std::string url = BuildCheckinUrl(kind, identity_, ip, int64_t(std::time(nullptr)));
  return CHttpFormPoster(&stopping_).Post(url);
}

}  // namespace table
