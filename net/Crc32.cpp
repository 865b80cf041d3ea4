#include "net/Crc32.h"

#include <cstring>

namespace net {

uint32_t CCrc32::ReflectBits(uint32_t value, int width) {
    uint32_t result = 0;
    for (int bit = 0; bit < width; ++bit) {
        if (value & (1u << bit)) result |= 1u << (width - 1 - bit);
    }
    return result;
}

CCrc32::CCrc32() {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = ReflectBits(i, 8) << 24;
        for (int shift = 0; shift < 8; ++shift) {
            value = (value & 0x80000000u) ? (value << 1) ^ kPolynomial : value << 1;
        }
        table_[0][i] = ReflectBits(value, 32);
    }
    for (uint32_t i = 0; i < 256; ++i) {
        for (int k = 1; k < 8; ++k) {
            uint32_t previous = table_[k - 1][i];
            table_[k][i] = (previous >> 8) ^ table_[0][previous & 0xFF];
        }
    }
}

uint32_t CCrc32::UpdateCrc(const void* data, size_t length, uint32_t value) const {
    auto p = static_cast<const uint8_t*>(data);
    while (length >= 8) {
        uint32_t low = value ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
        value = table_[7][low & 0xFF] ^ table_[6][(low >> 8) & 0xFF] ^
                table_[5][(low >> 16) & 0xFF] ^ table_[4][low >> 24] ^ table_[3][p[4]] ^
                table_[2][p[5]] ^ table_[1][p[6]] ^ table_[0][p[7]];
        p += 8;
        length -= 8;
    }
    while (length-- > 0) value = table_[0][(value ^ *p++) & 0xFF] ^ (value >> 8);
    return value;
}

uint32_t CCrc32::Compute(const void* data, size_t length) const {
    if (data == nullptr || length == 0) return 0;
    return ~UpdateCrc(data, length, 0xFFFFFFFFu);
}

const CCrc32& SharedCrc32() {
    static const CCrc32 crc;
    return crc;
}

} // namespace net
