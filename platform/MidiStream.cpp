/*
 * Plays queued buffers of timed events on one thread and reports progress through callbacks run on
 * that same thread. Callers change the queue and the timing state under mutex_; Run delivers
 * pending callbacks first, then plays one due event at a time, and waits when there is nothing to
 * do. Event times are kept in microseconds multiplied by the division, so adding up deltas loses
 * no fractions. A header has to be prepared before Out accepts it.
 */
#include "platform/MidiStream.h"

#include <algorithm>
#include <cstring>

#include "platform/MidiClock.h"
#include "platform/MidiSink.h"

namespace {

uint32_t ReadWord(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, sizeof value);
  return value;  // stream buffers are in native byte order
}

}  // namespace

std::unique_ptr<MidiStreamDevice> MidiStreamDevice::Open(MidiSink& sink, const MidiClock& clock,
                                                         MidiStreamCallback callback, uintptr_t instance) {
  std::unique_ptr<MidiStreamDevice> device(new MidiStreamDevice(sink, clock, callback, instance));
  // Queued before the thread exists, so MOM_OPEN is the first callback delivered.
  device->callbacks_.push_back({MOM_OPEN, nullptr, 0});
  device->thread_ = std::thread([raw = device.get()] { raw->Run(); });
  return device;
}

MidiStreamDevice::MidiStreamDevice(MidiSink& sink, const MidiClock& clock, MidiStreamCallback callback,
                                   uintptr_t instance)
    : sink_(sink), clock_(clock), callback_(callback), instance_(instance) {}

MidiStreamDevice::~MidiStreamDevice() { Close(); }

uint32_t MidiStreamDevice::SetTimeDivision(uint32_t ticksPerQuarter) {
  if (ticksPerQuarter == 0 || ticksPerQuarter > 0x7FFF) return MIDI_RESULT_INVALID_PARAM;
  std::lock_guard lock(mutex_);
  // Keeps the same position in microseconds under the new unit: 48,000,000 at 96 is 500,000 us,
  // which at 480 becomes 240,000,000.
  lastDueScaled_ = lastDueScaled_ / division_ * ticksPerQuarter;
  division_ = ticksPerQuarter;
  return MIDI_RESULT_OK;
}

uint32_t MidiStreamDevice::PrepareHeader(MidiHeader* header) {
  if (!header || !header->data) return MIDI_RESULT_INVALID_PARAM;
  std::lock_guard lock(mutex_);
  header->flags |= MHDR_PREPARED;
  return MIDI_RESULT_OK;
}

uint32_t MidiStreamDevice::UnprepareHeader(MidiHeader* header) {
  if (!header) return MIDI_RESULT_INVALID_PARAM;
  std::lock_guard lock(mutex_);
  if (header->flags & MHDR_INQUEUE) return MIDI_RESULT_STILL_PLAYING;
  header->flags &= ~MHDR_PREPARED;
  return MIDI_RESULT_OK;
}

uint32_t MidiStreamDevice::Out(MidiHeader* header) {
  // PlayDueEvent bounds its reads by bytesRecorded alone, so a count beyond the buffer has to be
  // refused here.
  if (!header || !header->data || header->bytesRecorded > header->bufferLength)
    return MIDI_RESULT_INVALID_PARAM;
  std::lock_guard lock(mutex_);
  if (!(header->flags & MHDR_PREPARED)) return MIDI_RESULT_UNPREPARED;
  if (header->flags & MHDR_INQUEUE) return MIDI_RESULT_STILL_PLAYING;
  if (closing_) return MIDI_RESULT_INVALID_HANDLE;
  header->flags = (header->flags & ~MHDR_DONE) | MHDR_INQUEUE;
  if (queue_.empty()) cursor_ = 0;
  queue_.push_back(header);
  if (starved_) {
    // A stream that ran dry goes on from now, not from its last event.
    lastDueScaled_ = std::max<uint64_t>(lastDueScaled_, uint64_t(StreamNowUs()) * division_);
    starved_ = false;
  }
  wake_.notify_all();
  return MIDI_RESULT_OK;
}

uint32_t MidiStreamDevice::Restart() {
  std::lock_guard lock(mutex_);
  if (!running_) {
    clockBaseUs_ = clock_.NowUs();
    running_ = true;
    wake_.notify_all();
  }
  return MIDI_RESULT_OK;
}

uint32_t MidiStreamDevice::Pause() {
  std::lock_guard lock(mutex_);
  if (running_) {
    // Taken while running_ is still true; afterwards StreamNowUs would answer the old base and the
    // time since the restart would be lost.
    streamBaseUs_ = StreamNowUs();
    running_ = false;
    sink_.AllNotesOff();
  }
  return MIDI_RESULT_OK;
}

uint32_t MidiStreamDevice::Stop() {
  std::lock_guard lock(mutex_);
  running_ = false;
  starved_ = false;
  streamBaseUs_ = 0;
  lastDueScaled_ = 0;
  ReturnQueuedBuffers();
  sink_.AllNotesOff();
  return MIDI_RESULT_OK;
}

// Unlike Stop, leaves the stream running and its position where it is.
uint32_t MidiStreamDevice::Reset() {
  std::lock_guard lock(mutex_);
  ReturnQueuedBuffers();
  sink_.AllNotesOff();
  return MIDI_RESULT_OK;
}

