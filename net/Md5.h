#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

// MD5 message digest; Md5Final writes the digest into the context itself.
struct Md5Context {
    uint32_t bitCount[2];  // low word first
    uint32_t state[4];
    uint8_t buffer[64];
    uint8_t digest[16];
};

// A null preset starts from the standard initial state.
void Md5Init(Md5Context* context, const uint32_t* presetState = nullptr);
void Md5Update(Md5Context* context, const void* bytes, size_t length);
void Md5Final(Md5Context* context);
// The digest of the text's bytes as 32 lowercase hexadecimal digits.
std::string Md5HexOfText(const char* text);

} // namespace net
