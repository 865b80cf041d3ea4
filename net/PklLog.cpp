#include "net/PklLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "net/PklUtil.h"
#include "platform/PathName.h"

namespace net {
namespace {

struct LogState {
    std::mutex lock;
    std::string name = "PKLLog";
    uint32_t flags = LOG_DEFAULT_FLAGS;
};

LogState& State() {
    static LogState state;
    return state;
}

std::string FilePathLocked(const LogState& state, const std::tm& when) {
    char date[64];
    std::snprintf(date, sizeof date, "%04d%02d%02d", when.tm_year + 1900, when.tm_mon + 1,
                  when.tm_mday);
    return GetModuleFolder() + state.name + date + ".log";
}

void WriteLineLocked(LogState& state, const std::string& text, const std::tm* when) {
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
    std::string line = stamp + text;
    if (state.flags & LOG_FLAG_CRLF) line += "\r\n";
    std::FILE* file = std::fopen(platform::ToDiskPath(FilePathLocked(state, *when)).c_str(), "a");
    if (file == nullptr) return;  // the line is lost, as a log must never stop its caller
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

} // namespace

void LogInit(const char* name, uint32_t flags) {
    LogState& state = State();
    std::lock_guard guard(state.lock);
    if (name != nullptr) state.name = name;
    if (flags != 0) state.flags = flags;
}

void LogShutdown() {}

void LogPrintf(const char* format, ...) {
    char text[LOG_FORMAT_LIMIT + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LogState& state = State();
    std::lock_guard guard(state.lock);
    WriteLineLocked(state, text, nullptr);
}

void LogWriteLine(const std::string& text, const std::tm* when) {
    LogState& state = State();
    std::lock_guard guard(state.lock);
    WriteLineLocked(state, text.substr(0, LOG_FORMAT_LIMIT), when);
}

std::string LogFilePath(const std::tm& when) {
    LogState& state = State();
    std::lock_guard guard(state.lock);
    return FilePathLocked(state, when);
}

} // namespace net
