// A replay file named on the command line, and everything that is not one.

#include "net/ReplayCommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(ReplayCommandLine, OnlyOneExistingReplayFileIsTaken) {
    char pattern[] = "/tmp/replay-args-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string upper = folder + "/\xe5\xbd\x95\xe5\x83\x8f.KvRep";  // UTF-8 "录像" on disk
    const std::string other = folder + "/notes.txt";
    std::ofstream(upper) << "x";
    std::ofstream(other) << "x";
    std::filesystem::create_directory(folder + "/dir.kvrep");

    const char* one[] = {"qomi", upper.c_str()};
    const std::optional<std::string> path = net::ReplayPathFromArguments(2, one);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, folder + "/\xC2\xBC\xCF\xF1.KvRep");  // the program's GBK spelling

    const std::string missing = folder + "/gone.kvrep";
    const std::string dir = folder + "/dir.kvrep";
    for (const std::string& arg : {other, missing, dir, std::string("1|2|3|4|5|6|7|8|9")}) {
        const char* args[] = {"qomi", arg.c_str()};
        EXPECT_FALSE(net::ReplayPathFromArguments(2, args)) << arg;
    }
    const char* two[] = {"qomi", upper.c_str(), upper.c_str()};
    EXPECT_FALSE(net::ReplayPathFromArguments(3, two));
    EXPECT_FALSE(net::ReplayPathFromArguments(1, one));
    std::filesystem::remove_all(folder);
}

}  // namespace
