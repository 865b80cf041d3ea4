// Installs the crash-dump writer with its program folder set to argv[1] and
// then does as argv[2] says:
//   "segv", "terminate": fails on purpose;
//   "second": constructs a second writer (not quiet) first, then faults;
//   "manual": writes a report on request and ends the process;
//   "ask": with a writer that is not quiet, writes a report on request after
//          asking (the headless box answers Yes) and goes on (exit status 0);
//   "abort-at-exit": returns from main and aborts after the writer's
//          destruction, as the leak checker does at the end of a process;
//   "app-abort-at-exit": the same with the writer the application installs.
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/ProgramFolder.h"
#include "shell/app/CrashDumpWriter.h"
#include "shell/app/DuoApp.h"

namespace {

// Not null, so the undefined-behaviour checks let the store through to the fault.
int* volatile nowhere = reinterpret_cast<int*>(16);

[[gnu::noinline]] void CrashOnPurposeBySegv() { *nowhere = 42; }

[[gnu::noinline]] void Fail() { throw std::runtime_error("on purpose"); }

[[gnu::noinline]] void CrashOnPurposeByTerminate() noexcept { Fail(); }

struct App : shell::CDuoApp {
  using CDuoApp::InstallCrashDumpWriter;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  platform::SetProgramFolder(argv[1]);
  const std::string mode = argv[2];
  // Handlers registered before a static object's construction run after its destruction.
  if (mode == "abort-at-exit" || mode == "app-abort-at-exit") std::atexit(std::abort);
  if (mode == "app-abort-at-exit") {
    App().InstallCrashDumpWriter();
    return 0;
  }
  static shell::CCrashDumpWriter writer(mode != "ask");
  if (mode == "second") {
    static shell::CCrashDumpWriter second(false);
    if (shell::CCrashDumpWriter::Registered() != &writer) return 3;
  }
  if (mode == "manual") writer.WriteDump(nullptr, true, true);
  if (mode == "ask") return writer.WriteDump(nullptr, true, false) == 1 ? 0 : 4;
  if (mode == "terminate") CrashOnPurposeByTerminate();
  if (mode == "abort-at-exit") return 0;
  CrashOnPurposeBySegv();
  return 0;
}
