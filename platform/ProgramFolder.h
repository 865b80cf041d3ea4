#pragma once
// The program folder: where the executable lives, and with it its skins and
// cursors; and the folder its logs and crash reports go to.

#include <string>
#include <string_view>

namespace platform {

// The folder as a GBK path ending in '/'. By default the executable's folder
// (from /proc/self/exe), found on the first call.
std::string ProgramFolder();

// Replaces the folder (tests point it at a scratch folder); a missing
// trailing '/' is added. An empty text returns to the executable's folder.
void SetProgramFolder(std::string_view gbkFolder);

// The folder of the logs, as a GBK path ending in '/': the program folder
// unless set (an installed program keeps its logs in the player's home).
std::string LogFolder();

// Replaces that folder; a missing trailing '/' is added. An empty text
// returns to the program folder.
void SetLogFolder(std::string_view gbkFolder);

}  // namespace platform
