// The wire codec of a connection, both ways, at 16 B, 4 KB and 64 KB of
// message data, with the compression stage off (second argument 0) and on
// (1); the cipher stage is on throughout, as on the game server's channel.
// Encoding runs from the message body to the CRC-protected fragment packets
// the socket writes; decoding from those packets (each checked as the
// network thread checks it) to the posted records. Each side keeps its codec
// and buffers from message to message, as a connection does. The floor beside them is
// what the same bytes cost at least: one pass of AES-128-CBC (OpenSSL) and
// one CRC-32 (zlib) over them, each way.
//
// Before timing, each side checks its result: our packets decode back to the
// message, and the floor's cipher text deciphers back to its input.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "net/PacketCodec.h"

namespace {

using net::CByteBuffer;

const uint8_t kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                          0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
constexpr int32_t kMaxChunk = 4000;

// Bytes of a small alphabet in a pseudo-random order: deflate roughly halves
// them, as it does the game's table and list messages.
std::vector<uint8_t> MessageData(size_t size) {
    std::vector<uint8_t> data(size);
    uint32_t state = 12345;
    for (auto& b : data) {
        state = state * 1103515245u + 12345u;
        b = uint8_t('a' + (state >> 16) % 16);
    }
    return data;
}

struct Message {
    std::vector<uint8_t> data;
    net::SocketNotifyBody body;

    explicit Message(size_t size) : data(MessageData(size)) {
        body.messageHeader[1] = 201000;
        body.length = int32_t(size);
        body.data = data.data();
    }
};

// The packets of one message laid end to end, as they go on the stream.
using Wire = std::vector<uint8_t>;

// What the sending side of a connection keeps and does with a message.
struct Sender {
    net::CMessageCodec codec{kKey, 128, net::CODEC_FLAG_AES, 0};
    CByteBuffer packet;

    void Encode(const net::SocketNotifyBody& body, uint32_t compression, Wire& wire) {
        codec.SetParams(kKey, 128, net::CODEC_FLAG_AES, compression);
        codec.Encode(body, kMaxChunk);
        const CByteBuffer& chunks = codec.Chunks();
        wire.clear();
        net::FragmentHeader h;
        h.kind = net::FRAGMENT_KIND_DATA;
        h.serial = 1;
        for (size_t offset = 0; chunks.Length() - offset > net::kLengthWordBytes;) {
            size_t length = net::ReadWord(chunks.Data(offset));
            offset += net::kLengthWordBytes;
            h.index += 1;
            h.last = chunks.Length() - offset - length <= net::kLengthWordBytes ? 1 : 0;
            net::BuildFragmentPacket(packet, h, chunks.Data(offset), length, true);
            wire.insert(wire.end(), packet.Data(), packet.Data() + packet.Length());
            offset += length;
        }
        codec.GiveBackLargeBuffers();
    }
};

// What the receiving side keeps and does with the packets of a message:
// checks each, reassembles the chunks behind a local header, decodes. False
// when any step refuses.
struct Receiver {
    net::CMessageCodec codec{kKey, 128, 0, 0};
    CByteBuffer stream;

