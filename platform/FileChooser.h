#pragma once
// The desktop's open-file dialog: zenity's file selection, started as a
// program with an argument vector (never through a shell), blocking the
// caller until the user confirms or cancels.

#include <optional>
#include <string>

namespace platform {

struct OpenFileRequest {
  std::string title;       // GBK
  std::string folder;      // GBK path of the folder the dialog starts in
  std::string filterName;  // GBK, e.g. "Rep file(*.kvrep)"
  std::string pattern;     // e.g. "*.kvrep"
};

// The chosen file as a GBK path, or nothing when the user cancelled or the
// dialog could not be shown.
std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request);

// The dialog program ("/usr/bin/zenity" unless replaced; tests put a
// stand-in that answers like it).
void SetFileChooserProgram(const std::string& diskPath);

}  // namespace platform
