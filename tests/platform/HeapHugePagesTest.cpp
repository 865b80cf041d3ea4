#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/HeapHugePages.h"

namespace {

// The flags ("VmFlags") of the mapping that holds the address, from the
// process's own map; empty when no mapping holds it.
std::string MappingFlags(const void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    uintptr_t start = 0, end = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> start >> dash >> end && dash == '-') {
      inside = start <= at && at < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line.substr(8) + " ";
    }
  }
  return {};
}

bool MarkedForHugePages(const void* address) { return MappingFlags(address).find(" hg ") != std::string::npos; }

// Blocks of random sizes the allocator takes from its heap (below the size
// it maps by itself), as many as make up `bytes`.
std::vector<void*> TakeBlocks(std::mt19937& random, size_t bytes) {
  std::uniform_int_distribution<size_t> size(16, 100 << 10);
  std::vector<void*> blocks;
  for (size_t taken = 0; taken < bytes;) {
    const size_t n = size(random);
    blocks.push_back(std::malloc(n));
    taken += n;
  }
  return blocks;
}

// Every block at or past the address lies in memory marked for huge pages;
// the count of those blocks.
size_t ExpectMarkedFrom(uintptr_t first, const std::vector<void*>& blocks) {
  size_t past = 0;
  for (const void* block : blocks) {
    if (reinterpret_cast<uintptr_t>(block) < first) continue;
    ++past;
    EXPECT_TRUE(MarkedForHugePages(block)) << block << ": " << MappingFlags(block);
  }
  return past;
}

void Free(const std::vector<void*>& blocks) {
  for (void* block : blocks) std::free(block);
}

// The heap grows by the reserve, marked from the first huge page's boundary
// in it; blocks below come from what the heap held before (freed blocks of
// the test program). Freed blocks stay in the heap, and so does the mark.
TEST(HeapHugePages, BlocksTakenAfterwardsLieInMemoryMarkedForHugePagesAndStayThereWhenFreed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' allocator has no heap of its own to advise";
#endif
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  const uintptr_t first = (reinterpret_cast<uintptr_t>(sbrk(0)) + kHugePage - 1) & ~(kHugePage - 1);
  ASSERT_TRUE(platform::AdviseHugePagesForHeap());
  std::mt19937 random(5);
  const std::vector<void*> blocks = TakeBlocks(random, platform::kHeapReserveBytes / 2);
  EXPECT_GT(ExpectMarkedFrom(first, blocks), blocks.size() * 9 / 10);
  const void* heapEnd = sbrk(0);
  Free(blocks);
  EXPECT_EQ(sbrk(0), heapEnd);
  const std::vector<void*> again = TakeBlocks(random, platform::kHeapReserveBytes / 2);
  EXPECT_GT(ExpectMarkedFrom(first, again), again.size() * 9 / 10);
  Free(again);
}

}  // namespace
