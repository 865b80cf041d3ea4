/*
 * Takes a launch argument as a replay by its extension alone, tested on the converted path that is
 * returned.
 */
#include "net/ReplayCommandLine.h"

#include "engine/core/EngineFiles.h"
#include "net/ReplayFormat.h"
#include "platform/PathName.h"

namespace net {

std::optional<std::string> ReplayPathFromCommandLine(std::string_view text) {
    std::string path = platform::FromDiskPath(text);
    if (GetLowerExtension(path) != REPLAY_FILE_EXTENSION) return std::nullopt;
    return path;
}

}  // namespace net
