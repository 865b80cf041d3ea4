#include "platform/HeapHugePages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// Blocks this large still come from the heap (the allocator maps larger ones
// by themselves), so taking them grows the heap; what is left of its top at
// the start of a program is a few of them at most.
constexpr size_t kProbeBytes = 64 << 10;
constexpr size_t kMostProbes = 64;

char* Break() { return static_cast<char*>(sbrk(0)); }

}  // namespace

bool AdviseHugePagesForHeap() {
  // Each growth takes the reserve on top of what it needs, and a shrink
  // keeps as much (a shrink would drop the advice with the pages).
  if (mallopt(M_TOP_PAD, static_cast<int>(kHeapReserveBytes)) == 0) return false;
  char* const before = Break();
  std::vector<void*> probes;
  probes.reserve(kMostProbes);
  while (Break() == before && probes.size() < kMostProbes) {
    void* block = std::malloc(kProbeBytes);
    if (block == nullptr) break;
    probes.push_back(block);
  }
  for (void* block : probes) std::free(block);
  char* const after = Break();
  return after > before && madvise(before, static_cast<size_t>(after - before), MADV_HUGEPAGE) == 0;
}

}  // namespace platform
