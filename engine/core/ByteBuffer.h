#pragma once
// A growable byte stream with a cursor. Writes go to the cursor and always
// add their length to the size, so writing after a Seek back overwrites bytes
// and still grows the size; the replay recorder and player rely on this.

#include <cstddef>
#include <cstdint>

#include "engine/core/HugePageAllocator.h"

class ByteBuffer {
 public:
  static constexpr size_t kInitialCapacity = 32;

  ByteBuffer();

  // Copies n bytes at the cursor and moves it on; returns the new size.
  size_t Write(const void* bytes, size_t n);
  uint8_t* GetData() { return storage_.data(); }
  const uint8_t* GetData() const { return storage_.data(); }
  // The cursor.
  uint8_t* GetWritePos() { return storage_.data() + cursor_; }
  size_t GetCursor() const { return cursor_; }
  // Storage + offset, or null when offset is beyond the size.
  uint8_t* At(size_t offset);
  size_t GetSize() const { return size_; }
  size_t GetCapacity() const { return storage_.size(); }
  // Size 0, cursor at the start, storage zero-filled; the capacity is kept.
  void Clear();
  // As Clear and then a Write of all of `bytes`, taking their storage
  // instead of copying them (a loaded replay).
  void Adopt(LargeBytes&& bytes);
  // Cursor to min(position, size).
  void Seek(size_t position);
  // Cursor n bytes on, never beyond the size.
  void Skip(size_t n);

 private:
  void Grow();

  size_t size_ = 0;
  size_t cursor_ = 0;
  LargeBytes storage_;
};
