/*
 * Builds fixed-size request payloads and reads received ones, both by byte offset with bounds
 * checked inside the calls. A word or text field that does not fit whole is dropped silently,
 * while raw bytes are cut. Reads past the end give zero or an empty text, which look like real
 * values.
 */
#include "net/RequestRecord.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "net/GameAppServices.h"
#include "platform/LittleEndian.h"

namespace net {

void RequestRecord::PutWord(size_t offset, uint32_t value) {
    if (offset + 4 <= bytes_.size()) platform::WriteLe32(&bytes_[offset], value);
}

void RequestRecord::PutText(size_t offset, size_t width, const std::string& text) {
    if (width == 0 || offset + width > bytes_.size()) return;
    // A 40-byte text in a 32-byte field keeps 31; the memset clears the rest, old bytes included.
    size_t count = std::min(text.size(), width - 1);
    std::memcpy(&bytes_[offset], text.data(), count);
    std::memset(&bytes_[offset + count], 0, width - count);
}

void RequestRecord::PutBytes(size_t offset, const uint8_t* data, size_t size) {
    if (offset >= bytes_.size()) return;
    std::memcpy(&bytes_[offset], data, std::min(size, bytes_.size() - offset));
}

void RequestRecord::PutHead(const IGameApp& app) {
    PutWord(0, app.GetMyUserId());
    PutWord(4, app.GetRoomId());
    PutWord(8, app.GetTableNo());
    PutInt(12, app.GetMyChair());
}

void RequestRecord::PutMachineId(size_t offset, const IGameApp& app) {
    PutText(offset, kMachineIdBytes, app.GetMachineUniqueId());
}

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring uses up a va_list, so it runs on a copy and leaves args for the writing pass.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

bool PayloadReader::HasItems(size_t offset, uint64_t count, size_t unit) const {
    if (offset > size_) return false;
    // Dividing avoids overflow: 80 bytes left at unit 12 allow 6 items. The unit must not be zero.
    return count <= (size_ - offset) / unit;
}

uint32_t PayloadReader::Word(size_t offset) const {
    return offset + 4 <= size_ ? platform::ReadLe32(data_ + offset) : 0;
}

int64_t PayloadReader::Int64(size_t offset) const {
    // Low word first; a missing high half reads as zero.
    return int64_t(uint64_t(Word(offset)) | uint64_t(Word(offset + 4)) << 32);
}

std::string PayloadReader::Text(size_t offset, size_t width) const { return std::string(TextView(offset, width)); }

std::string_view PayloadReader::TextView(size_t offset, size_t width) const {
    if (offset >= size_) return {};
    // The view points into the payload, so it must not outlive those bytes.
    size_t limit = std::min(width, size_ - offset);
    const uint8_t* start = data_ + offset;
    const void* nul = std::memchr(start, 0, limit);
    size_t length = nul ? size_t(static_cast<const uint8_t*>(nul) - start) : limit;
    return std::string_view(reinterpret_cast<const char*>(start), length);
}

} // namespace net
