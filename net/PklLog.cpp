/*
 * Appends time-stamped lines to a log file picked by log name and date. The printf-style entry
 * points format their text first and then join LogWriteLine in WriteLineLocked, which picks the
 * file, asks the budget what may be written and appends it. One process-wide state holds name,
 * flags and budget; its mutex is held through the file write, so lines from different threads
 * don't interleave.
 */
#include "net/PklLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/core/LogBudget.h"
#include "net/PklUtil.h"
#include "platform/PathName.h"
#include "platform/ProgramFolder.h"

namespace net {
namespace {

struct LogState {
    std::mutex lock;
    std::string name = "PKLLog";
    uint32_t flags = LOG_DEFAULT_FLAGS;
    // The budget of the file last written (the day's).
    std::string budgetPath;
    LogBudget budget;
};

LogState& State() {
    static LogState state;
    return state;
}

// Needs the state's lock, since LogInit may replace the name. With name "Game", tm_year 121,
// tm_mon 2 and tm_mday 7 the file is "Game20210307.log".
std::string FilePathLocked(const LogState& state, const std::tm& when) {
    char date[64];
    std::snprintf(date, sizeof date, "%04d%02d%02d", when.tm_year + 1900, when.tm_mon + 1,
                  when.tm_mday);
    return platform::LogFolder() + state.name + date + ".log";
}

// `format` names the message for the file's budget (LogBudget), which the
// daily log of the engine shares through the file's size.
void WriteLineLocked(LogState& state, const std::string& format, const std::string& text, const std::tm* when,
                     bool pastRate = false) {
    // Declared outside the branch because `when` may point to it until the function returns.
    std::tm now;
    if (when == nullptr) {
        std::time_t t = std::time(nullptr);
        localtime_r(&t, &now);
        when = &now;
    }
    if (!(state.flags & LOG_FLAG_FILE)) return;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d  %02d:%02d:%02d  ", when->tm_year + 1900,
                  when->tm_mon + 1, when->tm_mday, when->tm_hour, when->tm_min, when->tm_sec);
    const std::string end = (state.flags & LOG_FLAG_CRLF) ? "\r\n" : "";
    const std::string path = platform::ToDiskPath(FilePathLocked(state, *when));
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr) return;  // the line is lost, as a log must never stop its caller
    // A new day, a new log name or a caller's own `when` changes the path, and the budget starts
    // afresh.
    if (path != state.budgetPath) {
        state.budget.Restart();
        state.budgetPath = path;
    }
    // In append mode the position before the first write need not be the end, so seek there before
    // taking the size.
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    // A failed ftell (-1) counts as size 0. The overhead passed is 24 bytes with CRLF: 22 of
    // stamp, 2 of line end.
    for (const std::string& line : state.budget.Admit(stamp, format, text, size > 0 ? uint64_t(size) : 0,
                                                      std::strlen(stamp) + end.size(), pastRate)) {
        const std::string bytes = stamp + line + end;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    }
    std::fclose(file);
}

void LogFormatted(const char* format, va_list args, bool pastRate) {
    char text[LOG_FORMAT_LIMIT + 1];
    // Done before taking the lock, so slow formatting holds up no other thread.
    std::vsnprintf(text, sizeof text, format, args);
    LogState& state = State();
    std::lock_guard guard(state.lock);
    WriteLineLocked(state, format, text, nullptr, pastRate);
}

} // namespace

void LogInit(const char* name, uint32_t flags) {
    LogState& state = State();
    std::lock_guard guard(state.lock);
    if (name != nullptr) state.name = name;
    // Zero keeps the current flags; to turn file output off, pass a nonzero word without
    // LOG_FLAG_FILE, such as 0x8.
    if (flags != 0) state.flags = flags;
}

void LogShutdown() {}

void LogPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogFormatted(format, args, false);
    va_end(args);
}

void LogPrintfPastRate(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogFormatted(format, args, true);
    va_end(args);
}

void LogWriteLine(const std::string& text, const std::tm* when) {
    LogState& state = State();
    std::lock_guard guard(state.lock);
    const std::string line = text.substr(0, LOG_FORMAT_LIMIT);
    // The text is its own budget name and is never used as a printf format, so a '%' in it stays
    // literal.
    WriteLineLocked(state, line, line, when);
}

std::string LogFilePath(const std::tm& when) {
    LogState& state = State();
    std::lock_guard guard(state.lock);
    return FilePathLocked(state, when);
}

} // namespace net
