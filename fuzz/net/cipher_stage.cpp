// A received cipher frame and whatever follows it.
#include "net/PacketCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t key[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    net::CByteBuffer buffer;
    buffer.Append(data, size);
    net::CPacketCodec codec(key, 128, 0, 0);
    codec.CipherStage(buffer, net::CODEC_DECODE);
    return 0;
}
