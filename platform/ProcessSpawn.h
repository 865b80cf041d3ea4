#pragma once
// Starting other programs: always with an argument vector handed to the new
// program as it is, never through a shell, so that no character of an
// argument can start another command or split an argument in two.

#include <string>
#include <vector>

namespace platform {

constexpr int kHandOverDescriptor = 3;

// True when the path names an existing regular file that we may execute.
bool IsExecutableFile(const std::string& diskPath);

// Starts the program at diskPath with argv[0] = diskPath followed by `args`,
// in the caller's environment, without waiting for it, with no signal blocked
// and every signal at its default action. Answers the child's
// process id, or -1 when it could not be started. The child is not waited
// for; WaitForChild collects it when the caller cares. A `handOver` descriptor
// (0 or more) becomes descriptor 3 of the new program; no other descriptor
// marked close-on-exec reaches it.
int SpawnProcess(const std::string& diskPath, const std::vector<std::string>& args, int handOver = -1);

// Runs the program as SpawnProcess does with its standard output on a pipe,
// keeps at most maxOutput bytes of that output, waits for it to end and
// answers its exit status as WaitForChild does (-1 when it did not start).
int RunForOutput(const std::string& diskPath, const std::vector<std::string>& args, std::string& output,
                 size_t maxOutput);

// Waits for a child started by SpawnProcess and answers its exit status
// (128 + signal number when a signal ended it), or -1.
int WaitForChild(int pid);

}  // namespace platform
