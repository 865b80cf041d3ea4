#pragma once
// The ".kvrep" replay file: a fixed header, then a zlib body holding the
// table block, one record per player and the recorded notifications (each
// {elapsed ms, notification id, length, payload}). Two layouts: A outside
// match mode, B in match mode; nothing in a file says which, the reader
// uses the layout of its own mode.
//
// Replay files are passed between players, so a file is outside input: the
// loader checks every count, length and offset against the layout and the
// bytes really present before a byte of it is used, and refuses a damaged
// file whole.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/HugePageAllocator.h"
#include "net/ReplayBodyInflater.h"

namespace net {

constexpr char REPLAY_MAGIC[] = "KvRep";
constexpr char REPLAY_FILE_EXTENSION[] = ".kvrep";
constexpr uint32_t REPLAY_NO_SNAPSHOT = 0xFFFFFFFF;  // -1 in the signed snapshot field
constexpr size_t REPLAY_EVENT_HEAD_BYTES = 12;        // elapsed, type, length
// The round-start notification: the snapshot record follows it in playback.
constexpr uint32_t NTF_ROUND_START = 211040;

// Where one layout keeps its fields. Header offsets count from the start of
// the image (the header followed by the inflated body).
struct ReplayLayout {
    size_t headerBytes;
    size_t nameOffset;
    size_t nameBytes;  // the field, its zero byte included
    size_t versionMajor;
    size_t versionMinor;
    size_t recordCount;
    size_t lastTime;
    size_t snapshotOffset;
    size_t bodyLength;
    size_t userId;
    size_t chair;
    size_t startDate;
    size_t startTime;
    size_t endDate;
    size_t endTime;
    size_t tableBlockBytes;
    size_t tablePlayerCount;  // offset of the player count in the table block
    size_t playerRecordBytes;

    size_t TableBlockOffset() const { return headerBytes; }
    size_t FirstPlayerOffset() const { return headerBytes + tableBlockBytes; }
    size_t FirstEventOffset(uint32_t playerCount) const {
        return FirstPlayerOffset() + size_t(playerCount) * playerRecordBytes;
    }
};

// Format A (outside match mode): a 108-byte header with the game id.
constexpr ReplayLayout kReplayLayoutA{108, 6, 10, 20, 24, 52, 56, 60, 64, 68, 72, 76, 80, 84, 88, 216, 8, 192};
constexpr size_t REPLAY_A_GAME_ID = 16;

// Format B (match mode): a 172-byte header with the match name and word.
constexpr ReplayLayout kReplayLayoutB{172, 5, 11, 16, 20, 48, 52, 56, 60, 64, 68, 136, 140, 144, 148, 252, 12, 180};
constexpr size_t REPLAY_B_MATCH_NAME = 72;
constexpr size_t REPLAY_B_MATCH_NAME_BYTES = 64;
constexpr size_t REPLAY_B_MATCH_WORD = 152;

// The largest inflated body a file may claim: zlib's deflate never packs
// more than about 1032 bytes into one, so a body that claims more than that
// of the stored bytes (plus a little for the stream's own framing) cannot be
// genuine and is refused before anything is allocated for it.
constexpr uint64_t REPLAY_MAX_INFLATE_RATIO = 1032;
constexpr uint64_t REPLAY_INFLATE_SLACK = 64;
// And an absolute ceiling: what the longest game the rules allow can hold.
// Each of the 152 tiles of the two-player wall is drawn, discarded and
// claimed (or set aside, or made a kong) at most once: 456 tile records. The
// table's own notifications (turn prompts, players and lookers-on coming and
// going, chat, the round's start and result) bring a game to a few hundred
// more; 4096 records leave room for several times that. A notification of
// the game carries at most 4 KiB (the longest, the hand result, 1404 bytes;
// a player list of 28 players, 3872), and each record has its 12-byte head.
// With the largest table block and eight player records before them, about
// 16 MiB; the image of a real game holds a few tens of kilobytes.
constexpr uint64_t REPLAY_MAX_GAME_RECORDS = 4096;
constexpr uint64_t REPLAY_MAX_NOTIFY_BYTES = 4096;
constexpr uint64_t REPLAY_MAX_BODY_BYTES =
    252 + 8 * 192 + REPLAY_MAX_GAME_RECORDS * (REPLAY_EVENT_HEAD_BYTES + REPLAY_MAX_NOTIFY_BYTES);
// The most records one tick of the playback clock dispatches, however many
// share one time; the rest follow on the next ticks.
constexpr int REPLAY_RECORDS_PER_TICK = 64;

// The largest file of a layout: its header and the largest body as zlib
// packs it at worst (stored, with its block heads).
uint64_t ReplayMaxFileBytes(const ReplayLayout& layout);

// Whether a body of that length can be inflated from packedBytes stored
// bytes (and holds at least the table block).
bool ReplayBodyLengthFits(const ReplayLayout& layout, uint64_t bodyLength, size_t packedBytes);

// Why a file was refused (or Ok).
enum class ReplayFault {
    Ok,
    HeaderTooShort,   // the file is shorter than its header
    WrongGame,        // another game's file, or the other layout
    BodyLength,       // the stated body length is more than the file holds
    BadCompression,   // the body does not inflate (damaged, or longer than stated)
    PlayerCount,      // more players than the table has seats or the body holds
    Chair,            // the recording player's chair is not a seat of the table
    EventRecord,      // an event record runs past the body, or fewer records than counted
    SnapshotOffset,   // the snapshot offset is not a record of the body
};

// The text shown for a refused file (GBK).
const char* ReplayFaultText(ReplayFault fault);

// The header and body of a loaded file: the image, and what the checks found.
struct ReplayImage {
    // Header followed by the body, inflated up to the event records; the
    // rest of the body is inflated into it as far as it is reached, and
    // takes memory only then.
    LargeBytes bytes;
    ReplayBodyInflater body;
    uint32_t playerCount = 0;
    uint32_t recordCount = 0;
    uint32_t fileMajor = 0;
    uint32_t fileMinor = 0;

