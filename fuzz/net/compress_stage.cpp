// A received compression frame: the inflate pump with its output bound.
#include "net/PacketCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net::CByteBuffer buffer;
    buffer.Append(data, size);
    net::CPacketCodec codec(nullptr, 0, 0, 0);
    codec.CompressStage(buffer, net::CODEC_DECODE);
    return 0;
}
