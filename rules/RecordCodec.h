#pragma once
// Writes and reads plain records field by field as little-endian bytes. A
// record type lists its fields in order in its member Fields() (a tuple of
// references); the codec walks that list, so the bytes never depend on the
// host's layout.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <tuple>
#include <vector>

#include "platform/LittleEndian.h"

namespace rules {

// A record type: record.Fields() ties its fields in order.
template <class T>
concept FieldRecord = requires(T& record) { record.Fields(); };

// Hands every field of the record to the visitor, in order.
template <FieldRecord T, class V>
void VisitFields(T& record, V& visitor) {
    std::apply([&visitor](auto&... field) { (visitor(field), ...); }, record.Fields());
}

// The walk writer and reader share: arrays item by item, nested records field
// by field; the codec itself handles words and texts.
template <class Codec>
class FieldWalk {
public:
    template <class T, size_t N>
        requires(!std::same_as<T, char>)
    void operator()(T (&items)[N]) {
        for (T& item : items) Self()(item);
    }
    template <FieldRecord T>
    void operator()(T& record) {
        VisitFields(record, Self());
    }

private:
    Codec& Self() { return static_cast<Codec&>(*this); }
};

class RecordWriter : public FieldWalk<RecordWriter> {
public:
    using FieldWalk::operator();
    void operator()(const int32_t& value) {
        uint8_t word[4];
        platform::WriteLe32(word, static_cast<uint32_t>(value));
        bytes_.insert(bytes_.end(), word, word + 4);
    }
    template <size_t N>
    void operator()(char (&text)[N]) {
        bytes_.insert(bytes_.end(), reinterpret_cast<const uint8_t*>(text), reinterpret_cast<const uint8_t*>(text) + N);
    }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

class RecordReader : public FieldWalk<RecordReader> {
public:
    using FieldWalk::operator();
    explicit RecordReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    void operator()(int32_t& value) {
        if (!Has(4)) return;
        value = static_cast<int32_t>(platform::ReadLe32(bytes_.data() + at_));
        at_ += 4;
    }
    template <size_t N>
    void operator()(char (&text)[N]) {
        if (!Has(N)) return;
        std::memcpy(text, bytes_.data() + at_, N);
        at_ += N;
    }
    bool Ok() const { return ok_; }

private:
    bool Has(size_t n) {
        if (!ok_ || bytes_.size() - at_ < n) ok_ = false;
        return ok_;
    }
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

// The record's bytes, field by field.
template <FieldRecord T>
std::vector<uint8_t> EncodeRecord(T record) {
    RecordWriter writer;
    VisitFields(record, writer);
    return writer.Take();
}

// Reads a record from the start of bytes; false (record unspecified) when
// the bytes are too few.
template <FieldRecord T>
bool DecodeRecord(std::span<const uint8_t> bytes, T& record) {
    RecordReader reader(bytes);
    VisitFields(record, reader);
    return reader.Ok();
}

}  // namespace rules
