#pragma once
// Resource files are named the way skins and ini files spell them: GBK paths
// with '\' separators, compared without regard to letter case. On disk the
// names are UTF-8; a name that is not there exactly is looked up again
// folder by folder, ignoring ASCII case.

#include <cstdio>
#include <string>
#include <string_view>

// The path on disk of an existing file or folder, or empty when none matches.
std::string FindResourceFile(std::string_view gbkPath);

// The file opened for binary reading, or null. The caller closes it.
FILE* OpenResourceFile(std::string_view gbkPath);
