#pragma once
// Whether this build's narrow literals are UTF-8 rather than GBK: the
// program's texts are GBK at run time (-fexec-charset), but clang, which
// builds the fuzz targets, knows no execution character set but UTF-8.

namespace platform {

inline constexpr bool NARROW_LITERALS_ARE_UTF8 = sizeof("汉") == 4;

}  // namespace platform
