/*
 * Turns a notification body into a length-prefixed chunk stream and back. Encoding lays out the
 * plain message, compresses it, enciphers it and cuts the result; decoding joins the chunks,
 * undoes the stages in reverse and builds new header and body records. Both stages work on one
 * message buffer and share one scratch vector, which is free again once a stage has copied its
 * result back. Streams and buffers are reused from message to message, so a codec can handle only
 * one message at a time.
 */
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
static_assert(kInflateOutPiece >= kDeflateOutPiece, "one piece buffer serves both streams");

// inputLength counts the bytes before the stage and payloadLength those after it: 100 bytes
// enciphered in 16-byte blocks give 100 and 112.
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

// The payload must not point into the buffer, which is cleared before the payload is copied.
void ReplaceContents(CByteBuffer& buffer, const StageFrame& frame, const uint8_t* payload,
                     size_t length) {
    buffer.Clear();
    PrependFrame(buffer, frame);
    buffer.Append(payload, length);
}

// A vector that grew past the bound for one large message is given back.
void GiveBackAbove(std::vector<uint8_t>& bytes, size_t most) {
    if (bytes.capacity() > most) std::vector<uint8_t>().swap(bytes);
}

} // namespace

CPacketCodec::CPacketCodec(const uint8_t* key, int keyBits, uint32_t cipherFlags,
                           uint32_t compressionFlags) {
    // During construction this virtual call reaches this class's version, even when a derived
    // codec is being built.
    SetParams(key, keyBits, cipherFlags, compressionFlags);
}

bool CPacketCodec::SetParams(const uint8_t* key, int keyBits, uint32_t cipherFlags,
                             uint32_t compressionFlags) {
    // Only the pointer is stored, so the key bytes must stay valid for as long as the codec uses
    // them.
    key_ = key;
    keyBits_ = keyBits;
    cipherFlags_ = cipherFlags;
    compressionFlags_ = compressionFlags;
    return true;
}

// The second stage runs only if the first succeeded, and after a failure the buffer may be left
// partly processed. Encoding puts the cipher frame outermost, with the compression frame inside
// the enciphered bytes, so decoding has to take the cipher off first.
bool CPacketCodec::Run(CByteBuffer& buffer, uint32_t direction) {
    if (direction == CODEC_ENCODE) return CompressStage(buffer, direction) && CipherStage(buffer, direction);
    if (direction == CODEC_DECODE) return CipherStage(buffer, direction) && CompressStage(buffer, direction);
    return false;
}

