/*
 * Appends each message and each all-notes-off with the clock's time under one mutex, so a reader
 * gets a consistent copy while another thread keeps adding.
 */
#include "platform/MidiSink.h"

#include "platform/MidiClock.h"

void RecordingMidiSink::ShortMessage(uint32_t message) {
  std::lock_guard lock(mutex_);
  entries_.push_back({clock_.NowUs(), message});
}

void RecordingMidiSink::AllNotesOff() {
  std::lock_guard lock(mutex_);
  entries_.push_back({clock_.NowUs(), 0});
}

std::vector<RecordingMidiSink::Entry> RecordingMidiSink::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void RecordingMidiSink::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}
