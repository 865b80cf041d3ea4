#include "net/ReplayCommandLine.h"

#include <filesystem>
#include <system_error>

#include "engine/core/EngineFiles.h"
#include "net/ReplayFormat.h"
#include "platform/PathName.h"

namespace net {

std::optional<std::string> ReplayPathFromArguments(int argc, const char* const* argv) {
    if (argc != 2 || argv == nullptr || argv[1] == nullptr) return std::nullopt;
    const std::string diskPath = argv[1];
    std::error_code error;
    if (!std::filesystem::is_regular_file(diskPath, error)) return std::nullopt;
    std::string path = platform::FromDiskPath(diskPath);
    if (GetLowerExtension(path) != REPLAY_FILE_EXTENSION) return std::nullopt;
    return path;
}

}  // namespace net
