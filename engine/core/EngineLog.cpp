#include "engine/core/EngineLog.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/PathName.h"
#include "platform/ProgramFolder.h"

namespace {

std::string FormatText(const char* format, va_list args) {
  char text[kLogTextLimit + 1];
  std::vsnprintf(text, sizeof text, format, args);
  return text;
}

std::string FormatStamp(const platform::LocalTime& t) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d     %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return stamp;
}

// One log file, kept open between lines, and what it let in this second.
class LogFile {
 public:
  explicit LogFile(const char* gap) : gap_(gap) {}

  // Empties (or creates) the file named in the log folder.
  void Recreate(const std::string& name) {
    Close();
    Open(name, "wbe");
  }

  // Appends one line of `format` as the file's budget allows (LogBudget).
  void Append(const std::string& name, const platform::LocalTime& t, const char* format, const std::string& text) {
    if (!Reopened(name)) return;
    const std::string stamp = FormatStamp(t);
    const size_t overhead = stamp.size() + std::strlen(gap_) + 2;
    for (const std::string& line : budget_.Admit(stamp, format, text, size_, overhead)) {
      const std::string bytes = stamp + gap_ + line + "\r\n";
      size_ += std::fwrite(bytes.data(), 1, bytes.size(), file_);
      // A crash loses nothing already logged.
      std::fflush(file_);
    }
  }

 private:
  // The open file is the one of that name in the log folder and has not
  // been deleted. Children the program starts do not inherit it.
  bool Reopened(const std::string& name) {
    const std::string path = platform::ToDiskPath(platform::LogFolder() + name);
    struct stat status;
    if (file_ != nullptr && path == path_ && fstat(fileno(file_), &status) == 0 && status.st_nlink > 0) {
      size_ = uint64_t(status.st_size);  // another log may write the file too
      return true;
    }
    Close();
    return Open(name, "abe");
  }

  // A file newly opened starts with the whole budget of lines, and the size
  // it already has.
  bool Open(const std::string& name, const char* mode) {
    budget_.Restart();
    path_ = platform::ToDiskPath(platform::LogFolder() + name);
    file_ = std::fopen(path_.c_str(), mode);
    struct stat status;
    size_ = file_ != nullptr && fstat(fileno(file_), &status) == 0 ? uint64_t(status.st_size) : 0;
    return file_ != nullptr;
  }

  void Close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
  }

  const char* gap_;
  std::string path_;
  FILE* file_ = nullptr;
  LogBudget budget_;
  uint64_t size_ = 0;
};

// Lines of different threads must not interleave.
std::mutex logMutex;
// Never destroyed: a thread or a destructor may still log while the process exits.
LogFile& runLog = *new LogFile("     ");
LogFile& dailyLog = *new LogFile("      ");
// The log of the run before, kept by the next start.
constexpr const char* kPreviousRunLogName = "GameRun.previous.log";
// Whether this process began its run log before its engine started.
bool runLogBegun = false;

void RecreateRunLog() {
  // The run that came before keeps its log beside the new one: a run that
  // failed can still be read after the next start.
  const std::string folder = platform::LogFolder();
  std::rename(platform::ToDiskPath(folder + kRunLogName).c_str(),
              platform::ToDiskPath(folder + kPreviousRunLogName).c_str());
  runLog.Recreate(kRunLogName);
}

}  // namespace

std::string DailyLogName(const platform::LocalTime& date) {
  char name[64];
  std::snprintf(name, sizeof name, "Game%d%02d%02d.log", date.year, date.month, date.day);
  return name;
}

void BeginRunLog() {
  std::lock_guard<std::mutex> guard(logMutex);
  RecreateRunLog();
  runLogBegun = true;
}

void StartRunLog() {
  std::lock_guard<std::mutex> guard(logMutex);
  if (!runLogBegun) RecreateRunLog();
  runLog.Append(kRunLogName, platform::GetLocalTime(), "GameCore Start", "GameCore Start");
}

void WriteRunLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatText(format, args);
  va_end(args);
  const platform::LocalTime now = platform::GetLocalTime();
  std::lock_guard<std::mutex> guard(logMutex);
  runLog.Append(kRunLogName, now, format, text);
}

void WriteDailyLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatText(format, args);
  va_end(args);
  const platform::LocalTime now = platform::GetLocalTime();
  std::lock_guard<std::mutex> guard(logMutex);
  dailyLog.Append(DailyLogName(now), now, format, text);
}
