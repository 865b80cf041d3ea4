// Where the player's files go: beside the program in a folder without the
// install's marker (the build folder, the tests'), in the home's XDG folders
// of the program in one with it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/core/EngineLog.h"
#include "platform/ProgramFolder.h"
#include "shell/app/ClientUtils.h"
#include "shell/app/ProgramPaths.h"
#include "tests/shell/ScratchFolder.h"

namespace {

const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "QOMI_INI"};

// The program folder is a scratch folder, the environment the case's; both
// are restored at the end.
class PlayerFoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      if (const char* value = std::getenv(name)) saved_[name] = value;
      unsetenv(name);
    }
    platform::SetProgramFolder(program_.Path());
  }
  void TearDown() override {
    platform::SetProgramFolder("");
    platform::SetLogFolder("");
    for (const char* name : kVariables) {
      if (saved_.count(name)) {
        setenv(name, saved_[name].c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }
  void Install() const { program_.Write(shell::INSTALLED_MARKER, "installed\n"); }

  ScratchFolder program_;
  ScratchFolder home_;
  std::map<std::string, std::string> saved_;
};

TEST_F(PlayerFoldersTest, WithoutTheMarkerEveryFileIsBesideTheProgram) {
  setenv("HOME", home_.Path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home_.Path() + "cfg").c_str(), 1);
  const shell::PlayerFolders folders = shell::GetPlayerFolders();
  EXPECT_EQ(folders.config, program_.Path());
  EXPECT_EQ(folders.state, program_.Path());
  EXPECT_EQ(folders.data, program_.Path());
  EXPECT_EQ(shell::GetIniPath(), program_.Path() + "qomi.ini");
  EXPECT_EQ(shell::GetMachineFilePath(), program_.Path() + "wqtz.ini");
  EXPECT_EQ(shell::GetHallDir(), program_.Path());
  EXPECT_EQ(shell::GetTempDir(), program_.Path() + "temp/");
  EXPECT_EQ(shell::DescribePlayerFolders(),
            "config " + program_.Path() + "\nstate " + program_.Path() + "\ndata " + program_.Path() + "\n");
}

struct XdgCase {
  const char* name;
  std::optional<std::string> config, state, data;  // the variables, under the home; unset when empty
  std::string wantConfig, wantState, wantData;     // under the home
};

void PrintTo(const XdgCase& c, std::ostream* out) { *out << c.name; }

class InstalledPaths : public PlayerFoldersTest, public testing::WithParamInterface<XdgCase> {};

TEST_P(InstalledPaths, FollowTheXdgVariablesOrTheirDefaults) {
  Install();
  const std::string home = home_.Path();
  setenv("HOME", home.c_str(), 1);
  const XdgCase& c = GetParam();
  auto set = [&](const char* variable, const std::optional<std::string>& value) {
    if (value) setenv(variable, (value->starts_with("/") ? home + value->substr(1) : *value).c_str(), 1);
  };
  set("XDG_CONFIG_HOME", c.config);
  set("XDG_STATE_HOME", c.state);
  set("XDG_DATA_HOME", c.data);
  const shell::PlayerFolders folders = shell::GetPlayerFolders();
  EXPECT_EQ(folders.config, home + c.wantConfig);
  EXPECT_EQ(folders.state, home + c.wantState);
  EXPECT_EQ(folders.data, home + c.wantData);
}

// A variable's value starting with '/' stands for that path under the home.
INSTANTIATE_TEST_SUITE_P(
    Variables, InstalledPaths,
    testing::Values(
        XdgCase{"Unset", {}, {}, {}, ".config/qomi/", ".local/state/qomi/", ".local/share/qomi/"},
        XdgCase{"Set", "/c", "/s/", "/d", "c/qomi/", "s/qomi/", "d/qomi/"},
        XdgCase{"RelativeOrEmptyIsIgnored", "c", "", "/d", ".config/qomi/", ".local/state/qomi/", "d/qomi/"}),
    [](const testing::TestParamInfo<XdgCase>& info) { return info.param.name; });

TEST_F(PlayerFoldersTest, InstalledTheSettingsLogsAndPlayersFilesLeaveTheProgramFolder) {
  Install();
  setenv("HOME", home_.Path().c_str(), 1);
  shell::UsePlayerFolders();
  const std::string config = home_.Path() + ".config/qomi/", state = home_.Path() + ".local/state/qomi/",
                    data = home_.Path() + ".local/share/qomi/";
  for (const std::string& folder : {config, state, data}) EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
  EXPECT_EQ(shell::GetIniPath(), config + "qomi.ini");
  EXPECT_EQ(shell::GetMachineFilePath(), config + "wqtz.ini");
  // Without a hall the hall's files (replays, the users' files) are the player's.
  EXPECT_EQ(shell::GetHallDir(), data);
  EXPECT_EQ(shell::GetUserDataPath(777), data + "users/777.dat");
  EXPECT_EQ(shell::GetTempDir(), data + "temp/");
  // The skins stay the program's.
  program_.Write("skins/skin.ini", "");
  EXPECT_EQ(shell::GetSkinIniPath(), program_.Path() + "skins/skin.ini");
  // The logs go to the state folder.
  WriteDailyLog("%s", "a line of the day");
  EXPECT_EQ(platform::LogFolder(), state);
  EXPECT_FALSE(std::filesystem::is_empty(state));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(program_.Path()), {}), 2);  // the marker and skins/
  // QOMI_INI still names the ini.
  setenv("QOMI_INI", (home_.Path() + "named.ini").c_str(), 1);
  EXPECT_EQ(shell::GetIniPath(), home_.Path() + "named.ini");
}

}  // namespace