bool CPacketCodec::CompressStage(CByteBuffer& buffer, uint32_t direction) {
    if (direction == CODEC_ENCODE) {
        uint32_t length = uint32_t(buffer.Length());
        std::vector<uint8_t>& compressed = stageOutput_;
        // The compressed bytes go to the scratch vector, so after a failure the buffer still holds
        // the whole message for the branch below.
        if (compressionFlags_ != 0 &&
            CompressDispatch(buffer.Data(), length, compressed, compressionFlags_ | CODEC_ENCODE, streams_)) {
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
    std::vector<uint8_t>& inflated = stageOutput_;
    if (!CompressDispatch(buffer.Data(), buffer.Length(), inflated, frame.flags | CODEC_DECODE, streams_)) {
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
        // The first call passes no output and only asks for the size; the second fills the vector
        // resized to it.
        if (!CipherDispatch(key_, keyBits_, buffer.Data(), length, nullptr, &size, flags)) return false;
        std::vector<uint8_t>& enciphered = stageOutput_;
        enciphered.resize(size);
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
    std::vector<uint8_t>& deciphered = stageOutput_;
    deciphered.resize(size);
    if (!CipherDispatch(key_, keyBits_, buffer.Data(), payload, deciphered.data(), &size, flags)) {
        return false;
    }
    buffer.Clear();
    // Cutting at inputLength drops the zero padding: of 112 deciphered bytes with an inputLength
    // of 100, the last 12 are left out. The length has to come from the frame, as padding zeros
    // cannot be told from zeros in the data.
    buffer.Append(deciphered.data(), frame.inputLength);
    return true;
}

// Z_BUF_ERROR after a piece means only that zlib wanted more input or more
// room; the pumps give it both, so it is no failure.
static int SettleResult(int result) { return result == Z_BUF_ERROR ? Z_OK : result; }

CZlibStreams::~CZlibStreams() {
    if (deflaterReady_) deflateEnd(&deflater_);
    if (inflaterReady_) inflateEnd(&inflater_);
}

int CZlibStreams::Deflate(const uint8_t* data, size_t length, std::vector<uint8_t>& output) {
    // The ready flag is set only after a successful set-up, so a failed one is tried again with
    // the next message. The reset also clears what a message abandoned midway left in the stream.
    int result = deflaterReady_ ? deflateReset(&deflater_) : deflateInit(&deflater_, Z_DEFAULT_COMPRESSION);
    if (result != Z_OK) return result;
    deflaterReady_ = true;
    return Pump(deflater_, deflate, data, length, kDeflateInPiece, kDeflateOutPiece, output, SIZE_MAX);
}

int CZlibStreams::Inflate(const uint8_t* data, size_t length, std::vector<uint8_t>& output, size_t limit) {
    int result = inflaterReady_ ? inflateReset(&inflater_) : inflateInit(&inflater_);
    if (result != Z_OK) return result;
    inflaterReady_ = true;
    return Pump(inflater_, inflate, data, length, kInflateInPiece, kInflateOutPiece, output, limit);
}

// `output` must not be longer than `limit` on entry, because the room left is found by unsigned
// subtraction. When deflating, 40000 bytes go in as 32768 and then 7232; each piece is flushed, so
// the receiver can recover all of it without an end-of-stream mark.
int CZlibStreams::Pump(z_stream& stream, int (*step)(z_streamp, int), const uint8_t* data, size_t length,
                       size_t inPiece, size_t outPiece, std::vector<uint8_t>& output, size_t limit) {
    int result = Z_OK;
    piece_.resize(kInflateOutPiece);  // the larger piece of the two
    for (size_t offset = 0; offset < length && result == Z_OK;) {
        size_t take = std::min(inPiece, length - offset);
        stream.next_in = const_cast<Bytef*>(data + offset);
        stream.avail_in = uInt(take);
        offset += take;
        // A full output piece may mean that zlib holds more, so the step repeats with fresh room
        // until some is left unused.
        do {
            stream.next_out = piece_.data();
            stream.avail_out = uInt(outPiece);
            result = step(&stream, Z_SYNC_FLUSH);
            size_t produced = outPiece - stream.avail_out;
            if (produced > limit - output.size()) {
                result = Z_MEM_ERROR;  // a bomb: more output than any message may hold
                break;
            }
            output.insert(output.end(), piece_.data(), piece_.data() + produced);
        } while (result == Z_OK && stream.avail_out == 0);
        result = SettleResult(result);
        // A finished stream must be the end of the payload.
        if (result == Z_STREAM_END && (stream.avail_in != 0 || offset < length)) result = Z_DATA_ERROR;
    }
    return result;
}

bool CompressDispatch(const uint8_t* data, size_t length, std::vector<uint8_t>& output,
                      uint32_t flags) {
    CZlibStreams streams;
    return CompressDispatch(data, length, output, flags, streams);
}

bool CompressDispatch(const uint8_t* data, size_t length, std::vector<uint8_t>& output,
                      uint32_t flags, CZlibStreams& streams) {
    output.clear();
    if (!(flags & CODEC_FLAG_ZLIB)) return false;
    int result;
    if (flags & CODEC_ENCODE) {
        result = streams.Deflate(data, length, output);
    } else if (flags & CODEC_DECODE) {
        result = streams.Inflate(data, length, output, kMaxMessageBytes);
    } else {
        return false;
    }
    // Z_OK is the normal end, since Deflate flushes its stream without finishing it; Z_STREAM_END
    // comes when inflating a stream that was finished.
    if ((result != Z_OK && result != Z_STREAM_END) || output.empty()) {
        output.clear();
        return false;
    }
    return true;
}

// `maximum` must be positive, as with 0 the loop would never advance, and the two buffers must
// differ because the destination is cleared first. 2500 bytes at a maximum of 1000 become chunks
// of 1000, 1000 and 500; an empty source gives no chunks.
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

// Success shows in the count alone: when a bad chunk length ends the join, the destination may
// already hold earlier chunks.
size_t JoinChunks(const uint8_t* source, size_t length, CByteBuffer& destination,
                  int32_t maximum) {
    destination.Clear();
    size_t count = 0;
    size_t offset = 0;
    // At least one byte must follow the length word, so a stream that ends in a bare length word
    // stops here without counting it.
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
    // The codec lives for this call only, so the key need not outlast it, but the zlib set-up is
    // paid for on every message.
    CMessageCodec codec(key, keyBits, cipherFlags, compressionFlags);
    return codec.Decode(bytes, length, header, body, maxChunk);
}

void CPacketCodec::GiveBackLargeBuffers() { GiveBackAbove(stageOutput_, kKeptBufferBytes); }

bool CMessageCodec::Encode(const SocketNotifyBody& body, int32_t maxChunk) {
    BuildPlainMessage(body, plain_);
    if (!Run(plain_, CODEC_ENCODE)) return false;
    // This consumes plain_, so the finished message is now only in chunks_ and stays there until
    // the next Encode or until the buffers are given back.
    SplitChunks(plain_, chunks_, maxChunk);
    return true;
}

bool CMessageCodec::Decode(const uint8_t* bytes, size_t length, SocketNotifyHeader** header,
                           SocketNotifyBody** body, int32_t maxChunk) {
    // The work sits in a separate method so that the buffers are given back after every outcome,
    // including its early returns.
    bool decoded = DecodeRecords(bytes, length, header, body, maxChunk);
    GiveBackLargeBuffers();
    return decoded;
}

bool CMessageCodec::DecodeRecords(const uint8_t* bytes, size_t length, SocketNotifyHeader** header,
                                  SocketNotifyBody** body, int32_t maxChunk) {
    *header = nullptr;
    *body = nullptr;
    if (length < kLocalHeaderBytes) return false;
    if (JoinChunks(bytes + kLocalHeaderBytes, length - kLocalHeaderBytes, plain_, maxChunk) == 0) {
        return false;
    }
    // The prefix test has to come before the length word is read, and it keeps the subtraction in
    // the next test from wrapping.
    if (!Run(plain_, CODEC_DECODE) || plain_.Length() < kPlainPrefixBytes) return false;
    int32_t dataLength = ReadInt(plain_.Data(kMessageHeaderBytes));
    if (dataLength < 0 || plain_.Length() - kPlainPrefixBytes < size_t(dataLength)) return false;

    // The records are allocated only after the checks have passed, so the early returns have
    // nothing to free. On success the caller takes over both records.
    auto* newHeader = new SocketNotifyHeader;
    newHeader->socket = ReadInt(bytes);
    newHeader->serial = ReadWord(bytes + 4);
    newHeader->replyWanted = ReadWord(bytes + 8);
    newHeader->objectId = ReadInt(bytes + 12);
    auto* newBody = new SocketNotifyBody;
    for (int i = 0; i < 6; ++i) newBody->messageHeader[i] = ReadWord(plain_.Data(4 * size_t(i)));
    newBody->length = dataLength;
    if (dataLength > 0) {
        newBody->data = new uint8_t[size_t(dataLength)];
        std::memcpy(newBody->data, plain_.Data(kPlainPrefixBytes), size_t(dataLength));
    }
    *header = newHeader;
    *body = newBody;
    return true;
}

void CMessageCodec::GiveBackLargeBuffers() {
    CPacketCodec::GiveBackLargeBuffers();
    plain_.GiveBackAbove(kKeptBufferBytes);
    chunks_.GiveBackAbove(kKeptBufferBytes);
}

// Writes the layout that DecodeRecords reads back. A length of 0 or less adds no data, but its
// length word is still written.
void BuildPlainMessage(const SocketNotifyBody& body, CByteBuffer& plain) {
    plain.Clear();
    for (uint32_t word : body.messageHeader) plain.AppendWord(word);
    plain.AppendWord(uint32_t(body.length));
    if (body.length > 0) plain.Append(body.data, size_t(body.length));
}

} // namespace net
