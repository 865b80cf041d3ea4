// Any bytes as a GBK text and as a UTF-8 text; a GBK text that converts must
// convert back to the same bytes (file names go to disk and come back).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/TextEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto utf8 = platform::GbkToUtf8(text)) {
    auto back = platform::Utf8ToGbk(*utf8);
    if (!back || *back != text) __builtin_trap();
  }
  platform::Utf8ToGbk(text);
  return 0;
}
