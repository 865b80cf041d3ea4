#pragma once
// The bytes the process's allocator has handed out and not taken back, in
// every build the project makes: the sanitizers' allocators count their own
// (their shadow and quarantine left out), glibc's its arenas and mapped
// blocks. A bound on what some work holds reads this before and after it,
// rather than the resident size, which a sanitizer's shadow inflates.

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator interface (its header is not installed with the compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace testsupport {

inline uint64_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

}  // namespace testsupport
