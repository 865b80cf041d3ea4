// Builds a ".jqr" resource package from the regular files of one folder (not
// its sub-folders, as the resource module's folder load), in name order.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/PathName.h"
#include "tools/jqrpack/PackageBuilder.h"

namespace {

namespace fs = std::filesystem;

std::vector<PackedFile> ReadFolder(const fs::path& folder) {
  std::vector<PackedFile> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back({platform::FromDiskPath(entry.path().filename().string()),
                     {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
  }
  // Directory iteration has no specified order; sorting by the bytes of the converted names gives
  // the same folder the same package layout each time.
  std::sort(files.begin(), files.end(),
            [](const PackedFile& a, const PackedFile& b) { return a.gbkName < b.gbkName; });
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: jqrpack <folder> <package.jqr>\n");
    return 2;
  }
  // With an error code, a missing or unreadable path makes the test false instead of throwing.
  std::error_code error;
  if (!fs::is_directory(argv[1], error)) {
    std::fprintf(stderr, "jqrpack: %s is not a folder\n", argv[1]);
    return 1;
  }
  const std::vector<PackedFile> files = ReadFolder(argv[1]);
  const std::vector<uint8_t> package = BuildPackage(files);
  // An empty folder still yields a header, so an empty result can only mean the size limit was
  // passed. The output is opened after this, so an existing package survives that failure.
  if (package.empty()) {
    std::fprintf(stderr, "jqrpack: the files do not fit one package (4 GiB)\n");
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
  // Closing flushes the buffered bytes, so a write that fails only then, as on a full disk, still
  // shows in the test below.
  out.close();
  if (!out) {
    std::fprintf(stderr, "jqrpack: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%zu files, %zu bytes\n", files.size(), package.size());
  return 0;
}
