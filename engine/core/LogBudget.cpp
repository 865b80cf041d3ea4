/*
 * Decides which lines a log file still takes, by counting lines within the current second and
 * checking the size the caller passes in. It only returns texts; writing them is left to the
 * caller.
 */
#include "engine/core/LogBudget.h"

void LogBudget::Restart() {
  formatLines_.clear();
  fileLines_ = 0;
}

std::vector<std::string> LogBudget::Admit(const std::string& second, const std::string& format,
                                          const std::string& text, uint64_t fileSize, size_t lineOverhead,
                                          bool pastRate) {
  std::vector<std::string> lines;
  if (fileSize >= kLogFileMostBytes) return lines;
  if (second != second_) {
    Restart();
    second_ = second;
  }
  const int sameFormat = pastRate ? 1 : ++formatLines_[format];
  // The + 1 lets a format's 51st line through to become its notice. fileLines_ likewise stops at
  // 101, the count that gave the general notice.
  if (!pastRate && (sameFormat > kLogLinesPerFormatPerSecond + 1 || fileLines_ > kLogLinesPerSecond)) return lines;
  if (pastRate) {
    lines.push_back(text);
  } else if (++fileLines_ > kLogLinesPerSecond) {
    lines.push_back("more lines are left out of the log this second");
  } else if (sameFormat <= kLogLinesPerFormatPerSecond) {
    lines.push_back(text);
  } else {
    lines.push_back("more lines like \"" + format + "\" are left out of the log this second");
  }
  if (fileSize + lines.back().size() + lineOverhead >= kLogFileMostBytes) {
    lines.push_back("the log reached " + std::to_string(kLogFileMostBytes) + " bytes: it takes no more lines");
  }
  return lines;
}
