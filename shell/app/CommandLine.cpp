/*
 * Turns the program's arguments into the launch blocks and the blocks back into a text for a
 * relaunch. TakeScaleOption has to run before CommandLineFromArguments, since the option would
 * otherwise become part of field 0. ParseCommandLineText and BuildRelaunchCommandLine share one
 * numbering of the fields, so a field moved in one must move in the other.
 */
#include "shell/app/CommandLine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "net/PklUtil.h"
#include "platform/PathName.h"
#include "platform/ProcessSpawn.h"
#include "platform/WindowScale.h"
#include "shell/app/AppState.h"
#include "shell/app/ClientUtils.h"

namespace shell {

namespace {

// A text field without the characters that delimit the command line.
std::string WithoutDelimiters(std::string text) {
  std::erase_if(text, [](char c) { return c == '|' || c == '"'; });
  return text;
}

constexpr std::string_view SCALE_OPTION = "--scale=";

}  // namespace

std::string OwnProgramPath() {
  // readlink adds no terminating zero, so the returned length bounds the string; a failed call
  // gives an empty path.
  char path[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, size_t(length)) : std::string();
}

std::string CommandLineFromArguments(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

bool TakeScaleOption(int& argc, char** argv, int& percent) {
  percent = 0;
  if (argc < 2 || !std::string_view(argv[1]).starts_with(SCALE_OPTION)) return true;
  const std::optional<int> value =
      platform::ParseScalePercent(std::string_view(argv[1]).substr(SCALE_OPTION.size()));
  // The option goes even when its value does not parse. Moving argv[argc] along keeps the list
  // ended by null: {prog, --scale=150, text, null} with argc 3 becomes {prog, text, null} with
  // argc 2.
  std::copy(argv + 2, argv + argc + 1, argv + 1);  // argv[argc] is the terminating null
  --argc;
  percent = value.value_or(0);
  return value.has_value();
}

std::string ScaleOptionText(int percent) { return std::string(SCALE_OPTION) + std::to_string(percent); }

bool ParseCommandLineText(const std::string& original, CmdLineBlock& cmdLine, RoomBlock& room) {
  std::string text = original;
  // An opening quote takes the last character with it, so a quoted text has to end in its closing
  // quote.
  if (!text.empty() && text.front() == '"') {
    text.erase(0, 1);
    if (!text.empty()) text.pop_back();
  }
  std::vector<std::string> fields;
  net::SplitFields(text, fields, MAX_COMMAND_LINE_FIELDS, nullptr, nullptr);
  // Tested before the first write, so a refused text leaves both blocks as they were. Fields 0 to
  // 8 exist from here on; field 9 may be absent and then reads as 0.
  if (fields.size() < size_t(MIN_COMMAND_LINE_FIELDS)) return false;
  auto number = [&](size_t i) { return i < fields.size() ? std::atoi(fields[i].c_str()) : 0; };

  cmdLine.gameId = number(0);
  SetFieldText(cmdLine.serverHost, fields[1]);
  cmdLine.roomId = number(2);
  cmdLine.hallWindow = number(3);
  cmdLine.field4 = number(4);
  cmdLine.userId = number(5);
  cmdLine.tableNo = number(6);
  cmdLine.chair = number(7);
  cmdLine.lookerOn = number(8);
  cmdLine.relaunch = number(9);
  if (fields.size() > 10) SetFieldText(cmdLine.displayName, fields[10]);
  // Without this field the port already in the block stays; a field that reads as 0, or is no
  // number, gives DEFAULT_SERVER_PORT.
  if (fields.size() > 11) cmdLine.port = number(11) != 0 ? number(11) : DEFAULT_SERVER_PORT;
  if (fields.size() > 12) room.roomType = number(12);
  if (fields.size() > 13) room.optionA = number(13);
  if (fields.size() > 14) room.optionB = number(14);
  return true;
}

std::string BuildRelaunchCommandLine(const CmdLineBlock& c, const RoomBlock& room) {
  const int port = c.port != 0 ? c.port : DEFAULT_SERVER_PORT;
  const std::string fields[] = {std::to_string(c.gameId),
                                WithoutDelimiters(FieldText(c.serverHost)),
                                std::to_string(c.roomId),
                                std::to_string(c.hallWindow),
                                std::to_string(c.field4),
                                std::to_string(c.userId),
                                std::to_string(c.tableNo),
                                std::to_string(c.chair),
                                "0",
                                "1",
                                WithoutDelimiters(FieldText(c.displayName)),
                                std::to_string(port),
                                std::to_string(room.roomType),
                                std::to_string(room.optionA),
                                std::to_string(room.optionB)};
  std::string text = "\"";
  for (const std::string& field : fields) {
    // The opening quote makes the size 1, so only the first field goes without a separator. That
    // field is a number and adds at least one character: game 5 on host h begins as "5|h.
    if (text.size() > 1) text += '|';
    text += field;
  }
  return text + "\"";
}

bool StartHallProgram() {
  const std::string hall = platform::ToDiskPath(GetHallExePath());
  if (!platform::IsExecutableFile(hall)) return false;
  return platform::SpawnProcess(hall, {}) > 0;
}

}  // namespace shell
