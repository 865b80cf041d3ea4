/*
 * Starts real system programs through platform::SpawnProcess and checks the status that
 * WaitForChild or RunForOutput gives back: the exit code, 128 plus the signal number for a child
 * ended by a signal, or -1 when the program can't be started. The signal tests change this
 * process's own signal state only around the spawn and restore it before they check anything.
 */
#include "platform/ProcessSpawn.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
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
  // An ofstream creates files without execute permission, so script gets it here while plain stays
  // without.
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

TEST(ProcessSpawn, TheChildDoesNotInheritBlockedSignals) {
  sigset_t term, previous;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &term, &previous);
  // If the child kept the blocked mask, the SIGTERM sent below would stay pending and sleep would
  // end with 0 after ten seconds.
  const int blocked = platform::SpawnProcess("/bin/sleep", {"10"});
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ASSERT_GT(blocked, 0);
  kill(blocked, SIGTERM);
  EXPECT_EQ(platform::WaitForChild(blocked), 128 + SIGTERM);
}

TEST(ProcessSpawn, TheChildDoesNotInheritIgnoredSignals) {
  struct sigaction ignore {}, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &previous);
  // Ignored signals stay ignored across exec, so without a reset in the child sleep would outlive
  // the SIGINT and exit with 0.
  const int child = platform::SpawnProcess("/bin/sleep", {"10"});
  sigaction(SIGINT, &previous, nullptr);
  ASSERT_GT(child, 0);
  kill(child, SIGINT);
  EXPECT_EQ(platform::WaitForChild(child), 128 + SIGINT);
}

TEST(ProcessSpawn, RunForOutputKeepsTheOutputUpToItsLimit) {
  std::string output;
  EXPECT_EQ(platform::RunForOutput("/usr/bin/printf", {"%s|%s", "a b", "$(c)"}, output, 100), 0);
  EXPECT_EQ(output, "a b|$(c)");
  // Past the limit the child still runs to its end; the rest is dropped.
  EXPECT_EQ(platform::RunForOutput("/usr/bin/head", {"-c", "100000", "/dev/zero"}, output, 10), 0);
  EXPECT_EQ(output, std::string(10, '\0'));
  EXPECT_EQ(platform::RunForOutput("/bin/false", {}, output, 10), 1);
  EXPECT_EQ(platform::RunForOutput("/nonexistent/program", {}, output, 10), -1);
  // The ten bytes kept from head are gone: a later call replaces the output instead of adding to
  // it.
  EXPECT_TRUE(output.empty());
}

}  // namespace
