/*
 * Pushes numbered records through a ModuleMessageQueue and checks their order, the size and the
 * capacity as the ring fills, grows, wraps and is cleared. Record derives both parameters from the
 * message number, so a popped record shows whether its fields stayed together. The last test fills
 * the queue from a shared posted list instead of through Push.
 */
#include <gtest/gtest.h>

#include "engine/core/ModuleMessageQueue.h"

namespace {

EngineMessage Record(uint32_t target, uint32_t msg) { return EngineMessage{target, msg, msg * 10u, msg * 100u}; }

TEST(ModuleMessageQueue, GrowsWhenOneShortOfFullAndKeepsOrder) {
  ModuleMessageQueue queue;
  EXPECT_EQ(queue.GetCapacity(), 16u);
  for (uint32_t i = 0; i < 15; ++i) queue.Push(Record(1, i));
  EXPECT_EQ(queue.GetCapacity(), 16u);
  queue.Push(Record(1, 15));  // count 15 >= 16 - 1
  EXPECT_EQ(queue.GetCapacity(), 32u);
  for (uint32_t i = 16; i < 100; ++i) queue.Push(Record(1, i));
  EXPECT_EQ(queue.GetSize(), 100u);
  // Growing at one short of full, 32 doubles on the push that finds 31 records and 64 on the one
  // that finds 63; 100 stays below 127.
  EXPECT_EQ(queue.GetCapacity(), 128u);
  for (uint32_t i = 0; i < 100; ++i) {
    EngineMessage r = queue.Pop();
    ASSERT_EQ(r.msg, i);
    ASSERT_EQ(r.p1, i * 10u);
    ASSERT_EQ(r.p2, i * 100u);
  }
  EXPECT_EQ(queue.GetSize(), 0u);
  EXPECT_EQ(queue.Pop().msg, 0u);  // empty: a blank record
}

TEST(ModuleMessageQueue, ClearStartsAgainAtTheStart) {
  ModuleMessageQueue queue;
  for (uint32_t i = 0; i < 40; ++i) queue.Push(Record(1, i));
  queue.Clear();
  EXPECT_EQ(queue.GetSize(), 0u);
  queue.Push(Record(1, 7));
  EXPECT_EQ(queue.Pop().msg, 7u);
}

TEST(ModuleMessageQueue, WrappedRingKeepsOrderWhenGrowing) {
  ModuleMessageQueue queue;
  for (uint32_t i = 0; i < 10; ++i) queue.Push(Record(1, i));
  for (uint32_t i = 0; i < 10; ++i) queue.Pop();
  // The ten records already popped leave the read position at slot 10 of 16, so these pass the end
  // after six.
  for (uint32_t i = 0; i < 40; ++i) queue.Push(Record(1, 100 + i));  // wraps, then grows
  for (uint32_t i = 0; i < 40; ++i) ASSERT_EQ(queue.Pop().msg, 100 + i);
}

TEST(ModuleMessageQueue, TakeFromListMovesOnlyItsOwnRecordsInOrder) {
  PostedMessageList posted = {Record(1, 1), Record(2, 2), Record(1, 3), Record(0, 4), Record(1, 5)};
  ModuleMessageQueue queue;
  EXPECT_EQ(queue.TakeFromList(1, posted), 3u);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].msg, 2u);
  EXPECT_EQ(posted[1].msg, 4u);
  EXPECT_EQ(queue.Pop().msg, 1u);
  EXPECT_EQ(queue.Pop().msg, 3u);
  EXPECT_EQ(queue.Pop().msg, 5u);
  EXPECT_EQ(queue.TakeFromList(9, posted), 0u);
  EXPECT_EQ(posted.size(), 2u);
}

}  // namespace
