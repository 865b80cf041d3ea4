#include "platform/IniFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("ini_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "settings.ini").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void Write(const std::string& text) {
        std::ofstream(path_, std::ios::binary) << text;
    }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(IniFileTest, ReadsWithProfileSemantics) {
    Write("; comment\r\n[GAMESET]\r\n  Volume = 80 \r\nName=\"  quoted  \"\r\n"
          "Other='x'\r\nVolume=99\r\n[proxy]\nHost=example\n");
    platform::IniFile ini(path_);
    EXPECT_EQ(ini.GetInt("gameset", "VOLUME", 5), 80);          // case-insensitive, first wins
    EXPECT_EQ(ini.GetString("GAMESET", "Name"), "  quoted  ");  // quotes removed, inside kept
    EXPECT_EQ(ini.GetString("GAMESET", "Other"), "x");
    EXPECT_EQ(ini.GetString("PROXY", "host"), "example");       // LF-only lines too
    EXPECT_EQ(ini.GetString("PROXY", "Missing", "dflt  "), "dflt");
    EXPECT_EQ(ini.GetInt("NOSECTION", "Volume", -3), -3);
    EXPECT_EQ(ini.GetKeys("GAMESET"), (std::vector<std::string>{"Volume", "Name", "Other", "Volume"}));
}

TEST_F(IniFileTest, MissingFileAnswersDefaults) {
    platform::IniFile ini((dir_ / "none.ini").string());
    EXPECT_EQ(ini.GetInt("A", "b", 7), 7);
    EXPECT_EQ(ini.GetString("A", "b", "d"), "d");
    EXPECT_TRUE(ini.GetKeys("A").empty());
}

TEST(IniFileParseInt, LeadingNumberLikeTheProfileFunctions) {
    struct Case { const char* text; int value; } cases[] = {
        {"42", 42}, {" -17 ", -17}, {"+8", 8}, {"12abc", 12}, {"abc", 0}, {"", 0},
        {"4294967295", -1}, {"99999999999999999999", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::IniFile::ParseInt(c.text), c.value) << c.text;
}

TEST_F(IniFileTest, GbkTrailBytesAreNotCaseFolded) {
    // "\x81\x41" and "\x81\x61" are two different GBK characters whose second
    // bytes are ASCII 'A' and 'a'.
    Write("[S]\n\x81\x41=upper\n\x81\x61=lower\n");
    platform::IniFile ini(path_);
    EXPECT_EQ(ini.GetString("S", "\x81\x61"), "lower");
    EXPECT_EQ(ini.GetString("s", "\x81\x41"), "upper");
}

TEST_F(IniFileTest, WritesKeepOtherLines) {
    Write("; top\n[A]\nx=1\n\n[B]\ny=2\n");
    platform::IniFile ini(path_);
    EXPECT_TRUE(ini.WriteInt("a", "X", 5));       // replaced in place, name as written
    EXPECT_TRUE(ini.WriteString("A", "z", "new")); // appended at the end of the section
    EXPECT_TRUE(ini.WriteString("C", "w", "3"));   // new section at the end
    EXPECT_TRUE(ini.DeleteKey("B", "y"));
    EXPECT_TRUE(ini.DeleteKey("B", "none"));
    EXPECT_EQ(Read(), "; top\r\n[A]\r\nX=5\r\nz=new\r\n\r\n[B]\r\n[C]\r\nw=3\r\n");
}

TEST_F(IniFileTest, WriteCreatesTheFile) {
    platform::IniFile ini(path_);
    EXPECT_TRUE(ini.WriteString("FIXDEPOSIT", "bAutoFix", "1"));
    EXPECT_EQ(ini.GetInt("FIXDEPOSIT", "bAutoFix", 0), 1);
    platform::IniFile unwritable((dir_ / "no" / "such" / "dir.ini").string());
    EXPECT_FALSE(unwritable.WriteString("A", "b", "c"));
}

// Gives the file a modification time `secondsAgo` before a fixed moment.
void SetModifiedAgo(const std::string& path, int secondsAgo) {
    static const time_t base = time(nullptr);
    timespec times[2] = {{base - secondsAgo, 0}, {base - secondsAgo, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(IniFileTest, ReadsOnceUntilTheFileChanges) {
    Write("[A]\nk=1\n");
    SetModifiedAgo(path_, 10);
    platform::IniFile ini(path_);
    EXPECT_EQ(ini.GetInt("A", "k", 0), 1);
    // Rewritten in place with the same size and time: nothing tells it apart,
    // so the lines read before still answer.
    Write("[A]\nk=2\n");
    SetModifiedAgo(path_, 10);
    EXPECT_EQ(ini.GetInt("A", "k", 0), 1);
    SetModifiedAgo(path_, 9);
    EXPECT_EQ(ini.GetInt("A", "k", 0), 2);
    // A file just written is read at every call until it is older than the
    // file times' resolution: a second change in the same tick is still seen.
    Write("[A]\nk=3\n");
    EXPECT_EQ(ini.GetInt("A", "k", 0), 3);
    Write("[A]\nk=4\n");
    EXPECT_EQ(ini.GetInt("A", "k", 0), 4);
    // Another object's write, and this object's own, are seen at once.
    EXPECT_TRUE(platform::IniFile(path_).WriteInt("A", "k", 5));
    EXPECT_EQ(ini.GetInt("A", "k", 0), 5);
    EXPECT_TRUE(ini.WriteInt("A", "k", 6));
    EXPECT_EQ(ini.GetInt("A", "k", 0), 6);
    std::filesystem::remove(path_);
    EXPECT_EQ(ini.GetInt("A", "k", 0), 0);
}

TEST_F(IniFileTest, RefusesAFileAboveTheSizeBound) {
    std::string text = "[A]\nk=1\n";
    text.resize(platform::IniFile::kMaxFileBytes + 1, ';');
    Write(text);
    platform::IniFile ini(path_);
    EXPECT_EQ(ini.GetInt("A", "k", 7), 7);
    EXPECT_TRUE(ini.GetKeys("A").empty());
    EXPECT_FALSE(ini.WriteInt("A", "k", 2));
    EXPECT_EQ(Read(), text) << "a refused file is never rewritten";
    text.resize(platform::IniFile::kMaxFileBytes);
    Write(text);
    EXPECT_EQ(ini.GetInt("A", "k", 7), 1);
}

}  // namespace
