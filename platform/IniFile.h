#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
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
// The file is read once and its lines kept until the file changes on disk
// (another size, time or file) or is written through this object, so writes
// by others are still seen at the next call. A file larger than kMaxFileBytes,
// one that is not a regular file (a pipe is never waited on) or cannot be
// read is refused with a log line: it reads as missing and is never written.
// Texts are the file's own bytes (GBK); the path is the name on disk.
class IniFile {
public:
    // Settings files are a few kilobytes; this is far above any of them.
    static constexpr uintmax_t kMaxFileBytes = 1024 * 1024;

    explicit IniFile(std::string path);
    // A copy reads the file afresh.
    IniFile(const IniFile& other) : path_(other.path_) {}
    IniFile& operator=(const IniFile& other);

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
    // What identifies one version of the file on disk.
    struct Stamp {
        bool exists = false;
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Contents {
        bool refused = false;  // not read: too large, not a regular file, unreadable
        std::vector<std::string> lines;
    };

    static Stamp StampOf(const std::string& path);
    // The file's lines, read again only when the file changed.
    std::shared_ptr<const Contents> Load() const;
    void Remember(const Stamp& stamp, std::shared_ptr<const Contents> contents) const;
    // Writes the lines and keeps them as the file's contents.
    bool Save(std::vector<std::string> lines);
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    bool Update(std::string_view section, std::string_view key,
                std::optional<std::string_view> value);

    std::string path_;
    mutable std::mutex cacheLock_;
    mutable Stamp cachedStamp_;
    mutable std::shared_ptr<const Contents> cached_;
};

// The process's one object for the file at path (the name on disk), made at
// the first call. Settings are asked for one key at a time from all over the
// program; through one object the file is read and parsed once and its lines
// kept for every later ask, where an object made for each ask read the whole
// file each time. Safe from any thread; the object lives until the process
// ends.
IniFile& SharedIniFile(const std::string& path);

}  // namespace platform
