#pragma once
#include <cstddef>
#include <cstdint>

namespace net {

// Stage flags shared by the codec and the cipher dispatcher; a dispatcher gets
// them with the direction bit added.
constexpr uint32_t CODEC_FLAG_AES = 0x100;
constexpr uint32_t CODEC_FLAG_ZLIB = 0x400;
constexpr uint32_t CODEC_ENCODE = 1;
constexpr uint32_t CODEC_DECODE = 2;

// AES (128-bit blocks; 128-, 192- or 256-bit keys) with its tables computed
// from the field arithmetic the first time a key is set.
class CAesCipher {
public:
    static constexpr size_t kBlock = 16;

    virtual ~CAesCipher() = default;
    // Builds both key schedules. False for a key length other than 128, 192 or
    // 256 bits (the cipher then refuses to work).
    virtual bool SetKey(const uint8_t* key, int keyBits);
    virtual void EncryptBlock(const uint8_t in[16], uint8_t out[16]) const;
    virtual void DecryptBlock(const uint8_t in[16], uint8_t out[16]) const;

    // Output room: 16 * (length / 16 + 1). With an output, enciphers the whole
    // blocks and then the rest filled up with zero bytes to one more block.
    void EncryptBuffer(const uint8_t* input, size_t length, uint8_t* output,
                       size_t* outputLength) const;
    // Reports the same room; with an output, deciphers the input's whole blocks.
    void DecryptBuffer(const uint8_t* input, size_t length, uint8_t* output,
                       size_t* outputLength) const;

    int Rounds() const { return rounds_; }

private:
    int rounds_ = 0;
    uint32_t encryptKeys_[60] = {};
    uint32_t decryptKeys_[60] = {};
};

// One call that enciphers (flags | CODEC_ENCODE) or deciphers (flags |
// CODEC_DECODE) a buffer in ECB mode with zero padding; refuses flags without
// CODEC_FLAG_AES or a direction. Called with a null output to learn the size.
bool CipherDispatch(const uint8_t* key, int keyBits, const uint8_t* input, size_t length,
                    uint8_t* output, size_t* outputLength, uint32_t flags);

} // namespace net
