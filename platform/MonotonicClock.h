#pragma once
// Monotonic time sources standing in for the Windows tick count and
// high-resolution performance counter.

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary fixed point; never goes backwards.
uint64_t MonotonicMs();

// The 32-bit millisecond tick count: MonotonicMs() truncated, so it wraps
// after about 49.7 days exactly as callers of a Windows tick count expect.
uint32_t GetTickCount();

// A high-resolution counter and its frequency in counts per second.
int64_t PerformanceCounter();
int64_t PerformanceFrequency();

// Milliseconds since this process started, as the kernel recorded its start
// (so loading the program's libraries counts too), at the kernel's clock-tick
// resolution (usually 10 ms); -1 when the record cannot be read.
int64_t ProcessAgeMs();

}  // namespace platform
