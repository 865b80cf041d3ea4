#pragma once
// The last line of defence: fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT) and std::terminate are caught on an alternate stack and handed to
// one callback, which writes a report and ends the process. The report holds
// the signal, the registers and a symbolised backtrace, never memory
// contents, so no password or signature read by the program can leak into it.
//
// Everything the callback and the report writer do is async-signal-safe: no
// allocation, no stdio, no locks; texts are built in fixed buffers.

#include <cstddef>
#include <cstdint>

namespace platform {

struct CrashInfo {
  int signal = 0;            // SIGABRT for std::terminate
  int code = 0;              // si_code
  const void* faultAddress = nullptr;
  const void* context = nullptr;  // the ucontext_t of the signal, null for std::terminate
  const char* reason = nullptr;   // "std::terminate" or null
};

using CrashCallback = void (*)(const CrashInfo&);

// Installs the handlers and the alternate stack of the calling thread. The
// first installer wins: later calls change nothing and answer false.
bool InstallCrashHandler(CrashCallback callback);

// Writes the report to an open file.
void WriteCrashReport(int fd, const CrashInfo& info);

// Ends the process as the crash itself would have (the signal's default
// action, so the parent sees a failure); for std::terminate, SIGABRT.
[[noreturn]] void EndCrashedProcess(const CrashInfo& info);

// A text in a fixed buffer, for code that may not allocate. Input beyond
// the capacity is cut.
class CrashText {
 public:
  CrashText(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) { Terminate(); }
  CrashText& Add(const char* text);
  // A decimal number, at least `width` digits with leading zeros.
  CrashText& AddDecimal(int64_t number, int width = 0);
  CrashText& AddHex(uint64_t number, int width = 0);
  const char* Text() const { return buffer_; }
  size_t Length() const { return length_; }

 private:
  void Put(char c);
  void Terminate() { buffer_[length_ < capacity_ ? length_ : capacity_ - 1] = '\0'; }

  char* buffer_;
  size_t capacity_;
  size_t length_ = 0;
};

// Writes the whole text to the file, retrying short writes.
void WriteAll(int fd, const char* text, size_t length);

}  // namespace platform
