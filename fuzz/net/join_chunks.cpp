// A reassembled chunk stream.
#include "net/PacketCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net::CByteBuffer joined;
    net::JoinChunks(data, size, joined, 4000);
    return 0;
}
