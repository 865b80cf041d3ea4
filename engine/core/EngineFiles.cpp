/*
 * Turns the program's paths into disk paths and reads, writes, tests and creates what they name.
 * Functions that touch the disk convert the path just before the system call, while the name
 * functions work on the normalised text alone. Read failures are logged and give an empty
 * optional; a folder that cannot be made is reported in a message box.
 */
#include "engine/core/EngineFiles.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "engine/core/EngineLog.h"
#include "engine/core/EngineText.h"
#include "platform/CheckedFile.h"
#include "platform/MessageBox.h"
#include "platform/PathName.h"
#include "platform/ProgramFolder.h"

namespace {

struct FileCloser {
  // The unique_ptr calls this only for a non-null handle, so a failed open never reaches fclose.
  void operator()(FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

FileHandle OpenFile(std::string_view path, const char* mode) {
  return FileHandle(std::fopen(platform::ToDiskPath(path).c_str(), mode));
}

// The file name part of a normalised path ('/' is never the second byte of
// a double-byte character).
std::string_view FileNameOf(std::string_view normalPath) {
  size_t slash = normalPath.rfind('/');
  return slash == std::string_view::npos ? normalPath : normalPath.substr(slash + 1);
}

// Splits a file name at the dot of its extension.
size_t ExtensionStart(std::string_view name) {
  // The last dot counts: "a.tar.gz" splits at 5, giving "a.tar" and ".gz". Without a dot the split
  // is at the end and the extension is empty.
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name.size() : dot;
}

}  // namespace

std::string GetProgramDir() { return platform::ProgramFolder(); }

std::string MakeProgramPath(std::string_view name) { return GetProgramDir() + std::string(name); }

std::optional<std::string> ReadWholeFile(std::string_view path) {
  if (path.empty()) return std::nullopt;
  FileHandle file = OpenFile(path, "rb");
  if (!file) {
    WriteDailyLog("文件%s 打开失败!", std::string(path).c_str());
    return std::nullopt;
  }
  std::string data;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) data.append(chunk, got);
  // A read count of 0 means either end of file or an error; only this test keeps a partly read
  // file from passing as whole.
  if (std::ferror(file.get())) {
    WriteDailyLog("文件%s 打开失败!", std::string(path).c_str());
    return std::nullopt;
  }
  return data;
}

std::optional<std::string> ReadRegularFile(std::string_view path, size_t maxBytes) {
  if (path.empty()) return std::nullopt;
  platform::CheckedRead read = platform::ReadCheckedFile(platform::ToDiskPath(path), maxBytes);
  if (read.missing) {
    WriteDailyLog("文件%s 打开失败!", std::string(path).c_str());
    return std::nullopt;
  }
  if (!read.fault.empty()) {
    WriteDailyLog("文件%s 不是%zu字节以内的普通文件，未读取", std::string(path).c_str(), maxBytes);
    return std::nullopt;
  }
  // The text is a member of a local, which a plain return would copy, so it is moved explicitly.
  return std::move(read.text);
}

bool WriteWholeFile(std::string_view path, const void* data, size_t size) {
  // Opening truncates the file, so the old content is gone even if the write then fails.
  FileHandle file = OpenFile(path, "wb+");
  if (!file) return false;
  if (size > 0 && std::fwrite(data, 1, size, file.get()) != size) return false;
  // Buffered bytes may reach the disk only in fclose, so its result decides success. Releasing
  // first keeps the handle from closing the file twice.
  return std::fclose(file.release()) == 0;
}

bool FileExists(std::string_view path) {
  struct stat info;
  return !path.empty() && stat(platform::ToDiskPath(path).c_str(), &info) == 0;
}

bool ProgramFileExists(std::string_view name) { return FileExists(MakeProgramPath(name)); }

int MakeDirectoryChain(std::string_view path, bool create) {
  if (path.empty()) return 0;
  std::string normal = platform::NormalizePath(path);
  // Runs of slashes shrink by one each pass until single, so the walk below meets no empty folder
  // name.
  for (size_t doubled; (doubled = normal.find("//")) != std::string::npos;) normal.erase(doubled, 1);

  auto ensure = [create](const std::string& folder) {
    if (FileExists(folder)) return true;
    if (!create) return false;
    // Makes one level only, so parents have to be ensured before their children.
    if (mkdir(platform::ToDiskPath(folder).c_str(), 0755) == 0) return true;
    platform::MessageBox(nullptr, "Build   Directory" + folder + "   Fail!", "", platform::MB_OK);
    return false;
  };

  size_t first = normal.find('/');
  if (first != std::string::npos) {
    // For "/a/b/c" this ensures "/a", then "/a/b"; the final return handles the whole path. A path
    // without a slash goes straight there.
    for (size_t slash = normal.find('/', first + 1); slash != std::string::npos; slash = normal.find('/', slash + 1)) {
      if (!ensure(normal.substr(0, slash))) return 0;
    }
  }
  return ensure(normal) ? 1 : 0;
}

std::string GetLowerExtension(std::string_view path) {
  std::string normal = platform::NormalizePath(path);
  // The view points into the local string, so the result is copied out before returning.
  std::string_view name = FileNameOf(normal);
  std::string extension(name.substr(ExtensionStart(name)));
  LowerAsciiInPlace(extension);
  return extension;
}

std::string GetFileTitle(std::string_view path) {
  std::string normal = platform::NormalizePath(path);
  std::string_view name = FileNameOf(normal);
  return std::string(name.substr(0, ExtensionStart(name)));
}

std::string GetLowerFileName(std::string_view path) { return GetFileTitle(path) + GetLowerExtension(path); }
