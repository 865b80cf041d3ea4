#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

class IGameApp;

// A request payload as it goes on the wire: a zeroed block of a fixed size,
// written field by field (little-endian words, NUL-terminated texts cut to
// their field).
class RequestRecord {
public:
    explicit RequestRecord(size_t size) : bytes_(size, 0) {}

    void PutWord(size_t offset, uint32_t value);
    void PutInt(size_t offset, int32_t value) { PutWord(offset, uint32_t(value)); }
    // At most width - 1 bytes of the text and a NUL.
    void PutText(size_t offset, size_t width, const std::string& text);
    // Bytes copied as they are (cut to the record).
    void PutBytes(size_t offset, const uint8_t* data, size_t size);
    // The request head: my user id, room id, table number, my chair.
    void PutHead(const IGameApp& app);
    // The 32-byte machine id field.
    void PutMachineId(size_t offset, const IGameApp& app);

    const uint8_t* data() const { return bytes_.data(); }
    uint8_t* data() { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }

    static constexpr size_t kHeadBytes = 16;
    static constexpr size_t kMachineIdBytes = 32;

private:
    std::vector<uint8_t> bytes_;
};

// printf-style formatting into a string (texts shown to the player).
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A payload from the server read within its bounds. Every read names the
// layout's field; callers check Has before reading.
class PayloadReader {
public:
    PayloadReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Has(size_t bytes) const { return size_ >= bytes; }
    // Whether offset + count × unit bytes fit, without overflowing.
    bool HasItems(size_t offset, uint64_t count, size_t unit) const;
    uint32_t Word(size_t offset) const;
    int32_t Int(size_t offset) const { return int32_t(Word(offset)); }
    int64_t Int64(size_t offset) const;
    // The text at offset up to its NUL, within the field width and the data.
    std::string Text(size_t offset, size_t width = SIZE_MAX) const;
    // The same text where it lies, for a reader that keeps only part of a long one.
    std::string_view TextView(size_t offset, size_t width = SIZE_MAX) const;
    size_t size() const { return size_; }
    const uint8_t* data() const { return data_; }
    std::span<const uint8_t> Span() const { return {data_, size_}; }

private:
    const uint8_t* data_;
    size_t size_;
};

} // namespace net
