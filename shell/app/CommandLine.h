#pragma once
// The launch parameters the hall hands the client as one text of fields
// separated by '|' (optionally in double quotes), and the same text built
// again when the client starts itself anew.

#include <string>

#include "shell/app/AppStateRecords.h"

namespace shell {

constexpr int MIN_COMMAND_LINE_FIELDS = 9;
constexpr int MAX_COMMAND_LINE_FIELDS = 30;

// The hall's text from the program's arguments: the arguments after the
// program name joined by blanks (the hall passes the whole text as one).
std::string CommandLineFromArguments(int argc, const char* const* argv);

// The option "--scale=<auto or percent>" when it is the first argument: taken
// out of the arguments, its value (0 for the desktop's factor) put in
// `percent`. False when the option is there but names no factor; `percent`
// stays 0 without the option.
bool TakeScaleOption(int& argc, char** argv, int& percent);
// The option naming a factor in per cent, as TakeScaleOption reads it.
std::string ScaleOptionText(int percent);

// Fills the command-line block and the room words from the text; false (and
// nothing changed) when it has fewer than 9 fields.
bool ParseCommandLineText(const std::string& text, CmdLineBlock& cmdLine, RoomBlock& room);

// The fifteen fields of the relaunch in double quotes: field 9 is 1, the
// looker-on field 0, field 11 the port in use. The host and the display name
// lose any '|' and '"', so no text can move the fields after it.
std::string BuildRelaunchCommandLine(const CmdLineBlock& cmdLine, const RoomBlock& room);

// The running program's path on disk.
std::string OwnProgramPath();

// Starts the hall program named in the machine file, only when that names an
// existing executable file; false otherwise.
bool StartHallProgram();

}  // namespace shell
