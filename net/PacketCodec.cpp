#include "net/PacketCodec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "net/PklLog.h"

namespace net {
namespace {

constexpr size_t kDeflateInPiece = 32768;
constexpr size_t kDeflateOutPiece = 4096;
constexpr size_t kInflateInPiece = 4096;
constexpr size_t kInflateOutPiece = 32768;

struct StageFrame {
    uint32_t flags = 0;
    uint32_t inputLength = 0;
    uint32_t payloadLength = 0;
};

void PrependFrame(CByteBuffer& buffer, const StageFrame& frame) {
    uint8_t bytes[kStageFrameBytes] = {};
    WriteWord(bytes, frame.flags);
    WriteWord(bytes + 4, frame.inputLength);
    WriteWord(bytes + 16, frame.payloadLength);
    buffer.Prepend(bytes, sizeof bytes);
}

// Takes the frame off the front; false when the buffer cannot hold one.
bool TakeFrame(CByteBuffer& buffer, StageFrame& frame) {
    if (buffer.Length() < kStageFrameBytes) return false;
    frame.flags = ReadWord(buffer.Data());
    frame.inputLength = ReadWord(buffer.Data(4));
    frame.payloadLength = ReadWord(buffer.Data(16));
    buffer.Consume(kStageFrameBytes);
    return true;
}

void ReplaceContents(CByteBuffer& buffer, const StageFrame& frame, const uint8_t* payload,
                     size_t length) {
    buffer.Clear();
    buffer.Append(payload, length);
    PrependFrame(buffer, frame);
}

} // namespace

CPacketCodec::CPacketCodec(const uint8_t* key, int keyBits, uint32_t cipherFlags,
                           uint32_t compressionFlags) {
    SetParams(key, keyBits, cipherFlags, compressionFlags);
}

bool CPacketCodec::SetParams(const uint8_t* key, int keyBits, uint32_t cipherFlags,
                             uint32_t compressionFlags) {
    key_ = key;
    keyBits_ = keyBits;
    cipherFlags_ = cipherFlags;
    compressionFlags_ = compressionFlags;
    return true;
}

bool CPacketCodec::Run(CByteBuffer& buffer, uint32_t direction) {
    if (direction == CODEC_ENCODE) return CompressStage(buffer, direction) && CipherStage(buffer, direction);
    if (direction == CODEC_DECODE) return CipherStage(buffer, direction) && CompressStage(buffer, direction);
    return false;
}

bool CPacketCodec::CompressStage(CByteBuffer& buffer, uint32_t direction) {
    if (direction == CODEC_ENCODE) {
        uint32_t length = uint32_t(buffer.Length());
        std::vector<uint8_t> compressed;
        if (compressionFlags_ != 0 &&
            CompressDispatch(buffer.Data(), length, compressed, compressionFlags_ | CODEC_ENCODE)) {
            ReplaceContents(buffer, {compressionFlags_, length, uint32_t(compressed.size())},
                            compressed.data(), compressed.size());
        } else {
            // Off, or compressing failed: the message still goes out, uncompressed.
            PrependFrame(buffer, {0, length, length});
        }
        return true;
    }
    StageFrame frame;
    if (!TakeFrame(buffer, frame)) return false;
    if (frame.flags == 0) return true;
    if (buffer.Length() != frame.payloadLength) return false;
    std::vector<uint8_t> inflated;
    if (!CompressDispatch(buffer.Data(), buffer.Length(), inflated, frame.flags | CODEC_DECODE)) {
        return false;
    }
    buffer.Clear();
    buffer.Append(inflated.data(), inflated.size());
    return true;
}

bool CPacketCodec::CipherStage(CByteBuffer& buffer, uint32_t direction) {
    if (direction == CODEC_ENCODE) {
        uint32_t length = uint32_t(buffer.Length());
        if (cipherFlags_ == 0) {
            PrependFrame(buffer, {0, length, length});
            return true;
        }
        size_t size = 0;
        uint32_t flags = cipherFlags_ | CODEC_ENCODE;
        if (!CipherDispatch(key_, keyBits_, buffer.Data(), length, nullptr, &size, flags)) return false;
        std::vector<uint8_t> enciphered(size);
        if (!CipherDispatch(key_, keyBits_, buffer.Data(), length, enciphered.data(), &size, flags)) {
            return false;
        }
        ReplaceContents(buffer, {cipherFlags_, length, uint32_t(size)}, enciphered.data(), size);
        return true;
    }
    StageFrame frame;
    if (!TakeFrame(buffer, frame)) return false;
    if (frame.flags == 0) return true;
    size_t payload = buffer.Length();
    if (payload != frame.payloadLength || frame.inputLength > payload || payload % CAesCipher::kBlock) {
        return false;
    }
    size_t size = 0;
    uint32_t flags = frame.flags | CODEC_DECODE;
    if (!CipherDispatch(key_, keyBits_, buffer.Data(), payload, nullptr, &size, flags) || size == 0) {
        return false;
    }
    std::vector<uint8_t> deciphered(size);
    if (!CipherDispatch(key_, keyBits_, buffer.Data(), payload, deciphered.data(), &size, flags)) {
        return false;
    }
    buffer.Clear();
    buffer.Append(deciphered.data(), frame.inputLength);
    return true;
}

// Z_BUF_ERROR after a piece means only that zlib wanted more input or more
// room; the pumps give it both, so it is no failure.
static int SettleResult(int result) { return result == Z_BUF_ERROR ? Z_OK : result; }

int DeflatePump(const uint8_t* data, size_t length, std::vector<uint8_t>& output) {
    z_stream stream{};
    int result = deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    if (result != Z_OK) return result;
    uint8_t piece[kDeflateOutPiece];
    for (size_t offset = 0; offset < length && result == Z_OK;) {
        size_t take = std::min(kDeflateInPiece, length - offset);
        stream.next_in = const_cast<Bytef*>(data + offset);
        stream.avail_in = uInt(take);
        offset += take;
        do {
            stream.next_out = piece;
            stream.avail_out = sizeof piece;
            result = deflate(&stream, Z_SYNC_FLUSH);
            output.insert(output.end(), piece, piece + (sizeof piece - stream.avail_out));
        } while (result == Z_OK && stream.avail_out == 0);
        result = SettleResult(result);
    }
    deflateEnd(&stream);
    return result;
}

int InflatePump(const uint8_t* data, size_t length, std::vector<uint8_t>& output, size_t limit) {
    z_stream stream{};
    int result = inflateInit(&stream);
    if (result != Z_OK) return result;
    std::vector<uint8_t> piece(kInflateOutPiece);
    for (size_t offset = 0; offset < length && result == Z_OK;) {
        size_t take = std::min(kInflateInPiece, length - offset);
        stream.next_in = const_cast<Bytef*>(data + offset);
        stream.avail_in = uInt(take);
        offset += take;
        do {
            stream.next_out = piece.data();
            stream.avail_out = uInt(piece.size());
            result = inflate(&stream, Z_SYNC_FLUSH);
            size_t produced = piece.size() - stream.avail_out;
            if (produced > limit - output.size()) {
                result = Z_MEM_ERROR;  // a bomb: more output than any message may hold
                break;
            }
            output.insert(output.end(), piece.data(), piece.data() + produced);
        } while (result == Z_OK && stream.avail_out == 0);
        result = SettleResult(result);
        // A finished stream must be the end of the payload.
        if (result == Z_STREAM_END && (stream.avail_in != 0 || offset < length)) result = Z_DATA_ERROR;
    }
    inflateEnd(&stream);
    return result;
}

bool CompressDispatch(const uint8_t* data, size_t length, std::vector<uint8_t>& output,
                      uint32_t flags) {
    output.clear();
    if (!(flags & CODEC_FLAG_ZLIB)) return false;
    int result;
    if (flags & CODEC_ENCODE) {
        result = DeflatePump(data, length, output);
    } else if (flags & CODEC_DECODE) {
        result = InflatePump(data, length, output, kMaxMessageBytes);
    } else {
        return false;
    }
    if ((result != Z_OK && result != Z_STREAM_END) || output.empty()) {
        output.clear();
        return false;
    }
    return true;
}

size_t SplitChunks(CByteBuffer& source, CByteBuffer& destination, int32_t maximum) {
    destination.Clear();
    size_t count = 0;
    size_t offset = 0;
    size_t length = source.Length();
    while (length - offset > 0) {
        size_t take = std::min(size_t(maximum), length - offset);
        destination.AppendWord(uint32_t(take));
        destination.Append(source.Data(offset), take);
        offset += take;
        ++count;
    }
    source.Consume(length);
    return count;
}

size_t JoinChunks(const uint8_t* source, size_t length, CByteBuffer& destination,
                  int32_t maximum) {
    destination.Clear();
    size_t count = 0;
    size_t offset = 0;
    while (length - offset > kLengthWordBytes) {
        int32_t chunk = ReadInt(source + offset);
        offset += kLengthWordBytes;
        if (chunk > maximum) {
            LogPrintf("packet length error! len = %ld", long(chunk));
            return 0;
        }
        if (chunk < 0 || size_t(chunk) > length - offset) return 0;
        destination.Append(source + offset, size_t(chunk));
        offset += size_t(chunk);
        ++count;
    }
    return count;
}

bool DecodeMessage(const uint8_t* bytes, size_t length, SocketNotifyHeader** header,
                   SocketNotifyBody** body, const uint8_t* key, int keyBits,
                   uint32_t cipherFlags, uint32_t compressionFlags, int32_t maxChunk) {
    *header = nullptr;
    *body = nullptr;
    if (length < kLocalHeaderBytes) return false;
    CByteBuffer plain;
    if (JoinChunks(bytes + kLocalHeaderBytes, length - kLocalHeaderBytes, plain, maxChunk) == 0) {
        return false;
    }
    CPacketCodec codec(key, keyBits, cipherFlags, compressionFlags);
    if (!codec.Run(plain, CODEC_DECODE) || plain.Length() < kPlainPrefixBytes) return false;
    int32_t dataLength = ReadInt(plain.Data(kMessageHeaderBytes));
    if (dataLength < 0 || plain.Length() - kPlainPrefixBytes < size_t(dataLength)) return false;

    auto* newHeader = new SocketNotifyHeader;
    newHeader->socket = ReadInt(bytes);
    newHeader->serial = ReadWord(bytes + 4);
    newHeader->replyWanted = ReadWord(bytes + 8);
    newHeader->objectId = ReadInt(bytes + 12);
    auto* newBody = new SocketNotifyBody;
    for (int i = 0; i < 6; ++i) newBody->messageHeader[i] = ReadWord(plain.Data(4 * size_t(i)));
    newBody->length = dataLength;
    if (dataLength > 0) {
        newBody->data = new uint8_t[size_t(dataLength)];
        std::memcpy(newBody->data, plain.Data(kPlainPrefixBytes), size_t(dataLength));
    }
    *header = newHeader;
    *body = newBody;
    return true;
}

void BuildPlainMessage(const SocketNotifyBody& body, CByteBuffer& plain) {
    plain.Clear();
    for (uint32_t word : body.messageHeader) plain.AppendWord(word);
    plain.AppendWord(uint32_t(body.length));
    if (body.length > 0) plain.Append(body.data, size_t(body.length));
}

} // namespace net
