#pragma once
#include <cstddef>
#include <cstdint>

namespace net {

// CRC-32 of IEEE 802.3 exactly as zlib's crc32 computes it (reflected
// polynomial 0x04C11DB7, initial value 0xFFFFFFFF, final complement).
// The table is only read after construction, so one object can serve any
// number of threads at once.
class CCrc32 {
public:
    static constexpr uint32_t kPolynomial = 0x04C11DB7;

    CCrc32();

    // Continues a running (uncomplemented) value over the bytes.
    uint32_t UpdateCrc(const void* data, size_t length, uint32_t value) const;
    // CRC-32 of the block; 0 for a null pointer or an empty block.
    uint32_t Compute(const void* data, size_t length) const;

    // Reverses the low `width` bits of value.
    static uint32_t ReflectBits(uint32_t value, int width);

private:
    // table_[0] is the documented byte table; the others let the loop take
    // eight bytes per step, still one lookup per byte.
    uint32_t table_[8][256];
};

// The process-wide table, for callers that need no object of their own.
const CCrc32& SharedCrc32();

} // namespace net
