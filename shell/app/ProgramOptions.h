#pragma once
// The options the client answers before anything of the game starts, and
// ends: its help, its version, its player folders and a box for the local
// session's script.
//   qomi --help              the usage on standard output
//   qomi --version           "qomi <version>"
//   qomi --folders           the player's folders (DescribePlayerFolders)
//   qomi --alert <text>      the text (UTF-8) in a message box with one button

#include <optional>
#include <string_view>

namespace shell {

// The status to end with when the arguments are one of these options;
// nothing when they are the game's (a hall's command line, a replay).
std::optional<int> RunProgramOption(int argc, char** argv, std::string_view version);

} // namespace shell
