// The hall-data cipher and the sign queries, checked against OpenSSL's AES.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>

#include "net/HallDataCipher.h"
#include "net/HallSignQueries.h"
#include "platform/IniFile.h"
#include "platform/LittleEndian.h"

namespace {

// The same sixteen bytes are written as hex digits in the ini test below, so the two must change
// together.
const net::HallKey kKey = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                           0x98, 0xa9, 0xba, 0xcb, 0xdc, 0xed, 0xfe, 0x0f};

// AES-128-ECB of whole blocks by OpenSSL.
std::vector<uint8_t> ReferenceEcb(const std::vector<uint8_t>& input, bool encrypt) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(context, EVP_aes_128_ecb(), nullptr, kKey.data(), nullptr, encrypt ? 1 : 0);
    // With padding off, whole blocks give an output of exactly the input's size; padding would add
    // a block when enciphering. The input must therefore be a multiple of 16 bytes.
    EVP_CIPHER_CTX_set_padding(context, 0);
    // One block of spare room, since OpenSSL may write up to a block more than it is given; the
    // true length is cut back at the end.
    std::vector<uint8_t> output(input.size() + 16);
    int written = 0, last = 0;
    EVP_CipherUpdate(context, output.data(), &written, input.data(), int(input.size()));
    EVP_CipherFinal_ex(context, output.data() + written, &last);
    EVP_CIPHER_CTX_free(context);
    output.resize(size_t(written + last));
    return output;
}

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    // Gives 3, 10, 17 and so on, wrapping at 256. Neighbouring blocks differ, so one that is lost
    // or swapped shows up.
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + 3);
    return bytes;
}

TEST(HallDataCipher, RecordsOfWholeBlocksKeepTheirSizeAndMatchTheReference) {
    for (size_t size : {16u, 160u, 544u}) {
        const std::vector<uint8_t> record = Pattern(size);
        EXPECT_EQ(net::EncryptHallData(kKey, record), ReferenceEcb(record, true)) << size;
    }
}

TEST(HallDataCipher, OtherRecordsAreZeroPaddedToTheNextBlock) {
    const std::vector<uint8_t> record = Pattern(980);
    std::vector<uint8_t> padded = record;
    // 980 is 61 blocks and 4 bytes, so twelve zeros fill the last block up to 992.
    padded.resize(992, 0);
    EXPECT_EQ(net::EncryptHallData(kKey, record), ReferenceEcb(padded, true));
}

TEST(HallDataCipher, DecipheringGivesTheRecordsSizeWithThePartialTailAsZeros) {
    const std::vector<uint8_t> plain = Pattern(32);
    std::vector<uint8_t> received = ReferenceEcb(plain, true);
    // 20 bytes are one whole block and 4 bytes of the next. The first 16 can be deciphered; the
    // other 4 cannot, and come out as zeros.
    received.resize(20);  // a record cut inside its second block
    const std::vector<uint8_t> deciphered = net::DecryptHallData(kKey, received);
    ASSERT_EQ(deciphered.size(), 20u);
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 16, deciphered.begin()));
    EXPECT_EQ(std::vector<uint8_t>(deciphered.begin() + 16, deciphered.end()), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(net::DecryptHallData(kKey, ReferenceEcb(plain, true)), plain);
}

TEST(HallDataCipher, TheKeyComesFromTheProgramIniElseTheDefault) {
    // The process id in the name keeps test runs at the same time from sharing a file.
    const std::string path = std::filesystem::temp_directory_path() / ("hall-key-" + std::to_string(getpid()) + ".ini");
    const auto keyIn = [&](const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the next line reads it. Each call replaces the whole file.
        std::ofstream(path) << text;
        return net::ReadHallKey(platform::IniFile(path));
    };
    const net::HallKey standard = keyIn("");
    EXPECT_EQ(standard[0], 0x5a);
    EXPECT_EQ(standard[15], 0x8e);
    EXPECT_EQ(keyIn("[HALL]\r\nKey=102132435465768798a9bacbdcedfe0f\r\n"), kKey);
    // Seventeen digits, not 32: a key of the wrong length is dropped whole and the default is
    // used.
    EXPECT_EQ(keyIn("[HALL]\r\nKey=10213243546576879\r\n"), standard);
    std::filesystem::remove(path);
}

// The user id is in bytes 0 to 3, the text from byte 8 and the reference in bytes 268 to 271. The
// size must be at least 272 and a multiple of 16, because the reference cipher does not pad.
std::vector<uint8_t> SignReply(int32_t userId, const std::string& text, uint32_t reference, size_t size = 272) {
    std::vector<uint8_t> record(size, 0);
    platform::WriteLe32(record.data(), uint32_t(userId));
    std::copy(text.begin(), text.end(), record.begin() + 8);
    platform::WriteLe32(record.data() + 268, reference);
    return ReferenceEcb(record, true);
}

TEST(HallSignQueries, AnAnswerToAPendingQueryOfTheUserGivesItsTextAndSignals) {
    net::CHallSignQueries queries(kKey);
    const uint32_t reference = queries.Add(777);
    EXPECT_FALSE(queries.IsSignalled(reference));
    EXPECT_TRUE(queries.OnSignReply(SignReply(777, "s1gn", reference)));
    EXPECT_TRUE(queries.IsSignalled(reference));
    EXPECT_EQ(queries.Close(reference), "s1gn");
}

TEST(HallSignQueries, AnotherUsersAnswerSignalsWithoutText) {
    net::CHallSignQueries queries(kKey);
    const uint32_t reference = queries.Add(777);
    // The reply counts as taken although the user differs: it wakes whoever waits, and only its
    // text is left out.
    EXPECT_TRUE(queries.OnSignReply(SignReply(778, "s1gn", reference)));
    EXPECT_TRUE(queries.IsSignalled(reference));
    EXPECT_EQ(queries.Close(reference), "");
}

TEST(HallSignQueries, ShortRecordsAndUnknownReferencesAreDropped) {
    net::CHallSignQueries queries(kKey);
    const uint32_t reference = queries.Add(777);
    EXPECT_FALSE(queries.OnSignReply(SignReply(777, "x", reference + 1)));
    // Built at 288 and cut to 256 bytes, both whole blocks, so it is refused for being too short:
    // the reference at byte 268 is no longer there.
    std::vector<uint8_t> shortRecord = SignReply(777, "x", reference, 288);
    shortRecord.resize(256);
    EXPECT_FALSE(queries.OnSignReply(shortRecord));
    EXPECT_FALSE(queries.IsSignalled(reference));
}

TEST(HallSignQueries, ALateAnswerOnlyStoresItsTextAndTheSignIsCutAt255Characters) {
    net::CHallSignQueries queries(kKey);
    const uint32_t reference = queries.Add(777);
    EXPECT_EQ(queries.Close(reference), "");
    // 256 letters fill bytes 8 to 263 and stop short of the reference. The query has been closed,
    // yet the reply is accepted and its text, cut to 255, waits for the second Close; only the
    // signal is missing.
    EXPECT_TRUE(queries.OnSignReply(SignReply(777, std::string(256, 'a'), reference)));
    EXPECT_FALSE(queries.IsSignalled(reference));
    EXPECT_EQ(queries.Close(reference), std::string(255, 'a'));
}

}  // namespace
