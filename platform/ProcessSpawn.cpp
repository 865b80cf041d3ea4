#include "platform/ProcessSpawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace platform {

bool IsExecutableFile(const std::string& diskPath) {
  struct stat info {};
  if (diskPath.empty() || stat(diskPath.c_str(), &info) != 0) return false;
  return S_ISREG(info.st_mode) && access(diskPath.c_str(), X_OK) == 0;
}

namespace {

// posix_spawn with the argument vector, a clean signal state and the given
// file actions (or none); the child's id or -1.
int Spawn(const std::string& diskPath, const std::vector<std::string>& args,
          const posix_spawn_file_actions_t* actions) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(diskPath.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // The new program starts with no signal blocked and every signal at its
  // default action, whatever this process blocks or ignores.
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return -1;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, diskPath.c_str(), actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return failed != 0 ? -1 : pid;
}

}  // namespace

int SpawnProcess(const std::string& diskPath, const std::vector<std::string>& args, int handOver) {
  if (handOver < 0) return Spawn(diskPath, args, nullptr);
  // dup2 onto another number leaves the copy open across exec; a descriptor
  // that already has the number is copied away first, since dup2 onto itself
  // would leave its close-on-exec mark.
  int copy = -1;
  if (handOver == kHandOverDescriptor) handOver = copy = fcntl(handOver, F_DUPFD_CLOEXEC, kHandOverDescriptor + 1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, handOver, kHandOverDescriptor);
  const int pid = Spawn(diskPath, args, &actions);
  posix_spawn_file_actions_destroy(&actions);
  if (copy >= 0) close(copy);
  return pid;
}

int RunForOutput(const std::string& diskPath, const std::vector<std::string>& args, std::string& output,
                 size_t maxOutput) {
  output.clear();
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  const int pid = Spawn(diskPath, args, &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (pid < 0) {
    close(pipeEnds[0]);
    return -1;
  }
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(pipeEnds[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Past the limit the rest is read and dropped, so the child never blocks.
    output.append(chunk, std::min(size_t(got), maxOutput - std::min(maxOutput, output.size())));
  }
  close(pipeEnds[0]);
  return WaitForChild(pid);
}

int WaitForChild(int pid) {
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  if (done != pid) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace platform
