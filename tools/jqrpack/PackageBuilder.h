#pragma once
// Writes ".jqr" resource packages: a header, a directory of one record per
// file, then the files' bytes in directory order. Each file is filed under
// the key of its GBK title and type class, so that a package entry and the
// same loose file have the same key.

#include <cstdint>
#include <string>
#include <vector>

struct PackedFile {
  std::string gbkName;  // file name with its extension, no folder
  std::vector<uint8_t> data;
};

// The package of files, in the order given; empty when it would not fit the
// format's 32-bit offsets.
std::vector<uint8_t> BuildPackage(const std::vector<PackedFile>& files);
