#pragma once
// Conversion between the GBK texts used everywhere inside the program and the
// UTF-8 of the Linux edge (file names on disk, terminal and log output), and
// the UTF-16 (little-endian bytes) of dialog templates.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Empty optional when the input is not valid in its encoding (or a character
// has no counterpart in the other one).
std::optional<std::string> GbkToUtf8(std::string_view gbk);
std::optional<std::string> Utf8ToGbk(std::string_view utf8);
std::optional<std::string> GbkToUtf16(std::string_view gbk);
std::optional<std::string> Utf16ToGbk(std::string_view utf16);

}  // namespace platform
