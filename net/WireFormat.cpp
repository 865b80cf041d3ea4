/*
 * Converts fragment headers to and from their wire words, builds and checks whole packets, and
 * manages the heap records of a posted message. A packet is a length word, the header, a chunk
 * length word and the chunk; building and checking share PacketCrc, so both sides sum the same
 * bytes. The message functions settle who owns the body's data block and the connection's count of
 * held bytes.
 */
#include "net/WireFormat.h"

#include <cstring>

#include "net/Crc32.h"

namespace net {
namespace {

constexpr size_t kCrcFlagOffset = 12;  // from the length word
constexpr size_t kCrcOffset = 16;

} // namespace

FragmentHeader FragmentHeader::Read(const uint8_t* p) {
    // The words at offsets 16, 20, 36, 44 and 48 are reserved and skipped.
    FragmentHeader h;
    h.kind = ReadWord(p);
    h.counter = ReadWord(p + 4);
    h.crcFlag = ReadWord(p + 8);
    h.crc = ReadWord(p + 12);
    h.serial = ReadWord(p + 24);
    h.index = ReadWord(p + 28);
    h.last = ReadWord(p + 32);
    h.replyWanted = ReadWord(p + 40);
    return h;
}

void FragmentHeader::Write(uint8_t* p) const {
    std::memset(p, 0, kFragmentHeaderBytes);
    WriteWord(p, kind);
    WriteWord(p + 4, counter);
    WriteWord(p + 8, crcFlag);
    WriteWord(p + 12, crc);
    WriteWord(p + 24, serial);
    WriteWord(p + 28, index);
    WriteWord(p + 32, last);
    WriteWord(p + 40, replyWanted);
}

void FreeMessageBody(SocketNotifyBody* body) {
    delete[] body->data;
    body->data = nullptr;
}

void CopyMessageBody(SocketNotifyBody* destination, const SocketNotifyBody& source) {
    *destination = source;
    // The assignment also copied the source's pointer; cleared, it cannot leave two bodies owning
    // one block when there is no data to copy.
    destination->data = nullptr;
    if (source.length > 0 && source.data != nullptr) {
        destination->data = new uint8_t[size_t(source.length)];
        std::memcpy(destination->data, source.data, size_t(source.length));
    }
}

void FreeNotifyRecords(SocketNotifyHeader* header, SocketNotifyBody* body) {
    // Done before the header is deleted, since the header holds both the share and a reference to
    // the counter. Either record may be null.
    if (header != nullptr && header->heldBytes) *header->heldBytes -= header->heldShare;
    delete header;
    if (body != nullptr) FreeMessageBody(body);
    delete body;
}

void FreeNotifyMessage(platform::WPARAM wParam, platform::LPARAM lParam) {
    FreeNotifyRecords(reinterpret_cast<SocketNotifyHeader*>(wParam), reinterpret_cast<SocketNotifyBody*>(lParam));
}

bool IsPacketLengthAllowed(int32_t length, int32_t maxChunk) {
    // For a `maxChunk` of 1000 the accepted lengths are 24 and 57 to 1056.
    return length == kControlPacketLength ||
           (length >= int32_t(kFragmentOverhead) + 1 && length <= maxChunk + int32_t(kFragmentOverhead));
}

uint32_t PacketCrc(const uint8_t* packet, size_t size) {
    static const uint8_t zeros[8] = {};
    const CCrc32& crc = SharedCrc32();
    // Sums bytes 0 to 11, eight zeros in place of the flag and CRC words, then everything from
    // byte 20, so `size` must be at least 20. The running value passes through all three calls and
    // is inverted once at the end.
    uint32_t value = crc.UpdateCrc(packet, kCrcFlagOffset, 0xFFFFFFFFu);
    value = crc.UpdateCrc(zeros, 8, value);
    value = crc.UpdateCrc(packet + kCrcOffset + 4, size - kCrcOffset - 4, value);
    return ~value;
}

bool CheckPacket(const uint8_t* packet, size_t size, int32_t maxChunk) {
    // The length is read before `size` is tested, so the caller must supply at least four bytes.
    int32_t length = ReadInt(packet);
    if (!IsPacketLengthAllowed(length, maxChunk) || size != size_t(length) + kLengthWordBytes) {
        return false;
    }
    // A clear flag means the sender stored no CRC, and the length rule alone decides.
    if (ReadWord(packet + kCrcFlagOffset) == 0) return true;
    return PacketCrc(packet, size) == ReadWord(packet + kCrcOffset);
}

void BuildFragmentPacket(CByteBuffer& packet, FragmentHeader header, const uint8_t* chunk,
                         size_t chunkLength, bool withCrc) {
    packet.Clear();
    header.crcFlag = 0;
    header.crc = 0;
    uint8_t head[kLengthWordBytes + kFragmentOverhead];
    // The length word leaves itself out: a 100-byte chunk gives 156 here and a packet of 160
    // bytes.
    WriteWord(head, uint32_t(chunkLength + kFragmentOverhead));
    header.Write(head + kLengthWordBytes);
    WriteWord(head + kLengthWordBytes + kFragmentHeaderBytes, uint32_t(chunkLength));
    packet.Append(head, sizeof head);
    packet.Append(chunk, chunkLength);
    if (withCrc) {
        uint32_t crc = PacketCrc(packet.Data(), packet.Length());
        WriteWord(packet.Data(kCrcFlagOffset), 1);
        WriteWord(packet.Data(kCrcOffset), crc);
    }
}

} // namespace net
