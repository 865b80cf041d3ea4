/*
 * PlayerPaths lists what the client needs at start, folders before files, and FirstPathFault
 * probes such a list in order and stops at the first fault.
 */
#include "shell/app/PlayerFileCheck.h"

#include "platform/CheckedFile.h"
#include "platform/IniFile.h"
#include "platform/PathName.h"
#include "shell/app/ClientUtils.h"
#include "shell/app/ProgramPaths.h"

namespace shell {

std::string FirstPathFault(const std::vector<CheckedPath>& paths) {
  for (const CheckedPath& checked : paths) {
    const std::string disk = platform::ToDiskPath(checked.path);
    // A folder is tested for writing, a file by reading it under the ini reader's own size limit.
    const std::string fault = checked.kind == CheckedPath::Folder
                                  ? platform::FolderWriteFault(disk)
                                  : platform::ReadCheckedFile(disk, platform::IniFile::kMaxFileBytes).fault;
    // Names the path in the program's encoding, not the disk form used for the probe.
    if (!fault.empty()) return checked.path + " " + fault;
  }
  return {};
}

std::vector<CheckedPath> PlayerPaths(int userId) {
  const PlayerFolders folders = GetPlayerFolders();
  std::vector<CheckedPath> paths{{CheckedPath::Folder, folders.config},
                                 {CheckedPath::Folder, folders.state},
                                 {CheckedPath::Folder, folders.data},
                                 {CheckedPath::File, GetIniPath()},
                                 {CheckedPath::File, GetMachineFilePath()}};
  // The file name is built from the id (10001 gives "users/10001.dat"), so without a player there
  // is none to check.
  if (userId > 0) paths.push_back({CheckedPath::File, GetUserDataPath(userId)});
  return paths;
}

} // namespace shell
