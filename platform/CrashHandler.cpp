/*
 * Installation does the work that a dying process could not: it looks up addr2line, loads the
 * unwinder and sets the alternate stack before any handler is registered. A fatal signal then
 * enters OnSignal, and std::terminate enters OnTerminate; both fill a CrashInfo, call the
 * installed callback and finish in EndCrashedProcess. The shared flag `crashing` lets the callback
 * run at most once. WriteCrashReport composes its lines in CrashText buffers on the stack and
 * sends them out with plain write calls, leaving symbol lookup to a child process.
 */
#include "platform/CrashHandler.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace platform {

namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int MAX_FRAMES = 64;
constexpr size_t ALTERNATE_STACK_BYTES = 256 * 1024;  // room for the sanitizers' frames too

std::atomic<CrashCallback> installedCallback{nullptr};
std::atomic<bool> crashing{false};
// A stack overflow leaves no room on the normal stack for a handler, hence this separate one. It
// is static, so nothing needs allocating.
alignas(16) char alternateStack[ALTERNATE_STACK_BYTES];
// Found at installation: a crashing process cannot search PATH.
char addr2linePath[512];

// Builds std::string objects, so it may run at installation but not inside a handler. With
// "/usr/bin:/bin" it tries "/usr/bin/addr2line", then "/bin/addr2line". If none is executable the
// path stays empty and Symbolise does nothing.
void FindAddr2line() {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/addr2line";
    // The size must be below the buffer's, as the closing zero is copied too.
    if (candidate.size() < sizeof addr2linePath && access(candidate.c_str(), X_OK) == 0) {
      std::memcpy(addr2linePath, candidate.c_str(), candidate.size() + 1);
      return;
    }
    start = end + 1;
  }
}

void Write(int fd, const CrashText& text) { WriteAll(fd, text.Text(), text.Length()); }

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

