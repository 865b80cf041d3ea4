#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class MidiClock;
class MidiSink;

// Result codes of the MIDI stream device.
constexpr uint32_t MIDI_RESULT_OK = 0;
constexpr uint32_t MIDI_RESULT_INVALID_HANDLE = 5;
constexpr uint32_t MIDI_RESULT_INVALID_PARAM = 11;
constexpr uint32_t MIDI_RESULT_UNPREPARED = 64;
constexpr uint32_t MIDI_RESULT_STILL_PLAYING = 65;

// Messages given to the stream callback.
constexpr uint32_t MOM_OPEN = 0x3C7;
constexpr uint32_t MOM_CLOSE = 0x3C8;
constexpr uint32_t MOM_DONE = 0x3C9;        // param1 = the returned MidiHeader
constexpr uint32_t MOM_POSITIONCB = 0x3CA;  // param1 = the header; its offset names the event

// Stream event words: the high byte is the kind, the low 24 bits its value.
constexpr uint32_t MEVT_SHORTMSG = 0x00;
constexpr uint32_t MEVT_TEMPO = 0x01;
constexpr uint32_t MEVT_NOP = 0x02;
constexpr uint32_t MEVT_F_CALLBACK = 0x40000000;
constexpr uint32_t MEVT_F_LONG = 0x80000000;
constexpr uint32_t MIDI_STREAM_EVENT_SIZE = 12;  // delta ticks, stream id, event word

constexpr uint32_t MHDR_DONE = 0x1;
constexpr uint32_t MHDR_PREPARED = 0x2;
constexpr uint32_t MHDR_INQUEUE = 0x4;

constexpr uint32_t MIDI_DEFAULT_TEMPO = 500000;  // microseconds per quarter note

// A buffer of stream events handed to the device and returned by MOM_DONE.
struct MidiHeader {
  uint8_t* data = nullptr;
  uint32_t bufferLength = 0;
  uint32_t bytesRecorded = 0;
  uintptr_t user = 0;
  uint32_t flags = 0;
  uint32_t offset = 0;  // offset of the event of the last position callback
};

class MidiStreamDevice;
using MidiStreamCallback = void (*)(MidiStreamDevice* stream, uint32_t message, uintptr_t instance,
                                    uintptr_t param1, uintptr_t param2);

// An output stream of timed MIDI events. Queued buffers are played in order on
// the device's own timing thread, which also runs the callback: a buffer comes
// back with MOM_DONE once its last event has played (or at once on Stop and
// Reset), and an event carrying MEVT_F_CALLBACK raises MOM_POSITIONCB when it
// plays. A stream starts paused. Every operation may be called from the
// callback except Close.
class MidiStreamDevice {
 public:
  // Opens a stream into sink, timed by clock; both must outlive the stream.
  static std::unique_ptr<MidiStreamDevice> Open(MidiSink& sink, const MidiClock& clock,
                                                MidiStreamCallback callback, uintptr_t instance);
  ~MidiStreamDevice();
  MidiStreamDevice(const MidiStreamDevice&) = delete;
  MidiStreamDevice& operator=(const MidiStreamDevice&) = delete;

  uint32_t SetTimeDivision(uint32_t ticksPerQuarter);
  uint32_t PrepareHeader(MidiHeader* header);
  uint32_t UnprepareHeader(MidiHeader* header);
  uint32_t Out(MidiHeader* header);
  uint32_t Restart();
  uint32_t Pause();
  // Stops, silences, returns every queued buffer and rewinds the position.
  uint32_t Stop();
  // Silences and returns every queued buffer.
  uint32_t Reset();
  // Returns queued buffers, delivers the outstanding callbacks and MOM_CLOSE,
  // and ends the timing thread. Never call it from the callback.
  void Close();

  // Waits until every event due at the clock's present time has played and
  // every callback raised so far has run (drives a manual clock in tests).
  void Sync();

 private:
  struct Callback {
    uint32_t message;
    MidiHeader* header;
    uint32_t offset;
  };

  MidiStreamDevice(MidiSink& sink, const MidiClock& clock, MidiStreamCallback callback, uintptr_t instance);
  void Run();
  bool PlayDueEvent();
  void ReturnQueuedBuffers();
  int64_t StreamNowUs() const;
  void WaitForWork(std::unique_lock<std::mutex>& lock);

  MidiSink& sink_;
  const MidiClock& clock_;
  MidiStreamCallback callback_;
  uintptr_t instance_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<MidiHeader*> queue_;
  std::deque<Callback> callbacks_;
  uint32_t cursor_ = 0;  // read offset in the front buffer
  bool running_ = false;
  bool starved_ = false;
  bool closing_ = false;
  uint32_t division_ = 96;
  uint32_t tempo_ = MIDI_DEFAULT_TEMPO;
  int64_t streamBaseUs_ = 0;    // stream time at the last restart (or the pause)
  int64_t clockBaseUs_ = 0;     // clock time at the last restart
  uint64_t lastDueScaled_ = 0;  // stream time of the last played event, in us x division
  uint64_t syncRequested_ = 0;
  uint64_t syncReached_ = 0;
  std::thread thread_;
};
