#include "platform/ProcessSpawn.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

TEST(ProcessSpawn, OnlyExistingExecutableRegularFilesCount) {
  char folder[] = "/tmp/qomi-spawn-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string plain = std::string(folder) + "/plain";
  std::ofstream(plain) << "data";
  const std::string script = std::string(folder) + "/script";
  std::ofstream(script) << "#!/bin/true\n";
  chmod(script.c_str(), 0755);

  EXPECT_FALSE(platform::IsExecutableFile(""));
  EXPECT_FALSE(platform::IsExecutableFile(folder));  // a folder is searchable, not a program
  EXPECT_FALSE(platform::IsExecutableFile(plain));
  EXPECT_FALSE(platform::IsExecutableFile(std::string(folder) + "/missing"));
  EXPECT_TRUE(platform::IsExecutableFile(script));

  unlink(plain.c_str());
  unlink(script.c_str());
  rmdir(folder);
}

TEST(ProcessSpawn, ReportsTheChildsExitStatus) {
  EXPECT_EQ(platform::WaitForChild(platform::SpawnProcess("/bin/true", {})), 0);
  EXPECT_EQ(platform::WaitForChild(platform::SpawnProcess("/bin/false", {})), 1);
  // The argument reaches the program as one argument: no shell splits or runs it.
  EXPECT_EQ(platform::WaitForChild(platform::SpawnProcess("/usr/bin/test", {"a b; exit 5", "=", "a b; exit 5"})), 0);
  EXPECT_EQ(platform::SpawnProcess("/nonexistent/program", {}), -1);
}

}  // namespace
