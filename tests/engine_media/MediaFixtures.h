#pragma once
// Fixture files kept beside the media tests, found from the source folder
// ctest names, else from this header's own path (which a compiler cache
// that rewrites paths relative to its base makes relative to the build).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::filesystem::path MediaTestDir() {
  if (const char* root = std::getenv("PROJECT_SOURCE_DIR")) return std::filesystem::path(root) / "tests/engine_media";
  return std::filesystem::path(__FILE__).parent_path();
}

inline std::filesystem::path MediaFixtureDir(const std::string& sub) { return MediaTestDir() / "fixtures" / sub; }

inline std::vector<uint8_t> ReadFixture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every regular file of a fixture folder, in name order.
inline std::vector<std::filesystem::path> FixtureFiles(const std::string& sub) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(MediaFixtureDir(sub))) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}
