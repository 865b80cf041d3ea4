/*
 * Checks that the program folder is the running executable's directory until it is overridden, and
 * that it ends in one slash either way. The override outlives a test, so the second test restores
 * the original folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ProgramFolder.h"

namespace {

TEST(ProgramFolder, DefaultsToTheExecutablesFolder) {
  platform::SetProgramFolder("");
  std::string expected = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
  EXPECT_EQ(platform::ProgramFolder(), expected);
}

TEST(ProgramFolder, OverrideIsNormalisedAndCanBeUndone) {
  std::string original = platform::ProgramFolder();
  platform::SetProgramFolder("C:\\game");
  EXPECT_EQ(platform::ProgramFolder(), "C:/game/");
  platform::SetProgramFolder("/tmp/x/");
  EXPECT_EQ(platform::ProgramFolder(), "/tmp/x/");
  platform::SetProgramFolder("");
  EXPECT_EQ(platform::ProgramFolder(), original);
}

}  // namespace