void WriteRegisters(int fd, const void* context) {
  // A std::terminate report has no signal context, so its register section is left out entirely.
  if (context == nullptr) return;
  const auto* uc = static_cast<const ucontext_t*>(context);
  char buffer[128];
  WriteAll(fd, "registers:\n", 11);
#if defined(__x86_64__)
  static const struct {
    const char* name;
    int index;
  } registers[] = {{"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"rax", REG_RAX},
                   {"rbx", REG_RBX}, {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI},
                   {"rdi", REG_RDI}, {"r8", REG_R8},   {"r9", REG_R9},   {"r10", REG_R10},
                   {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13}, {"r14", REG_R14},
                   {"r15", REG_R15}, {"eflags", REG_EFL}};
  for (const auto& reg : registers) {
    // Each line starts a new CrashText over the same buffer, so the previous one must be written
    // out first.
    CrashText line(buffer, sizeof buffer);
    line.Add("  ").Add(reg.name).Add(" = 0x").AddHex(uint64_t(uc->uc_mcontext.gregs[reg.index]), 16).Add("\n");
    Write(fd, line);
  }
#elif defined(__aarch64__)
  for (int i = 0; i < 31; ++i) {
    CrashText line(buffer, sizeof buffer);
    line.Add("  x").AddDecimal(i).Add(" = 0x").AddHex(uc->uc_mcontext.regs[i], 16).Add("\n");
    Write(fd, line);
  }
  CrashText sp(buffer, sizeof buffer);
  sp.Add("  sp = 0x").AddHex(uc->uc_mcontext.sp, 16).Add("\n  pc = 0x").AddHex(uc->uc_mcontext.pc, 16).Add("\n");
  Write(fd, sp);
#else
  WriteAll(fd, "  (not known for this processor)\n", 33);
#endif
}

// Runs addr2line on one module's addresses with its output into the report.
void Symbolise(int fd, const char* module, const uintptr_t* offsets, int count) {
  if (addr2linePath[0] == '\0' || count == 0) return;
  char numbers[MAX_FRAMES][24];
  // Six fixed arguments, up to 64 addresses and the closing null need 71 of these 72 places. The
  // address strings live in `numbers`, which must outlast the exec.
  char* argv[MAX_FRAMES + 8];
  int argc = 0;
  argv[argc++] = addr2linePath;
  argv[argc++] = const_cast<char*>("-f");
  argv[argc++] = const_cast<char*>("-C");
  argv[argc++] = const_cast<char*>("-p");
  argv[argc++] = const_cast<char*>("-e");
  argv[argc++] = const_cast<char*>(module);
  for (int i = 0; i < count; ++i) {
    CrashText number(numbers[i], sizeof numbers[i]);
    number.Add("0x").AddHex(offsets[i]);
    argv[argc++] = numbers[i];
  }
  argv[argc] = nullptr;
  const pid_t child = fork();
  if (child == 0) {
    // The child's standard output becomes the report file, so addr2line writes straight into it.
    // If the exec fails, _exit leaves without running the exit handlers copied from the parent.
    dup2(fd, STDOUT_FILENO);
    execv(addr2linePath, argv);
    _exit(127);
  }
  if (child < 0) return;
  int status = 0;
  // Waiting keeps this module's lines ahead of the next module's header. A wait interrupted by a
  // signal is taken up again.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

void WriteBacktrace(int fd) {
  void* frames[MAX_FRAMES];
  const int count = backtrace(frames, MAX_FRAMES);
  WriteAll(fd, "backtrace:\n", 11);
  backtrace_symbols_fd(frames, count, fd);

  // Symbolised by module, innermost frame first. A return address points
  // after its call: one byte back names the calling line.
  WriteAll(fd, "symbols:\n", 9);
  // Frames already reported with their module. For frames in modules A, B, A the first round takes
  // frames 0 and 2, the second takes frame 1, and the third finds frame 2 done. A frame that
  // dladdr cannot place is left to the raw backtrace above.
  bool done[MAX_FRAMES] = {};
  for (int first = 0; first < count; ++first) {
    if (done[first]) continue;
    Dl_info firstInfo{};
    if (dladdr(frames[first], &firstInfo) == 0 || firstInfo.dli_fname == nullptr) continue;
    uintptr_t offsets[MAX_FRAMES];
    int used = 0;
    for (int i = first; i < count; ++i) {
      Dl_info info{};
      if (done[i] || dladdr(frames[i], &info) == 0 || info.dli_fbase != firstInfo.dli_fbase) continue;
      // addr2line gets offsets from the module's load address: a frame at 0x7001234 in a module
      // loaded at 0x7000000 gives 0x1233 after the step back by one.
      offsets[used++] = reinterpret_cast<uintptr_t>(frames[i]) - reinterpret_cast<uintptr_t>(info.dli_fbase) - 1;
      done[i] = true;
    }
    char buffer[600];
    CrashText header(buffer, sizeof buffer);
    header.Add("in ").Add(firstInfo.dli_fname).Add(":\n");
    Write(fd, header);
    Symbolise(fd, firstInfo.dli_fname, offsets, used);
  }
}

void OnSignal(int signal, siginfo_t* info, void* context) {
  const CrashCallback callback = installedCallback.load();
  // The exchange comes first, so even a fault inside the callback finds the flag set and ends the
  // process instead of entering the callback again.
  if (crashing.exchange(true) || callback == nullptr) {
    CrashInfo again;
    again.signal = signal;
    EndCrashedProcess(again);
  }
  CrashInfo crash;
  crash.signal = signal;
  crash.code = info ? info->si_code : 0;
  crash.faultAddress = info ? info->si_addr : nullptr;
  crash.context = context;
  callback(crash);
  // Reached when the callback returns instead of ending the process itself.
  EndCrashedProcess(crash);
}

// Ends through EndCrashedProcess, which restores the default SIGABRT action before raising it, so
// OnSignal does not add a second report.
void OnTerminate() {
  const CrashCallback callback = installedCallback.load();
  CrashInfo crash;
  crash.signal = SIGABRT;
  crash.reason = "std::terminate";
  if (!crashing.exchange(true) && callback != nullptr) callback(crash);
  EndCrashedProcess(crash);
}

}  // namespace

void WriteAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, text, length);
    // An interrupted write has written nothing and is repeated; any other error gives up silently,
    // since a crashing process has nobody to tell.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    length -= size_t(written);
  }
}

