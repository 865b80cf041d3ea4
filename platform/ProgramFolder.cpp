/*
 * Answers the two folders from overrides guarded by one mutex, falling back from the log folder to
 * the program folder and from there to the executable's own. An empty override means none is set,
 * and stored folders end in '/', so callers can append a file name.
 */
#include "platform/ProgramFolder.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/PathName.h"

namespace platform {

namespace {

std::mutex folderMutex;
std::string folderOverride;
std::string logFolder;

std::string WithTrailingSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string ExecutableFolder() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // Falls back to the current directory.
  if (error) return "./";
  return WithTrailingSlash(FromDiskPath(exe.parent_path().string()));
}

}  // namespace

std::string ProgramFolder() {
  static const std::string executableFolder = ExecutableFolder();
  std::lock_guard<std::mutex> guard(folderMutex);
  return folderOverride.empty() ? executableFolder : folderOverride;
}

void SetProgramFolder(std::string_view gbkFolder) {
  std::lock_guard<std::mutex> guard(folderMutex);
  folderOverride = gbkFolder.empty() ? std::string() : WithTrailingSlash(NormalizePath(gbkFolder));
}

std::string LogFolder() {
  {
    // Released before ProgramFolder is called, which locks the same non-recursive mutex and would
    // deadlock.
    std::lock_guard<std::mutex> guard(folderMutex);
    if (!logFolder.empty()) return logFolder;
  }
  return ProgramFolder();
}

void SetLogFolder(std::string_view gbkFolder) {
  std::lock_guard<std::mutex> guard(folderMutex);
  logFolder = gbkFolder.empty() ? std::string() : WithTrailingSlash(NormalizePath(gbkFolder));
}

}  // namespace platform
