#pragma once
// The system clipboard for texts of the program, which are GBK: the
// clipboard itself holds UTF-8, converted here at the edge. Without an open
// display (headless runs) a clipboard inside the process stands in.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// False when the text is no valid GBK or the clipboard refused it.
bool SetClipboardText(std::string_view gbk);
// The clipboard's text as GBK; nothing when it is empty or cannot be converted.
std::optional<std::string> GetClipboardText();

}  // namespace platform