void CrashText::Put(char c) {
  // One place is kept for the closing zero: a buffer of 8 holds 7 characters, and further ones are
  // dropped.
  if (length_ + 1 < capacity_) buffer_[length_++] = c;
}

CrashText& CrashText::Add(const char* text) {
  while (text != nullptr && *text != '\0') Put(*text++);
  Terminate();
  return *this;
}

CrashText& CrashText::AddDecimal(int64_t number, int width) {
  // Negating in unsigned arithmetic also works for the lowest int64_t, whose positive value does
  // not fit the signed type. The digits come out last first and are put in reverse: -5 with width
  // 3 gives "-005", the sign not counting towards the width.
  uint64_t magnitude = number < 0 ? uint64_t(0) - uint64_t(number) : uint64_t(number);
  if (number < 0) Put('-');
  char digits[24];
  int n = 0;
  do {
    digits[n++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  for (int i = n; i < width; ++i) Put('0');
  while (n > 0) Put(digits[--n]);
  Terminate();
  return *this;
}

CrashText& CrashText::AddHex(uint64_t number, int width) {
  char digits[20];
  int n = 0;
  do {
    // The low four bits pick one digit: 255 with width 4 gives "00ff".
    digits[n++] = "0123456789abcdef"[number & 15];
    number >>= 4;
  } while (number != 0);
  for (int i = n; i < width; ++i) Put('0');
  while (n > 0) Put(digits[--n]);
  Terminate();
  return *this;
}

bool InstallCrashHandler(CrashCallback callback) {
  CrashCallback none = nullptr;
  // The compare-and-exchange succeeds only while no callback is stored, which settles a race
  // between two installers. The callback is in place before the first handler is registered.
  if (callback == nullptr || !installedCallback.compare_exchange_strong(none, callback)) return false;
  FindAddr2line();
  // backtrace() loads its unwinder on first use; do it now, not in the handler.
  void* warmUp[1];
  backtrace(warmUp, 1);

  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = OnSignal;
  // SA_SIGINFO passes on the fault address and registers; SA_ONSTACK moves the handler to the
  // alternate stack.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : fatalSignals) sigaction(signal, &action, nullptr);
  std::set_terminate(OnTerminate);
  return true;
}

void WriteCrashReport(int fd, const CrashInfo& info) {
  char buffer[256];
  CrashText head(buffer, sizeof buffer);
  if (info.reason != nullptr) head.Add("reason: ").Add(info.reason).Add("\n");
  head.Add("signal: ").AddDecimal(info.signal).Add(" (").Add(SignalName(info.signal)).Add(")");
  head.Add(" code ").AddDecimal(info.code).Add(" address 0x").AddHex(reinterpret_cast<uintptr_t>(info.faultAddress));
  head.Add("\nprocess: ").AddDecimal(getpid()).Add("\n");
  // The head goes out before the registers and the backtrace, so it is already in the file should
  // a later step fault.
  Write(fd, head);
  WriteRegisters(fd, info.context);
  WriteBacktrace(fd);
}

void EndCrashedProcess(const CrashInfo& info) {
  // A signal is blocked while its own handler runs, so raising it there would only leave it
  // pending. The default action is set first, then the signal is unblocked, so that one already
  // pending does not enter OnSignal again.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(info.signal, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, info.signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(info.signal);
  // Reached if the raise did not end the process; the status follows the shell's convention, 139
  // for SIGSEGV (11).
  _exit(128 + info.signal);
}

}  // namespace platform
