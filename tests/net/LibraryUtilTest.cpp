// Byte buffer, Base64, text and path helpers and the daily log.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/Base64Coder.h"
#include "net/ByteBuffer.h"
#include "net/PacketCodec.h"
#include "net/PklLog.h"
#include "net/PklUtil.h"

namespace {

// Checks the library helpers with small worked inputs: the byte buffer, Base64, field, path, hex
// and power helpers, and the log with its daily files. The helper tests stand alone and compare
// results in memory. The log tests share a fixture that points the global module folder at a
// temporary directory, so they write through the log functions and then read the day's file back.
// The log's line budget is counted per second and outlives a test, which is why some tests here
// depend on the clock or wait for it.
TEST(ByteBuffer, GrowsInKilobytesAndReadsWhatThereIs) {
    net::CByteBuffer b;
    EXPECT_EQ(b.Length(), 0u);
    b.Append("hello", 5);
    EXPECT_EQ(b.Capacity(), 1024u);
    // 1025 is one byte over the first kilobyte, so the capacity rounds up to two.
    b.Grow(1025);
    EXPECT_EQ(b.Capacity(), 2048u);
    b.Prepend("<", 1);
    char out[16] = {};
    // Ten bytes are asked for and six are there. Read also takes them out of the buffer: after
    // "abc" is appended, consuming two bytes leaves 'c' in front.
    EXPECT_EQ(b.Read(out, 10), 6u);
    EXPECT_STREQ(out, "<hello");
    b.Append("abc", 3);
    EXPECT_EQ(b.Consume(5000), 0u);  // beyond the capacity: nothing
    EXPECT_EQ(b.Consume(2), 2u);
    EXPECT_EQ(*b.Data(), 'c');
    b.Clear();
    EXPECT_EQ(b.Length(), 0u);
}

TEST(Base64, EncodesStandardText) {
    // The cases cover each remainder of the length by three: none gives no padding, one byte gives
    // "==", two give "=". The empty text must also decode successfully.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"user:secret", "dXNlcjpzZWNyZXQ="}};
    for (auto [plain, text] : cases) {
        EXPECT_EQ(net::CBase64Coder::Encode(plain, strlen(plain)), text);
        std::vector<uint8_t> decoded;
        EXPECT_TRUE(net::CBase64Coder().DecodeText(text, decoded)) << text;
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), plain);
    }
}

TEST(Base64, LineBreaksOnlyInTheTextForm) {
    std::vector<uint8_t> bytes(100, 0xAB);
    std::string text;
    std::vector<uint8_t> array;
    net::CBase64Coder coder;
    coder.EncodeBytes(bytes, text);
    coder.EncodeBytesToArray(bytes, array);
    // 72 characters carry 54 input bytes. The 100 bytes here make 136 characters, so the text form
    // must break, and the decoder must skip the break to give the bytes back.
    EXPECT_EQ(text.find("\r\n"), 72u);
    EXPECT_EQ(std::string(array.begin(), array.end()).find('\r'), std::string::npos);
    std::vector<uint8_t> back;
    EXPECT_TRUE(coder.DecodeText(text, back));
    EXPECT_EQ(back, bytes);
}

