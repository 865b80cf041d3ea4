#pragma once
// Path texts: the program spells paths the Windows way ('\' separators, GBK
// bytes); the disk wants '/' separators and UTF-8 names.

#include <string>
#include <string_view>

namespace platform {

// Turns every '\' separator into '/'. GBK aware: the second byte of a
// double-byte character may be 0x5C and is left alone.
std::string NormalizePath(std::string_view gbkPath);

// The name to hand to the file system: normalised and converted to UTF-8.
// A text that is not valid GBK is passed on with its bytes unchanged.
std::string ToDiskPath(std::string_view gbkPath);

// A name read from the file system as the program's GBK text; a name with
// no GBK spelling keeps its bytes unchanged.
std::string FromDiskPath(std::string_view diskPath);

}  // namespace platform
