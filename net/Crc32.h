#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/WinTypes.h"

namespace net {

// CRC-32 of IEEE 802.3 exactly as zlib's crc32 computes it (reflected
// polynomial 0x04C11DB7, initial value 0xFFFFFFFF, final complement).
// The table is only read after construction, so one object can serve any
// number of threads at once.
constexpr unsigned WM_CRC_DONE = 44465;
constexpr unsigned PBM_SETPOS = 0x0402;
constexpr unsigned PBM_SETRANGE32 = 0x0406;

class CCrc32 {
public:
    static constexpr size_t kWorkerStep = 102400;

    static constexpr uint32_t kPolynomial = 0x04C11DB7;

    CCrc32();

    // Continues a running (uncomplemented) value over the bytes.
    uint32_t UpdateCrc(const void* data, size_t length, uint32_t value) const;
    // The same through the tables alone (eight bytes a step), as on a
    // processor without carry-less multiplication.
    uint32_t UpdateCrcByTable(const void* data, size_t length, uint32_t value) const;
    // CRC-32 of the block; 0 for a null pointer or an empty block.
    uint32_t Compute(const void* data, size_t length) const;

    // With a progress window: a worker thread computes the CRC-32 of a private
    // copy of the block in steps of 102400 bytes, posts PBM_SETPOS with the
    // percentage to the window after each step and WM_CRC_DONE (wParam the
    // returned worker id, lParam the CRC-32) to the window's parent; a window
    // gone meanwhile gets nothing more. Answers the worker id (never 0), or 0
    // for an empty block. Without a window: the CRC-32 itself, as above.
    uintptr_t Compute(const void* data, size_t length, platform::HWND progressWindow) const;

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