    bool Decode(const Wire& wire, net::SocketNotifyHeader** header, net::SocketNotifyBody** body) {
        stream.Clear();
        uint8_t local[net::kLocalHeaderBytes] = {};
        stream.Append(local, sizeof local);
        for (size_t offset = 0; offset < wire.size();) {
            size_t size = net::ReadWord(wire.data() + offset) + net::kLengthWordBytes;
            if (!net::CheckPacket(wire.data() + offset, size, kMaxChunk)) return false;
            stream.Append(wire.data() + offset + net::kLengthWordBytes + net::kFragmentHeaderBytes,
                          size - net::kLengthWordBytes - net::kFragmentHeaderBytes);
            offset += size;
        }
        return codec.Decode(stream.Data(), stream.Length(), header, body, kMaxChunk);
    }
};

// Decoded by a receiver of its own, so the check shares no state with the
// timed side.
bool DecodesBack(benchmark::State& state, const Wire& wire, const Message& message) {
    net::SocketNotifyHeader* header = nullptr;
    net::SocketNotifyBody* body = nullptr;
    bool same = Receiver().Decode(wire, &header, &body) && body->MessageId() == 201000 &&
                body->length == message.body.length &&
                std::memcmp(body->data, message.data.data(), message.data.size()) == 0;
    if (header != nullptr) net::FreeNotifyRecords(header, body);
    if (!same) state.SkipWithError("the encoded message does not decode back");
    return same;
}

uint32_t Compression(const benchmark::State& state) { return state.range(1) ? net::CODEC_FLAG_ZLIB : 0; }

void BM_EncodeRequest(benchmark::State& state) {
    Message message(size_t(state.range(0)));
    Wire wire;
    Sender sender;
    sender.Encode(message.body, Compression(state), wire);
    if (!DecodesBack(state, wire, message)) return;
    for (auto _ : state) {
        sender.Encode(message.body, Compression(state), wire);
        benchmark::DoNotOptimize(wire.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_DecodeMessage(benchmark::State& state) {
    Message message(size_t(state.range(0)));
    Wire wire;
    Sender().Encode(message.body, Compression(state), wire);
    if (!DecodesBack(state, wire, message)) return;
    Receiver receiver;
    for (auto _ : state) {
        net::SocketNotifyHeader* header;
        net::SocketNotifyBody* body;
        receiver.Decode(wire, &header, &body);
        benchmark::DoNotOptimize(body->data);
        net::FreeNotifyRecords(header, body);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// --- the floor: AES-128-CBC and CRC-32 over the same bytes -------------------

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

// The message's plain bytes (header, length, data) filled up with zero bytes
// to whole blocks, as the cipher stage fills them.
std::vector<uint8_t> PlainBlocks(const Message& message) {
    CByteBuffer plain;
    net::BuildPlainMessage(message.body, plain);
    std::vector<uint8_t> bytes(plain.Data(), plain.Data() + plain.Length());
    bytes.resize((bytes.size() / 16 + 1) * 16, 0);
    return bytes;
}

// One message's worth: the context keyed again (no allocation), one pass, the
// CRC of the cipher text.
uint32_t CbcCrc(EVP_CIPHER_CTX* ctx, bool encrypt, const std::vector<uint8_t>& in,
                std::vector<uint8_t>& out) {
    static const uint8_t iv[16] = {};
    EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, kKey, iv, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), int(in.size()));
    return uint32_t(::crc32(0, encrypt ? out.data() : in.data(), uInt(in.size())));
}

void Floor(benchmark::State& state, bool encrypt) {
    Message message(size_t(state.range(0)));
    const std::vector<uint8_t> plain = PlainBlocks(message);
    std::vector<uint8_t> enciphered(plain.size()), back(plain.size());
    Context ctx(EVP_CIPHER_CTX_new());
    CbcCrc(ctx.get(), true, plain, enciphered);
    CbcCrc(ctx.get(), false, enciphered, back);
    if (back != plain || enciphered == plain) {
        state.SkipWithError("AES-CBC does not decipher back");
        return;
    }
    const std::vector<uint8_t>& in = encrypt ? plain : enciphered;
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(CbcCrc(ctx.get(), encrypt, in, out));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_AesCbcCrcEncrypt(benchmark::State& state) { Floor(state, true); }
void BM_AesCbcCrcDecrypt(benchmark::State& state) { Floor(state, false); }

void Sizes(benchmark::internal::Benchmark* b) {
    for (int compressed : {0, 1}) {
        for (int size : {16, 4096, 65536}) b->Args({size, compressed});
    }
}

BENCHMARK(BM_EncodeRequest)->Apply(Sizes);
BENCHMARK(BM_DecodeMessage)->Apply(Sizes);
BENCHMARK(BM_AesCbcCrcEncrypt)->Arg(16)->Arg(4096)->Arg(65536);
BENCHMARK(BM_AesCbcCrcDecrypt)->Arg(16)->Arg(4096)->Arg(65536);

} // namespace
