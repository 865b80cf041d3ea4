// The AES cipher against the standard's example vectors and OpenSSL's ECB.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <vector>

#include "net/AesCipher.h"

namespace {

// Two references judge net::CAesCipher: fixed hex vectors, and OpenSSL's ECB mode run over the
// same bytes. Single blocks are tested first, in both directions, then the buffer call with its
// zero padding, then net::CipherDispatch, which takes algorithm and direction from flags. The
// buffer and dispatch calls work in two steps: with a null output they report the room needed, and
// a second call with a buffer of that size does the work.
std::vector<uint8_t> Hex(const char* text) {
    std::vector<uint8_t> bytes;
    // Digits are taken in pairs, so an odd last digit is left out: "abc" gives the one byte 0xab.
    // text[i + 1] is looked at only after text[i] proved non-zero, which keeps the loop inside the
    // string.
    for (size_t i = 0; text[i] && text[i + 1]; i += 2) {
        bytes.push_back(uint8_t(std::stoi(std::string(text + i, 2), nullptr, 16)));
    }
    return bytes;
}

std::vector<uint8_t> OpenSslEcb(const std::vector<uint8_t>& key, const std::vector<uint8_t>& in,
                                bool encrypt) {
    // Sizes other than 16 and 24 fall through to AES-256, which reads 32 key bytes, so a shorter
    // key must not get here.
    const EVP_CIPHER* type = key.size() == 16   ? EVP_aes_128_ecb()
                             : key.size() == 24 ? EVP_aes_192_ecb()
                                                : EVP_aes_256_ecb();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, type, nullptr, key.data(), nullptr, encrypt ? 1 : 0);
    // With padding on, OpenSSL would add a block of its own to whole-block input and the lengths
    // would no longer match. With it off, the input has to be a multiple of 16.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    std::vector<uint8_t> out(in.size() + 16);
    int length = 0, tail = 0;
    EVP_CipherUpdate(ctx, out.data(), &length, in.data(), int(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + length, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(size_t(length + tail));
    return out;
}

TEST(AesCipher, StandardExampleVectors) {
    const struct {
        const char* key;
        const char* cipher;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    auto plain = Hex("00112233445566778899aabbccddeeff");
    for (const auto& c : cases) {
        auto key = Hex(c.key);
        net::CAesCipher aes;
        ASSERT_TRUE(aes.SetKey(key.data(), int(key.size() * 8)));
        // The round count follows from the key size: 16 / 4 + 6 = 10, 24 / 4 + 6 = 12, 32 / 4 + 6
        // = 14.
        EXPECT_EQ(aes.Rounds(), int(key.size() / 4 + 6));
        uint8_t out[16], back[16];
        aes.EncryptBlock(plain.data(), out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 16), Hex(c.cipher)) << c.key;
        aes.DecryptBlock(out, back);
        EXPECT_EQ(std::vector<uint8_t>(back, back + 16), plain);
    }
}

TEST(AesCipher, MatchesOpenSslOnRandomKeysAndData) {
    std::mt19937 random(7);
    for (size_t keyBytes : {16u, 24u, 32u}) {
        for (int round = 0; round < 20; ++round) {
            // One to eight whole blocks, 16 to 128 bytes, because the block calls below take
            // exactly 16 bytes at a time.
            std::vector<uint8_t> key(keyBytes), data(16 * (1 + random() % 8));
            for (auto& b : key) b = uint8_t(random());
            for (auto& b : data) b = uint8_t(random());
            net::CAesCipher aes;
            aes.SetKey(key.data(), int(keyBytes * 8));
            std::vector<uint8_t> ours(data.size()), back(data.size());
            // ECB treats each block on its own, so this loop must equal one OpenSSL call over the
            // whole buffer.
            for (size_t i = 0; i < data.size(); i += 16) aes.EncryptBlock(&data[i], &ours[i]);
            EXPECT_EQ(ours, OpenSslEcb(key, data, true));
            for (size_t i = 0; i < data.size(); i += 16) aes.DecryptBlock(&ours[i], &back[i]);
            EXPECT_EQ(back, data);
        }
    }
}

TEST(AesCipher, RefusesOddKeyLengths) {
    uint8_t key[32] = {};
    net::CAesCipher aes;
    EXPECT_FALSE(aes.SetKey(key, 64));
    EXPECT_FALSE(aes.SetKey(key, 100));
    EXPECT_FALSE(aes.SetKey(nullptr, 128));
    size_t size = 0;
    // The dispatcher has to pass the refusal on even when it is only asked for the size.
    EXPECT_FALSE(net::CipherDispatch(key, 64, key, 16, nullptr, &size,
                                     net::CODEC_FLAG_AES | net::CODEC_ENCODE));
}

TEST(AesCipher, EncryptBufferPadsWithZerosUpToOneMoreBlock) {
    auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    net::CAesCipher aes;
    aes.SetKey(key.data(), 128);
    uint8_t zeros[16] = {}, zeroBlock[16];
    aes.EncryptBlock(zeros, zeroBlock);
    std::vector<uint8_t> data(40, 0x5A);
    for (size_t length : {0u, 15u, 16u, 17u, 32u}) {
        size_t size = 0;
        aes.EncryptBuffer(data.data(), length, nullptr, &size);
        // Input that is already aligned still grows: 15 gives 16, but 16 gives 32 and 32 gives 48.
        EXPECT_EQ(size, 16 * (length / 16 + 1)) << length;
        std::vector<uint8_t> out(size);
        aes.EncryptBuffer(data.data(), length, out.data(), &size);
        std::vector<uint8_t> padded(data.begin(), data.begin() + long(length));
        padded.resize(size, 0);
        EXPECT_EQ(out, OpenSslEcb(key, padded, true)) << length;
        // For aligned input the last block is padding alone, so it must equal the encryption of
        // sixteen zeros.
        if (length % 16 == 0) {
            EXPECT_EQ(0, memcmp(&out[size - 16], zeroBlock, 16));
        }
    }
}

TEST(AesCipher, DispatchRoundTripAndFlags) {
    auto key = Hex("000102030405060708090a0b0c0d0e0f");
    std::vector<uint8_t> data = {1, 2, 3, 4, 5};
    size_t size = 0;
    const uint32_t aes = net::CODEC_FLAG_AES;
    ASSERT_TRUE(net::CipherDispatch(key.data(), 128, data.data(), 5, nullptr, &size, aes | 1));
    std::vector<uint8_t> sealed(size);
    ASSERT_TRUE(net::CipherDispatch(key.data(), 128, data.data(), 5, sealed.data(), &size, aes | 1));
    ASSERT_TRUE(net::CipherDispatch(key.data(), 128, sealed.data(), 16, nullptr, &size, aes | 2));
    EXPECT_EQ(size, 32u);  // the room asked for, one block more than the input
    std::vector<uint8_t> opened(size);
    ASSERT_TRUE(net::CipherDispatch(key.data(), 128, sealed.data(), 16, opened.data(), &size, aes | 2));
    // Decryption leaves the padding in place. Zeros do not tell where the data ended, so a caller
    // has to know the length 5 from elsewhere.
    EXPECT_EQ(std::vector<uint8_t>(opened.begin(), opened.begin() + 16),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Both halves of the flags are needed: the first call names a direction without an algorithm,
    // the second an algorithm without a direction.
    EXPECT_FALSE(net::CipherDispatch(key.data(), 128, data.data(), 5, nullptr, &size, 0x1));
    EXPECT_FALSE(net::CipherDispatch(key.data(), 128, data.data(), 5, nullptr, &size, aes));
}

} // namespace
