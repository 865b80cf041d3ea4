#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <zlib.h>

#include "net/AesCipher.h"
#include "net/ByteBuffer.h"
#include "net/WireFormat.h"

namespace net {

// zlib's two streams for the messages of one connection, set up on first use
// and reset (not made anew) for every message: a fresh deflate state is a few
// hundred kilobytes to allocate and fault in, more than the work on a small
// message. Each message is still a stream of its own, sync-flushed and never
// finished, in fixed pieces (32768 in / 4096 out when deflating, 4096 in /
// 32768 out when inflating).
class CZlibStreams {
public:
    CZlibStreams() = default;
    ~CZlibStreams();
    CZlibStreams(const CZlibStreams&) = delete;
    CZlibStreams& operator=(const CZlibStreams&) = delete;

    // Each appends to `output` and answers zlib's last result; Inflate answers
    // Z_MEM_ERROR when the output would pass `limit`.
    int Deflate(const uint8_t* data, size_t length, std::vector<uint8_t>& output);
    int Inflate(const uint8_t* data, size_t length, std::vector<uint8_t>& output, size_t limit);

private:
    // Feeds `data` to the stream `inPiece` bytes at a time and appends what
    // `step` (deflate or inflate) gives, `outPiece` bytes at a time, to
    // `output`: Z_MEM_ERROR where that would pass `limit`, Z_DATA_ERROR where
    // data follows the end of the stream.
    int Pump(z_stream& stream, int (*step)(z_streamp, int), const uint8_t* data, size_t length, size_t inPiece,
             size_t outPiece, std::vector<uint8_t>& output, size_t limit);

    z_stream deflater_{};
    z_stream inflater_{};
    bool deflaterReady_ = false;
    bool inflaterReady_ = false;
    std::vector<uint8_t> piece_;  // the output piece, kept with the streams
};

// The two codec stages of a message, each prefixing its output with a 20-byte
// stage frame {flags, input length, 0, 0, payload length}: compression (zlib,
// sync-flushed and never finished), then the cipher (AES in ECB mode with zero
// padding). A receiver decodes each frame by the flags written in it. Every
// stage works in place on the buffer. A connection keeps one codec for each
// direction: its zlib streams and stage buffer serve message after message.
class CPacketCodec {
public:
    CPacketCodec(const uint8_t* key, int keyBits, uint32_t cipherFlags, uint32_t compressionFlags);
    virtual ~CPacketCodec() = default;

    // CODEC_ENCODE: compression then cipher; CODEC_DECODE: the reverse.
    virtual bool Run(CByteBuffer& buffer, uint32_t direction);
    virtual bool SetParams(const uint8_t* key, int keyBits, uint32_t cipherFlags,
                           uint32_t compressionFlags);
    virtual bool CompressStage(CByteBuffer& buffer, uint32_t direction);
    virtual bool CipherStage(CByteBuffer& buffer, uint32_t direction);

    // Gives back the buffers that grew past kKeptBufferBytes.
    virtual void GiveBackLargeBuffers();
    // The bytes the codec holds for the next message (not the zlib states).
    size_t KeptBytes() const { return stageOutput_.capacity(); }

private:
    const uint8_t* key_;
    int keyBits_;
    uint32_t cipherFlags_;
    uint32_t compressionFlags_;
    CZlibStreams streams_;
    std::vector<uint8_t> stageOutput_;
};

// The codec of one direction of a connection with the message buffers it
// keeps between messages. Buffers that grew past kKeptBufferBytes for a large
// message are given back: by Decode itself, by the sender once the chunks are
// sent.
class CMessageCodec : public CPacketCodec {
public:
    using CPacketCodec::CPacketCodec;

    // The plain message of the body through the stages, cut into the chunk
    // stream of Chunks(); false when the cipher stage fails.
    bool Encode(const SocketNotifyBody& body, int32_t maxChunk);
    const CByteBuffer& Chunks() const { return chunks_; }
    // Decodes a reassembled message (24-byte local header, then the chunk
    // stream) into new notification records; on failure both stay null.
    bool Decode(const uint8_t* bytes, size_t length, SocketNotifyHeader** header,
                SocketNotifyBody** body, int32_t maxChunk);

    void GiveBackLargeBuffers() override;
    size_t KeptBytes() const { return CPacketCodec::KeptBytes() + plain_.Capacity() + chunks_.Capacity(); }

private:
    bool DecodeRecords(const uint8_t* bytes, size_t length, SocketNotifyHeader** header,
                       SocketNotifyBody** body, int32_t maxChunk);

    CByteBuffer plain_;
    CByteBuffer chunks_;
};

// Compresses (flags | CODEC_ENCODE) or inflates (flags | CODEC_DECODE) with the
// given streams, or with streams of its own; refuses flags without
// CODEC_FLAG_ZLIB or a direction. Succeeds only with a non-empty result;
// inflation stops with failure past kMaxMessageBytes of output.
bool CompressDispatch(const uint8_t* data, size_t length, std::vector<uint8_t>& output,
                      uint32_t flags, CZlibStreams& streams);
bool CompressDispatch(const uint8_t* data, size_t length, std::vector<uint8_t>& output,
                      uint32_t flags);

// Cuts the source into [int32 length][bytes] chunks of at most `maximum` bytes
// (the source is consumed); returns the chunk count.
size_t SplitChunks(CByteBuffer& source, CByteBuffer& destination, int32_t maximum);
// Joins a chunk stream; 0 when a chunk length is negative, above `maximum` or
// beyond the bytes present.
size_t JoinChunks(const uint8_t* source, size_t length, CByteBuffer& destination,
                  int32_t maximum);

// CMessageCodec::Decode with a codec made for this one message.
bool DecodeMessage(const uint8_t* bytes, size_t length, SocketNotifyHeader** header,
                   SocketNotifyBody** body, const uint8_t* key, int keyBits,
                   uint32_t cipherFlags, uint32_t compressionFlags, int32_t maxChunk);

// Builds the plain message of a body: MessageHeader, length, data.
void BuildPlainMessage(const SocketNotifyBody& body, CByteBuffer& plain);

} // namespace net
