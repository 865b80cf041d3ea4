#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ByteBuffer.h"
#include "tests/support/ResidentPages.h"

namespace {

std::string Bytes(size_t n, char c) { return std::string(n, c); }

TEST(ByteBuffer, GrowsOnlyWhenCapacityIsNotAboveSizePlusN) {
  struct Case {
    size_t n;
    size_t capacity;
  };
  const Case cases[] = {{31, 32}, {32, 64}, {40, 64}, {64, 128}, {100, 128}};
  for (const Case& c : cases) {
    ByteBuffer buffer;
    EXPECT_EQ(buffer.Write(Bytes(c.n, 'x').data(), c.n), c.n);
    EXPECT_EQ(buffer.GetCapacity(), c.capacity) << c.n;
    EXPECT_EQ(std::memcmp(buffer.GetData(), Bytes(c.n, 'x').data(), c.n), 0);
  }
}

TEST(ByteBuffer, WritesAppendAndKeepEarlierBytes) {
  ByteBuffer buffer;
  for (int i = 0; i < 100; ++i) {
    uint8_t b = static_cast<uint8_t>(i);
    buffer.Write(&b, 1);
  }
  ASSERT_EQ(buffer.GetSize(), 100u);
  EXPECT_EQ(buffer.GetCapacity(), 128u);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(buffer.GetData()[i], i);
  EXPECT_EQ(buffer.GetWritePos(), buffer.GetData() + 100);
}

TEST(ByteBuffer, SeekAndSkipStayWithinTheSize) {
  ByteBuffer buffer;
  buffer.Write("0123456789", 10);
  buffer.Seek(1000);
  EXPECT_EQ(buffer.GetCursor(), 10u);
  buffer.Seek(3);
  EXPECT_EQ(*buffer.GetWritePos(), '3');
  buffer.Skip(4);
  EXPECT_EQ(*buffer.GetWritePos(), '7');
  buffer.Skip(100);
  EXPECT_EQ(buffer.GetCursor(), 10u);
  EXPECT_EQ(buffer.At(10), buffer.GetData() + 10);
  EXPECT_EQ(buffer.At(11), nullptr);
}

TEST(ByteBuffer, WriteAfterSeekOverwritesAndStillCountsTheBytes) {
  ByteBuffer buffer;
  buffer.Write("abcdef", 6);
  buffer.Seek(2);
  EXPECT_EQ(buffer.Write("XY", 2), 8u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.GetData()), 8), std::string("abXYef\0\0", 8));
  // A write that grows the storage continues at the end of the size.
  buffer.Seek(0);
  buffer.Write(Bytes(30, 'z').data(), 30);
  EXPECT_EQ(buffer.GetSize(), 38u);
  EXPECT_EQ(buffer.GetData()[0], 'a');
  EXPECT_EQ(buffer.GetData()[8], 'z');
}

TEST(ByteBuffer, ClearZeroFillsAndKeepsCapacity) {
  ByteBuffer buffer;
  buffer.Write(Bytes(50, 'q').data(), 50);
  buffer.Clear();
  EXPECT_EQ(buffer.GetSize(), 0u);
  EXPECT_EQ(buffer.GetCursor(), 0u);
  EXPECT_EQ(buffer.GetCapacity(), 64u);
  for (size_t i = 0; i < buffer.GetCapacity(); ++i) ASSERT_EQ(buffer.GetData()[i], 0);
}

// A loaded replay's bytes, small or in huge pages, become the buffer's as a
// Clear and a Write of them would: the cursor after them, and a later write
// goes on from there.
TEST(ByteBuffer, AdoptTakesTheBytesAsIfWritten) {
  for (const size_t n : {size_t{10}, size_t{3} << 20}) {
    LargeBytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    const uint8_t* storage = bytes.data();
    ByteBuffer buffer;
    buffer.Write("old", 3);
    buffer.Adopt(std::move(bytes));
    EXPECT_EQ(buffer.GetData(), storage) << n;  // taken, not copied
    EXPECT_EQ(buffer.GetSize(), n);
    EXPECT_EQ(buffer.GetCursor(), n);
    EXPECT_EQ(buffer.GetData()[n - 1], static_cast<uint8_t>((n - 1) * 7));
    EXPECT_EQ(buffer.Write("ab", 2), n + 2);
    EXPECT_EQ(std::memcmp(buffer.GetData() + n, "ab", 2), 0);
    EXPECT_EQ(buffer.GetData()[1], 7);
  }
}

