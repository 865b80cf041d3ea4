// Every table operation whose body comes with a later piece of the table:
// the list is the record of what is still to come; each one writes its name
// to the run log once, however often it runs.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/ProgramFolder.h"
#include "table/CDuoGameData.h"
#include "table/CDuoTableView.h"
#include "table/NotBuiltYet.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {
namespace {

TEST(NotBuiltYet, EveryLaterTableOperationLogsItsNameOnce) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("notbuilt-list." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  platform::SetProgramFolder(folder.string() + "/");
  TableApp app;
  table::CDuoGameData store(app);
  table::CDuoTableView view(table::DuoTableLinks{&app, nullptr, nullptr, &store});
  const std::pair<const char*, std::function<void()>> operations[] = {
  };
  std::vector<std::string> fresh;
  for (const auto& [name, call] : operations) {
    if (!table::NotBuiltYetNames().count(name)) fresh.push_back(name);
    call();
    call();
    EXPECT_TRUE(table::NotBuiltYetNames().count(name)) << name;
  }
  platform::SetProgramFolder("");
  std::ifstream log(folder / "GameRun.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  for (const std::string& name : fresh) {
    size_t lines = 0;
    for (size_t at = text.find(name + " "); at != std::string::npos; at = text.find(name + " ", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << name;
  }
}

}  // namespace
}  // namespace tabletest
