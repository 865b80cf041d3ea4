#include "engine/core/EngineLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/PathName.h"
#include "platform/ProgramFolder.h"

namespace {

// Lines of different threads must not interleave.
std::mutex logMutex;

std::string FormatText(const char* format, va_list args) {
  char text[kLogTextLimit + 1];
  std::vsnprintf(text, sizeof text, format, args);
  return text;
}

std::string FormatLine(const platform::LocalTime& t, const char* gap, const std::string& text) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d     %02d:%02d:%02d%s", t.year, t.month, t.day, t.hour, t.minute,
                t.second, gap);
  return stamp + text + "\r\n";
}

void WriteFile(const std::string& name, const char* mode, const std::string& line) {
  std::string path = platform::ToDiskPath(platform::ProgramFolder() + name);
  std::lock_guard<std::mutex> guard(logMutex);
  FILE* file = std::fopen(path.c_str(), mode);
  if (!file) return;
  std::fwrite(line.data(), 1, line.size(), file);
  std::fclose(file);
}

// The log of the run before, kept by the next start.
constexpr const char* kPreviousRunLogName = "GameRun.previous.log";
constexpr const char* kRunLogGap = "     ";
constexpr const char* kDailyLogGap = "      ";

}  // namespace

std::string DailyLogName(const platform::LocalTime& date) {
  char name[64];
  std::snprintf(name, sizeof name, "Game%d%02d%02d.log", date.year, date.month, date.day);
  return name;
}

void StartRunLog() {
  // The run that came before keeps its log beside the new one: a run that
  // failed can still be read after the next start.
  {
    std::lock_guard<std::mutex> guard(logMutex);
    const std::string folder = platform::ProgramFolder();
    std::rename(platform::ToDiskPath(folder + kRunLogName).c_str(),
                platform::ToDiskPath(folder + kPreviousRunLogName).c_str());
  }
  WriteFile(kRunLogName, "wb", FormatLine(platform::GetLocalTime(), kRunLogGap, "GameCore Start"));
}

void WriteRunLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatText(format, args);
  va_end(args);
  WriteFile(kRunLogName, "ab", FormatLine(platform::GetLocalTime(), kRunLogGap, text));
}

void WriteDailyLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatText(format, args);
  va_end(args);
  platform::LocalTime now = platform::GetLocalTime();
  WriteFile(DailyLogName(now), "ab", FormatLine(now, kDailyLogGap, text));
}
