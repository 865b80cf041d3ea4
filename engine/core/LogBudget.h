#pragma once
// What one log file may take, so that a flood of refused records cannot fill
// the disk or hold up the thread that logs: a message (one format) writes at
// most kLogLinesPerFormatPerSecond lines a second, all messages together
// kLogLinesPerSecond; one line in place of the first past either budget says
// that more were left out. A file stops growing at kLogFileMostBytes, with
// one line saying so; the size is the file's own, so every writer of a file
// (a day's file across runs, or two logs sharing it) keeps to it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr int kLogLinesPerFormatPerSecond = 50;
constexpr int kLogLinesPerSecond = 100;
constexpr uint64_t kLogFileMostBytes = 4 << 20;

class LogBudget {
 public:
  // A file newly opened starts with the whole budget of lines.
  void Restart();
  // The texts to write, in order, for one line of `format` in the second
  // named `second` (a new name starts that second's budgets) into a file of
  // `fileSize` bytes, where a line takes `lineOverhead` bytes beside its
  // text: none, the text, or the line that says more were left out; and
  // after the line that brings the file to its size, the one that says so.
  // A line `pastRate` keeps only to the size: one that must not be lost to a
  // flood of others, such as why a connection ended.
  std::vector<std::string> Admit(const std::string& second, const std::string& format, const std::string& text,
                                 uint64_t fileSize, size_t lineOverhead, bool pastRate = false);

 private:
  std::string second_;
  std::map<std::string, int> formatLines_;  // of this second
  int fileLines_ = 0;                       // of this second
};
