#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/AesCipher.h"
#include "net/ByteBuffer.h"
#include "net/WireFormat.h"

namespace net {

// The two codec stages of a message, each prefixing its output with a 20-byte
// stage frame {flags, input length, 0, 0, payload length}: compression (zlib,
// sync-flushed and never finished), then the cipher (AES in ECB mode with zero
// padding). A receiver decodes each frame by the flags written in it. One
// object serves one message; every stage works in place on the buffer.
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

private:
    const uint8_t* key_;
    int keyBits_;
    uint32_t cipherFlags_;
    uint32_t compressionFlags_;
};

// Compresses (flags | CODEC_ENCODE) or inflates (flags | CODEC_DECODE); refuses
// flags without CODEC_FLAG_ZLIB or a direction. Succeeds only with a non-empty
// result; inflation stops with failure past kMaxMessageBytes of output.
bool CompressDispatch(const uint8_t* data, size_t length, std::vector<uint8_t>& output,
                      uint32_t flags);
// zlib streams with Z_SYNC_FLUSH in fixed pieces (32768 in / 4096 out when
// deflating, 4096 in / 32768 out when inflating). Each answers zlib's last
// result; InflatePump answers Z_BUF_ERROR when the output would pass `limit`.
int DeflatePump(const uint8_t* data, size_t length, std::vector<uint8_t>& output);
int InflatePump(const uint8_t* data, size_t length, std::vector<uint8_t>& output, size_t limit);

// Cuts the source into [int32 length][bytes] chunks of at most `maximum` bytes
// (the source is consumed); returns the chunk count.
size_t SplitChunks(CByteBuffer& source, CByteBuffer& destination, int32_t maximum);
// Joins a chunk stream; 0 when a chunk length is negative, above `maximum` or
// beyond the bytes present.
size_t JoinChunks(const uint8_t* source, size_t length, CByteBuffer& destination,
                  int32_t maximum);

// Decodes a reassembled message (24-byte local header, then the chunk stream)
// into new notification records; on failure both stay null.
bool DecodeMessage(const uint8_t* bytes, size_t length, SocketNotifyHeader** header,
                   SocketNotifyBody** body, const uint8_t* key, int keyBits,
                   uint32_t cipherFlags, uint32_t compressionFlags, int32_t maxChunk);

// Builds the plain message of a body: MessageHeader, length, data.
void BuildPlainMessage(const SocketNotifyBody& body, CByteBuffer& plain);

} // namespace net