TEST(Base64, DecodeFailures) {
    std::vector<uint8_t> out;
    net::CBase64Coder coder;
    EXPECT_FALSE(coder.DecodeText("YW*j", out));
    // A bad character in the middle of a group must leave no partial bytes behind.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(coder.DecodeText("YWJjY", out));  // ends inside a group
    // A single character before the padding carries six bits, too few for one byte.
    EXPECT_FALSE(coder.DecodeText("Y===", out));
    // Spaces and line breaks are skipped even inside a group, and a stray '=' after the complete
    // group "YWJj" is accepted.
    EXPECT_TRUE(coder.DecodeText(" YW\r\nJj =", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "abc");
}

TEST(PklUtil, SplitFields) {
    std::vector<std::string> fields;
    std::string rest;
    bool hasRest = false;
    // The limit of two stops the split after "b"; the rest begins after the separator, not with
    // it.
    EXPECT_EQ(net::SplitFields("a|b|c", fields, 2, &rest, &hasRest), 2u);
    EXPECT_EQ(fields, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(hasRest);
    EXPECT_EQ(rest, "c");
    EXPECT_EQ(net::SplitFields("a|b|c", fields, 5, &rest, &hasRest), 3u);
    EXPECT_FALSE(hasRest);
    EXPECT_EQ(fields.back(), "c");
}

TEST(PklUtil, PathsHexAndPowers) {
    // The directory keeps its trailing separator, so a file name can be appended directly. Both
    // slash styles are understood.
    EXPECT_EQ(net::SplitPath("C:\\games\\qomi\\qomi.exe", net::PATH_DRIVE | net::PATH_DIRECTORY),
              "C:\\games\\qomi\\");
    EXPECT_EQ(net::SplitPath("/opt/qomi/bin.tar.gz", net::PATH_FILE_NAME | net::PATH_EXTENSION),
              "bin.tar.gz");
    // The extension starts at the last dot and includes it, which leaves "bin.tar" as the name.
    EXPECT_EQ(net::SplitPath("/opt/qomi/bin.tar.gz", net::PATH_EXTENSION), ".gz");
    std::string hex = "x";
    const uint8_t bytes[] = {0x00, 0xAB, 0x7F};
    // BytesToHex appends to the text it is given, two lowercase digits a byte, so the "x" stays in
    // front.
    net::BytesToHex(bytes, 3, hex);
    EXPECT_EQ(hex, "x00ab7f");
    // Zero has no logarithm; the helper returns 0 for it. 1023 lies between 512 and 1024, hence 9.
    EXPECT_EQ(net::Log2Floor(0), 0);
    EXPECT_EQ(net::Log2Floor(1023), 9);
    EXPECT_EQ(net::Pow2(0), 1u);
    EXPECT_EQ(net::Pow2(10), 1024u);
}

TEST(PklUtil, RandomIdOnlyForEmptyText) {
    std::string kept = "mine";
    EXPECT_FALSE(net::MakeRandomIdIfEmpty(kept));
    EXPECT_EQ(kept, "mine");
    std::string a, b;
    EXPECT_TRUE(net::MakeRandomIdIfEmpty(a));
    EXPECT_TRUE(net::MakeRandomIdIfEmpty(b));
    EXPECT_EQ(a.size(), 30u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
}

// Gives each log test an empty folder of its own, with the process id in the name to keep parallel
// runs apart. Exact file sizes and line counts rely on that.
class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("pkllog." + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        net::SetModuleFolder(folder_.string());
        net::LogInit("Game", 0xA001D);
    }
    void TearDown() override {
        // The module folder is global and outlives the fixture, so it is reset before the
        // directory goes.
        net::SetModuleFolder("");
        std::filesystem::remove_all(folder_);
    }
    // Binary mode keeps the "\r\n" endings visible to the comparisons. A file that can't be opened
    // reads as empty text.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path folder_;
};

TEST_F(LogFile, LinesAroundMidnightGoToTwoDailyFiles) {
    std::tm evening{};
    // tm counts years from 1900 and months from 0: 121 and 2 mean March 2021.
    evening.tm_year = 121, evening.tm_mon = 2, evening.tm_mday = 7;
    evening.tm_hour = 23, evening.tm_min = 59, evening.tm_sec = 59;
    std::tm morning{};
    morning.tm_year = 121, morning.tm_mon = 2, morning.tm_mday = 8;
    net::LogWriteLine("late", &evening);
    net::LogWriteLine("early", &morning);
    EXPECT_EQ(Read((folder_ / "Game20210307.log").string()), "2021/03/07  23:59:59  late\r\n");
    EXPECT_EQ(Read((folder_ / "Game20210308.log").string()), "2021/03/08  00:00:00  early\r\n");
}

// The socket library's log keeps to the budget of the day's file: one message fifty lines a second,
// all together a hundred, each with one line that says more were left out.
TEST_F(LogFile, AFloodKeepsToTheFilesBudgetOfLines) {
    std::tm when{};
    when.tm_year = 121, when.tm_mon = 2, when.tm_mday = 9, when.tm_hour = 10;
    for (int i = 0; i < 60; ++i) net::LogWriteLine("refused", &when);
    for (int i = 0; i < 80; ++i) net::LogWriteLine("refused " + std::to_string(i), &when);
    std::istringstream file(Read((folder_ / "Game20210309.log").string()));
    std::vector<std::string> texts;
    // The stamp "2021/03/09  10:00:00  " takes 22 characters. getline drops the '\n', and the
    // count of size minus 23 also drops the '\r'.
    for (std::string line; std::getline(file, line);) texts.push_back(line.substr(22, line.size() - 23));
    ASSERT_EQ(texts.size(), 101u);
    EXPECT_EQ(texts[49], "refused");
    EXPECT_EQ(texts[50], "more lines like \"refused\" are left out of the log this second");
    EXPECT_EQ(texts[51], "refused 0");
    EXPECT_EQ(texts[99], "refused 48");
    EXPECT_EQ(texts[100], "more lines are left out of the log this second");
}

// Why a connection ended is written whatever the lines of the second before it: two messages
// sixty times each spend the second's hundred lines, so that a plain line after them is left out,
// and the line written past the rate is not. A second that turns in between starts the budget
// afresh: the flood is written again then.
TEST_F(LogFile, ALineWrittenPastTheRateComesAfterAFlood) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t started = std::time(nullptr);
        for (int i = 0; i < 60; ++i) {
            net::LogPrintf("refused %d", i);
            net::LogPrintf("dropped %d", i);
        }
        net::LogPrintf("plain line %d", attempt);
        // The attempt number is in the text because the file keeps the lines of earlier attempts,
        // which must not satisfy or spoil this one's searches.
        net::LogPrintfPastRate("%s; connection dropped", ("bound " + std::to_string(attempt)).c_str());
        std::tm now;
        localtime_r(&started, &now);
        // The result counts only if everything was written within one second; otherwise the budget
        // was renewed midway and the attempt is repeated.
        if (std::time(nullptr) != started) continue;
        const std::string log = Read(net::LogFilePath(now));
        EXPECT_EQ(log.find("plain line " + std::to_string(attempt)), std::string::npos);
        EXPECT_NE(log.find("bound " + std::to_string(attempt) + "; connection dropped\r\n"), std::string::npos);
        // The log's budget outlives the test: the next test's lines get a second of their own.
        while (std::time(nullptr) == started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
    }
    FAIL() << "every attempt crossed into the next second";
}

TEST_F(LogFile, OversizedChunkIsLogged) {
    // The length is little-endian: 0xA1, 0x0F reads as 0x0FA1, which is 4001, one over the limit
    // of 4000 passed below. The chunk is refused on its stated length, though only six bytes are
    // present.
    const uint8_t stream[] = {0xA1, 0x0F, 0, 0, 1, 2};  // a chunk of 4001 bytes
    net::CByteBuffer joined;
    EXPECT_EQ(net::JoinChunks(stream, sizeof stream, joined, 4000), 0u);
    std::time_t t = std::time(nullptr);
    std::tm now;
    localtime_r(&t, &now);
    EXPECT_NE(Read(net::LogFilePath(now)).find("packet length error! len = 4001\r\n"), std::string::npos);
}

TEST_F(LogFile, LongMessagesAreCut) {
    net::LogPrintf("%s", std::string(5000, 'x').c_str());
    std::time_t t = std::time(nullptr);
    std::tm now;
    localtime_r(&t, &now);
    std::string text = Read(net::LogFilePath(now));
    ASSERT_GT(text.size(), 22u);
    // 22 characters of stamp, the text cut to 3999, and two for the line ending. The sum holds
    // only while this is the file's single line.
    EXPECT_EQ(text.size(), 22 + 3999 + 2u);
}

} // namespace
