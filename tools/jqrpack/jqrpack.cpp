// Builds a ".jqr" resource package from the regular files of one folder (not
// its sub-folders, as the resource module's folder load). Each file is filed
// under the key of its GBK title and type class, so that a package entry and
// the same loose file have the same key.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/EngineFiles.h"
#include "engine/core/NameKey.h"
#include "engine/media/ExtensionTypeTable.h"
#include "engine/media/PackageReader.h"
#include "platform/LittleEndian.h"
#include "platform/PathName.h"

namespace {

namespace fs = std::filesystem;

struct PackedFile {
  std::string gbkName;
  std::vector<uint8_t> data;
};

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) { platform::WriteLe32(&out[at], v); }

std::vector<PackedFile> ReadFolder(const fs::path& folder) {
  std::vector<PackedFile> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back({platform::FromDiskPath(entry.path().filename().string()),
                     {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
  }
  std::sort(files.begin(), files.end(),
            [](const PackedFile& a, const PackedFile& b) { return a.gbkName < b.gbkName; });
  return files;
}

// Header, directory, then the files' bytes in directory order. Empty when
// the package would not fit the format's 32-bit offsets.
std::vector<uint8_t> BuildPackage(const std::vector<PackedFile>& files) {
  const size_t count = files.size();
  std::vector<uint8_t> out(PACKAGE_HEADER_SIZE + count * PACKAGE_DIR_ENTRY_SIZE, 0);
  Put32(out, PACKAGE_ENTRY_COUNT_OFFSET, static_cast<uint32_t>(count));
  Put32(out, PACKAGE_DIR_COUNT_OFFSET, static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    if (out.size() + files[i].data.size() > UINT32_MAX) return {};
    const NameKey key = NameKey::FromName(KeyStringOfFileName(files[i].gbkName));
    const size_t at = PACKAGE_HEADER_SIZE + i * PACKAGE_DIR_ENTRY_SIZE;
    Put32(out, at, key.rs);
    Put32(out, at + 4, key.js);
    Put32(out, at + 8, key.h31);
    Put32(out, at + 12, static_cast<uint32_t>(out.size()));
    Put32(out, at + 16, static_cast<uint32_t>(files[i].data.size()));
    Put32(out, at + 20, HashExtension(GetLowerExtension(files[i].gbkName)));
    out.insert(out.end(), files[i].data.begin(), files[i].data.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: jqrpack <folder> <package.jqr>\n");
    return 2;
  }
  std::error_code error;
  if (!fs::is_directory(argv[1], error)) {
    std::fprintf(stderr, "jqrpack: %s is not a folder\n", argv[1]);
    return 1;
  }
  const std::vector<PackedFile> files = ReadFolder(argv[1]);
  const std::vector<uint8_t> package = BuildPackage(files);
  if (package.empty()) {
    std::fprintf(stderr, "jqrpack: the files do not fit one package (4 GiB)\n");
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "jqrpack: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%zu files, %zu bytes\n", files.size(), package.size());
  return 0;
}
