#pragma once
// The engine's two text logs in the log folder (platform::LogFolder), GBK text with CR LF line
// ends. Each log is opened once and flushed after every line, so a crash
// loses nothing already logged; a file that cannot be opened drops the line,
// and a log deleted while open is started again by the next line.
//
// Each file keeps to its budget of lines a second and its size (LogBudget).
//
//   GameRun.log           "%02d/%02d/%02d     %02d:%02d:%02d     %s\r\n"
//   Game<yyyy><mm><dd>.log "%02d/%02d/%02d     %02d:%02d:%02d      %s\r\n"
//
// (year with four digits; five blanks after the date, five or six before
// the text). The daily file is named by the local date of each line.

#include <string>

#include "engine/core/LogBudget.h"
#include "platform/LocalTime.h"

constexpr const char* kRunLogName = "GameRun.log";
// Longest text of one line; longer formatted texts are cut.
constexpr size_t kLogTextLimit = 1023;

// Starts the process's GameRun.log before anything else of it (the program
// calls it first, so that a run that fails before its engine starts still
// leaves its own log): the log of the run before becomes
// GameRun.previous.log and the new one is empty.
void BeginRunLog();
// Appends the line "GameCore Start" to a GameRun.log begun in this process,
// else recreates the log holding that single line.
void StartRunLog();
void WriteRunLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteDailyLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// File name of the daily log for a date: "Game%d%02d%02d.log".
std::string DailyLogName(const platform::LocalTime& date);
