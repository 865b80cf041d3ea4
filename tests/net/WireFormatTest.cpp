// Packet length rule, CRC test and the receive side's packet cutter.
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "net/PklSocket.h"
#include "net/WireFormat.h"

namespace {

// A data fragment of n chunk bytes with length word L = n + 56, no CRC.
std::vector<uint8_t> Fragment(int32_t length, uint32_t serial = 1, uint32_t index = 1) {
    // At least 60 bytes are set aside so that the word at offset 56 fits even for a length of 24
    // or -1; the resize at the end cuts the packet down to its length plus the 4 bytes of the
    // length word.
    std::vector<uint8_t> packet(size_t(std::max(length, 56)) + 4, 0);
    net::WriteWord(packet.data(), uint32_t(length));
    net::WriteWord(&packet[4], 1);
    net::WriteWord(&packet[28], serial);
    net::WriteWord(&packet[32], index);
    net::WriteWord(&packet[56], uint32_t(length - 56));
    packet.resize(size_t(std::max(length, 0)) + 4);  // what the length word promises
    return packet;
}

TEST(WireFormat, PacketLengthRule) {
    // 57 is the 56 header bytes that the length word counts plus one chunk byte, and 4056 is the
    // same header plus a full chunk of 4000. 24 is the one shorter length here that passes.
    const std::pair<int32_t, bool> cases[] = {{24, true},   {57, true},   {4056, true}, {0, false},
                                              {-5, false},  {1, false},   {23, false},  {25, false},
                                              {56, false},  {4057, false}};
    for (auto [length, allowed] : cases) EXPECT_EQ(net::IsPacketLengthAllowed(length, 4000), allowed) << length;
}

TEST(WireFormat, BuiltCrcIsZlibsOverThePacketWithZeroCrcWords) {
    net::CByteBuffer packet;
    net::FragmentHeader header;
    header.kind = net::FRAGMENT_KIND_DATA;
    header.counter = 7;
    header.serial = 3;
    header.index = 1;
    header.last = 1;
    const uint8_t chunk[5] = {1, 2, 3, 4, 5};
    net::BuildFragmentPacket(packet, header, chunk, 5, true);
    // 4 bytes of length word, 56 of header and 5 of chunk. The word at 12 flags the CRC and the
    // word at 16 holds it; both count as zero in the sum.
    ASSERT_EQ(packet.Length(), 65u);
    std::vector<uint8_t> zeroed(packet.Data(), packet.Data() + packet.Length());
    EXPECT_EQ(net::ReadWord(&zeroed[12]), 1u);
    uint32_t stored = net::ReadWord(&zeroed[16]);
    std::fill(zeroed.begin() + 12, zeroed.begin() + 20, 0);
    EXPECT_EQ(stored, ::crc32(0, zeroed.data(), uInt(zeroed.size())));
    EXPECT_TRUE(net::CheckPacket(packet.Data(), packet.Length(), 4000));
    // Offset 64 is the last chunk byte, so the length rule still holds and it takes the CRC to
    // notice the change.
    packet.Data()[64] ^= 1;
    EXPECT_FALSE(net::CheckPacket(packet.Data(), packet.Length(), 4000));
    net::WriteWord(packet.Data(12), 0);  // no CRC flag: not checked
    EXPECT_TRUE(net::CheckPacket(packet.Data(), packet.Length(), 4000));
}

TEST(WireFormat, ReceiverCutsRefusesAndDrops) {
    enum Outcome { Accepted, Refused, Dropped };
    // Length 24 passes IsPacketLengthAllowed yet is refused here as incoming data. A refused
    // packet can be skipped by its length; zero, negative and oversized lengths give no usable
    // place for the next packet.
    const std::pair<int32_t, Outcome> cases[] = {
        {57, Accepted}, {4056, Accepted}, {24, Refused},   {25, Refused},
        {56, Refused},  {4057, Refused},  {net::kMaxBufferedPacketLength, Refused},
        {net::kMaxBufferedPacketLength + 1, Dropped},    {0, Dropped},    {-1, Dropped},
    };
    for (auto [length, outcome] : cases) {
        net::CPklSocket socket(nullptr, 0, 0, 0, true, 4000);
        socket.AddConnection("", 0);
        auto packet = Fragment(length);
        auto next = Fragment(60, 2);
        std::vector<uint8_t> stream = packet;
        stream.insert(stream.end(), next.begin(), next.end());
        EXPECT_EQ(socket.ProcessIncoming(stream.data(), stream.size()), outcome == Accepted) << length;
        // After a refusal the following packet is still read; after a drop nothing is.
        EXPECT_EQ(socket.ProcessIncoming(nullptr, 0), outcome != Dropped) << length;
    }
}

TEST(WireFormat, PacketArrivingByteByByteIsCutOnce) {
    net::CPklSocket socket(nullptr, 0, 0, 0, true, 4000);
    socket.AddConnection("", 0);
    auto packet = Fragment(100);
    // The 104 bytes come in 104 calls; a packet that is still incomplete has to count as success,
    // not as failure.
    for (uint8_t byte : packet) EXPECT_TRUE(socket.ProcessIncoming(&byte, 1));
}

TEST(WireFormat, ReplyFragmentsWithoutAnAwaitedSerialAreRefused) {
    net::CPklSocket socket(nullptr, 0, 0, 0, true, 4000);
    socket.AddConnection("", 0);
    auto reply = Fragment(60, 4);
    net::WriteWord(&reply[4], net::FRAGMENT_KIND_REPLY);
    EXPECT_FALSE(socket.ProcessIncoming(reply.data(), reply.size()));
    // Serial 4 lies below the awaited 5 and serial 6 above it, so the same packet gets opposite
    // results from the two calls that follow.
    socket.ExpectReply(5);
    EXPECT_TRUE(socket.ProcessIncoming(reply.data(), reply.size()));   // older than awaited: dropped quietly
    net::WriteWord(&reply[28], 6);
    EXPECT_FALSE(socket.ProcessIncoming(reply.data(), reply.size()));  // newer: refused
}

} // namespace
