#pragma once
// A scratch folder for one test, removed with everything in it afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/TextEncoding.h"

class MediaTempDir {
 public:
  MediaTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "media-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~MediaTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

  // Writes a file under the folder; the name is GBK, as the program spells
  // names, and lands on disk in UTF-8.
  std::filesystem::path Write(const std::string& gbkName, const std::vector<uint8_t>& data) const {
    const std::filesystem::path path = path_ / platform::GbkToUtf8(gbkName).value_or(gbkName);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
    return path;
  }
  std::filesystem::path Write(const std::string& name, const std::string& text) const {
    return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }

 private:
  std::filesystem::path path_;
};
