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

// The whole pages within [begin, end).
void DropPages(char* begin, char* end) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
  const uintptr_t last = reinterpret_cast<uintptr_t>(end) & ~(page - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace

bool AdviseHugePagesForHeap() {
  // Each growth takes the reserve on top of what it needs, and a shrink
  // keeps as much (a shrink would drop the advice with the pages).
  if (mallopt(M_TOP_PAD, static_cast<int>(kHeapReserveBytes)) == 0) return false;
  mallopt(M_ARENA_MAX, 1);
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

size_t GiveBackFreeHeap() {
  // The free top is taken as a block of this call's own, whose pages may
  // then be dropped while no other thread can be handed them.
  const size_t top = mallinfo2().keepcost;
  if (top < kLeastGiveBackBytes) return 0;
  const size_t taken = top - kLeastGiveBackBytes / 2;
  char* const block = static_cast<char*>(std::malloc(taken));
  if (block == nullptr) return 0;
  DropPages(block, block + taken);
  std::free(block);
  return taken;
}

}  // namespace platform
