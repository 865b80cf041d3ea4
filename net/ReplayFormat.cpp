#include "net/ReplayFormat.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/core/ZlibBuffer.h"
#include "engine/core/ZlibStream.h"
#include "net/ReplayRecordWalk.h"
#include "platform/LittleEndian.h"

namespace net {
namespace {

uint32_t Word(std::span<const uint8_t> bytes, size_t offset) { return platform::ReadLe32(bytes.data() + offset); }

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
    ReplayRecordWalk walk(layout.FirstEventOffset(playerCount), snapshotOffset, 0);
    walk.Feed(image);
    return walk.Finish(recordCount);
}

namespace {

// The window the body is checked through: a few pages, warm after the first.
constexpr size_t kCheckWindowBytes = 64 * 1024;

// Inflates the file's body through the window, its event records walked as
// they pass: the whole body is checked before a page of its image is made.
// The faults in the order they are told; playerCount as the body says.
ReplayFault CheckBody(const ReplayLayout& layout, std::span<const uint8_t> file, uint32_t maxPlayers,
                      uint32_t& playerCount) {
    const uint64_t bodyLength = Word(file, layout.bodyLength);
    const uint64_t imageBytes = layout.headerBytes + bodyLength;
    ZlibInflateStream stream(file.subspan(layout.headerBytes));
    std::vector<uint8_t> window(kCheckWindowBytes);
    // The player count lies in the table block: in the first window, unless
    // the stream ends before it (a fault told first).
    size_t produced = stream.Inflate(window.data(), window.size());
    const size_t countAt = layout.tablePlayerCount;
    playerCount = produced >= countAt + 4 ? platform::ReadLe32(window.data() + countAt) : 0;
    const bool playersFit = produced >= countAt + 4 && playerCount <= maxPlayers &&
                            layout.FirstEventOffset(playerCount) <= imageBytes;
    std::optional<ReplayRecordWalk> walk;
    if (playersFit) {
        walk.emplace(layout.FirstEventOffset(playerCount), Word(file, layout.snapshotOffset), layout.headerBytes);
    }
    uint64_t inflated = 0;
    for (;;) {
        inflated += produced;
        if (inflated > bodyLength) return ReplayFault::BadCompression;  // longer than stated
        if (walk) walk->Feed({window.data(), produced});
        if (stream.Ended() || stream.Failed()) break;
        produced = stream.Inflate(window.data(), window.size());
    }
    if (stream.Failed()) return ReplayFault::BadCompression;
    if (inflated != bodyLength) return ReplayFault::BodyLength;  // the stream ended early
    if (!playersFit) return ReplayFault::PlayerCount;
    const uint32_t chair = Word(file, layout.chair);
    if (chair >= maxPlayers && chair != 0xFFFFFFFF) return ReplayFault::Chair;
    return walk->Finish(Word(file, layout.recordCount));
}

// Checks the file; on Ok its image is made in out, the file's bytes kept
// by its inflater: those of `owned` where given (file lies in it), else a copy.
ReplayFault ReadFile(const ReplayLayout& layout, std::span<const uint8_t> file, std::string_view appName,
                     uint32_t maxPlayers, std::string* owned, ReplayImage& out) {
    out = ReplayImage{};
    if (file.size() < layout.headerBytes) return ReplayFault::HeaderTooShort;
    if (!NameFieldIs(file.subspan(layout.nameOffset, layout.nameBytes), appName)) return ReplayFault::WrongGame;

    const uint32_t bodyLength = Word(file, layout.bodyLength);
    if (!ReplayBodyLengthFits(layout, bodyLength, file.size() - layout.headerBytes)) return ReplayFault::BodyLength;
    uint32_t playerCount = 0;
    if (const ReplayFault fault = CheckBody(layout, file, maxPlayers, playerCount); fault != ReplayFault::Ok) {
        return fault;
    }

    // The body inflates straight behind the header, here only as far as its
    // event records: a long replay is never held twice, nor touched whole
    // before it is played.
    const size_t imageBytes = layout.headerBytes + size_t(bodyLength);
    ReplayImage image;
    image.bytes = LargeBytes(imageBytes);
    std::copy(file.begin(), file.begin() + ptrdiff_t(layout.headerBytes), image.bytes.begin());
    image.playerCount = playerCount;
    image.recordCount = Word(file, layout.recordCount);
    image.fileMajor = Word(file, layout.versionMajor);
    image.fileMinor = Word(file, layout.versionMinor);
    std::string kept = owned ? std::move(*owned) : std::string(reinterpret_cast<const char*>(file.data()), file.size());
    image.body = ReplayBodyInflater(std::move(kept), layout.headerBytes, imageBytes);
    if (!image.Reach(layout.FirstEventOffset(playerCount))) return ReplayFault::BadCompression;  // out of memory
    out = std::move(image);
    return ReplayFault::Ok;
}

}  // namespace

ReplayFault ReadReplayFile(const ReplayLayout& layout, std::span<const uint8_t> file, std::string_view appName,
                           uint32_t maxPlayers, ReplayImage& out) {
    return ReadFile(layout, file, appName, maxPlayers, nullptr, out);
}

ReplayFault ReadReplayFile(const ReplayLayout& layout, std::string&& file, std::string_view appName,
                           uint32_t maxPlayers, ReplayImage& out) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    return ReadFile(layout, bytes, appName, maxPlayers, &file, out);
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
