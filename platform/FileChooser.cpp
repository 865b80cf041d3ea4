#include "platform/FileChooser.h"

#include <vector>

#include "platform/PathName.h"
#include "platform/ProcessSpawn.h"
#include "platform/TextEncoding.h"

namespace platform {
namespace {

// A path is at most a few KB; more output than that is not a path.
constexpr size_t kMaxAnswerBytes = 16 * 1024;

std::string& ChooserProgram() {
  static std::string program = "/usr/bin/zenity";
  return program;
}

// The UTF-8 spelling of a GBK text; a text that is not GBK as it is.
std::string Utf8Of(const std::string& gbk) { return GbkToUtf8(gbk).value_or(gbk); }

}  // namespace

void SetFileChooserProgram(const std::string& diskPath) { ChooserProgram() = diskPath; }

std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) {
  std::string folder = ToDiskPath(request.folder);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::vector<std::string> args = {
      "--file-selection",
      "--title=" + Utf8Of(request.title),
      "--filename=" + folder,
      "--file-filter=" + Utf8Of(request.filterName) + " | " + request.pattern,
  };
  std::string answer;
  if (RunForOutput(ChooserProgram(), args, answer, kMaxAnswerBytes) != 0) return std::nullopt;
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  if (answer.empty() || answer.find('\n') != std::string::npos) return std::nullopt;
  return FromDiskPath(answer);
}

}  // namespace platform
