// Proxy replies of every kind, delivered in pieces of the size asked for.
#include <algorithm>

#include "net/ProxySocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    net::CProxySocket proxy;
    proxy.resolve = [](const std::string&, uint32_t*) { return false; };
    // Types run from 1 to 4 and the top bit selects credentials: 0x82 is 130, so 1 + 130 % 4 gives
    // type 3 with a user name and password.
    int type = 1 + data[0] % 4;
    if (data[0] & 0x80) {
        proxy.SetProxyAuth(type, "127.0.0.1", 1080, "user", "password");
    } else {
        proxy.SetProxy(type, "127.0.0.1", 1080);
    }
    proxy.SetTarget("game.example", 21475);
    proxy.FirstRequest();
    std::vector<uint8_t> send;
    for (size_t offset = 1; offset < size;) {
        // Capping at the remaining bytes keeps the read inside the input; a want of zero would
        // never advance offset.
        size_t want = std::min(proxy.BytesWanted(), size - offset);
        if (want == 0) break;
        if (proxy.OnReceive(data + offset, want, send) != net::CProxySocket::Progress::NeedMore) break;
        offset += want;
    }
    return 0;
}
