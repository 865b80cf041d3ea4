/*
 * Limits restarts with a sliding window over the times already granted.
 */
#include "shell/web/BrowserRestarts.h"

namespace shell {

bool BrowserRestarts::Take(uint64_t nowMs) {
  while (!restarts_.empty() && nowMs - restarts_.front() >= kWindowMs) restarts_.pop_front();
  // A refusal is not recorded, so retrying never lengthens the wait.
  if (restarts_.size() >= static_cast<size_t>(kMostRestarts)) return false;
  restarts_.push_back(nowMs);
  return true;
}

}  // namespace shell
