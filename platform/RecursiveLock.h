#pragma once
// The lock that stands in for a Windows critical section: the owning thread
// may enter it again, and must leave it as often as it entered.

#include <mutex>

namespace platform {

using RecursiveLock = std::recursive_mutex;
using RecursiveLockGuard = std::lock_guard<RecursiveLock>;

}  // namespace platform
