// CRC-32 and MD5 against their standard vectors and the reference libraries.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "net/Crc32.h"
#include "net/Md5.h"
#include "net/PklUtil.h"

namespace {

// Seeded pseudo-random buffers go through net::CCrc32 and the net::Md5 calls, and the results are
// set against zlib and OpenSSL; a fixed seed gives the same bytes on each run. The CRC is taken in
// one call, as a running value carried between calls, and by the table path alone. MD5 needs the
// order Md5Init, Md5Update, Md5Final before the digest is read. The last test gives Compute a
// window as well, and then the result comes as a posted message, so it needs windows and a message
// loop.
std::vector<uint8_t> RandomData(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> data(size);
    for (auto& b : data) b = uint8_t(random());
    return data;
}

TEST(Crc32, CheckValueAndEmptyInput) {
    net::CCrc32 crc;
    // This one value depends on the polynomial, the bit order, the starting value and the final
    // inversion, so a mistake in one of them shows here.
    EXPECT_EQ(crc.Compute("123456789", 9), 0xCBF43926u);
    // A null pointer gives 0 whatever length is claimed; 0 is also the CRC of empty input.
    EXPECT_EQ(crc.Compute(nullptr, 10), 0u);
    EXPECT_EQ(crc.Compute("x", 0), 0u);
}

TEST(Crc32, MatchesZlibOnEveryLengthAndAlignment) {
    net::CCrc32 crc;
    auto data = RandomData(70000, 1);
    // Many lengths sit on or beside 8, 64, 128 and 1024, where block loops hand over to their
    // tails. The largest, 69990, plus offset 7 still lies inside the 70000 bytes.
    for (size_t length : {1u, 7u, 8u, 9u, 63u, 64u, 80u, 127u, 128u, 200u, 1023u, 1024u, 65536u, 69990u}) {
        for (size_t offset = 0; offset < 8; ++offset) {
            EXPECT_EQ(crc.Compute(data.data() + offset, length),
                      ::crc32(0, data.data() + offset, uInt(length)))
                << length << "@" << offset;
        }
    }
}

TEST(Crc32, RunningValueSplitsAnywhere) {
    net::CCrc32 crc;
    auto data = RandomData(1000, 2);
    for (size_t cut : {0u, 1u, 13u, 500u, 999u}) {
        // UpdateCrc takes and returns the value before the final inversion. It starts at
        // 0xFFFFFFFF and is inverted once, after the last piece; inverting between pieces would
        // spoil the result. A cut of 0 checks that an empty piece leaves the value as it was.
        uint32_t value = crc.UpdateCrc(data.data(), cut, 0xFFFFFFFFu);
        value = ~crc.UpdateCrc(data.data() + cut, data.size() - cut, value);
        EXPECT_EQ(value, ::crc32(0, data.data(), uInt(data.size())));
    }
}

// On a processor with carry-less multiplication the tables only see short
// tails; they must stand on their own for every length.
TEST(Crc32, TablePathMatchesZlib) {
    net::CCrc32 crc;
    auto data = RandomData(4096, 3);
    for (size_t length : {1u, 7u, 8u, 63u, 64u, 1000u, 4096u}) {
        EXPECT_EQ(~crc.UpdateCrcByTable(data.data(), length, 0xFFFFFFFFu), ::crc32(0, data.data(), uInt(length)))
            << length;
    }
}

TEST(Crc32, ReflectBits) {
    // Bit 0 of 8 moves to bit 7. The second case turns the CRC-32 polynomial into the form used
    // when the lowest bit goes first.
    EXPECT_EQ(net::CCrc32::ReflectBits(0x1, 8), 0x80u);
    EXPECT_EQ(net::CCrc32::ReflectBits(0x04C11DB7, 32), 0xEDB88320u);
}

std::string Md5Hex(const std::string& text) {
    net::Md5Context context;
    net::Md5Init(&context);
    net::Md5Update(&context, text.data(), text.size());
    net::Md5Final(&context);
    std::string hex;
    net::BytesToHex(context.digest, 16, hex);
    return hex;
}

TEST(Md5, TestSuiteOfTheStandard) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (auto [text, digest] : cases) EXPECT_EQ(Md5Hex(text), digest) << text;
}

