// The open-file dialog: zenity's arguments, the answer turned back into a
// GBK path, and a cancelled or failed dialog. A stand-in program records
// its arguments and answers as zenity would.

#include "platform/FileChooser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class FileChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qomi-chooser-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    platform::SetFileChooserProgram("/usr/bin/zenity");
    std::filesystem::remove_all(folder_);
  }

  // A stand-in that writes its arguments one a line and then prints
  // `answer` and exits with `status`.
  void StandIn(const std::string& answer, int status) {
    const std::string program = folder_ + "/chooser";
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << folder_
                           << "/args'\nprintf '%s' '" << answer << "'\nexit " << status << "\n";
    chmod(program.c_str(), 0755);
    platform::SetFileChooserProgram(program);
  }
  std::string Args() const {
    std::ifstream in(folder_ + "/args");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string folder_;
};

TEST_F(FileChooserTest, AsksForTheFilteredFilesInTheFolderAndAnswersTheChoice) {
  StandIn("/home/p/replays/\xe5\xbd\x95\xe5\x83\x8f.kvrep\n", 0);  // UTF-8 of "录像"
  platform::OpenFileRequest request{"打开", "/home/p/replays", "Rep file(*.kvrep)", "*.kvrep"};
  const std::optional<std::string> chosen = platform::ChooseOpenFile(request);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, "/home/p/replays/\xC2\xBC\xCF\xF1.kvrep");  // GBK
  EXPECT_EQ(Args(),
            "--file-selection\n--title=\xe6\x89\x93\xe5\xbc\x80\n--filename=/home/p/replays/\n"
            "--file-filter=Rep file(*.kvrep) | *.kvrep\n");
}

TEST_F(FileChooserTest, ArgumentsReachTheDialogUnchangedByAnyShell) {
  StandIn("/x.kvrep", 0);
  const std::string hostile = folder_ + "/$(touch pwned); `touch pwned2` 'q\"";
  ASSERT_TRUE(platform::ChooseOpenFile({"t", hostile, "f", "*.kvrep"}));
  EXPECT_EQ(Args().substr(0, Args().find("\n--file-filter")),
            "--file-selection\n--title=t\n--filename=" + hostile + "/");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/pwned"));
}

TEST_F(FileChooserTest, ACancelledOrFailedDialogChoosesNothing) {
  StandIn("", 1);  // zenity's Cancel
  EXPECT_FALSE(platform::ChooseOpenFile({"t", folder_, "f", "*.kvrep"}));
  StandIn("/a\n/b\n", 0);  // not one path
  EXPECT_FALSE(platform::ChooseOpenFile({"t", folder_, "f", "*.kvrep"}));
  platform::SetFileChooserProgram(folder_ + "/missing");
  EXPECT_FALSE(platform::ChooseOpenFile({"t", folder_, "f", "*.kvrep"}));
}

}  // namespace
