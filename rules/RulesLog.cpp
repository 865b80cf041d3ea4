/*
 * Formats each log line on the caller's stack, then delivers it under the mutex that also guards
 * replacing the writer.
 */
#include "rules/RulesLog.h"

#include <syslog.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace rules {
namespace {

// Built on first use, so static initialisers elsewhere can already log.
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}

LogWriter& Writer() {
    static LogWriter writer;
    return writer;
}

}  // namespace

void SetLogWriter(LogWriter writer) {
    std::lock_guard<std::mutex> guard(LogMutex());
    Writer() = std::move(writer);
}

void LogPrintf(const char* format, ...) {
    char text[LOG_LINE_LIMIT + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard<std::mutex> guard(LogMutex());
    if (Writer()) {
        // The lock is still held, so a writer must not call LogPrintf or SetLogWriter.
        Writer()(text);
    } else {
        syslog(LOG_USER | LOG_WARNING, "%s", text);
    }
}

}  // namespace rules
