#include "engine/core/EngineLog.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <map>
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

  // Empties (or creates) the file named in the program folder.
  void Recreate(const std::string& name) {
    Close();
    lineCounts_.clear();
    Open(name, "wbe");
  }

  // Appends one line of `format` unless that format has used up its lines
  // of this second; the first line of a later second first tells how many
  // lines each format had left out.
  void Append(const std::string& name, const platform::LocalTime& t, const char* format, const std::string& text) {
    const std::string stamp = FormatStamp(t);
    if (stamp != second_) {
      for (const auto& [leftOutFormat, count] : lineCounts_) {
        if (count <= kLogLinesPerFormatPerSecond) continue;
        Write(name, stamp, std::to_string(count - kLogLinesPerFormatPerSecond) + " more lines like \"" +
                               leftOutFormat + "\" left out of the log");
      }
      lineCounts_.clear();
      second_ = stamp;
    }
    if (++lineCounts_[format] <= kLogLinesPerFormatPerSecond) Write(name, stamp, text);
  }

 private:
  void Write(const std::string& name, const std::string& stamp, const std::string& text) {
    if (!Reopened(name)) return;
    const std::string line = stamp + gap_ + text + "\r\n";
    std::fwrite(line.data(), 1, line.size(), file_);
    // A crash loses nothing already logged.
    std::fflush(file_);
  }

  // The open file is the one of that name in the program folder and has not
  // been deleted. Children the program starts do not inherit it.
  bool Reopened(const std::string& name) {
    const std::string path = platform::ToDiskPath(platform::ProgramFolder() + name);
    struct stat status;
    if (file_ != nullptr && path == path_ && fstat(fileno(file_), &status) == 0 && status.st_nlink > 0) return true;
    Close();
    return Open(name, "abe");
  }

  bool Open(const std::string& name, const char* mode) {
    path_ = platform::ToDiskPath(platform::ProgramFolder() + name);
    file_ = std::fopen(path_.c_str(), mode);
    return file_ != nullptr;
  }

  void Close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
  }

  const char* gap_;
  std::string path_;
  FILE* file_ = nullptr;
  std::string second_;
  std::map<std::string, int> lineCounts_;
};

// Lines of different threads must not interleave.
std::mutex logMutex;
// Never destroyed: a thread or a destructor may still log while the process exits.
LogFile& runLog = *new LogFile("     ");
LogFile& dailyLog = *new LogFile("      ");

}  // namespace

std::string DailyLogName(const platform::LocalTime& date) {
  char name[64];
  std::snprintf(name, sizeof name, "Game%d%02d%02d.log", date.year, date.month, date.day);
  return name;
}

void StartRunLog() {
  std::lock_guard<std::mutex> guard(logMutex);
  runLog.Recreate(kRunLogName);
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
