#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Standard Base64 (RFC 4648 alphabet and padding). Encoded text never carries
// an extra end mark, so peers such as HTTP proxies accept it as it is.
class CBase64Coder {
public:
    virtual ~CBase64Coder() = default;

    // Decodes text, skipping tab, line feed, carriage return and blank. A "="
    // ends the data; input that ends after a complete group is complete too.
    // An invalid character or input ending inside a group fails with an empty
    // result.
    virtual bool DecodeText(const std::string& text, std::vector<uint8_t>& bytes) const;
    virtual bool DecodeBytes(const std::vector<uint8_t>& text, std::vector<uint8_t>& bytes) const;
    // Text with a carriage return and line feed after every 72 characters, for
    // bodies that want short lines.
    virtual bool EncodeBytes(const std::vector<uint8_t>& bytes, std::string& text) const;
    // The same characters on one line (header values).
    virtual bool EncodeBytesToArray(const std::vector<uint8_t>& bytes,
                                    std::vector<uint8_t>& text) const;

    static std::string Encode(const void* bytes, size_t length, size_t lineLength = 0);

private:
    static bool Decode(const char* text, size_t length, std::vector<uint8_t>& bytes);
};

} // namespace net
