#pragma once
// The rules model's log lines (a refused win, scores that do not balance).
// The rules know nothing of the engine, so the program hands them its log:
// at start it points the writer at the daily log file. Until then, and after
// an empty writer is set, lines go to the system log.

#include <functional>
#include <string>

namespace rules {

using LogWriter = std::function<void(const std::string& line)>;

// Replaces the writer for the whole process.
void SetLogWriter(LogWriter writer);

// Formats one line (longer texts are cut at LOG_LINE_LIMIT characters) and
// hands it to the writer under the process-wide log lock. Never fails towards
// the caller.
constexpr size_t LOG_LINE_LIMIT = 3999;
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace rules
