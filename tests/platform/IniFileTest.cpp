#include "platform/IniFile.h"

#include "platform/CheckedFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>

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

// The time `nanosecondsAgo` before now, with a fraction of a second.
timespec FineTimeAgo(int64_t nanosecondsAgo) {
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t at = int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec - nanosecondsAgo;
    return {at / 1'000'000'000, at % 1'000'000'000 != 0 ? at % 1'000'000'000 : 1};
}

void SetModifiedAt(const std::string& path, timespec at) {
    const timespec times[2] = {at, at};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(IniFileTest, ATimeWithFractionsSettlesWithinATick) {
    Write("[A]\nk=1\n");
    // A few ticks old: a change now would get another time.
    const timespec fine = FineTimeAgo(300'000'000);
    SetModifiedAt(path_, fine);
    platform::IniFile ini(path_);
    EXPECT_EQ(ini.GetInt("A", "k", 0), 1);
    Write("[A]\nk=2\n");
    SetModifiedAt(path_, fine);
    EXPECT_EQ(ini.GetInt("A", "k", 0), 1) << "the lines of a settled file were read again";
    // Just written, it is read at every call; so is a file whose time in
    // whole seconds is less than one old: it may be a whole second's time
    // cut short.
    const timespec now = FineTimeAgo(0);
    int value = 2;
    for (const timespec& written : {now, timespec{now.tv_sec, 0}}) {
        for (int change = 0; change < 2; ++change) {
            ++value;
            Write("[A]\nk=" + std::to_string(value) + "\n");
            SetModifiedAt(path_, written);
            EXPECT_EQ(ini.GetInt("A", "k", 0), value) << "an unsettled file's lines were kept";
        }
    }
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

// Whatever stands where a settings file belongs, reading it never waits and
// never takes more than the bound; what is refused reads as missing and is
// never written over.
TEST_F(IniFileTest, RefusesWhatIsNotASmallRegularFile) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* fault;
    };
    const Case cases[] = {
        {"pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "is not a regular file"},
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }, "is not a regular file"},
        {"huge", [](const std::string& path) {
             std::ofstream(path) << "[A]\nk=1\n";
             std::filesystem::resize_file(path, 300u << 20);
         }, "is larger than 1048576 bytes"},
        {"unreadable", [](const std::string& path) {
             std::ofstream(path) << "[A]\nk=1\n";
             std::filesystem::permissions(path, std::filesystem::perms::none);
         }, "cannot be read: Permission denied"},
    };
    for (const Case& odd : cases) {
        SCOPED_TRACE(odd.name);
        const std::string path = (dir_ / odd.name).string();
        odd.make(path);
        if (std::string(odd.name) == "unreadable" && geteuid() == 0) continue;  // root reads it
        const platform::CheckedRead read = platform::ReadCheckedFile(path, platform::IniFile::kMaxFileBytes);
        EXPECT_FALSE(read.missing);
        EXPECT_EQ(read.fault, odd.fault);
        platform::IniFile ini(path);
        EXPECT_EQ(ini.GetInt("A", "k", 7), 7);
        EXPECT_FALSE(ini.WriteInt("A", "k", 2)) << "a refused file is never written over";
    }
    EXPECT_TRUE(platform::ReadCheckedFile((dir_ / "none").string(), 10).missing);
    Write("[A]\nk=1\n");
    EXPECT_EQ(platform::ReadCheckedFile(path_, 10).fault, "");
    EXPECT_EQ(platform::ReadCheckedFile(path_, 10).text, "[A]\nk=1\n");
}

// A folder the program writes in is tried with a byte before use: a full
// file system takes no byte (a tmpfs of its own, filled; needs root).
TEST_F(IniFileTest, AFullFolderIsNoWritableFolder) {
    EXPECT_EQ(platform::FolderWriteFault((dir_ / "made" / "here").string()), "");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "made" / "here" / (".write-check-" + std::to_string(getpid()))));
    const std::string full = (dir_ / "full").string();
    std::filesystem::create_directory(full);
    if (geteuid() != 0 || std::system(("mount -t tmpfs -o size=64k tmpfs " + full).c_str()) != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    {
        std::ofstream filler(full + "/filler", std::ios::binary);
        const std::string block(4096, '\0');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }
    EXPECT_EQ(platform::FolderWriteFault(full), "cannot be written in: No space left on device");
    EXPECT_EQ(std::system(("umount " + full).c_str()), 0);
}

TEST_F(IniFileTest, AValueWrittenAsItStandsLeavesTheFileAlone) {
    Write("[A]\r\nk=1\r\n");
    SetModifiedAgo(path_, 10);
    struct stat before {};
    ASSERT_EQ(stat(path_.c_str(), &before), 0);
    platform::IniFile ini(path_);
    EXPECT_TRUE(ini.WriteInt("A", "k", 1));
    EXPECT_TRUE(ini.DeleteKey("A", "none"));
    struct stat after {};
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << "the file was rewritten";
    // Another value, or the same one spelt otherwise, is written.
    EXPECT_TRUE(ini.WriteString("a", "K", "1"));
    EXPECT_EQ(Read(), "[A]\r\nK=1\r\n");
}

TEST_F(IniFileTest, SharedObjectIsOnePerFile) {
    platform::IniFile& shared = platform::SharedIniFile(path_);
    EXPECT_EQ(&platform::SharedIniFile(path_), &shared);
    EXPECT_NE(&platform::SharedIniFile((dir_ / "other.ini").string()), &shared);
    EXPECT_EQ(shared.Path(), path_);
}

