#pragma once
// The player's files and folders looked at before the client uses them: a
// folder it cannot write in, or a settings or user file it must not read (a
// pipe, a huge file, an unreadable one), stops the start with a box that
// names the path and the reason, instead of a hang or a silent end.

#include <string>
#include <vector>

namespace shell {

struct CheckedPath {
  enum Kind { Folder, File } kind;
  std::string path;  // GBK, as the program's paths are
};

// The first fault among the paths, as "<path> <reason>"; empty when none.
// A missing file is no fault (its defaults apply).
std::string FirstPathFault(const std::vector<CheckedPath>& paths);

// The paths the client writes in or reads at start: the player's three
// folders, the program ini, the machine file and, for a player (user id
// above 0), the user's own file in the hall folder.
std::vector<CheckedPath> PlayerPaths(int userId);

} // namespace shell
