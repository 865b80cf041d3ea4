#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "net/ByteBuffer.h"
#include "platform/WinTypes.h"

namespace net {

// Messages of the socket layer (posted to the owner thread or window).
constexpr unsigned WM_SOCKET_NOTIFY = 2025;  // wParam SocketNotifyHeader*, lParam SocketNotifyBody*
constexpr unsigned WM_SOCKET_SELECT = 11025;
constexpr unsigned WM_SOCKET_WAKE = 11026;

// Body word 1 of a connection event.
constexpr uint32_t SOCKET_EVENT_CLOSED = 1;
constexpr uint32_t SOCKET_EVENT_ERROR = 2;

constexpr uint32_t FRAGMENT_KIND_DATA = 1;
constexpr uint32_t FRAGMENT_KIND_REPLY = 2;

constexpr size_t kLengthWordBytes = 4;
constexpr size_t kFragmentHeaderBytes = 52;   // thirteen words after the length word
constexpr size_t kFragmentOverhead = 56;      // header and chunk length word: L = n + 56
constexpr int32_t kControlPacketLength = 24;  // a bare control header: always refused
constexpr size_t kMessageHeaderBytes = 24;
constexpr size_t kPlainPrefixBytes = 28;      // MessageHeader and data length
constexpr size_t kStageFrameBytes = 20;
constexpr size_t kLocalHeaderBytes = 24;      // reassembly header, becomes SocketNotifyHeader
constexpr int32_t kMaxChunkLimit = 4000;      // no channel may use longer chunks
// Upper bound of one message's reassembled chunk stream and of its inflated
// plain message: far above anything the protocol carries, far below what would
// hurt the client.
constexpr size_t kMaxMessageBytes = 4 * 1024 * 1024;
// What a connection's message buffers keep between messages: room for the
// largest messages the game sends (tens of kilobytes) with their codec frames,
// so those reuse their memory; a buffer that grew past it for one rare large
// message gives it back after that message.
constexpr size_t kKeptBufferBytes = 128 * 1024;
// Longest packet the receiver buffers whole: one whose length word breaks the
// length rule but fits here is read past and refused, and the stream goes on;
// a longer one ends the connection rather than make the buffer hold it.
constexpr int32_t kMaxBufferedPacketLength = 64 * 1024;

struct FragmentHeader {
    uint32_t kind = 0;
    uint32_t counter = 0;
    uint32_t crcFlag = 0;
    uint32_t crc = 0;
    uint32_t serial = 0;
    uint32_t index = 0;
    uint32_t last = 0;
    uint32_t replyWanted = 0;

    // Reads the thirteen words at `p` (the byte after the length word).
    static FragmentHeader Read(const uint8_t* p);
    // Writes the thirteen words, reserved words 0.
    void Write(uint8_t* p) const;
};

// The header record of WM_SOCKET_NOTIFY: six words, in this order, the
// socket, the serial, the reply-wanted flag, the object id and two reserved.
struct SocketNotifyHeader {
    int32_t socket = -1;
    uint32_t serial = 0;
    uint32_t replyWanted = 0;
    int32_t objectId = 0;
    uint32_t reserved[2] = {};
    // The count of bytes held by its connection's posted messages, and this
    // message's share of it, given back by FreeNotifyRecords.
    std::shared_ptr<std::atomic<size_t>> heldBytes;
    size_t heldShare = 0;
};

// The body record: the plain message's header, its length and its data (a heap
// block owned by whoever holds the body; null for length 0).
struct SocketNotifyBody {
    uint32_t messageHeader[6] = {};
    int32_t length = 0;
    uint8_t* data = nullptr;

    uint32_t MessageId() const { return messageHeader[1]; }
};

// Frees the body's data block and clears its pointer.
void FreeMessageBody(SocketNotifyBody* body);
// Copies the body and gives the destination a fresh data block.
void CopyMessageBody(SocketNotifyBody* destination, const SocketNotifyBody& source);
// Frees a posted pair: the header, the body's data and the body; gives the
// message's share of its connection's held bytes back.
void FreeNotifyRecords(SocketNotifyHeader* header, SocketNotifyBody* body);
// The same from WM_SOCKET_NOTIFY's words: what drops the message untaken.
void FreeNotifyMessage(platform::WPARAM wParam, platform::LPARAM lParam);

// Packet length rule: L = 24, or 57 <= L <= maxChunk + 56.
bool IsPacketLengthAllowed(int32_t length, int32_t maxChunk);
// CRC-32 of a whole packet (length word included) with its CRC flag and CRC
// words taken as 0.
uint32_t PacketCrc(const uint8_t* packet, size_t size);
// Length rule and, when the CRC flag is set, the CRC test. `packet` points at
// the length word and holds size = L + 4 bytes.
bool CheckPacket(const uint8_t* packet, size_t size, int32_t maxChunk);
// Builds one fragment packet [L][header][n][chunk] and, with `withCrc`, stores
// its CRC-32 and sets the CRC flag.
void BuildFragmentPacket(CByteBuffer& packet, FragmentHeader header, const uint8_t* chunk,
                         size_t chunkLength, bool withCrc);

} // namespace net
