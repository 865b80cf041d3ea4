// The rules' log lines reach the writer the program sets, formatted and cut
// to the line limit.

#include "rules/RulesLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace rules {
namespace {

class RulesLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogWriter([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override { SetLogWriter(nullptr); }
    std::vector<std::string> lines;
};

TEST_F(RulesLogTest, FormatsOneLineForTheWriter) {
    LogPrintf("Chair:%d %s", 7, "x");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Chair:7 x");
}

TEST_F(RulesLogTest, CutsALongLineAtTheLimit) {
    const std::string text(5000, 'a');
    LogPrintf("%s", text.c_str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string(LOG_LINE_LIMIT, 'a'));
}

TEST_F(RulesLogTest, WithoutAWriterLinesGoToTheSystemLog) {
    SetLogWriter(nullptr);
    LogPrintf("rules log test line");  // must neither fail nor reach the old writer
    EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace rules
