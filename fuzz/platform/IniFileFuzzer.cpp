// A settings file of any bytes: read as the settings code reads it (sections
// and keys named by the file's own first line, and fixed ones), then written
// through and read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("ini_file_fuzzer." + std::to_string(getpid()) + ".ini")).string();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string_view firstLine = text.substr(0, text.find('\n'));
  const std::string_view section = firstLine.substr(0, firstLine.find('='));
  const std::string_view key = firstLine.substr(section.size() < firstLine.size() ? section.size() + 1 : firstLine.size());

  platform::IniFile ini(path);
  for (std::string_view name : {section, std::string_view("PROXY"), std::string_view("")}) {
    for (const std::string& found : ini.GetKeys(name)) ini.GetString(name, found);
    ini.GetString(name, key, "default");
    ini.GetInt(name, key, -1);
  }
  platform::IniFile::ParseInt(text);
  ini.WriteString(section, key, firstLine);
  ini.GetString(section, key);
  ini.DeleteKey(section, key);
  std::remove(path.c_str());
  return 0;
}
