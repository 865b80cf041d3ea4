// Installs the crash-dump writer with its program folder set to argv[1] and
// then fails on purpose as argv[2] says: "segv", "terminate" or "second"
// (a second writer, not quiet, is constructed before the fault).
#include <cstring>
#include <stdexcept>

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
  static shell::CCrashDumpWriter writer(true);
  if (std::strcmp(argv[2], "second") == 0) {
    static shell::CCrashDumpWriter second(false);
    if (shell::CCrashDumpWriter::Registered() != &writer) return 3;
  }
  if (std::strcmp(argv[2], "terminate") == 0) CrashOnPurposeByTerminate();
  CrashOnPurposeBySegv();
  return 0;
}
