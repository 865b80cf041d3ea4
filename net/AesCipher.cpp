/*
 * Encrypts and decrypts buffers with AES under 128, 192 or 256-bit keys, using lookup tables that
 * merge byte substitution and column mixing. CipherDispatch is the entry for one-off calls: it
 * reads the direction from the flags, expands the key into a cipher on its stack and hands the
 * buffer over. The buffer methods cut the data into blocks and run each through the block methods
 * independently, with no state carried between them. SetKey has to succeed first, since it sets
 * the round count and both key schedules. The tables are shared by all ciphers and built on first
 * use.
 */
#include "net/AesCipher.h"

#include <cstring>
#include <mutex>

namespace net {
namespace {

struct AesTables {
    uint8_t sbox[256];
    uint8_t inverseSbox[256];
    uint32_t te[4][256];  // SubBytes + MixColumns, one table per byte position
    uint32_t td[4][256];  // InvSubBytes + InvMixColumns
    uint32_t rcon[10];
};

// Doubling in GF(2^8): a bit shifted out of the top is folded back in with 0x1B, so 0x80 becomes
// 0x1B.
uint8_t Times2(uint8_t x) { return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

// Shift-and-add multiplication where adding is XOR: for b = 3 the result is a ^ Times2(a).
uint8_t Multiply(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    while (b) {
        if (b & 1) product ^= a;
        a = Times2(a);
        b >>= 1;
    }
    return product;
}

uint32_t RotateRight8(uint32_t w) { return (w >> 8) | (w << 24); }

// b0 lands in the top byte, so words are big-endian on any host and the round code picks state
// bytes by shifting.
uint32_t Pack(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return uint32_t(b0) << 24 | uint32_t(b1) << 16 | uint32_t(b2) << 8 | b3;
}

void BuildTables(AesTables& t) {
    // Powers and logarithms of the generator 3 in GF(2^8) mod 0x11B.
    uint8_t power[256], logarithm[256] = {};
    uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        power[i] = x;
        logarithm[x] = uint8_t(i);
        // x ^ 2x is 3x, so x runs 1, 3, 5, 15 and on through every nonzero byte once in 255 steps.
        x ^= Times2(x);
    }
    for (int i = 0; i < 256; ++i) {
        // The inverse of 3^n is 3^(255-n). For i = 1 the logarithm is 0, and the remainder turns
        // index 255, which is never filled, into 0. Zero has no inverse and stays 0.
        uint8_t inverse = i == 0 ? 0 : power[(255 - logarithm[i]) % 255];
        uint8_t s = inverse;
        // XORs the inverse with its four left rotations. For i = 1 that gives 0x1F, and the
        // constant below makes it 0x7C.
        for (int r = 1; r <= 4; ++r) s ^= uint8_t((inverse << r) | (inverse >> (8 - r)));
        s ^= 0x63;
        t.sbox[i] = s;
        t.inverseSbox[s] = uint8_t(i);
    }
    // Needs a pass of its own, because inverseSbox is complete only once the loop above has filled
    // every entry.
    for (int i = 0; i < 256; ++i) {
        uint8_t s = t.sbox[i];
        t.te[0][i] = Pack(Multiply(s, 2), s, s, Multiply(s, 3));
        uint8_t v = t.inverseSbox[i];
        t.td[0][i] = Pack(Multiply(v, 14), Multiply(v, 9), Multiply(v, 13), Multiply(v, 11));
        for (int k = 1; k < 4; ++k) {
            t.te[k][i] = RotateRight8(t.te[k - 1][i]);
            t.td[k][i] = RotateRight8(t.td[k - 1][i]);
        }
    }
    uint8_t r = 1;
    for (int i = 0; i < 10; ++i) {
        t.rcon[i] = uint32_t(r) << 24;
        r = Times2(r);
    }
}

// call_once lets several threads ask for the tables at once: one builds them and the others wait
// until they are complete.
const AesTables& Tables() {
    static AesTables tables;
    static std::once_flag built;
    std::call_once(built, [] { BuildTables(tables); });
    return tables;
}

uint32_t LoadWord(const uint8_t* p) { return Pack(p[0], p[1], p[2], p[3]); }

void StoreWord(uint8_t* p, uint32_t w) {
    p[0] = uint8_t(w >> 24);
    p[1] = uint8_t(w >> 16);
    p[2] = uint8_t(w >> 8);
    p[3] = uint8_t(w);
}

uint32_t SubWord(const AesTables& t, uint32_t w) {
    return Pack(t.sbox[w >> 24], t.sbox[(w >> 16) & 0xFF], t.sbox[(w >> 8) & 0xFF],
                t.sbox[w & 0xFF]);
}

} // namespace

bool CAesCipher::SetKey(const uint8_t* key, int keyBits) {
    const AesTables& t = Tables();
    int keyWords = (keyBits + 31) / 32;
    // The word count was rounded up, so the remainder test is what rejects a length such as 100
    // bits, which also gives 4 words.
    if (key == nullptr || (keyWords != 4 && keyWords != 6 && keyWords != 8) || keyBits % 32) {
        rounds_ = 0;
        return false;
    }
    rounds_ = keyWords + 6;
    // One four-word key per round plus the initial one: a 128-bit key gives 10 rounds and 44
    // words, a 256-bit key 14 rounds and 60 words.
    int total = 4 * (rounds_ + 1);
    uint32_t* w = encryptKeys_;
    for (int i = 0; i < keyWords; ++i) w[i] = LoadWord(key + 4 * i);
    for (int i = keyWords; i < total; ++i) {
        uint32_t temp = w[i - 1];
        if (i % keyWords == 0) {
            temp = SubWord(t, (temp << 8) | (temp >> 24)) ^ t.rcon[i / keyWords - 1];
        } else if (keyWords > 6 && i % keyWords == 4) {
            // Only 256-bit keys get this extra substitution, halfway through each group of eight
            // words.
            temp = SubWord(t, temp);
        }
        w[i] = w[i - keyWords] ^ temp;
    }
    // Equivalent inverse cipher: round keys in reverse order, InvMixColumns on
    // every inner round key.
    for (int round = 0; round <= rounds_; ++round) {
        for (int j = 0; j < 4; ++j) {
            uint32_t k = w[4 * (rounds_ - round) + j];
            if (round > 0 && round < rounds_) {
                // The td tables undo the S-box before mixing, so applying sbox first cancels that
                // and leaves only InvMixColumns.
                k = t.td[0][t.sbox[k >> 24]] ^ t.td[1][t.sbox[(k >> 16) & 0xFF]] ^
                    t.td[2][t.sbox[(k >> 8) & 0xFF]] ^ t.td[3][t.sbox[k & 0xFF]];
            }
            decryptKeys_[4 * round + j] = k;
        }
    }
    return true;
}

// The whole input is loaded before anything is stored, so in and out may be the same block.
void CAesCipher::EncryptBlock(const uint8_t in[16], uint8_t out[16]) const {
    const AesTables& t = Tables();
    const uint32_t* rk = encryptKeys_;
    uint32_t s0 = LoadWord(in) ^ rk[0], s1 = LoadWord(in + 4) ^ rk[1];
    uint32_t s2 = LoadWord(in + 8) ^ rk[2], s3 = LoadWord(in + 12) ^ rk[3];
    for (int round = 1; round < rounds_; ++round) {
        rk += 4;
        // Taking each byte from the next column along performs ShiftRows within the lookups.
        uint32_t t0 = t.te[0][s0 >> 24] ^ t.te[1][(s1 >> 16) & 0xFF] ^ t.te[2][(s2 >> 8) & 0xFF] ^
                      t.te[3][s3 & 0xFF] ^ rk[0];
        uint32_t t1 = t.te[0][s1 >> 24] ^ t.te[1][(s2 >> 16) & 0xFF] ^ t.te[2][(s3 >> 8) & 0xFF] ^
                      t.te[3][s0 & 0xFF] ^ rk[1];
        uint32_t t2 = t.te[0][s2 >> 24] ^ t.te[1][(s3 >> 16) & 0xFF] ^ t.te[2][(s0 >> 8) & 0xFF] ^
                      t.te[3][s1 & 0xFF] ^ rk[2];
        uint32_t t3 = t.te[0][s3 >> 24] ^ t.te[1][(s0 >> 16) & 0xFF] ^ t.te[2][(s1 >> 8) & 0xFF] ^
                      t.te[3][s2 & 0xFF] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    // The last round has no column mixing, so it uses the plain S-box instead of the te tables.
    auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return Pack(t.sbox[a >> 24], t.sbox[(b >> 16) & 0xFF], t.sbox[(c >> 8) & 0xFF],
                    t.sbox[d & 0xFF]) ^ k;
    };
    StoreWord(out, last(s0, s1, s2, s3, rk[0]));
    StoreWord(out + 4, last(s1, s2, s3, s0, rk[1]));
    StoreWord(out + 8, last(s2, s3, s0, s1, rk[2]));
    StoreWord(out + 12, last(s3, s0, s1, s2, rk[3]));
}

void CAesCipher::DecryptBlock(const uint8_t in[16], uint8_t out[16]) const {
    const AesTables& t = Tables();
    const uint32_t* rk = decryptKeys_;
    uint32_t s0 = LoadWord(in) ^ rk[0], s1 = LoadWord(in + 4) ^ rk[1];
    uint32_t s2 = LoadWord(in + 8) ^ rk[2], s3 = LoadWord(in + 12) ^ rk[3];
    for (int round = 1; round < rounds_; ++round) {
        rk += 4;
        // The columns are taken in the opposite direction to encryption, which undoes ShiftRows.
        uint32_t t0 = t.td[0][s0 >> 24] ^ t.td[1][(s3 >> 16) & 0xFF] ^ t.td[2][(s2 >> 8) & 0xFF] ^
                      t.td[3][s1 & 0xFF] ^ rk[0];
        uint32_t t1 = t.td[0][s1 >> 24] ^ t.td[1][(s0 >> 16) & 0xFF] ^ t.td[2][(s3 >> 8) & 0xFF] ^
                      t.td[3][s2 & 0xFF] ^ rk[1];
        uint32_t t2 = t.td[0][s2 >> 24] ^ t.td[1][(s1 >> 16) & 0xFF] ^ t.td[2][(s0 >> 8) & 0xFF] ^
                      t.td[3][s3 & 0xFF] ^ rk[2];
        uint32_t t3 = t.td[0][s3 >> 24] ^ t.td[1][(s2 >> 16) & 0xFF] ^ t.td[2][(s1 >> 8) & 0xFF] ^
                      t.td[3][s0 & 0xFF] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return Pack(t.inverseSbox[a >> 24], t.inverseSbox[(b >> 16) & 0xFF],
                    t.inverseSbox[(c >> 8) & 0xFF], t.inverseSbox[d & 0xFF]) ^ k;
    };
    StoreWord(out, last(s0, s3, s2, s1, rk[0]));
    StoreWord(out + 4, last(s1, s0, s3, s2, rk[1]));
    StoreWord(out + 8, last(s2, s1, s0, s3, rk[2]));
    StoreWord(out + 12, last(s3, s2, s1, s0, rk[3]));
}

void CAesCipher::EncryptBuffer(const uint8_t* input, size_t length, uint8_t* output,
                               size_t* outputLength) const {
    // A final zero-padded block is always added, even after a whole number of blocks: with 16-byte
    // blocks, 20 bytes become 32 and 16 also become 32. A null output only asks for this size.
    size_t whole = length / kBlock;
    *outputLength = kBlock * (whole + 1);
    if (output == nullptr) return;
    for (size_t i = 0; i < whole; ++i) EncryptBlock(input + i * kBlock, output + i * kBlock);
    uint8_t tail[kBlock] = {};
    if (length % kBlock) std::memcpy(tail, input + whole * kBlock, length % kBlock);
    EncryptBlock(tail, output + whole * kBlock);
}

void CAesCipher::DecryptBuffer(const uint8_t* input, size_t length, uint8_t* output,
                               size_t* outputLength) const {
    *outputLength = kBlock * (length / kBlock + 1);
    if (output == nullptr) return;
    // Only whole blocks are decrypted, and the padding zeros stay in the output.
    for (size_t i = 0; i < length / kBlock; ++i) {
        DecryptBlock(input + i * kBlock, output + i * kBlock);
    }
}

// Every false return leaves outputLength untouched. If both direction flags are set, encoding
// wins.
bool CipherDispatch(const uint8_t* key, int keyBits, const uint8_t* input, size_t length,
                    uint8_t* output, size_t* outputLength, uint32_t flags) {
    if (!(flags & CODEC_FLAG_AES)) return false;
    CAesCipher cipher;
    if (!cipher.SetKey(key, keyBits)) return false;
    if (flags & CODEC_ENCODE) {
        cipher.EncryptBuffer(input, length, output, outputLength);
    } else if (flags & CODEC_DECODE) {
        cipher.DecryptBuffer(input, length, output, outputLength);
    } else {
        return false;
    }
    return true;
}

} // namespace net
