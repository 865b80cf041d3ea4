#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/ByteBuffer.h"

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

}  // namespace
