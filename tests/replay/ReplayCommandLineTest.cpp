// A replay file named on the command line, and everything that is not one.

#include "net/ReplayCommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(ReplayCommandLine, ATextEndingInTheReplayExtensionNamesAReplay) {
    // UTF-8 "录像" on disk is the program's GBK spelling; a path with blanks is taken whole.
    const struct {
        const char* text;
        const char* path;
    } replays[] = {
        {"/tmp/\xe5\xbd\x95\xe5\x83\x8f.KvRep", "/tmp/\xC2\xBC\xCF\xF1.KvRep"},
        {"/tmp/gone.kvrep", "/tmp/gone.kvrep"},
        {"/tmp/my games/last one.kvrep", "/tmp/my games/last one.kvrep"},
    };
    for (const auto& replay : replays) {
        const std::optional<std::string> path = net::ReplayPathFromCommandLine(replay.text);
        ASSERT_TRUE(path) << replay.text;
        EXPECT_EQ(*path, replay.path);
    }
    for (const char* text : {"/tmp/notes.txt", "", "30|127.0.0.1|5|1234|0|777|3|1|0|0|Zhang San|21475",
                             "\"30|127.0.0.1|5|1234|0|777|3|1|0|0|a.kvrep|21475\"", "/tmp/a.kvrep/"}) {
        EXPECT_FALSE(net::ReplayPathFromCommandLine(text)) << text;
    }
}

}  // namespace
