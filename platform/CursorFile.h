#pragma once
// Decoder of the .cur cursor file format (an icon directory whose entries
// carry hot spots, each image a device-independent bitmap with a 1-bit mask).

#include "platform/Cursor.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

// The first image of the file; nothing when the data is damaged, truncated or
// holds an image kind this decoder does not read (PNG entries, compression).
std::optional<CursorShape> DecodeCursorFile(const std::uint8_t* data, std::size_t size);

} // namespace platform