    // Whether the image's first `end` bytes are there, inflated first.
    bool Reach(size_t end) { return body.Reach(bytes.data(), end); }
};

// Checks the whole file, its body inflated through a small window, and
// makes its image in `out` (see ReplayImage). Ok or the first fault found;
// on a fault `out` is left empty. maxPlayers is the number of seats the
// table has: a file naming more players, or a recording player on a chair
// past the last (other than -1, a looker-on's), is refused.
ReplayFault ReadReplayFile(const ReplayLayout& layout, std::span<const uint8_t> file, std::string_view appName,
                           uint32_t maxPlayers, ReplayImage& out);
// The same for a file read into a string: a file taken is kept by the image
// (its body inflated from there) instead of copied.
ReplayFault ReadReplayFile(const ReplayLayout& layout, std::string&& file, std::string_view appName,
                           uint32_t maxPlayers, ReplayImage& out);

// The event records of an image's body, walked once: EventRecord unless they
// lie end to end from the first event offset to the end of the image, at
// least `recordCount` of them; then SnapshotOffset unless the snapshot offset
// (unless none) starts one of them; else Ok.
ReplayFault CheckEventRecords(const ReplayLayout& layout, std::span<const uint8_t> image, uint32_t playerCount,
                              uint32_t recordCount, uint32_t snapshotOffset);

// The whole file of an image: its header bytes as they stand, then the
// body packed with zlib.
std::vector<uint8_t> BuildReplayFile(const ReplayLayout& layout, std::span<const uint8_t> image);

// A field that a replay block copies from a record of the application:
// its place in the file's block and in the application's record.
struct ReplayField {
    size_t fileOffset;
    size_t appOffset;
    size_t bytes;
    bool text;  // GBK text, zero-terminated inside the field
};

// Fills the file block's fields from the application's record, and back.
// Texts are cut to keep their zero byte inside the field either way, so an
// unterminated text in a file never runs on into the next field.
void CopyFieldsToFile(std::span<const ReplayField> fields, const uint8_t* appRecord, uint8_t* fileBlock);
void CopyFieldsToApp(std::span<const ReplayField> fields, const uint8_t* fileBlock, uint8_t* appRecord);

// Date and time words of the header: 20210307 and 140509.
uint32_t ReplayDateWord(int year, int month, int day);
uint32_t ReplayTimeWord(int hour, int minute, int second);

// Copies text into a field of fieldBytes, cut so that its zero byte fits (a
// cut never splits a GBK double-byte character); the rest stays zero.
void WriteReplayText(uint8_t* field, size_t fieldBytes, std::string_view text);

// A name made safe as one folder or file name: separators ('/', '\'),
// control characters and ".." become '_', GBK double-byte characters are
// kept whole; an empty name becomes "_".
std::string ReplaySafeName(std::string_view gbkName);

}  // namespace net
