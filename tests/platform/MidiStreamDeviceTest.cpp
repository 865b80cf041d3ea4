/*
 * Plays short stream buffers through a MidiStreamDevice into a recording sink and checks what
 * sounded, when, and which callbacks came back. Most tests set a manual clock and call Sync, so
 * times are exact to the microsecond; the last one uses the real clock and waits on a condition
 * variable. Buffers go through PrepareHeader and Out, and nothing plays until Restart. Buffers and
 * the log have to outlive their use by the device, which holds pointers to them.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/MidiClock.h"
#include "platform/MidiSink.h"
#include "platform/MidiStream.h"

namespace {

using Entry = RecordingMidiSink::Entry;

// The offset is copied when the callback arrives, since the header belongs to the stream and its
// field may change later.
struct CallbackRecord {
  uint32_t message;
  MidiHeader* header;
  uint32_t offset;
};

// Collects the device's callbacks as they arrive on its thread.
struct CallbackLog {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<CallbackRecord> records;

  // The instance value given to Open carries the log's address. A callback without a buffer has a
  // null header, which is recorded with offset 0.
  static void Callback(MidiStreamDevice*, uint32_t message, uintptr_t instance, uintptr_t param1, uintptr_t) {
    auto* log = reinterpret_cast<CallbackLog*>(instance);
    auto* header = reinterpret_cast<MidiHeader*>(param1);
    std::lock_guard lock(log->mutex);
    log->records.push_back({message, header, header ? header->offset : 0});
    log->changed.notify_all();
  }

  // Takes the lock itself, and std::mutex is not recursive, so a test that already holds it reads
  // records directly.
  std::vector<uint32_t> Messages() {
    std::lock_guard lock(mutex);
    std::vector<uint32_t> messages;
    for (const CallbackRecord& record : records) messages.push_back(record.message);
    return messages;
  }
};

// A stream buffer built from {delta, word} pairs.
struct Buffer {
  std::vector<uint8_t> bytes;
  MidiHeader header;

  // An event is three 32-bit words: delta in ticks, stream id and event word, 12 bytes in all. The
  // header points into this object's own vector, so buffers are passed by reference and the vector
  // must not grow afterwards.
  explicit Buffer(std::initializer_list<std::pair<uint32_t, uint32_t>> events) {
    for (auto [delta, word] : events) {
      const uint32_t event[3] = {delta, 0, word};
      const auto* raw = reinterpret_cast<const uint8_t*>(event);
      bytes.insert(bytes.end(), raw, raw + sizeof event);
    }
    // Gives an empty list one byte of storage so that data is not null, while the recorded length
    // stays 0.
    bytes.resize(std::max<size_t>(bytes.size(), 1));
    header.data = bytes.data();
    header.bufferLength = header.bytesRecorded = uint32_t(events.size() * MIDI_STREAM_EVENT_SIZE);
  }
};

class MidiStreamDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stream = MidiStreamDevice::Open(sink, clock, &CallbackLog::Callback, reinterpret_cast<uintptr_t>(&log));
    ASSERT_EQ(stream->SetTimeDivision(96), MIDI_RESULT_OK);
  }

  void Queue(Buffer& buffer) {
    ASSERT_EQ(stream->PrepareHeader(&buffer.header), MIDI_RESULT_OK);
    ASSERT_EQ(stream->Out(&buffer.header), MIDI_RESULT_OK);
  }

  // Setting the clock alone is not enough: Sync lets the device act on the new time before a test
  // looks at the results.
  void At(int64_t us) {
    clock.Set(us);
    stream->Sync();
  }

  // Members are destroyed in reverse order, so the stream goes first, while the clock, sink and
  // log it uses still exist.
  ManualMidiClock clock;
  RecordingMidiSink sink{clock};
  CallbackLog log;
  std::unique_ptr<MidiStreamDevice> stream;
};

TEST_F(MidiStreamDeviceTest, PlaysEventsAtTheirTimeUnderEachTempo) {
  // 96 ticks a quarter at the default 500000 us: 96 ticks = 500 ms.
  Buffer buffer{{0, 0x403C90}, {96, 0x003C90}, {0, MEVT_TEMPO << 24 | 250000}, {96, 0x403E90}};
  Queue(buffer);
  At(0);
  EXPECT_TRUE(sink.Entries().empty()) << "a stream starts paused";

  // Restarting at 1000 shifts the whole stream: the second event falls at 1000 + 500000 = 501000.
  // The tempo event then halves the quarter, so the last 96 ticks take 250000 and end at 751000.
  clock.Set(1000);
  stream->Restart();
  stream->Sync();
  EXPECT_EQ(sink.Entries(), (std::vector<Entry>{{1000, 0x403C90}}));
  At(500999);
  EXPECT_EQ(sink.Entries().size(), 1u);
  At(501000);
  EXPECT_EQ(sink.Entries().back(), (Entry{501000, 0x003C90}));
  At(750999);
  EXPECT_EQ(sink.Entries().size(), 2u);
  EXPECT_EQ(log.Messages(), std::vector<uint32_t>{MOM_OPEN});
  At(751000);
  EXPECT_EQ(sink.Entries().back(), (Entry{751000, 0x403E90}));
  EXPECT_EQ(log.Messages(), (std::vector<uint32_t>{MOM_OPEN, MOM_DONE}));
  EXPECT_EQ(buffer.header.flags & (MHDR_DONE | MHDR_INQUEUE), MHDR_DONE);
}

TEST_F(MidiStreamDeviceTest, CallbackEventsRaisePositionCallbacksWithTheirOffset) {
  Buffer buffer{{0, 0x403C90}, {10, MEVT_F_CALLBACK | 0x4007B0}, {10, MEVT_NOP << 24}};
  Queue(buffer);
  stream->Restart();
  // Far past the last event: 20 ticks at 96 a quarter take about 104167 us.
  At(1000000);
  std::lock_guard lock(log.mutex);
  ASSERT_EQ(log.records.size(), 3u);
  EXPECT_EQ(log.records[1].message, MOM_POSITIONCB);
  EXPECT_EQ(log.records[1].header, &buffer.header);
  // The flagged event is the second in the buffer, so its offset is the size of one event. Record
  // 0 is MOM_OPEN.
  EXPECT_EQ(log.records[1].offset, MIDI_STREAM_EVENT_SIZE);
  EXPECT_EQ(log.records[2].message, MOM_DONE);
  EXPECT_EQ(sink.Entries().size(), 2u) << "a no-op plays nothing";
}

// The pause comes 200000 us into a 500000 us wait. The remaining 300000 count from the restart at
// 10000000, so the note-off falls at 10300000. The entry with message 0 is the silencing done by
// the pause.
TEST_F(MidiStreamDeviceTest, PauseFreezesTheStreamTimeAndSilences) {
  Buffer buffer{{0, 0x403C90}, {96, 0x003C90}};
  Queue(buffer);
  stream->Restart();
  At(0);
  At(200000);
  stream->Pause();
  At(10000000);
  EXPECT_EQ(sink.Entries(), (std::vector<Entry>{{0, 0x403C90}, {200000, 0}}));
  stream->Restart();
  At(10299999);
  EXPECT_EQ(sink.Entries().size(), 2u);
  At(10300000);
  EXPECT_EQ(sink.Entries().back(), (Entry{10300000, 0x003C90}));
}

TEST_F(MidiStreamDeviceTest, StopReturnsEveryBufferAndRewinds) {
  Buffer first{{0, 0x403C90}, {96, 0x003C90}};
  Buffer second{{0, 0x403E90}};
  Queue(first);
  Queue(second);
  // A queued buffer cannot be unprepared, even while the stream is paused; after Stop the same
  // call succeeds.
  EXPECT_EQ(stream->UnprepareHeader(&first.header), MIDI_RESULT_STILL_PLAYING);
  stream->Restart();
  At(100);
  ASSERT_EQ(stream->Stop(), MIDI_RESULT_OK);
  stream->Sync();
  EXPECT_EQ(log.Messages(), (std::vector<uint32_t>{MOM_OPEN, MOM_DONE, MOM_DONE}));
  EXPECT_EQ(sink.Entries().back().message, 0u) << "notes silenced";
  EXPECT_EQ(stream->UnprepareHeader(&first.header), MIDI_RESULT_OK);

  // After a stop the stream is paused at position 0: a new buffer waits for
  // Restart and then counts from there.
  Buffer third{{96, 0x403F90}};
  Queue(third);
  At(5000000);
  // Still two entries, the first note and the silencing: the note in the second buffer was never
  // reached.
  EXPECT_EQ(sink.Entries().size(), 2u);
  stream->Restart();
  At(5499999);
  EXPECT_EQ(sink.Entries().size(), 2u);
  At(5500000);
  EXPECT_EQ(sink.Entries().back(), (Entry{5500000, 0x403F90}));
}

TEST_F(MidiStreamDeviceTest, RefusesBadHeadersAndDivisions) {
  Buffer buffer{{0, 0x403C90}};
  EXPECT_EQ(stream->Out(&buffer.header), MIDI_RESULT_UNPREPARED);
  buffer.header.bytesRecorded = buffer.header.bufferLength + 1;
  // Prepared first, so that the refusal below comes from the recorded length exceeding the buffer
  // and not from the missing preparation.
  stream->PrepareHeader(&buffer.header);
  EXPECT_EQ(stream->Out(&buffer.header), MIDI_RESULT_INVALID_PARAM);
  EXPECT_EQ(stream->Out(nullptr), MIDI_RESULT_INVALID_PARAM);
  EXPECT_EQ(stream->SetTimeDivision(0), MIDI_RESULT_INVALID_PARAM);
  // In MIDI the top bit of a division marks time-code format, so 0x8000 is not a count of ticks
  // per quarter.
  EXPECT_EQ(stream->SetTimeDivision(0x8000), MIDI_RESULT_INVALID_PARAM);
}

TEST_F(MidiStreamDeviceTest, LongEventsAreSkippedWithinTheBuffer) {
  // A long event claiming more parameter bytes than the buffer holds.
  Buffer buffer{{0, MEVT_F_LONG | 1000}, {0, 0x403C90}};
  Queue(buffer);
  stream->Restart();
  // The claimed 1000 bytes run past the 24 in the buffer, so the skip ends at the buffer's end:
  // the note behind it never plays, but the buffer is still returned.
  At(0);
  EXPECT_TRUE(sink.Entries().empty());
  EXPECT_EQ(log.Messages(), (std::vector<uint32_t>{MOM_OPEN, MOM_DONE}));
}

TEST_F(MidiStreamDeviceTest, CloseReturnsBuffersThenReportsClose) {
  Buffer buffer{{96, 0x403C90}};
  Queue(buffer);
  stream->Restart();
  // The clock never moves, so the event at tick 96 is still pending and its buffer comes back
  // unplayed, ahead of MOM_CLOSE.
  stream->Close();
  EXPECT_EQ(log.Messages(), (std::vector<uint32_t>{MOM_OPEN, MOM_DONE, MOM_CLOSE}));
  EXPECT_EQ(stream->Out(&buffer.header), MIDI_RESULT_INVALID_HANDLE);
}

TEST(MidiStreamDeviceRealClock, PlaysBuffersInOrderAndReturnsThem) {
  SteadyMidiClock clock;
  RecordingMidiSink sink{clock};
  CallbackLog log;
  auto stream =
      MidiStreamDevice::Open(sink, clock, &CallbackLog::Callback, reinterpret_cast<uintptr_t>(&log));
  stream->SetTimeDivision(480);
  Buffer first{{0, 0x403C90}, {48, 0x003C90}};
  Buffer second{{48, 0x403E90}, {48, 0x003E90}};
  for (Buffer* buffer : {&first, &second}) {
    stream->PrepareHeader(&buffer->header);
    stream->Out(&buffer->header);
  }
  // Read before Restart, so the measured span can only be longer than the playing time and the
  // lower bound below holds on a slow machine.
  const int64_t start = clock.NowUs();
  stream->Restart();
  std::unique_lock lock(log.mutex);
  // Three records are the open and one done for each buffer. The predicate is checked before
  // waiting, so callbacks that arrived earlier are not missed.
  ASSERT_TRUE(log.changed.wait_for(lock, std::chrono::seconds(10), [&] { return log.records.size() == 3; }));
  const std::vector<Entry> entries = sink.Entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[3].message, 0x003E90u);
  // 144 ticks at 480 a quarter of 500 ms: at least 150 ms after the start.
  EXPECT_GE(entries[3].timeUs - start, 150000);
}

}  // namespace
