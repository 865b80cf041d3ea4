#include "net/ReplayFormat.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "engine/core/ZlibBuffer.h"
#include "platform/LittleEndian.h"

namespace net {
namespace {

uint32_t Word(std::span<const uint8_t> bytes, size_t offset) { return platform::ReadLe32(bytes.data() + offset); }

// How far ahead of its place the walk over the event records asks for bytes.
constexpr size_t kEventPrefetchBytes = 4096;

bool IsGbkLead(uint8_t byte) { return byte >= 0x81 && byte <= 0xFE; }
bool IsGbkTrail(uint8_t byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }
// A double-byte character starts at text[i].
bool IsGbkPair(std::string_view text, size_t i) {
    return i + 1 < text.size() && IsGbkLead(uint8_t(text[i])) && IsGbkTrail(uint8_t(text[i + 1]));
}

// The field holds the name and then zero bytes only, compared byte for byte.
bool NameFieldIs(std::span<const uint8_t> field, std::string_view name) {
    if (name.size() >= field.size()) return false;
    if (std::memcmp(field.data(), name.data(), name.size()) != 0) return false;
    return field[name.size()] == 0;
}

}  // namespace

uint64_t ReplayMaxFileBytes(const ReplayLayout& layout) {
    return layout.headerBytes + compressBound(uLong(REPLAY_MAX_BODY_BYTES));
}

bool ReplayBodyLengthFits(const ReplayLayout& layout, uint64_t bodyLength, size_t packedBytes) {
    if (bodyLength < layout.tableBlockBytes || bodyLength > REPLAY_MAX_BODY_BYTES) return false;
    return bodyLength <= uint64_t(packedBytes) * REPLAY_MAX_INFLATE_RATIO + REPLAY_INFLATE_SLACK;
}

const char* ReplayFaultText(ReplayFault fault) {
    switch (fault) {
    case ReplayFault::Ok: return "";
    case ReplayFault::HeaderTooShort: return "录像文件不完整，无法观看!";
    case ReplayFault::WrongGame: return "游戏类型不符，请选择本游戏的Replay";
    case ReplayFault::BodyLength: return "录像文件的数据长度有误，无法观看!";
    case ReplayFault::BadCompression: return "录像文件的数据已损坏，无法观看!";
    case ReplayFault::PlayerCount: return "录像文件的玩家数目有误，无法观看!";
    case ReplayFault::Chair: return "录像文件的座位有误，无法观看!";
    case ReplayFault::EventRecord: return "录像文件的记录有误，无法观看!";
    case ReplayFault::SnapshotOffset: return "录像文件的快照位置有误，无法观看!";
    }
    return "";
}

ReplayFault CheckEventRecords(const ReplayLayout& layout, std::span<const uint8_t> image, uint32_t playerCount,
                              uint32_t recordCount, uint32_t snapshotOffset) {
    size_t at = layout.FirstEventOffset(playerCount);
    if (at > image.size()) return ReplayFault::EventRecord;
    uint64_t records = 0;
    bool snapshotFound = snapshotOffset == REPLAY_NO_SNAPSHOT;
    while (at < image.size()) {
        // Each record's place follows from the one before, so the processor
        // cannot fetch ahead by itself: the walk is told where the bytes a
        // few records on lie, which it needs next (a long replay is far
        // larger than the caches).
        __builtin_prefetch(image.data() + std::min(at + kEventPrefetchBytes, image.size() - 1));
        if (image.size() - at < REPLAY_EVENT_HEAD_BYTES) return ReplayFault::EventRecord;
        uint32_t length = Word(image, at + 8);
        if (length > image.size() - at - REPLAY_EVENT_HEAD_BYTES) return ReplayFault::EventRecord;
        if (at == snapshotOffset) snapshotFound = true;
        at += REPLAY_EVENT_HEAD_BYTES + length;
        ++records;
    }
    // The snapshot record is not counted: the count may be one short of the
    // records present for each snapshot taken, never above them.
    if (records < recordCount) return ReplayFault::EventRecord;
    return snapshotFound ? ReplayFault::Ok : ReplayFault::SnapshotOffset;
}

ReplayFault ReadReplayFile(const ReplayLayout& layout, std::span<const uint8_t> file, std::string_view appName,
                           uint32_t maxPlayers, ReplayImage& out) {
    out = ReplayImage{};
    if (file.size() < layout.headerBytes) return ReplayFault::HeaderTooShort;
    if (!NameFieldIs(file.subspan(layout.nameOffset, layout.nameBytes), appName)) return ReplayFault::WrongGame;

    const uint32_t bodyLength = Word(file, layout.bodyLength);
    const std::span<const uint8_t> packed = file.subspan(layout.headerBytes);
    if (!ReplayBodyLengthFits(layout, bodyLength, packed.size())) return ReplayFault::BodyLength;

    // The body inflates straight behind the header: a long replay is never
    // held twice.
    LargeBytes image(layout.headerBytes + size_t(bodyLength));
    std::copy(file.begin(), file.begin() + ptrdiff_t(layout.headerBytes), image.begin());
    size_t inflated = bodyLength;
    if (UncompressInto(image.data() + layout.headerBytes, inflated, packed.data(), packed.size()) != Z_OK) {
        return ReplayFault::BadCompression;
    }
    if (inflated != bodyLength) return ReplayFault::BodyLength;  // the stream ended early

    const uint32_t playerCount = Word(image, layout.TableBlockOffset() + layout.tablePlayerCount);
    if (playerCount > maxPlayers || layout.FirstEventOffset(playerCount) > image.size()) {
        return ReplayFault::PlayerCount;
    }
    const uint32_t chair = Word(image, layout.chair);
    if (chair >= maxPlayers && chair != 0xFFFFFFFF) return ReplayFault::Chair;
    const uint32_t recordCount = Word(image, layout.recordCount);
    const uint32_t snapshot = Word(image, layout.snapshotOffset);
    if (const ReplayFault fault = CheckEventRecords(layout, image, playerCount, recordCount, snapshot);
        fault != ReplayFault::Ok) {
        return fault;
    }

    out.bytes = std::move(image);
    out.playerCount = playerCount;
    out.recordCount = recordCount;
    out.fileMajor = Word(out.bytes, layout.versionMajor);
    out.fileMinor = Word(out.bytes, layout.versionMinor);
    return ReplayFault::Ok;
}

std::vector<uint8_t> BuildReplayFile(const ReplayLayout& layout, std::span<const uint8_t> image) {
    std::vector<uint8_t> file(image.begin(), image.begin() + ptrdiff_t(layout.headerBytes));
    std::vector<uint8_t> packed = CompressBuffer(image.data() + layout.headerBytes, image.size() - layout.headerBytes);
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

uint32_t ReplayDateWord(int year, int month, int day) { return uint32_t(year * 10000 + month * 100 + day); }

uint32_t ReplayTimeWord(int hour, int minute, int second) { return uint32_t(hour * 10000 + minute * 100 + second); }

void WriteReplayText(uint8_t* field, size_t fieldBytes, std::string_view text) {
    std::memset(field, 0, fieldBytes);
    size_t keep = 0;
    while (keep < text.size()) {
        size_t width = IsGbkPair(text, keep) ? 2 : 1;
        if (keep + width >= fieldBytes) break;
        keep += width;
    }
    std::memcpy(field, text.data(), keep);
}

namespace {

void CopyField(const ReplayField& field, const uint8_t* from, uint8_t* to) {
    if (!field.text) {
        std::memcpy(to, from, field.bytes);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(from);
    WriteReplayText(to, field.bytes, std::string_view(text, strnlen(text, field.bytes)));
}

}  // namespace

void CopyFieldsToFile(std::span<const ReplayField> fields, const uint8_t* appRecord, uint8_t* fileBlock) {
    for (const ReplayField& field : fields) CopyField(field, appRecord + field.appOffset, fileBlock + field.fileOffset);
}

void CopyFieldsToApp(std::span<const ReplayField> fields, const uint8_t* fileBlock, uint8_t* appRecord) {
    for (const ReplayField& field : fields) CopyField(field, fileBlock + field.fileOffset, appRecord + field.appOffset);
}

std::string ReplaySafeName(std::string_view gbkName) {
    std::string safe;
    for (size_t i = 0; i < gbkName.size(); ++i) {
        const uint8_t c = uint8_t(gbkName[i]);
        if (IsGbkPair(gbkName, i)) {
            safe += gbkName.substr(i, 2);
            ++i;
        } else if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c >= 0x80) {
            safe += '_';
        } else if (c == '.' && i + 1 < gbkName.size() && gbkName[i + 1] == '.') {
            safe += "__";
            ++i;
        } else {
            safe += char(c);
        }
    }
    if (safe.empty() || safe == ".") return "_";
    return safe;
}

}  // namespace net
