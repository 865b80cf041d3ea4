#pragma once
// Conversions between GBK (the text of the whole system) and UTF-8 (what the
// screen side speaks: window titles, typed text). A character the target
// lacks is dropped alone; the rest of the text survives.

#include <string>

namespace platform {

std::string Utf8ToGbk(const std::string& utf8);
std::string GbkToUtf8(const std::string& gbk);

} // namespace platform
