// scripts/run.sh says at once when there is no display to show on, before
// its set-up and build: DISPLAY must name an X server that takes a
// connection, or WAYLAND_DISPLAY a compositor's socket, unless QOMI_HEADLESS
// is set. With a hall command line it starts the client with the quit
// signals blocked and ends with its status. The script runs from a copy
// whose set-up, build tool and client are stand-ins, so that it installs and
// builds nothing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/ScratchFolder.h"
#include "tests/support/ChildWait.h"
#include "tests/support/XvfbSession.h"

namespace {

using namespace std::chrono_literals;
using platform::test::XvfbSession;

constexpr int kSetUpStatus = 3;
constexpr const char* kSetUpSaid = "stand-in set-up ran";
constexpr const char* kNoDisplaySaid = "run.sh: no display answers";

// A Unix stream socket at the path; listening on it when asked. -1 on failure.
int SocketAt(const std::string& path, bool listening) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof address.sun_path) return -1;
  path.copy(address.sun_path, path.size());
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || (listening && listen(fd, 4) != 0)) {
    close(fd);
    return -1;
  }
  return fd;
}

// A display number no X server of this machine has a socket for.
int FreeDisplayNumber() {
  int n = 900;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
  return n;
}

struct RunCase {
  const char* name;
  std::vector<std::string> environment;  // for env(1): "-u NAME" or "NAME=value"
  int status;
  const char* said;
};

class RunScript : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_.Path() + "scripts");
    // With the script it starts the client through.
    const std::filesystem::path scripts = std::filesystem::path(RUN_SCRIPT).parent_path();
    for (const char* script : {"run.sh", "start_client.sh"})
      std::filesystem::copy_file(scripts / script, folder_.Path() + "scripts/" + script);
    StandIn("scripts/setup.sh", std::string("echo '") + kSetUpSaid + "' >&2\nexit " + std::to_string(kSetUpStatus));
  }

  // An executable script of the folder (a shell script unless the body
  // names its interpreter).
  void StandIn(const std::string& name, const std::string& body) const {
    folder_.Write(name, (body.starts_with("#!") ? "" : "#!/bin/sh\n") + body + "\n");
    std::filesystem::permissions(folder_.Path() + name, std::filesystem::perms::owner_all);
  }

  // Runs the copy with these arguments in this environment (beside the
  // test's own, without any display or headless setting); its status and
  // its error stream.
  std::pair<int, std::string> Run(const std::vector<std::string>& environment,
                                  const std::vector<std::string>& args = {}) const {
    std::vector<std::string> argv{"bash", "-c", "exec 2>\"$1\"; shift; exec env \"$@\"", "run",
                                  folder_.Path() + "stderr", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                  "-u", "QOMI_HEADLESS"};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.insert(argv.end(), {"bash", folder_.Path() + "scripts/run.sh"});
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = XvfbSession::Start(argv);
    if (pid <= 0) return {-1, ""};
    const int status = testsupport::WaitAtMost(pid, 20s);
    return {status, folder_.Read("stderr")};
  }

  ScratchFolder folder_;
};

TEST_F(RunScript, WithoutADisplayThatAnswersItSaysSoInOneLineBeforeTheSetUp) {
  XvfbSession screen(320, 240);
  ASSERT_TRUE(screen.Started());
  const std::string live = std::getenv("DISPLAY");
  const std::string none = ":" + std::to_string(FreeDisplayNumber());
  // Wayland sockets in the runtime folder: one a compositor listens on, one
  // left behind by a compositor that ended.
  const std::string runtime = folder_.Path() + "runtime";
  std::filesystem::create_directories(runtime);
  const int listening = SocketAt(runtime + "/wayland-live", true);
  const int stale = SocketAt(runtime + "/wayland-gone", false);
  ASSERT_GE(listening, 0);
  ASSERT_GE(stale, 0);
  const RunCase cases[] = {
      {"no display named", {}, 1, kNoDisplaySaid},
      {"no X server on the display", {"DISPLAY=" + none}, 1, kNoDisplaySaid},
      {"no X server on a TCP display", {"DISPLAY=127.0.0.1:" + none.substr(1)}, 1, kNoDisplaySaid},
      {"an X server on the display", {"DISPLAY=" + live}, kSetUpStatus, kSetUpSaid},
      {"headless", {"DISPLAY=" + none, "QOMI_HEADLESS=1"}, kSetUpStatus, kSetUpSaid},
      {"headless 0 needs a display", {"QOMI_HEADLESS=0"}, 1, kNoDisplaySaid},
      {"a compositor's socket", {"XDG_RUNTIME_DIR=" + runtime, "WAYLAND_DISPLAY=wayland-live"}, kSetUpStatus,
       kSetUpSaid},
      {"a compositor's socket by its path", {"WAYLAND_DISPLAY=" + runtime + "/wayland-live"}, kSetUpStatus,
       kSetUpSaid},
      {"a socket nobody listens on", {"XDG_RUNTIME_DIR=" + runtime, "WAYLAND_DISPLAY=wayland-gone"}, 1,
       kNoDisplaySaid},
  };
  for (const RunCase& c : cases) {
    const auto [status, said] = Run(c.environment);
    EXPECT_EQ(status, c.status) << c.name << ": " << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
    if (c.status == 1) {
      // One line, and the set-up never ran.
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.name << ": " << said;
      EXPECT_EQ(said.find(kSetUpSaid), std::string::npos) << c.name;
    }
  }
  close(listening);
  close(stale);
}