// Blocks of 2 MB and more start on a 2 MB boundary (where huge pages can back
// them) and come zeroed; smaller ones are ordinary.
TEST(HugePageAllocator, LargeBlocksStartOnHugePageBoundaries) {
  for (const size_t n : {(size_t{2} << 20), (size_t{5} << 20) + 123}) {
    LargeBytes bytes(n);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes.data()) % (size_t{2} << 20), 0u) << n;
    EXPECT_EQ(bytes.front(), 0);
    EXPECT_EQ(bytes.back(), 0);
    bytes.back() = 1;
    bytes.resize(n * 2);  // moves to a new block, keeping the bytes
    EXPECT_EQ(bytes[n - 1], 1);
  }
  LargeBytes small(100, 5);
  EXPECT_EQ(small[99], 5);
}

// A large block takes no memory until it is filled. A part made present is
// all there before anything touches it, while a far part of the block still
// takes none.
TEST(HugePageAllocator, ALargeBlockTakesMemoryOnlyWhereMadePresent) {
  const size_t n = (size_t{6} << 20) + 4321;
  LargeBytes bytes(n);
  EXPECT_EQ(testsupport::ResidentPages(bytes.data(), n).resident, 0u);
  const size_t from = (size_t{2} << 20) + 100, length = 70000;
  huge_pages::MakePresent(bytes.data() + from, length);
  const testsupport::PageCount part = testsupport::ResidentPages(bytes.data() + from, length);
  EXPECT_EQ(part.resident, part.all);
  EXPECT_EQ(testsupport::ResidentPages(bytes.data() + (size_t{4} << 20), n - (size_t{4} << 20)).resident, 0u);
}

// Making bytes present keeps what they hold, in a block from the heap or a
// mapped one, whether the range starts and ends on a page boundary or not.
TEST(HugePageAllocator, MakingBytesPresentKeepsThem) {
  for (const size_t n : {size_t{100}, size_t{3} << 20}) {
    LargeBytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
    huge_pages::MakePresent(bytes.data() + 1, n - 2);
    huge_pages::MakePresent(bytes.data(), n);
    huge_pages::MakePresent(bytes.data() + n / 2, 0);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(bytes[i], static_cast<uint8_t>(i * 13 + 1)) << n << " at " << i;
  }
}

// Whether the system may back the mapping that holds `address` with huge
// pages, as /proc/self/smaps says; -1 when it does not say.
int HugePageEligible(const void* address) {
  std::ifstream maps("/proc/self/smaps");
  const auto at = reinterpret_cast<uintptr_t>(address);
  bool inside = false;
  for (std::string line; std::getline(maps, line);) {
    uintptr_t from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) inside = from <= at && at < to;
    int eligible = 0;
    if (inside && std::sscanf(line.c_str(), "THPeligible: %d", &eligible) == 1) return eligible;
  }
  return -1;
}

// The whole 2 MB parts of a large block may go to huge pages; the tail past
// them may not, so that a few bytes past them never cost a zeroed 2 MB.
TEST(HugePageAllocator, OnlyWholeHugePagesOfABlockMayBeHuge) {
  std::string mode;
  std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), mode);
  if (mode.empty() || mode.find("[never]") != std::string::npos) GTEST_SKIP() << "no huge pages on this system";
  const size_t n = (size_t{4} << 20) + 2048;  // a screen canvas's size
  LargeBytes bytes(n);
  ASSERT_NE(HugePageEligible(bytes.data()), -1) << "no huge page eligibility in /proc/self/smaps";
  EXPECT_EQ(HugePageEligible(bytes.data()), 1);
  EXPECT_EQ(HugePageEligible(bytes.data() + (size_t{4} << 20) - 1), 1);
  EXPECT_EQ(HugePageEligible(bytes.data() + n - 1), 0);
  bytes.back() = 1;
  EXPECT_EQ(bytes[n - 2], 0);
}

// Elements made without a value are not written (the buffer is filled after):
// within the capacity they keep the bytes that were there.
TEST(HugePageAllocator, ElementsMadeWithoutAValueAreNotZeroed) {
  for (const size_t n : {size_t{100}, size_t{2} << 20}) {
    LargeBytes bytes(n, 7);
    bytes.clear();
    bytes.resize(n);
    EXPECT_EQ(bytes.front(), 7) << n;
    EXPECT_EQ(bytes.back(), 7) << n;
    bytes.resize(n / 2);
    bytes.resize(n, 9);  // a value given is written
    EXPECT_EQ(bytes.back(), 9) << n;
  }
}

}  // namespace
