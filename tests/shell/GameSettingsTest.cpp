/*
 * Checks the settings, colours, paths and addresses the client takes from its ini files. A test
 * typically writes such a file into a scratch folder that stands in as the program folder, calls
 * the shell function and compares the answer. The functions find their files through process-wide
 * state: the program folder, the QOMI_INI variable and, for a relative path, the current
 * directory. Whatever a test changes there must be put back, or the tests after it would read the
 * wrong files.
 */
#include "shell/app/GameSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "ScratchFolder.h"
#include "net/GameRequestClient.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "shell/app/ClientUtils.h"
#include "shell/app/ProgramPaths.h"

namespace {

// Googletest builds a new fixture for each test, so each has its own scratch folder, which
// outlives TearDown. The two aliases of this class only give the tests different suite names.
class ProgramFolderTest : public testing::Test {
 protected:
  void SetUp() override { platform::SetProgramFolder(folder_.Path()); }
  void TearDown() override { platform::SetProgramFolder(""); }
  ScratchFolder folder_;
};

using GameSettingsTest = ProgramFolderTest;

TEST_F(GameSettingsTest, AMissingFileGivesTheDefaults) {
  // The seven start at 1 so that the zero sum below shows Load overwrote them instead of leaving
  // them alone.
  shell::GameSettings settings{1, 1, 1, 1, 1, 1, 1};
  settings.Load(shell::ProgramIni());
  EXPECT_EQ(settings.quickCatch + settings.bkMusic + settings.soundEffect + settings.bkVolume +
                settings.soundVolume + settings.keepSilence + settings.rejectKanPaiAsk,
            0);
  EXPECT_FALSE(shell::ReadMatchSwitch(shell::ProgramIni()));
}

TEST_F(GameSettingsTest, SaveWritesEveryKeyInItsOrderAndLoadReadsThemBack) {
  // A section that Save does not own, placed first to show that saving keeps it and its position.
  folder_.Write("qomi.ini", "[Test]\nIsMatch=1\n");
  // Each value differs, so a swapped pair would show. The members' order is not the file's:
  // bkMusic is 2 and soundEffect 3, but SoundEffect=3 is written before BKMusic=2, and the two
  // volumes cross in the same way.
  shell::GameSettings saved{1, 2, 3, 4, 5, 6, 7, 150};
  platform::IniFile ini = shell::ProgramIni();
  ASSERT_TRUE(saved.Save(ini));
  std::string written = folder_.Read("qomi.ini");
  // Carriage returns are dropped so that the comparison does not depend on the file's line ends.
  std::erase(written, '\r');
  EXPECT_EQ(written,
            "[Test]\nIsMatch=1\n[GAMESET]\nQuickCatch=1\nSoundEffect=3\nBKMusic=2\nSoundVolume=5\n"
            "BKVolume=4\nKeepSilence=6\nRejectKanPaiAsk=7\nWindowScale=150\n");
  shell::GameSettings loaded;
  loaded.Load(ini);
  EXPECT_EQ(loaded.quickCatch, 1);
  EXPECT_EQ(loaded.bkMusic, 2);
  EXPECT_EQ(loaded.soundEffect, 3);
  EXPECT_EQ(loaded.bkVolume, 4);
  EXPECT_EQ(loaded.soundVolume, 5);
  EXPECT_EQ(loaded.keepSilence, 6);
  EXPECT_EQ(loaded.rejectKanPaiAsk, 7);
  EXPECT_EQ(loaded.windowScale, 150);
  EXPECT_TRUE(shell::ReadMatchSwitch(ini));
}

TEST_F(GameSettingsTest, AWindowScaleThatIsNoFactorReadsAsTheDesktops) {
  // An unusable value reads as 0. A percent sign after the number is accepted, a fraction is not,
  // and 50 and 500 are refused although they are whole numbers: the range is bounded at both ends.
  const std::pair<const char*, int> cases[] = {{"125", 125}, {"300%", 300}, {"auto", 0}, {"0", 0},
                                               {"50", 0},    {"1.5", 0},    {"huge", 0}, {"500", 0}};
  for (const auto& [value, expected] : cases) {
    folder_.Write("qomi.ini", std::string("[GAMESET]\nWindowScale=") + value + "\n");
    shell::GameSettings loaded;
    loaded.Load(shell::ProgramIni());
    EXPECT_EQ(loaded.windowScale, expected) << value;
    // The setting has two readers, and they must agree on each value.
    EXPECT_EQ(shell::ReadWindowScaleSetting(shell::ProgramIni()), expected) << value;
  }
}

using ProgramPathsTest = ProgramFolderTest;

TEST_F(ProgramPathsTest, WithoutASkinIniEveryColourTakesItsDefault) {
  EXPECT_EQ(shell::GetSkinIniPath(), "");
  shell::SkinColors colors;
  colors.Load(shell::GetSkinIniPath());
  EXPECT_EQ(colors.advHeader, 0x355808u);
  EXPECT_EQ(colors.advBk, 0xE5F1E1u);
  EXPECT_EQ(colors.advGrid, 0xD9E6D8u);
  EXPECT_EQ(colors.titleText, 0u);
}

TEST_F(ProgramPathsTest, SkinIniIsTheConfiguredFileWhenItExistsElseTheOneBeside) {
  folder_.Write("skins/skin.ini", "[CommColors]\nAdvText=1 2 3\nAdvBk=bad\n");
  // The configured path names a file that does not exist, so the skin.ini under the program
  // folder's skins/ is taken.
  folder_.Write("qomi.ini", "[SKIN]\nPath=" + folder_.Path() + "missing.ini\n");
  EXPECT_EQ(shell::GetSkinIniPath(), folder_.Path() + "skins/skin.ini");
  shell::SkinColors colors;
  colors.Load(shell::GetSkinIniPath());
  // The first number goes into the lowest byte: 1 + (2 << 8) + (3 << 16) is 0x030201. In that
  // order the default header colour 0x355808 would be written 8 88 53.
  EXPECT_EQ(colors.advText, 0x030201u);
  EXPECT_EQ(colors.advBk, 0u);  // "bad" reads as the number 0 in every channel
  folder_.Write("mine.ini", "");
  // The second answer differs from the first within one test, so the path has to be looked up anew
  // at each call.
  folder_.Write("qomi.ini", "[SKIN]\nPath=" + folder_.Path() + "mine.ini\n");
  EXPECT_EQ(shell::GetSkinIniPath(), folder_.Path() + "mine.ini");
}

TEST_F(ProgramPathsTest, AdvertUrlFallsBackWhenTheSettingIsBlank) {
  // Blanks inside quotes still count as no setting, so the advert address is built from the host
  // and the number 30. The pay address loses both its quotes and its outer blanks.
  folder_.Write("qomi.ini", "[ADVERT]\nWWW3=\"   \"\nPay=\" http://pay/ \"\n");
  EXPECT_EQ(shell::GetAdvertWindowUrl("web.example", 30), "http://web.example/advert/window/30/jq.htm");
  EXPECT_EQ(shell::GetPayUrl(), "http://pay/");
  folder_.Write("qomi.ini", "[ADVERT]\nWWW3= http://a/b \n");
  EXPECT_EQ(shell::GetAdvertWindowUrl("web.example", 30), "http://a/b");
}

TEST_F(ProgramPathsTest, HallRelativePathsAndTheTempFolder) {
  // ExePath names the hall's program, not its folder: the last part is cut off, and /opt/hall/ is
  // the base of the paths below.
  folder_.Write("wqtz.ini", "[SYSTEM]\nExePath=/opt/hall/hall\n");
  EXPECT_EQ(shell::GetHallIniPath(), "/opt/hall/DizoViro.ini");
  EXPECT_EQ(shell::GetCharacterDir(12), "/opt/hall/Share/Image/Character/12/");
  EXPECT_EQ(shell::GetPortraitDir(), "/opt/hall/Share/Image/portrait/");
  EXPECT_EQ(shell::GetUserDataPath(777), "/opt/hall/users/777.dat");
  EXPECT_EQ(shell::GetTempDir(), folder_.Path() + "temp/");
  // The test never makes this folder itself, so asking for the path must have created it.
  EXPECT_TRUE(std::filesystem::is_directory(folder_.Path() + "temp"));
}

// QOMI_INI names the program ini when it is set and not empty: its settings
// are the ones read, and its [Paths] SystemFolder places the machine file.
TEST_F(ProgramPathsTest, QomiIniNamesTheProgramIniWhenSetAndNotEmpty) {
  const std::string program = folder_.Path() + "qomi.ini", session = folder_.Path() + "session/qomi.ini";
  folder_.Write("qomi.ini", "[WEB]\nShopHost=program.example\n");
  // SystemFolder is given without a closing slash; the expected machine file path shows that one
  // is added.
  folder_.Write("session/qomi.ini",
                "[WEB]\nShopHost=session.example\n[Paths]\nSystemFolder=" + folder_.Path() + "session\n");
  const struct {
    std::optional<std::string> value;
    std::string ini, shopHost, machineFile;
  } cases[] = {
      {std::nullopt, program, "program.example", folder_.Path() + "wqtz.ini"},
      {"", program, "program.example", folder_.Path() + "wqtz.ini"},
      {session, session, "session.example", folder_.Path() + "session/wqtz.ini"},
  };
  for (const auto& c : cases) {
    if (c.value) {
      setenv("QOMI_INI", c.value->c_str(), 1);
    } else {
      unsetenv("QOMI_INI");
    }
    EXPECT_EQ(shell::GetIniPath(), c.ini) << c.value.value_or("(unset)");
    EXPECT_EQ(shell::GetShopHost(), c.shopHost) << c.value.value_or("(unset)");
    EXPECT_EQ(shell::GetMachineFilePath(), c.machineFile) << c.value.value_or("(unset)");
  }
  // The checks in the loop are EXPECTs, so a failure still reaches this line and later tests do
  // not inherit the variable.
  unsetenv("QOMI_INI");
}

// Started from another folder, a client whose machine file names no hall (or
// names only a file) keeps the hall's files beside the program: the proxy
// settings, the user data and the advert allow-list.
TEST_F(ProgramPathsTest, WithoutAHallFolderTheHallsFilesAreBesideTheProgram) {
  // An empty working folder: a path left relative would resolve here and miss the files written
  // beside the program.
  const ScratchFolder elsewhere;
  const std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere.Path());
  for (const char* machineFile : {"", "[SYSTEM]\nExePath=\n", "[SYSTEM]\nExePath=hall.exe\n"}) {
    SCOPED_TRACE(machineFile);
    folder_.Write("wqtz.ini", machineFile);
    EXPECT_EQ(shell::GetHallDir(), folder_.Path());
    EXPECT_EQ(shell::GetHallIniPath(), folder_.Path() + "DizoViro.ini");
    EXPECT_EQ(shell::GetUserDataPath(777), folder_.Path() + "users/777.dat");
    EXPECT_EQ(shell::GetAdvertDomainFile(), folder_.Path() + "Share/advert/domain.dat");
  }
  // The machine file still holds the loop's last text, a bare hall.exe, so the proxy settings must
  // be found beside the program.
  folder_.Write("DizoViro.ini", "[PROXY]\nNeed=1\nHost=10.1.2.3\n");
  net::CGameRequestClient client;
  client.LoadProxySettings(shell::GetHallIniPath());
  EXPECT_EQ(client.GetProxyHost(), "10.1.2.3");
  // Put back before elsewhere is destroyed, so that the process does not stay in that folder.
  std::filesystem::current_path(started);
}

TEST(RechargeAmount, ByRoomValue) {
  // The amounts belong to particular room values, not to ranges: 3000 lies between 2500 and 12000
  // and still gives 0.
  const std::pair<int, int> cases[] = {{500, 5}, {2500, 5}, {12000, 10}, {100000, 100}, {3000, 0}, {0, 0}};
  for (auto [room, amount] : cases) EXPECT_EQ(shell::GetRechargeAmount(room), amount) << room;
}

}  // namespace
