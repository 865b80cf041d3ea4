#pragma once
#include <cstddef>
#include "platform/LittleEndian.h"
#include <cstdint>
#include <memory>

namespace net {

// Growable byte buffer of the socket library: the bytes in use run from the
// front to the end; the capacity grows in whole multiples of 1024 bytes and
// shrinks only when told to.
// Not locked: each buffer belongs to one thread at a time.
class CByteBuffer {
public:
    static constexpr size_t kGrowStep = 1024;

    CByteBuffer() = default;
    virtual ~CByteBuffer() = default;
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;
    CByteBuffer(CByteBuffer&& other) noexcept;
    CByteBuffer& operator=(CByteBuffer&& other) noexcept;

    // Length 0; reserves 1024 bytes when the capacity is smaller.
    void Clear();
    size_t Length() const { return length_; }
    size_t Capacity() const { return capacity_; }
    uint8_t* Data(size_t offset = 0) { return storage_.get() + offset; }
    const uint8_t* Data(size_t offset = 0) const { return storage_.get() + offset; }

    void Append(const void* bytes, size_t n);
    void Prepend(const void* bytes, size_t n);
    void AppendWord(uint32_t value);
    // Copies min(n, length) bytes from the front and removes them; 0 when n
    // exceeds the capacity.
    size_t Read(void* destination, size_t n);
    // Removes min(n, length) bytes from the front; 0 when n exceeds the capacity.
    size_t Consume(size_t n);
    // When n exceeds the capacity: at least n and at least twice the old
    // capacity, rounded up to 1024; contents kept.
    void Grow(size_t n);
    // Between messages: when the capacity passed `most`, empties the buffer and
    // gives its storage back for a fresh 1024 bytes, so one large message does
    // not keep its memory for the life of the connection.
    void GiveBackAbove(size_t most);

private:
    std::unique_ptr<uint8_t[]> storage_;
    size_t length_ = 0;
    size_t capacity_ = 0;
};

// Little-endian 32-bit words at any byte offset (wire and record fields).
inline uint32_t ReadWord(const uint8_t* p) { return platform::ReadLe32(p); }
inline int32_t ReadInt(const uint8_t* p) { return static_cast<int32_t>(ReadWord(p)); }
inline void WriteWord(uint8_t* p, uint32_t v) { platform::WriteLe32(p, v); }

} // namespace net
