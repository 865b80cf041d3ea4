/*
 * Changes separators while the text is still GBK, since the byte skipping does not fit UTF-8, and
 * keeps the bytes when a conversion fails.
 */
#include "platform/PathName.h"

#include "platform/TextEncoding.h"

namespace platform {

std::string NormalizePath(std::string_view gbkPath) {
  std::string out(gbkPath);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    // A lead byte: in 0x95 0x5C the 0x5C stays.
    if (c >= 0x81) {
      ++i;  // skip the trail byte of a double-byte character
    } else if (c == '\\') {
      out[i] = '/';
    }
  }
  return out;
}

std::string ToDiskPath(std::string_view gbkPath) {
  std::string normal = NormalizePath(gbkPath);
  return GbkToUtf8(normal).value_or(normal);
}

std::string FromDiskPath(std::string_view diskPath) { return Utf8ToGbk(diskPath).value_or(std::string(diskPath)); }

}  // namespace platform
