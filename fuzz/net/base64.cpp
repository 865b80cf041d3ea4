// Base64 decoding, and encoding what decoded.
#include <string>

#include "net/Base64Coder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes;
    net::CBase64Coder coder;
    // Only bytes from a successful decode are encoded again; the resulting text is not compared
    // with the input.
    if (coder.DecodeText(std::string(reinterpret_cast<const char*>(data), size), bytes)) {
        std::string text;
        coder.EncodeBytes(bytes, text);
    }
    return 0;
}
