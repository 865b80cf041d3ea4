#pragma once
// The crash-dump writer: when a fault escapes every handler, a report of the
// crash is saved next to the executable and the process ends with a failure
// status (so the hall does not take it for a clean end). One writer is in
// charge for the whole process: the first one constructed.

#include <cstddef>
#include <cstdint>

#include "platform/CrashHandler.h"

namespace shell {

class CCrashDumpWriter {
 public:
  // Exit status of a process ended after a report made on request.
  static constexpr int KILLED_EXIT_STATUS = 1;

  // quiet: neither ask before writing nor report failures.
  explicit CCrashDumpWriter(bool quiet);
  // The writer in charge hands the charge back: a fault after its end (an
  // abort by an exit handler, the leak checker's) must not reach it.
  virtual ~CCrashDumpWriter();
  CCrashDumpWriter(const CCrashDumpWriter&) = delete;
  CCrashDumpWriter& operator=(const CCrashDumpWriter&) = delete;

  // "%s%s.%d%02d%02d%02d%02d%02d_%d_%s.dmp": folder, module file name, UTC
  // date and time, milliseconds since system start, kind. Async-signal-safe.
  virtual void GetDumpFileName(char* out, size_t capacity, const char* folder, const char* module,
                               const char* kind);
  // The same name for a given UTC time (seconds since 1970) and tick count.
  static void FormatDumpFileName(char* out, size_t capacity, const char* folder, const char* module,
                                 int64_t utcSeconds, uint32_t tickMs, const char* kind);
  // The text shown in the question before writing: none here.
  virtual const char* GetErrorText() { return ""; }

  // The fatal-fault entry: without a writer in charge nothing happens (0);
  // otherwise writes the "Unhandled" report and does not return.
  static int OnUnhandledException(const platform::CrashInfo& info);
  // Writes a report (crash: null for one made on request), "Manual" or
  // "ManualKillProcess" when manual; 1 when saved. With endProcess the
  // process ends afterwards with a failure status.
  int WriteDump(const platform::CrashInfo* crash, bool manual, bool endProcess);

  // The writer in charge, or null.
  static CCrashDumpWriter* Registered();
  bool IsQuiet() const { return quiet_; }

 private:
  void ReportFailure(const char* text);

  bool quiet_ = true;
};

}  // namespace shell
