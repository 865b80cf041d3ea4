#pragma once
// How many of the pages that hold a block's bytes the system keeps in memory
// now, as mincore says: what a block costs before it is filled, and after.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

struct PageCount {
  size_t resident = 0;
  size_t all = 0;  // the small pages that hold bytes of the block
};

inline PageCount ResidentPages(const void* begin, size_t bytes) {
  static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<uintptr_t>(begin) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(begin) + bytes;
  PageCount count;
  count.all = (end - first + page - 1) / page;
  std::vector<unsigned char> in(count.all);
  if (bytes == 0 || mincore(reinterpret_cast<void*>(first), end - first, in.data()) != 0) return count;
  for (unsigned char flags : in) count.resident += flags & 1;
  return count;
}

}  // namespace testsupport
