/*
 * Keeps a run of bytes at the front of one heap block, adding at either end and taking from the
 * front. Append and Prepend first make room through Grow; Read copies and then leaves the removal
 * to Consume, which slides the rest forward. Pointers obtained from Data are therefore good only
 * until the next call that changes the buffer.
 */
#include "net/ByteBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace net {

CByteBuffer::CByteBuffer(CByteBuffer&& other) noexcept
    : storage_(std::move(other.storage_)),
      length_(std::exchange(other.length_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

CByteBuffer& CByteBuffer::operator=(CByteBuffer&& other) noexcept {
    storage_ = std::move(other.storage_);
    length_ = std::exchange(other.length_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
}

void CByteBuffer::Clear() {
    length_ = 0;
    Grow(kGrowStep);
}

void CByteBuffer::Grow(size_t n) {
    if (n <= capacity_) return;
    // At least doubling keeps a long run of appends linear.
    size_t wanted = std::max(n, 2 * capacity_);
    // From a capacity of 1024, n = 1500 gives 2048 and n = 3000 gives 3072.
    size_t capacity = (wanted + kGrowStep - 1) / kGrowStep * kGrowStep;
    auto storage = std::make_unique<uint8_t[]>(capacity);
    if (length_ > 0) std::memcpy(storage.get(), storage_.get(), length_);
    storage_ = std::move(storage);
    capacity_ = capacity;
}

void CByteBuffer::GiveBackAbove(size_t most) {
    if (capacity_ <= most) return;
    storage_ = std::make_unique<uint8_t[]>(kGrowStep);
    capacity_ = kGrowStep;
    length_ = 0;
}

// The source must lie outside this buffer, since Grow can free the old block before the copy.
void CByteBuffer::Append(const void* bytes, size_t n) {
    if (n == 0) return;
    Grow(length_ + n);
    std::memcpy(storage_.get() + length_, bytes, n);
    length_ += n;
}

void CByteBuffer::AppendWord(uint32_t value) {
    uint8_t word[4];
    WriteWord(word, value);
    Append(word, 4);
}

void CByteBuffer::Prepend(const void* bytes, size_t n) {
    if (n == 0) return;
    Grow(length_ + n);
    if (length_ > 0) std::memmove(storage_.get() + n, storage_.get(), length_);
    std::memcpy(storage_.get(), bytes, n);
    length_ += n;
}

size_t CByteBuffer::Consume(size_t n) {
    // Asking for more than the capacity takes nothing, while asking for more than the length but
    // within the capacity takes what is there.
    if (n > capacity_) return 0;
    n = std::min(n, length_);
    if (n == 0) return 0;
    std::memmove(storage_.get(), storage_.get() + n, length_ - n);
    length_ -= n;
    return n;
}

size_t CByteBuffer::Read(void* destination, size_t n) {
    if (n > capacity_) return 0;
    n = std::min(n, length_);
    if (n > 0) std::memcpy(destination, storage_.get(), n);
    return Consume(n);
}

} // namespace net
