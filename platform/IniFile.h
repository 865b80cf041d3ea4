#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An ini file read and written with the semantics of the Windows profile
// functions that the settings code was written against:
//  - section and key names match case-insensitively (ASCII letters only; the
//    second byte of a GBK character is never folded);
//  - blanks around keys and values are ignored, and one pair of matching
//    quotes around a value is removed;
//  - the first matching section and key win; lines starting with ';' are
//    comments;
//  - a missing file, section or key answers the caller's default;
//  - writing creates the file and the section as needed and keeps every
//    other line as it was.
// Every call reads the file again, so writes by others are seen at once.
// Texts are the file's own bytes (GBK); the path is the name on disk.
class IniFile {
public:
    explicit IniFile(std::string path);

    const std::string& Path() const { return path_; }

    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view def = {}) const;
    // The leading decimal number of the value (an optional sign, then digits;
    // 0 when there are none), or def when the key is missing.
    int GetInt(std::string_view section, std::string_view key, int def) const;
    // Key names of a section in file order (empty when missing).
    std::vector<std::string> GetKeys(std::string_view section) const;

    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInt(std::string_view section, std::string_view key, int value);
    bool DeleteKey(std::string_view section, std::string_view key);

    // Parsing of one value as the integer reader does (exposed for callers
    // that hold a value already).
    static int ParseInt(std::string_view value);

private:
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    bool Update(std::string_view section, std::string_view key,
                std::optional<std::string_view> value);

    std::string path_;
};

}  // namespace platform
