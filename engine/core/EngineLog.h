#pragma once
// The engine's two text logs in the program folder, GBK text with CR LF line
// ends. Each log is opened once and flushed after every line, so a crash
// loses nothing already logged; a file that cannot be opened drops the line,
// and a log deleted while open is started again by the next line.
//
// One message (one format) writes at most kLogLinesPerFormatPerSecond lines
// a second to a log, and all messages together kLogLinesPerSecond, so that a
// flood of one record, or of many kinds, cannot fill the disk or hold up the
// thread that logs; one line in their place says that more were left out. A
// file stops growing at kLogFileMostBytes (a day's file across runs too),
// with one line saying so: a flood that lasts cannot fill the disk either.
//
//   GameRun.log           "%02d/%02d/%02d     %02d:%02d:%02d     %s\r\n"
//   Game<yyyy><mm><dd>.log "%02d/%02d/%02d     %02d:%02d:%02d      %s\r\n"
//
// (year with four digits; five blanks after the date, five or six before
// the text). The daily file is named by the local date of each line.

#include <string>

#include "platform/LocalTime.h"

constexpr const char* kRunLogName = "GameRun.log";
// Longest text of one line; longer formatted texts are cut.
constexpr size_t kLogTextLimit = 1023;
constexpr int kLogLinesPerFormatPerSecond = 50;
constexpr int kLogLinesPerSecond = 100;
constexpr size_t kLogFileMostBytes = 4 << 20;

// Recreates GameRun.log holding the single line "GameCore Start".
void StartRunLog();
void WriteRunLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteDailyLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// File name of the daily log for a date: "Game%d%02d%02d.log".
std::string DailyLogName(const platform::LocalTime& date);
