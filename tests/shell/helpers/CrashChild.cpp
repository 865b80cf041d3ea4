// Installs the crash-dump writer with its program folder set to argv[1] and
// then does as argv[2] says:
//   "segv", "terminate": fails on purpose;
//   "second": constructs a second writer (not quiet) first, then faults;
//   "manual": writes a report on request and ends the process;
//   "ask": with a writer that is not quiet, writes a report on request after
//          asking (the headless box answers Yes) and goes on (exit status 0).
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/ProgramFolder.h"
#include "shell/CrashDumpWriter.h"

namespace {

// Not null, so the undefined-behaviour checks let the store through to the fault.
int* volatile nowhere = reinterpret_cast<int*>(16);

[[gnu::noinline]] void CrashOnPurposeBySegv() { *nowhere = 42; }

[[gnu::noinline]] void Fail() { throw std::runtime_error("on purpose"); }

[[gnu::noinline]] void CrashOnPurposeByTerminate() noexcept { Fail(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  platform::SetProgramFolder(argv[1]);
  const std::string mode = argv[2];
  static shell::CCrashDumpWriter writer(mode != "ask");
  if (mode == "second") {
    static shell::CCrashDumpWriter second(false);
    if (shell::CCrashDumpWriter::Registered() != &writer) return 3;
  }
  if (mode == "manual") writer.WriteDump(nullptr, true, true);
  if (mode == "ask") return writer.WriteDump(nullptr, true, false) == 1 ? 0 : 4;
  if (mode == "terminate") CrashOnPurposeByTerminate();
  CrashOnPurposeBySegv();
  return 0;
}
