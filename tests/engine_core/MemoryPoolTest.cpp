#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "engine/core/MemoryPool.h"

namespace {

TEST(MemoryPool, FirstChunkHoldsCountItemsWithHeaders) {
  MemoryPool pool(16, 64);
  EXPECT_EQ(pool.GetTotalBytes(), 1536u);
  EXPECT_EQ(pool.GetFreeBytes(), 1536u);
  EXPECT_EQ(pool.GetChunkCount(), 1u);
  std::set<void*> seen;
  for (int i = 0; i < 64; ++i) {
    void* p = pool.Alloc(16);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(seen.insert(p).second);
  }
  EXPECT_EQ(pool.GetChunkCount(), 1u);
  EXPECT_EQ(pool.GetNextChunkSize(), 1536u);

  // The 65th allocation needs a second chunk; the next one will be twice as big.
  ASSERT_NE(pool.Alloc(16), nullptr);
  EXPECT_EQ(pool.GetChunkCount(), 2u);
  EXPECT_EQ(pool.GetTotalBytes(), 3072u);
  EXPECT_EQ(pool.GetNextChunkSize(), 3072u);
}

TEST(MemoryPool, LargeRequestGetsAChunkOfItsOwnSize) {
  MemoryPool pool(16, 4);  // 96-byte chunks
  void* big = pool.Alloc(1000);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(pool.GetChunkCount(), 2u);
  EXPECT_EQ(pool.GetTotalBytes(), 96u + 1008u);
  std::memset(big, 0xAB, 1000);  // the whole block is usable
}

TEST(MemoryPool, BlocksAreAlignedAndRoundedForRecords) {
  MemoryPool pool(52, 8);
  for (size_t n : {1u, 7u, 12u, 20u, 52u}) {
    void* p = pool.Alloc(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    EXPECT_EQ(MemoryPool::BlockSize(p), (n + 7) / 8 * 8);
  }
}

TEST(MemoryPool, SmallRemainderIsTakenWithTheBlock) {
  // One chunk of 24 bytes: a single free block of 16 bytes.
  MemoryPool pool(16, 1);
  void* p = pool.Alloc(12);  // 16 rounded: the block fits exactly
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(MemoryPool::BlockSize(p), 16u);
  EXPECT_EQ(pool.GetChunkCount(), 1u);

  // 8 of 16 bytes leaves exactly a header: the block is split into 8 and a
  // free block of 0 bytes.
  MemoryPool split(16, 1);
  void* a = split.Alloc(8);
  EXPECT_EQ(MemoryPool::BlockSize(a), 8u);
  void* b = split.Alloc(0);
  EXPECT_EQ(static_cast<uint8_t*>(b), static_cast<uint8_t*>(a) + 16);
  EXPECT_EQ(split.GetChunkCount(), 1u);
}

TEST(MemoryPool, FreedBlockIsReusedFirst) {
  MemoryPool pool(32, 16);
  void* a = pool.Alloc(32);
  void* b = pool.Alloc(32);
  pool.Free(a);
  EXPECT_EQ(pool.Alloc(32), a);
  pool.Free(b);
  pool.Free(a);
  EXPECT_EQ(pool.Alloc(32), a);  // front of the free list
  EXPECT_EQ(pool.Alloc(32), b);
}

TEST(MemoryPool, ForeignNullAndRepeatedFreesChangeNothing) {
  MemoryPool pool(16, 8);
  MemoryPool other(16, 8);
  void* mine = pool.Alloc(16);
  void* theirs = other.Alloc(16);
  size_t freeBefore = pool.GetFreeBytes();
  size_t inUseBefore = MemoryPool::TotalInUse();
  pool.Free(nullptr);
  pool.Free(theirs);
  int onStack = 0;
  pool.Free(&onStack);
  EXPECT_EQ(pool.GetFreeBytes(), freeBefore);
  EXPECT_EQ(MemoryPool::TotalInUse(), inUseBefore);

  pool.Free(mine);
  pool.Free(mine);  // a second free must not link the block twice
  void* x = pool.Alloc(16);
  void* y = pool.Alloc(16);
  EXPECT_EQ(x, mine);
  EXPECT_NE(y, mine);
}

TEST(MemoryPool, CountersFollowAllocFreeResetAndDestroy) {
  size_t reserved0 = MemoryPool::TotalReserved();
  size_t inUse0 = MemoryPool::TotalInUse();
  {
    MemoryPool pool(16, 4);
    EXPECT_EQ(MemoryPool::TotalReserved(), reserved0 + 96);
    void* a = pool.Alloc(16);
    pool.Alloc(24);
    EXPECT_EQ(MemoryPool::TotalInUse(), inUse0 + 40);
    EXPECT_EQ(pool.GetFreeBytes(), 96u - 40u);
    pool.Free(a);
    EXPECT_EQ(MemoryPool::TotalInUse(), inUse0 + 24);

    for (int i = 0; i < 20; ++i) pool.Alloc(16);
    size_t total = pool.GetTotalBytes();
    pool.Reset();
    EXPECT_EQ(pool.GetFreeBytes(), total);
    EXPECT_EQ(pool.GetTotalBytes(), total);  // nothing went back to the heap
    EXPECT_EQ(MemoryPool::TotalInUse(), inUse0);

    // After a reset the first chunk serves again from its start.
    void* first = pool.Alloc(16);
    pool.Reset();
    EXPECT_EQ(pool.Alloc(16), first);

    pool.Destroy();
    EXPECT_EQ(pool.Alloc(16), nullptr);
    EXPECT_EQ(MemoryPool::TotalReserved(), reserved0);
  }
  EXPECT_EQ(MemoryPool::TotalReserved(), reserved0);
  EXPECT_EQ(MemoryPool::TotalInUse(), inUse0);
}

TEST(MemoryPool, ManyMixedAllocationsStayDistinct) {
  MemoryPool pool(24, 8);
  std::vector<std::pair<uint8_t*, size_t>> blocks;
  for (int i = 0; i < 500; ++i) {
    size_t n = 1 + (i * 37) % 200;
    auto* p = static_cast<uint8_t*>(pool.Alloc(n));
    ASSERT_NE(p, nullptr);
    std::memset(p, i & 0xFF, n);
    blocks.emplace_back(p, n);
    if (i % 3 == 0) {
      pool.Free(blocks[i / 2].first);
      blocks[i / 2].second = 0;
    }
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    for (size_t k = 0; k < blocks[i].second; ++k) ASSERT_EQ(blocks[i].first[k], i & 0xFF) << i;
  }
}

}  // namespace