// The signals blocked in the "SigBlk:" line of a process's status that the
// text holds; 0 when it holds none.
uint64_t BlockedSignals(const std::string& said) {
  const size_t line = said.find("SigBlk:");
  return line == std::string::npos ? 0 : std::stoull(said.substr(line + 7), nullptr, 16);
}

TEST_F(RunScript, WithAHallLineItStartsTheClientWithTheQuitSignalsBlockedAndEndsWithItsStatus) {
  StandIn("scripts/setup.sh", "exit 0");
  StandIn("bin/cmake", "exit 0");
  // The client says what it was given and which signals it started with
  // (in perl, which keeps the mask it starts with; the shell clears it).
  StandIn("build/release/program/qomi",
          "#!/usr/bin/perl\n"
          "open(my $status, '<', '/proc/self/status') or die;\n"
          "print STDERR \"arguments: @ARGV\\n\", grep(/^SigBlk:/, <$status>);\n"
          "exit 7;");
  const std::string line = "30|127.0.0.1|5|0|0|777|3|1|0|0|Zhang San|4000";
  const auto [status, said] =
      Run({"QOMI_HEADLESS=1", "PATH=" + folder_.Path() + "bin:" + std::getenv("PATH")}, {line});
  EXPECT_EQ(status, 7) << said;
  EXPECT_NE(said.find("arguments: " + line + "\n"), std::string::npos) << said;
  const uint64_t blocked = BlockedSignals(said);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    EXPECT_TRUE(blocked >> (signal - 1) & 1) << "signal " << signal << " in " << said;
  }
}


// scripts/setup.sh keeps the record of the test servers it installed whose
// system services are still to be disabled until it has disabled them,
// whichever lists a later run names: a run for the program alone disables
// those the record holds and keeps those not installed yet. It runs from a
// copy with stand-ins for the package tools and systemctl.
TEST(SetUpScript, ARunForTheProgramDisablesTheServersATestSetUpLeftPending) {
  ScratchFolder folder;
  namespace fs = std::filesystem;
  fs::create_directories(folder.Path() + "scripts/packages/run");
  fs::create_directories(folder.Path() + "scripts/packages/test");
  fs::create_directories(folder.Path() + "state");
  fs::copy_file(SETUP_SCRIPT, folder.Path() + "scripts/setup.sh");
  folder.Write("scripts/packages/run/program.txt", "runpkg\n");
  folder.Write("scripts/packages/test/servers.txt", "proxyd\nwaitd\n");
  // proxyd was installed by a test set-up that stopped before disabling it;
  // waitd's install never finished.
  folder.Write("installed", "runpkg\nproxyd\n");
  folder.Write("state/servers-to-disable", "proxyd\nwaitd\n");
  const auto standIn = [&folder](const std::string& name, const std::string& body) {
    folder.Write("bin/" + name, "#!/bin/bash\n" + body + "\n");
    fs::permissions(folder.Path() + "bin/" + name, fs::perms::owner_all);
  };
  fs::create_directories(folder.Path() + "bin");
  // dpkg-query -W -f=FORMAT PACKAGE... prints the format for each installed
  // one; -L PACKAGE lists its service unit.
  standIn("dpkg-query",
          "if [[ $1 == -L ]]; then echo \"/lib/systemd/system/$2.service\"; exit 0; fi\n"
          "format=${2#-f=}; shift 2\n"
          "for pkg; do grep -qx \"$pkg\" \"$INSTALLED\" || continue\n"
          "  out=${format//'${Package}'/$pkg}; printf \"${out//'${Status}'/install ok installed}\"; done");
  standIn("systemctl", "echo \"$*\" >>\"$CALLS\"");
  standIn("apt-get", "echo \"apt-get $*\" >>\"$CALLS\"");
  standIn("sudo", "exec \"$@\"");
  const pid_t pid = XvfbSession::Start(
      {"env", "PATH=" + folder.Path() + "bin:" + std::getenv("PATH"), "INSTALLED=" + folder.Path() + "installed",
       "CALLS=" + folder.Path() + "calls", "QOMI_SETUP_STATE=" + folder.Path() + "state", "bash",
       folder.Path() + "scripts/setup.sh", "run"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(testsupport::WaitAtMost(pid, 20s), 0);
  EXPECT_EQ(folder.Read("calls"), "disable --now proxyd.service\n");
  EXPECT_EQ(folder.Read("state/servers-to-disable"), "waitd\n");
}

}  // namespace