TEST(Md5, PiecewiseUpdatesMatchOpenSsl) {
    auto data = RandomData(5000, 3);
    // MD5 adds one marker byte and an 8-byte length: 55 + 1 + 8 fills a 64-byte block exactly,
    // while 56 spills into a second one. 63, 64 and 65 straddle the block size itself.
    for (size_t length : {55u, 56u, 63u, 64u, 65u, 4999u}) {
        net::Md5Context context;
        net::Md5Init(&context);
        // Pieces of 37 do not divide 64, so bytes must be kept between updates: length 65 arrives
        // as 37 and then 28.
        for (size_t offset = 0; offset < length; offset += 37) {
            net::Md5Update(&context, data.data() + offset, std::min<size_t>(37, length - offset));
        }
        net::Md5Final(&context);
        uint8_t expected[16];
        unsigned size = 0;
        EVP_Digest(data.data(), length, expected, &size, EVP_md5(), nullptr);
        EXPECT_EQ(0, memcmp(context.digest, expected, 16)) << length;
    }
}

TEST(Md5, PresetStateReplacesTheStandardOne) {
    const uint32_t preset[4] = {1, 2, 3, 4};
    net::Md5Context context;
    net::Md5Init(&context, preset);
    EXPECT_EQ(context.state[0], 1u);
    EXPECT_EQ(context.state[3], 4u);
    // A preset replaces the four state words only; the count of bits still starts at zero.
    EXPECT_EQ(context.bitCount[0], 0u);
    net::Md5Update(&context, "abc", 3);
    net::Md5Final(&context);
    std::string hex;
    net::BytesToHex(context.digest, 16, hex);
    EXPECT_NE(hex, "900150983cd24fb0d6963f7d28e17f72");
}

} // namespace

#include <thread>

#include "platform/MessageLoop.h"
#include "platform/WinMessages.h"
#include "platform/WindowApi.h"

namespace {

TEST(Crc32Worker, ReportsProgressAndTheResultToTheParent) {
    platform::WNDCLASS windowClass;
    windowClass.lpfnWndProc = platform::DefWindowProc;
    windowClass.lpszClassName = "CrcWorkerTest";
    platform::RegisterClass(windowClass);
    platform::HWND parent = platform::CreateWindowEx(0, "CrcWorkerTest", "", 0, 0, 0, 0, 0, platform::HWND_MESSAGE, nullptr);
    platform::HWND progress = platform::CreateWindowEx(0, "CrcWorkerTest", "", platform::WS_CHILD, 0, 0, 0, 0, parent, nullptr);
    ASSERT_NE(progress, nullptr);
    auto data = RandomData(300000, 9);
    net::CCrc32 crc;
    // Empty input starts no worker even when a window is given: the call returns 0.
    EXPECT_EQ(crc.Compute(data.data(), 0, progress), 0u);
    uintptr_t worker = crc.Compute(data.data(), data.size(), progress);
    ASSERT_NE(worker, 0u);
    std::vector<size_t> positions;
    platform::MSG msg{};
    bool done = false;
    // At most 2000 rounds of 5 ms, about ten seconds, so a lost result fails the test instead of
    // hanging it.
    for (int i = 0; i < 2000 && !done; ++i) {
        // No window filter, because progress is meant for the child window and the result for its
        // parent.
        while (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) {
            if (msg.message == net::PBM_SETPOS) positions.push_back(msg.wParam);
            if (msg.message == net::WM_CRC_DONE) {
                done = true;
                EXPECT_EQ(msg.hwnd, parent);
                EXPECT_EQ(msg.wParam, worker);
                EXPECT_EQ(uint32_t(msg.lParam), ::crc32(0, data.data(), uInt(data.size())));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(done);
    // The steps start at bytes 0, 102400 and 204800 of 300000, which is 0, 34 and 68 percent with
    // the fraction dropped. One more 0 comes ahead of them.
    EXPECT_EQ(positions, (std::vector<size_t>{0, 0, 34, 68}));  // before each 102400-byte step
    platform::DestroyWindow(progress);
    platform::DestroyWindow(parent);
}

} // namespace
