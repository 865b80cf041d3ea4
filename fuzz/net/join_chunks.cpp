// A reassembled chunk stream.
#include "net/PklLog.h"
#include "net/PacketCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (net::LogInit(nullptr, net::LOG_FLAG_CRLF), true);  // no log files
    (void)quiet;
    net::CByteBuffer joined;
    net::JoinChunks(data, size, joined, 4000);
    return 0;
}