// The lock is given up before the join because Run needs it to finish. Run empties callbacks_
// before it looks at closing_, so MOM_CLOSE is still delivered, and the sink is silenced once no
// more events can play.
void MidiStreamDevice::Close() {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    ReturnQueuedBuffers();
    callbacks_.push_back({MOM_CLOSE, nullptr, 0});
    closing_ = true;
    wake_.notify_all();
  }
  thread_.join();
  sink_.AllNotesOff();
}

void MidiStreamDevice::Sync() {
  std::unique_lock lock(mutex_);
  if (!thread_.joinable() || closing_) return;
  // Run copies this number to syncReached_ only when no callback is pending and no event is due;
  // the wake-up makes it look at a manual clock again.
  const uint64_t target = ++syncRequested_;
  wake_.notify_all();
  idle_.wait(lock, [&] { return syncReached_ >= target || closing_; });
}

// Called with the lock held: every queued buffer goes back to its owner.
void MidiStreamDevice::ReturnQueuedBuffers() {
  for (MidiHeader* header : queue_) {
    header->flags = (header->flags & ~MHDR_INQUEUE) | MHDR_DONE;
    callbacks_.push_back({MOM_DONE, header, 0});
  }
  queue_.clear();
  cursor_ = 0;
  wake_.notify_all();
}

int64_t MidiStreamDevice::StreamNowUs() const {
  return running_ ? streamBaseUs_ + (clock_.NowUs() - clockBaseUs_) : streamBaseUs_;
}

void MidiStreamDevice::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!callbacks_.empty()) {
      Callback call = callbacks_.front();
      callbacks_.pop_front();
      // Written just before delivery, since several position callbacks of one buffer can be queued
      // and each needs its own offset.
      if (call.header && call.message == MOM_POSITIONCB) call.header->offset = call.offset;
      // Unlocked so that the callback can call Out and other operations that take the same mutex.
      lock.unlock();
      if (callback_) callback_(this, call.message, instance_, reinterpret_cast<uintptr_t>(call.header), 0);
      lock.lock();
      continue;
    }
    if (closing_) return;
    if (PlayDueEvent()) continue;
    syncReached_ = syncRequested_;
    idle_.notify_all();
    WaitForWork(lock);
  }
}

// Plays the next event of the front buffer if it is due, or returns the buffer
// when it is used up. Answers whether anything happened.
bool MidiStreamDevice::PlayDueEvent() {
  if (!running_) return false;
  if (queue_.empty()) {
    starved_ = true;
    return false;
  }
  MidiHeader* header = queue_.front();
  // The first test keeps the unsigned subtraction from wrapping. With 30 bytes recorded, events at
  // 0 and 12 play and the cursor at 24 exceeds 18, so the last 6 bytes are dropped.
  if (header->bytesRecorded < MIDI_STREAM_EVENT_SIZE ||
      cursor_ > header->bytesRecorded - MIDI_STREAM_EVENT_SIZE) {
    queue_.pop_front();
    cursor_ = 0;
    header->flags = (header->flags & ~MHDR_INQUEUE) | MHDR_DONE;
    callbacks_.push_back({MOM_DONE, header, 0});
    return true;
  }
  const uint8_t* event = header->data + cursor_;
  const uint32_t delta = ReadWord(event);
  const uint32_t word = ReadWord(event + 8);
  // At division 96 and tempo 500,000 a delta of 48 adds 24,000,000, which is 250,000 us.
  const uint64_t dueScaled = lastDueScaled_ + uint64_t(delta) * tempo_;
  if (uint64_t(std::max<int64_t>(StreamNowUs(), 0)) * division_ < dueScaled) return false;

  // The due time, not the present one, so a late event does not delay those after it.
  lastDueScaled_ = dueScaled;
  const uint32_t eventOffset = cursor_;
  cursor_ += MIDI_STREAM_EVENT_SIZE;
  if (word & MEVT_F_LONG) {
    // Parameters follow the event, padded to whole words; none is played.
    const uint64_t length = ((uint64_t(word & 0xFFFFFF) + 3) & ~uint64_t(3));
    cursor_ = uint32_t(std::min<uint64_t>(cursor_ + length, header->bytesRecorded));
  } else if ((word >> 24 & 0x3F) == MEVT_SHORTMSG) {
    sink_.ShortMessage(word & 0xFFFFFF);
  } else if ((word >> 24 & 0x3F) == MEVT_TEMPO) {
    tempo_ = word & 0xFFFFFF;
  }
  if (word & MEVT_F_CALLBACK) callbacks_.push_back({MOM_POSITIONCB, header, eventOffset});
  return true;
}

// Every change of the stream notifies under the lock, so one plain wait
// cannot miss work; the loop in Run looks at the state again afterwards.
void MidiStreamDevice::WaitForWork(std::unique_lock<std::mutex>& lock) {
  if (running_ && !queue_.empty() && !clock_.IsManual()) {
    const MidiHeader* header = queue_.front();
    const uint32_t delta = ReadWord(header->data + cursor_);
    // Rounded up, or the thread would wake before the event is due: 100 at division 96 gives 2 us,
    // not 1.
    const uint64_t dueUs = (lastDueScaled_ + uint64_t(delta) * tempo_ + division_ - 1) / division_;
    const int64_t waitUs = std::max<int64_t>(int64_t(dueUs) - StreamNowUs(), 0);
    wake_.wait_for(lock, std::chrono::microseconds(std::min<int64_t>(waitUs, 1000000)));
    return;
  }
  wake_.wait(lock);
}
