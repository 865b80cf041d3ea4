// Bytes from the peer, cut into reads at arbitrary places, through the packet
// cutter, the CRC test, reassembly and reply matching.
#include <cstddef>
#include <cstdint>

#include <algorithm>

#include "net/PklLog.h"
#include "net/AesCipher.h"
#include "net/PklSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (net::LogInit(nullptr, net::LOG_FLAG_CRLF), true);  // no log files
    (void)quiet;
    if (size < 2) return 0;
    static const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    net::CPklSocket socket(key, 128, net::CODEC_FLAG_AES, 0, true, 4000);  // no owner: nothing is posted
    socket.AddConnection("", 0);
    socket.ExpectReply(data[0] % 4);
    size_t step = size_t(data[1]) * 16 + 1;
    for (size_t offset = 2; offset < size; offset += step) {
        socket.ProcessIncoming(data + offset, std::min(step, size - offset));
    }
    return 0;
}
