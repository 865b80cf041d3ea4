/*
 * Keeps the bytes in a vector whose whole length is the capacity, and tracks size and cursor apart
 * from it.
 */
#include "engine/core/ByteBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

ByteBuffer::ByteBuffer() : storage_(kInitialCapacity, 0) {}

void ByteBuffer::Grow() {
  storage_.resize(storage_.size() * 2, 0);
  // Growing puts the cursor at the end of what was written.
  cursor_ = size_;
}

// Room is measured from the size, not the cursor: at size 30, writing 2 bytes already doubles 32
// to 64.
size_t ByteBuffer::Write(const void* bytes, size_t n) {
  while (storage_.size() <= size_ + n) Grow();
  if (n > 0) std::memcpy(storage_.data() + cursor_, bytes, n);
  cursor_ += n;
  size_ += n;
  return size_;
}

uint8_t* ByteBuffer::At(size_t offset) { return offset > size_ ? nullptr : storage_.data() + offset; }

void ByteBuffer::Clear() {
  size_ = 0;
  cursor_ = 0;
  std::fill(storage_.begin(), storage_.end(), 0);
}

void ByteBuffer::Adopt(LargeBytes&& bytes) {
  storage_ = std::move(bytes);
  size_ = storage_.size();
  cursor_ = size_;
}

void ByteBuffer::Seek(size_t position) { cursor_ = std::min(position, size_); }

// The cursor never passes the size, so the subtraction cannot wrap.
void ByteBuffer::Skip(size_t n) { cursor_ += std::min(n, size_ - cursor_); }
