#pragma once
#include <cstdint>
#include <ctime>
#include <string>

namespace net {

// Process-wide text log of the socket library, written to daily files named
// after the log and the date ("Game20210307.log") in the log folder. The
// file is opened and closed for every line, so a line after midnight lands in
// the new day's file. A file keeps to a budget of lines a second and a size
// (engine/core/LogBudget.h).
constexpr uint32_t LOG_FLAG_CRLF = 0x8;
constexpr uint32_t LOG_FLAG_FILE = 0x80000;
constexpr uint32_t LOG_DEFAULT_FLAGS = 0x80008;
constexpr size_t LOG_FORMAT_LIMIT = 3999;

// A non-null name replaces the log name ("PKLLog" by default), nonzero flags
// the flag word.
void LogInit(const char* name, uint32_t flags);
void LogShutdown();
// Formats (output beyond 3999 characters is cut) and writes one line.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a line that must not be lost to a flood of others (why a
// connection ended): it keeps to the file's size, not to its lines a second.
void LogPrintfPastRate(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes one line stamped with the given local time (now when null).
void LogWriteLine(const std::string& text, const std::tm* when = nullptr);
// The file a line stamped `when` goes to.
std::string LogFilePath(const std::tm& when);

} // namespace net
