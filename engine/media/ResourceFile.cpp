/*
 * Finds a resource on disk from a GBK path whose letter case may differ from the real name.
 * FindResourceFile first tries the converted path as it is, then rebuilds it part by part,
 * preferring an exact name at each level and otherwise scanning that folder. OpenResourceFile
 * opens the result and accepts regular files only.
 */
#include "engine/media/ResourceFile.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "platform/PathName.h"

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// The entry of folder whose name equals name ignoring ASCII case, or empty.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
  // If several names differ only in case, the first one readdir returns is taken.
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return {};
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string FindResourceFile(std::string_view gbkPath) {
  const std::string exact = platform::ToDiskPath(gbkPath);
  if (exact.empty() || Exists(exact)) return exact;

  std::string resolved = exact[0] == '/' ? "/" : "";
  size_t start = resolved.size();
  // An empty last part, left by a trailing slash, is still visited and adds nothing.
  while (start <= exact.size()) {
    size_t end = exact.find('/', start);
    if (end == std::string::npos) end = exact.size();
    const std::string part = exact.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == "." || part == "..") {
      if (!part.empty()) resolved += part + "/";
      continue;
    }
    std::string name = part;
    if (!Exists(resolved + part)) {
      // A relative path starts with nothing resolved, and opendir needs a name for the current
      // folder.
      name = FindIgnoringCase(resolved.empty() ? "." : resolved, part);
      if (name.empty()) return {};
    }
    resolved += name;
    if (end < exact.size()) resolved += "/";
  }
  return Exists(resolved) ? resolved : std::string();
}

FILE* OpenResourceFile(std::string_view gbkPath) {
  const std::string disk = FindResourceFile(gbkPath);
  FILE* file = disk.empty() ? nullptr : std::fopen(disk.c_str(), "rb");
  struct stat info;
  if (file != nullptr && (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode))) {
    std::fclose(file);  // a folder opens for reading too, but holds no data
    return nullptr;
  }
  return file;
}
