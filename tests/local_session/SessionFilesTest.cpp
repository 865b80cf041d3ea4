// The local session's files: a program ini the player names with QOMI_INI
// is the one the session's starts from, and one that is not there stops the
// session with a line before anything starts; the session's ini is renamed
// into place, leaving no temporary file beside it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/ScratchFolder.h"
#include "tests/support/LocalSessionRun.h"

namespace {

namespace fs = std::filesystem;

// Runs the shell command in the folder with its output in "out"; its status.
int RunIn(const ScratchFolder& folder, const std::string& command) {
  const int status = std::system(("cd '" + folder.Path() + "' && " + command + " >out 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SessionFiles, TheSessionsIniStartsFromTheIniThatQomiIniNames) {
  ScratchFolder folder;
  folder.Write("qomi.ini", testsupport::kClientIni);
  folder.Write("own.ini", "[ADVERT]\nWWW3=http://own.example/\n");
  fs::create_directories(folder.Path() + "session");
  const std::string folders = " \"$PWD/\" \"$PWD/hall\" \"$PWD/session\" 127.0.0.1:1";
  ASSERT_EQ(RunIn(folder, "QOMI_INI=\"$PWD/own.ini\" python3 " SESSION_FILES_SCRIPT + folders), 0) << folder.Read("out");
  const std::string ini = folder.Read("session/qomi.ini");
  EXPECT_NE(ini.find("WWW3=http://own.example/"), std::string::npos) << ini;
  // The game key is the session's own, not the settings folder's.
  EXPECT_EQ(ini.find("Slot2=0f1e2d3c4b5a69788796a5b4c3d2e1f0"), std::string::npos) << ini;
  EXPECT_NE(ini.find("CheckinBase=http://127.0.0.1:1/days30"), std::string::npos) << ini;
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder.Path() + "session")) files.push_back(entry.path().filename());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"qomi.ini", "wqtz.ini"}));
}

TEST(SessionFiles, AQomiIniThatIsNotThereStopsTheSessionWithALine) {
  ScratchFolder folder;
  testsupport::LayOutClientFolder(folder, QOMI_PROGRAM);
  EXPECT_EQ(RunIn(folder, "QOMI_INI=\"$PWD/none.ini\" bash " LOCAL_SESSION_SCRIPT " ./qomi " TABLE_SERVER_PROGRAM), 1);
  EXPECT_NE(folder.Read("out").find("local_session.sh: QOMI_INI names " + folder.Path() + "none.ini, which is not there"),
            std::string::npos)
      << folder.Read("out");
  EXPECT_FALSE(fs::exists(folder.Path() + "account.db"));
}

}  // namespace
