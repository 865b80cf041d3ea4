// The client program as the hall starts it, without a screen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "ScratchFolder.h"
#include "platform/ProcessSpawn.h"

namespace {

class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    // A copy, so that its ini and logs land in the scratch folder beside it.
    std::filesystem::copy_file(QOMI_PROGRAM, program_);
    setenv("QOMI_HEADLESS", "1", 1);
  }
  void TearDown() override { unsetenv("QOMI_HEADLESS"); }
  int Run(const std::string& text) { return platform::WaitForChild(platform::SpawnProcess(program_, {text})); }

  ScratchFolder folder_;
  const std::string program_ = folder_.Path() + "qomi";
};

TEST_F(ProgramTest, WithoutTheHallsTextItEndsCleanlyAfterThePromptAndSavesItsSettings) {
  EXPECT_EQ(Run("30|127.0.0.1|5|1234|0|777|3|1"), 0);
  EXPECT_NE(folder_.Read("qomi.ini").find("[GAMESET]"), std::string::npos);
}

TEST_F(ProgramTest, SettingsSurviveARunUnchanged) {
  folder_.Write("qomi.ini", "[GAMESET]\r\nQuickCatch=1\r\nKeepSilence=1\r\n");
  EXPECT_EQ(Run(""), 0);
  const std::string ini = folder_.Read("qomi.ini");
  EXPECT_NE(ini.find("QuickCatch=1"), std::string::npos) << ini;
  EXPECT_NE(ini.find("KeepSilence=1"), std::string::npos) << ini;
  EXPECT_NE(ini.find("RejectKanPaiAsk=0"), std::string::npos) << ini;
}

}  // namespace
