// A whole reassembled message: local header, chunks, both stages, plain message.
#include "net/PklLog.h"
#include "net/PacketCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (net::LogInit(nullptr, net::LOG_FLAG_CRLF), true);  // no log files
    (void)quiet;
    static const uint8_t key[16] = {};
    net::SocketNotifyHeader* header;
    net::SocketNotifyBody* body;
    if (net::DecodeMessage(data, size, &header, &body, key, 128, 0, 0, 4000)) {
        net::FreeNotifyRecords(header, body);
    }
    return 0;
}