TEST_F(IniFileTest, SharedObjectReadsOnceAndSeesWrites) {
    Write("[A]\nk=1\n");
    SetModifiedAgo(path_, 10);
    platform::IniFile& shared = platform::SharedIniFile(path_);
    EXPECT_EQ(shared.GetInt("A", "k", 0), 1);
    // Rewritten in place behind its back with nothing to tell it apart: the
    // shared object answers from the lines it read, a new object reads anew.
    Write("[A]\nk=2\n");
    SetModifiedAgo(path_, 10);
    EXPECT_EQ(shared.GetInt("A", "k", 0), 1);
    EXPECT_EQ(platform::IniFile(path_).GetInt("A", "k", 0), 2);
    // Its own writes reach the disk and its next read.
    EXPECT_TRUE(shared.WriteInt("A", "k", 3));
    EXPECT_EQ(shared.GetInt("A", "k", 0), 3);
    EXPECT_EQ(platform::IniFile(path_).GetInt("A", "k", 0), 3);
    // So do another object's.
    EXPECT_TRUE(platform::IniFile(path_).WriteString("B", "name", "x"));
    EXPECT_EQ(shared.GetString("B", "name"), "x");
}

TEST_F(IniFileTest, SharedObjectOfAMissingFile) {
    const std::string missing = (dir_ / "missing.ini").string();
    platform::IniFile& shared = platform::SharedIniFile(missing);
    EXPECT_EQ(shared.GetInt("A", "k", 7), 7);
    EXPECT_TRUE(shared.GetKeys("A").empty());
    EXPECT_FALSE(std::filesystem::exists(missing)) << "reading made the file";
    std::ofstream(missing, std::ios::binary) << "[A]\nk=4\n";
    EXPECT_EQ(shared.GetInt("A", "k", 7), 4);
    std::filesystem::remove(missing);
    EXPECT_EQ(shared.GetInt("A", "k", 7), 7);
}

TEST_F(IniFileTest, SharedObjectOfADamagedFile) {
    // Zero bytes, a section never closed, lines with no '=' or no key, a
    // lone CR and a last line with no end.
    const char damaged[] = "\0\x01\xff[A\nk=1\n[B]\nnokey\n=v\n\x81\r\nj=\0x\rq=2\n[C]\nlast=9";
    Write(std::string(damaged, sizeof damaged - 1));
    SetModifiedAgo(path_, 10);
    platform::IniFile& shared = platform::SharedIniFile(path_);
    EXPECT_EQ(shared.GetInt("A", "k", -1), -1) << "no section A was ever opened";
    EXPECT_EQ(shared.GetString("B", "j"), std::string("\0x\rq=2", 6));
    EXPECT_EQ(shared.GetString("B", "nokey", "d"), "d");
    EXPECT_EQ(shared.GetString("B", "", "d"), "v");
    EXPECT_EQ(shared.GetInt("C", "last", 0), 9);
    EXPECT_EQ(shared.GetKeys("B"), (std::vector<std::string>{"", "j"}));
}

TEST_F(IniFileTest, SharedObjectOfManyKeys) {
    constexpr int kKeys = 1000;
    std::string text = "[MANY]\r\n";
    for (int i = 0; i < kKeys; ++i) text += "key" + std::to_string(i) + "=" + std::to_string(i * 7 - 1000) + "\r\n";
    Write(text);
    SetModifiedAgo(path_, 10);
    platform::IniFile& shared = platform::SharedIniFile(path_);
    for (int i = kKeys - 1; i >= 0; --i) ASSERT_EQ(shared.GetInt("MANY", "KEY" + std::to_string(i), 0), i * 7 - 1000) << i;
    EXPECT_EQ(shared.GetKeys("MANY").size(), size_t{kKeys});
    EXPECT_EQ(shared.GetInt("MANY", "key" + std::to_string(kKeys), -5), -5);
}

// Random writes through the shared object, through other objects and
// behind both of their backs, each followed by reads: the shared object
// answers what a new object reading the file answers.
TEST_F(IniFileTest, SharedObjectAnswersAsANewObject) {
    const char* sections[] = {"A", "b", "GAMESET"};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        const std::string path = (dir_ / ("seed" + std::to_string(seed) + ".ini")).string();
        platform::IniFile& shared = platform::SharedIniFile(path);
        auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        for (int step = 0; step < 60; ++step) {
            const std::string section = sections[pick(3)];
            const std::string key = "k" + std::to_string(pick(6));
            const std::string value = std::to_string(pick(4) * 11);
            switch (pick(5)) {
                case 0: EXPECT_TRUE(shared.WriteString(section, key, value)); break;
                case 1: EXPECT_TRUE(shared.DeleteKey(section, key)); break;
                case 2: EXPECT_TRUE(platform::IniFile(path).WriteString(section, key, value)); break;
                case 3: {
                    // Rewritten by hand, then made old under a stamp of its own.
                    std::ofstream(path, std::ios::binary | std::ios::trunc)
                        << "[" << section << "]\n" << key << "=" << value << "\n";
                    if (pick(2) == 0) SetModifiedAgo(path, 100 + step);
                    break;
                }
                default: break;
            }
            const platform::IniFile plain(path);
            for (const char* s : sections) {
                ASSERT_EQ(shared.GetKeys(s), plain.GetKeys(s)) << "seed " << seed << " step " << step;
                for (int k = 0; k < 6; ++k) {
                    const std::string name = "K" + std::to_string(k);
                    ASSERT_EQ(shared.GetString(s, name, "-"), plain.GetString(s, name, "-"))
                        << "seed " << seed << " step " << step;
                }
            }
        }
    }
}

}  // namespace
