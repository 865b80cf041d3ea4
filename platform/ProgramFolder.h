#pragma once
// The program folder: where the executable lives, and with it its logs, ini
// files, skins and replays.

#include <string>
#include <string_view>

namespace platform {

// The folder as a GBK path ending in '/'. By default the executable's folder
// (from /proc/self/exe), found on the first call.
std::string ProgramFolder();

// Replaces the folder (tests point it at a scratch folder); a missing
// trailing '/' is added. An empty text returns to the executable's folder.
void SetProgramFolder(std::string_view gbkFolder);

}  // namespace platform
