// Codec stages, chunking and message decoding, with zlib as the reference for
// the compression stage.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <vector>

#include "net/PacketCodec.h"

namespace {

using net::CByteBuffer;

// The array has 16 bytes to match the 128 bits passed with it, and the OpenSSL reader below uses
// it as an AES-128 key. The length has to stay in step with both.
const uint8_t kKey[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                          0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

// The bytes are copied out because Run changes its buffer in place, so a test that needs the
// encoded form later has to keep its own copy.
std::vector<uint8_t> Bytes(const CByteBuffer& b) { return {b.Data(), b.Data() + b.Length()}; }

// The offset counts bytes and the count counts words. Nothing here checks the length, so callers
// assert the size of the buffer first.
std::vector<uint32_t> Words(const CByteBuffer& b, size_t offset, size_t count) {
    std::vector<uint32_t> words;
    for (size_t i = 0; i < count; ++i) words.push_back(net::ReadWord(b.Data(offset + 4 * i)));
    return words;
}

CByteBuffer Buffer(const std::vector<uint8_t>& bytes) {
    CByteBuffer b;
    b.Append(bytes.data(), bytes.size());
    return b;
}

// The output is limited to 1 MiB, and larger results would be cut. The largest message read here
// is 512 KiB of data and its 28 bytes of head.
std::vector<uint8_t> ZlibInflate(const std::vector<uint8_t>& in) {
    // The zeroed structure leaves zlib's allocator pointers null, which makes inflateInit use the
    // default ones.
    z_stream s{};
    inflateInit(&s);
    std::vector<uint8_t> out(1 << 20);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = uInt(in.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    int result = inflate(&s, Z_SYNC_FLUSH);
    // The codec ends its streams with a sync flush, so Z_OK is the usual result here. Z_STREAM_END
    // is what a finished stream gives.
    EXPECT_TRUE(result == Z_OK || result == Z_STREAM_END);
    out.resize(s.total_out);
    inflateEnd(&s);
    return out;
}

// Both stages add their frame of five words even when they are off, so nothing becomes 2 * 20 = 40
// bytes.
TEST(PacketCodec, EmptyBufferWithBothStagesOff) {
    CByteBuffer buffer;
    net::CPacketCodec codec(nullptr, 0, 0, 0);
    ASSERT_TRUE(codec.Run(buffer, net::CODEC_ENCODE));
    ASSERT_EQ(buffer.Length(), 40u);
    // The second word of a frame is its input length and the fifth its payload length. The outer
    // frame carries the 20 bytes of the inner one, and the inner one carries nothing.
    EXPECT_EQ(Words(buffer, 0, 10), (std::vector<uint32_t>{0, 20, 0, 0, 20, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(codec.Run(buffer, net::CODEC_DECODE));
    EXPECT_EQ(buffer.Length(), 0u);
}

// The plain message has 28 + 16 = 44 bytes. The compression stage is off and adds its frame,
// giving 64. The cipher pads up to whole blocks and adds a full block when the length already
// fits, giving 80, and its own frame makes 100.
TEST(PacketCodec, GameRequestOfSixteenDataBytes) {
    net::SocketNotifyBody body;
    body.messageHeader[1] = 201000;
    uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    body.length = 16;
    body.data = data;
    CByteBuffer buffer;
    net::BuildPlainMessage(body, buffer);
    ASSERT_EQ(buffer.Length(), 44u);
    net::CPacketCodec codec(kKey, 128, net::CODEC_FLAG_AES, 0);
    ASSERT_TRUE(codec.Run(buffer, net::CODEC_ENCODE));
    ASSERT_EQ(buffer.Length(), 100u);
    // The input length 64 is kept next to the payload length 80, so the receiver can drop the 16
    // bytes of padding.
    EXPECT_EQ(Words(buffer, 0, 5), (std::vector<uint32_t>{0x100, 64, 0, 0, 80}));
    ASSERT_TRUE(codec.Run(buffer, net::CODEC_DECODE));
    ASSERT_EQ(buffer.Length(), 44u);
    EXPECT_EQ(net::ReadWord(buffer.Data(4)), 201000u);
    EXPECT_EQ(0, memcmp(buffer.Data(28), data, 16));
}

// A receiver has to undo whatever the sender's frames announce. Its own flags are both 0 and it
// still needs the key, because the frame tells it that there is a cipher but not with which key.
TEST(PacketCodec, ReceiverDecodesByTheFlagsInTheFrame) {
    std::vector<uint8_t> message(300);
    for (size_t i = 0; i < message.size(); ++i) message[i] = uint8_t(i % 7);
    CByteBuffer buffer = Buffer(message);
    net::CPacketCodec sender(kKey, 128, net::CODEC_FLAG_AES, net::CODEC_FLAG_ZLIB);
    ASSERT_TRUE(sender.Run(buffer, net::CODEC_ENCODE));
    net::CPacketCodec receiver(kKey, 128, 0, 0);  // its own stages off
    ASSERT_TRUE(receiver.Run(buffer, net::CODEC_DECODE));
    EXPECT_EQ(Bytes(buffer), message);
}

TEST(PacketCodec, DeflateStreamIsSyncFlushedUnfinishedAndZlibReadsIt) {
    std::vector<uint8_t> data(100000);
    std::mt19937 random(5);
    // Sixteen different values leave about half of each byte to compress, and the fixed seed gives
    // the same data on every run.
    for (auto& b : data) b = uint8_t(random() % 16);
    std::vector<uint8_t> compressed;
    // The flags carry both the stage and the direction, so encode and decode go through the same
    // function.
    ASSERT_TRUE(net::CompressDispatch(data.data(), data.size(), compressed,
                                      net::CODEC_FLAG_ZLIB | net::CODEC_ENCODE));
    // Asserted first because the next check steps back four bytes from the end.
    ASSERT_GE(compressed.size(), 4u);
    // Ends with the empty stored block of a sync flush, no trailer.
    EXPECT_EQ(std::vector<uint8_t>(compressed.end() - 4, compressed.end()),
              (std::vector<uint8_t>{0, 0, 0xFF, 0xFF}));
    EXPECT_EQ(ZlibInflate(compressed), data);
}

// This is the opposite direction to the test above. zlib's compress closes its stream with a final
// block and a checksum, which the codec's own streams lack, and the inflater has to accept that
// form too.
TEST(PacketCodec, InflatesStreamsWrittenByZlib) {
    std::vector<uint8_t> data(5000, 'q');
    // A finished stream, as zlib's compress writes it.
    std::vector<uint8_t> finished(compressBound(uLong(data.size())));
    // The size goes in as the room available and comes back as the bytes written, so the vector is
    // cut to it before decoding.
    uLongf size = finished.size();
    ASSERT_EQ(compress(finished.data(), &size, data.data(), uLong(data.size())), Z_OK);
    finished.resize(size);
    std::vector<uint8_t> out;
    ASSERT_TRUE(net::CompressDispatch(finished.data(), finished.size(), out,
                                      net::CODEC_FLAG_ZLIB | net::CODEC_DECODE));
    EXPECT_EQ(out, data);
    // Anything after the end of a finished stream is refused.
    finished.push_back(0);
    EXPECT_FALSE(net::CompressDispatch(finished.data(), finished.size(), out,
                                       net::CODEC_FLAG_ZLIB | net::CODEC_DECODE));
}

// The limit applies to what comes out, not to what arrives. Under 10000 bytes of input expand to
// one byte more than a message may hold, so checking the received length would not catch it.
TEST(PacketCodec, InflationIsBounded) {
    std::vector<uint8_t> zeros(net::kMaxMessageBytes + 1, 0);
    std::vector<uint8_t> bomb;
    // The stream is made with the deflater directly, so the input is well formed and its expanded
    // size is the one reason for the refusal.
    ASSERT_EQ(net::CZlibStreams().Deflate(zeros.data(), zeros.size(), bomb), Z_OK);
    EXPECT_LT(bomb.size(), 10000u);
    std::vector<uint8_t> out;
    EXPECT_FALSE(net::CompressDispatch(bomb.data(), bomb.size(), out,
                                       net::CODEC_FLAG_ZLIB | net::CODEC_DECODE));
    // A refusal must not leave the part inflated so far in the output.
    EXPECT_TRUE(out.empty());
}

// One good message is encoded, and the cases change one word of it each, so a refusal can be
// traced to that word.
TEST(PacketCodec, RefusesBrokenFrames) {
    CByteBuffer plain = Buffer(std::vector<uint8_t>(48, 7));
    net::CPacketCodec codec(kKey, 128, net::CODEC_FLAG_AES, net::CODEC_FLAG_ZLIB);
    ASSERT_TRUE(codec.Run(plain, net::CODEC_ENCODE));
    const std::vector<uint8_t> good = Bytes(plain);
    // Adding 16 to the payload length keeps it a multiple of the block size, so the disagreement
    // with the bytes present has to be noticed by itself. An input length of payload + 1 would
    // read past the deciphered bytes.
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"payload length disagrees", 16, net::ReadWord(good.data() + 16) + 16},
        {"input length beyond payload", 4, net::ReadWord(good.data() + 16) + 1},
        {"unknown cipher flags", 0, 0x200},
        {"compression flags on a cipher frame", 0, 0x400},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps the damage of the previous one out.
        std::vector<uint8_t> bad = good;
        net::WriteWord(bad.data() + c.offset, c.value);
        CByteBuffer buffer = Buffer(bad);
        EXPECT_FALSE(codec.Run(buffer, net::CODEC_DECODE)) << c.what;
    }
    std::vector<uint8_t> notWholeBlocks = good;
    notWholeBlocks.pop_back();
    // The stated length is corrected to the shortened payload, so the two agree and the incomplete
    // last block is what remains wrong.
    net::WriteWord(notWholeBlocks.data() + 16, uint32_t(notWholeBlocks.size() - 20));
    CByteBuffer buffer = Buffer(notWholeBlocks);
    EXPECT_FALSE(codec.Run(buffer, net::CODEC_DECODE));
    // Three bytes are less than the 20 of a frame, so the frame's words must not be read at all.
    CByteBuffer shortBuffer = Buffer({1, 2, 3});
    EXPECT_FALSE(codec.Run(shortBuffer, net::CODEC_DECODE));
}

// Without a cipher the inner frame can be read and changed in place. The outer frame fills bytes 0
// to 19, the compression frame starts at 20 with its payload length at 20 + 16 = 36, and the
// compressed bytes follow from 40.
TEST(PacketCodec, RefusesACompressionFrameWhosePayloadLengthDisagrees) {
    CByteBuffer plain = Buffer(std::vector<uint8_t>(300, 'z'));
    net::CPacketCodec codec(nullptr, 0, 0, net::CODEC_FLAG_ZLIB);
    ASSERT_TRUE(codec.Run(plain, net::CODEC_ENCODE));
    const std::vector<uint8_t> good = Bytes(plain);
    // The cipher stage is off: its pass-through frame, then the compression frame.
    ASSERT_EQ(net::ReadWord(good.data() + 20), net::CODEC_FLAG_ZLIB);
    const uint32_t payload = net::ReadWord(good.data() + 36);
    ASSERT_EQ(payload, good.size() - 40);
    // The unchanged copy has to decode first, which shows that the refusals below come from the
    // changed length.
    CByteBuffer intact = Buffer(good);
    ASSERT_TRUE(codec.Run(intact, net::CODEC_DECODE));
    for (uint32_t stated : {payload - 1, payload + 1, 0u}) {
        std::vector<uint8_t> bad = good;
        net::WriteWord(bad.data() + 36, stated);
        CByteBuffer buffer = Buffer(bad);
        EXPECT_FALSE(codec.Run(buffer, net::CODEC_DECODE)) << stated;
    }
}

// The sizes lie on both sides of the limit of 4000: 4000 bytes make one chunk, 4001 make two, 8000
// still two and 8001 three.
TEST(PacketCodec, SplitAndJoinChunks) {
    for (size_t size : {1u, 3999u, 4000u, 4001u, 8000u, 8001u}) {
        std::vector<uint8_t> data(size);
        // The values repeat after 256 bytes, and 4000 is not a multiple of that. The second chunk
        // starts with 160 and the first with 0, so chunks joined in the wrong order would show.
        for (size_t i = 0; i < size; ++i) data[i] = uint8_t(i);
        CByteBuffer source = Buffer(data), chunks, joined;
        size_t count = net::SplitChunks(source, chunks, 4000);
        EXPECT_EQ(count, (size + 3999) / 4000) << size;
        // Splitting moves the bytes out of the source, so a caller cannot use it again afterwards.
        EXPECT_EQ(source.Length(), 0u);
        EXPECT_EQ(net::ReadWord(chunks.Data()), std::min<uint32_t>(4000, uint32_t(size)));
        EXPECT_EQ(net::JoinChunks(chunks.Data(), chunks.Length(), joined, 4000), count);
        EXPECT_EQ(Bytes(joined), data);
    }
}

TEST(PacketCodec, JoinRefusesBadChunkLengths) {
    CByteBuffer out;
    // A chunk is a length of four bytes, lowest byte first, and then the data. A1 0F is 4001, one
    // above the maximum of 4000, and four FF bytes are -1 when read as signed. The last stream
    // ends inside the length itself. A result of 0 chunks stands for refusal.
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
    } cases[] = {
        {"promises more than follows", {5, 0, 0, 0, 1, 2, 3}},
        {"above the maximum", {0xA1, 0x0F, 0, 0, 1}},
        {"negative", {0xFF, 0xFF, 0xFF, 0xFF, 1}},
        {"no chunk at all", {1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::JoinChunks(c.stream.data(), c.stream.size(), out, 4000), 0u) << c.what;
    }
}

TEST(PacketCodec, DecodeMessageGivesRecordsAndNullDataForLengthZero) {
    net::SocketNotifyBody sent;
    sent.messageHeader[1] = 211040;
    CByteBuffer plain, chunks, stream;
    net::BuildPlainMessage(sent, plain);
    net::CPacketCodec(kKey, 128, net::CODEC_FLAG_AES, 0).Run(plain, net::CODEC_ENCODE);
    net::SplitChunks(plain, chunks, 4000);
    // The decoder expects a local header of 24 bytes before the chunks. The words at 0, 4 and 12
    // come back as the socket, the serial and the object id.
    uint8_t local[24] = {};
    net::WriteWord(local, 9);
    net::WriteWord(local + 4, 3);
    net::WriteWord(local + 12, 77);
    stream.Append(local, 24);
    stream.Append(chunks.Data(), chunks.Length());
    net::SocketNotifyHeader* header;
    net::SocketNotifyBody* body;
    // The frames say that AES was used, so the two flags passed here can be 0.
    ASSERT_TRUE(net::DecodeMessage(stream.Data(), stream.Length(), &header, &body, kKey, 128, 0, 0, 4000));
    EXPECT_EQ(header->socket, 9);
    EXPECT_EQ(header->serial, 3u);
    EXPECT_EQ(header->objectId, 77);
    EXPECT_EQ(body->MessageId(), 211040u);
    EXPECT_EQ(body->length, 0);
    EXPECT_EQ(body->data, nullptr);
    // The caller owns both records after a successful decode and has to free them together.
    net::FreeNotifyRecords(header, body);
}

// The frames and chunks are intact, and the fault lies in the plain message inside, so it shows up
// in the last step of decoding.
TEST(PacketCodec, DecodeRefusesIncompletePlainMessage) {
    std::vector<uint8_t> plainBytes(28, 0);
    net::WriteWord(plainBytes.data() + 24, 10);  // promises 10 data bytes, none follow
    CByteBuffer plain = Buffer(plainBytes), chunks, stream;
    net::CPacketCodec(nullptr, 0, 0, 0).Run(plain, net::CODEC_ENCODE);
    net::SplitChunks(plain, chunks, 4000);
    stream.Append(std::vector<uint8_t>(24, 0).data(), 24);
    stream.Append(chunks.Data(), chunks.Length());
    net::SocketNotifyHeader* header;
    net::SocketNotifyBody* body;
    EXPECT_FALSE(net::DecodeMessage(stream.Data(), stream.Length(), &header, &body, nullptr, 0, 0, 0, 4000));
    // The pointers were not initialised before the call. A failed decode has to set both to null,
    // so that a caller can tell there is nothing to free.
    EXPECT_EQ(header, nullptr);
    EXPECT_EQ(body, nullptr);
}

// --- a connection's kept codec: one large message, then the usual ones -------

// The plain message the protocol defines for a body: six header words, the
// data length, the data.
std::vector<uint8_t> PlainMessage(uint32_t id, const std::vector<uint8_t>& data) {
    // The six header words and the length make 28 bytes, with the id in the second word at byte 4
    // and the length at byte 24. Writing it out by hand keeps BuildPlainMessage from being checked
    // against itself.
    std::vector<uint8_t> plain(28 + data.size(), 0);
    net::WriteWord(plain.data() + 4, id);
    net::WriteWord(plain.data() + 24, uint32_t(data.size()));
    std::copy(data.begin(), data.end(), plain.begin() + 28);
    return plain;
}

// Reads an encoded chunk stream with OpenSSL and zlib alone: the chunks
// joined, the AES frame deciphered (ECB, no padding), then the compression
// frame inflated or, with flags 0, passed through.
std::vector<uint8_t> ReadWithReferences(const CByteBuffer& chunks) {
    std::vector<uint8_t> joined;
    for (size_t offset = 0; offset < chunks.Length();) {
        uint32_t length = net::ReadWord(chunks.Data(offset));
        joined.insert(joined.end(), chunks.Data(offset + 4), chunks.Data(offset + 4 + length));
        offset += 4 + length;
    }
    EXPECT_EQ(net::ReadWord(joined.data()), net::CODEC_FLAG_AES);
    // This is the length before padding. It is needed after deciphering to cut off what the cipher
    // added.
    const uint32_t input = net::ReadWord(joined.data() + 4);
    std::vector<uint8_t> inner(joined.size() - 20);
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, kKey, nullptr);
    // With padding on, OpenSSL would hold back the last block until a final call and check its
    // contents. With it off the update delivers every whole block at once, and no final call is
    // needed.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    int n = 0;
    EVP_DecryptUpdate(ctx.get(), inner.data(), &n, joined.data() + 20, int(inner.size()));
    // The padding goes first, because it would otherwise be taken as part of the compression
    // frame's payload.
    inner.resize(input);
    std::vector<uint8_t> payload(inner.begin() + 20, inner.end());
    return net::ReadWord(inner.data()) == 0 ? payload : ZlibInflate(payload);
}

std::vector<uint8_t> Alphabet(size_t size, unsigned seed) {
    std::vector<uint8_t> data(size);
    std::mt19937 random(seed);
    // The content compresses well and differs by seed, so bytes left over from an earlier message
    // would not pass for those of a later one.
    for (auto& b : data) b = uint8_t('a' + random() % 16);
    return data;
}

// The chunk stream behind a local header, as the socket reassembles it.
CByteBuffer Reassembled(const CByteBuffer& chunks) {
    CByteBuffer stream;
    stream.Append(std::vector<uint8_t>(24, 0).data(), 24);
    stream.Append(chunks.Data(), chunks.Length());
    return stream;
}

// An empty result stands for a refused message. Messages without data would look the same, so the
// tests pass data that is not empty. The bytes are copied before the records holding them are
// freed.
std::vector<uint8_t> DecodedData(net::CMessageCodec& receiver, const CByteBuffer& chunks) {
    CByteBuffer stream = Reassembled(chunks);
    net::SocketNotifyHeader* header;
    net::SocketNotifyBody* body;
    if (!receiver.Decode(stream.Data(), stream.Length(), &header, &body, 4000)) return {};
    std::vector<uint8_t> data(body->data, body->data + body->length);
    net::FreeNotifyRecords(header, body);
    return data;
}

TEST(PacketCodec, KeptCodecsStayRightAfterALargeMessageAndGiveItsMemoryBack) {
    for (uint32_t compression : {0u, net::CODEC_FLAG_ZLIB}) {
        SCOPED_TRACE(compression);
        // Both codecs live through the large and the small message, because the test is about the
        // buffers and zlib states they keep between messages.
        net::CMessageCodec sender(kKey, 128, net::CODEC_FLAG_AES, compression);
        net::CMessageCodec receiver(kKey, 128, 0, 0);
        const std::vector<uint8_t> large = Alphabet(512 * 1024, 1), small = Alphabet(300, 2);
        net::SocketNotifyBody body;
        body.messageHeader[1] = 201000;
        body.length = int32_t(large.size());
        body.data = const_cast<uint8_t*>(large.data());
        ASSERT_TRUE(sender.Encode(body, 4000));
        EXPECT_GT(sender.KeptBytes(), net::kKeptBufferBytes);  // it did grow
        EXPECT_EQ(ReadWithReferences(sender.Chunks()), PlainMessage(201000, large));
        EXPECT_EQ(DecodedData(receiver, sender.Chunks()), large);
        // The receiver drops its large buffers by itself at the end of Decode, since the results
        // are in records of their own.
        EXPECT_LE(receiver.KeptBytes(), net::kKeptBufferBytes);
        // The sender has to be told, because its chunks are still read after Encode returns. The
        // call must come after the last use of Chunks().
        sender.GiveBackLargeBuffers();
        EXPECT_LE(sender.KeptBytes(), net::kKeptBufferBytes);

        body.messageHeader[1] = 211040;
        body.length = int32_t(small.size());
        body.data = const_cast<uint8_t*>(small.data());
        ASSERT_TRUE(sender.Encode(body, 4000));
        EXPECT_EQ(ReadWithReferences(sender.Chunks()), PlainMessage(211040, small));
        EXPECT_EQ(DecodedData(receiver, sender.Chunks()), small);
        // The limit has to hold after the small message without another call, so a usual message
        // does not bring the large buffers back.
        EXPECT_LE(sender.KeptBytes(), net::kKeptBufferBytes);
    }
}

// The refusal leaves the inflater in the middle of a stream. If that state were kept, the next
// good message on the same connection would be read as its continuation and fail.
TEST(PacketCodec, KeptInflaterRecoversFromARefusedMessage) {
    net::CMessageCodec sender(kKey, 128, net::CODEC_FLAG_AES, net::CODEC_FLAG_ZLIB);
    net::CMessageCodec receiver(kKey, 128, 0, 0);
    net::SocketNotifyBody body;
    // Inflates past the bound of a message: refused half-way through.
    std::vector<uint8_t> zeros(net::kMaxMessageBytes, 0);
    body.length = int32_t(zeros.size());
    body.data = zeros.data();
    ASSERT_TRUE(sender.Encode(body, 4000));
    EXPECT_TRUE(DecodedData(receiver, sender.Chunks()).empty());
    const std::vector<uint8_t> small = Alphabet(5000, 3);
    body.length = int32_t(small.size());
    body.data = const_cast<uint8_t*>(small.data());
    ASSERT_TRUE(sender.Encode(body, 4000));
    EXPECT_EQ(DecodedData(receiver, sender.Chunks()), small);
}

} // namespace
