/*
 * Saves a report when the process crashes, or when running code asks for one. The first writer
 * constructed registers itself, looks up the folder and the program name and installs the crash
 * handler; a fault then goes through OnUnhandledException to WriteDump, which names the file,
 * writes it and ends the process. Whatever the crash path needs is kept in fixed buffers
 * beforehand, because the heap may be unusable during a fault. Only a report made on request may
 * open a message box.
 */
#include "shell/app/CrashDumpWriter.h"

#include <fcntl.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/MessageBox.h"
#include "platform/PathName.h"
#include "shell/app/ProgramPaths.h"

namespace shell {

namespace {

// Atomic because the crash handler reads it and can interrupt other code at an arbitrary point.
std::atomic<CCrashDumpWriter*> registeredWriter{nullptr};
// Found when the writer is installed: a crashing process must not allocate.
char exeFolder[PATH_MAX];
char exeFileName[NAME_MAX + 1];

// The text into a fixed buffer, ended by a zero; a folder or a file name
// never exceeds PATH_MAX or NAME_MAX, the buffers' sizes.
template <size_t N>
void CopyInto(char (&to)[N], std::string_view text) {
  const size_t count = std::min(text.size(), N - 1);
  std::memcpy(to, text.data(), count);
  to[count] = '\0';
}

void RememberExecutable() {
  // FormatDumpFileName joins folder and module without a separator, so this folder has to end in a
  // slash.
  const std::string folder = platform::ToDiskPath(GetPlayerFolders().state);
  CopyInto(exeFolder, folder);
  char path[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  // Used when the link cannot be read, so the dump's name still has a module part.
  const char* name = "qomi";
  if (length > 0) {
    const char* slash = std::strrchr(path, '/');
    name = slash ? slash + 1 : path;
  }
  CopyInto(exeFileName, name);
}

// Civil date of a day count since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  // Counts from 1 March of year 0 instead of 1970. With years starting in March the leap day comes
  // last and does not shift the months before it.
  days += 719468;
  // A 400-year era has 146097 days. Subtracting 146096 from a negative count first makes the
  // division round down instead of toward zero.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = int(mp < 10 ? mp + 3 : mp - 9);
  // January and February still belong to the year that began in March, hence the added 1. Day 0
  // traces as: shifted 719468, era 4, day of era 135080, year of era 369, day of year 306, mp 10,
  // so day 1, month 1 and year 369 + 1600 + 1 = 1970.
  year = int(yearOfEra + era * 400 + (month <= 2));
}

}  // namespace

CCrashDumpWriter::CCrashDumpWriter(bool quiet) {
  CCrashDumpWriter* none = nullptr;
  // A later writer stops here: it installs nothing and stays quiet, the member's default, whatever
  // it was asked for.
  if (!registeredWriter.compare_exchange_strong(none, this)) return;
  quiet_ = quiet;
  // The buffers are filled before the handler goes in, so a fault reported through it finds them
  // ready.
  RememberExecutable();
  platform::InstallCrashHandler([](const platform::CrashInfo& info) { OnUnhandledException(info); });
}

CCrashDumpWriter::~CCrashDumpWriter() {
  CCrashDumpWriter* self = this;
  // Only the registered writer clears the entry. The handler itself stays installed, finds null
  // from then on and returns 0.
  registeredWriter.compare_exchange_strong(self, nullptr);
}

CCrashDumpWriter* CCrashDumpWriter::Registered() { return registeredWriter.load(); }

void CCrashDumpWriter::GetDumpFileName(char* out, size_t capacity, const char* folder, const char* module,
                                       const char* kind) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  timespec sinceBoot{};
  clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
  // Cut to 32 bits below, the count starts again at 0 after 2^32 ms, about 49.7 days.
  const int64_t tickMs = int64_t(sinceBoot.tv_sec) * 1000 + sinceBoot.tv_nsec / 1000000;
  // GetTickCount is a 32-bit count.
  FormatDumpFileName(out, capacity, folder, module, now.tv_sec, uint32_t(tickMs), kind);
}

void CCrashDumpWriter::FormatDumpFileName(char* out, size_t capacity, const char* folder, const char* module,
                                          int64_t utcSeconds, uint32_t tickMs, const char* kind) {
  int year = 0, month = 0, day = 0;
  CivilFromDays(utcSeconds / 86400, year, month, day);
  // For example 90061 seconds is day 1 with 3661 seconds left, which gives 19700102 and then
  // 010101.
  const int64_t secondOfDay = utcSeconds % 86400;
  platform::CrashText name(out, capacity);
  name.Add(folder).Add(module).Add(".").AddDecimal(year).AddDecimal(month, 2).AddDecimal(day, 2);
  name.AddDecimal(secondOfDay / 3600, 2).AddDecimal(secondOfDay / 60 % 60, 2).AddDecimal(secondOfDay % 60, 2);
  name.Add("_").AddDecimal(tickMs).Add("_").Add(kind).Add(".dmp");
}

int CCrashDumpWriter::OnUnhandledException(const platform::CrashInfo& info) {
  CCrashDumpWriter* writer = registeredWriter.load();
  if (writer == nullptr) return 0;
  return writer->WriteDump(&info, false, true);
}

int CCrashDumpWriter::WriteDump(const platform::CrashInfo* crash, bool manual, bool endProcess) {
  const char* kind = !manual ? "Unhandled" : endProcess ? "ManualKillProcess" : "Manual";
  char path[PATH_MAX + 64];
  GetDumpFileName(path, sizeof path, exeFolder, exeFileName, kind);

  int saved = 0;
  // A crashing process cannot ask: only a report made on request does.
  const bool asked = crash == nullptr && !quiet_;
  // The question's text allocates, so it must stay behind the test of asked: during a crash the
  // right side is not evaluated.
  const bool wanted =
      !asked || platform::MessageBox(nullptr,
                                     std::string("There was an unexpected error:\n\n") + GetErrorText() +
                                         "\nWould you like to save a diagnostic file?\n\nFilename: " + path,
                                     "", platform::MB_YESNO) == platform::IDYES;
  if (wanted) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      // Built on the stack, since this branch also runs during a crash.
      char text[PATH_MAX + 96];
      platform::CrashText failure(text, sizeof text);
      failure.Add("Failed to create dump file '").Add(path).Add("' (error ").AddDecimal(errno).Add(")");
      ReportFailure(failure.Text());
    } else {
      platform::CrashInfo request;
      request.reason = "report on request";
      platform::WriteCrashReport(fd, crash ? *crash : request);
      // A failed close counts as not saved, because a delayed write error may show up only there.
      saved = close(fd) == 0 ? 1 : 0;
    }
  }
  if (endProcess) {
    if (crash != nullptr) platform::EndCrashedProcess(*crash);
    // _exit runs no exit handlers and no static destructors, so the report is the last work the
    // process does.
    _exit(KILLED_EXIT_STATUS);
  }
  return saved;
}

void CCrashDumpWriter::ReportFailure(const char* text) {
  if (quiet_) return;
  // Shown the way the headless message box shows its text: a crashing
  // process cannot open a window.
  platform::WriteAll(STDERR_FILENO, text, std::strlen(text));
  platform::WriteAll(STDERR_FILENO, "\n", 1);
}

}  // namespace shell
