/*
 * Provides free helper functions for paths, bar-separated text, powers of two, the clock and
 * random identifiers. They keep no state here; SetModuleFolder passes its value on to the platform
 * layer. MakeRandomIdIfEmpty builds on two others: RandomBytes supplies bytes and BytesToHex turns
 * them into digits.
 */
#include "net/PklUtil.h"

#include <sys/stat.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/ProgramFolder.h"

namespace net {

std::string SplitPath(const std::string& path, int parts) {
    size_t start = 0;
    std::string drive;
    if (path.size() >= 2 && path[1] == ':') {
        drive = path.substr(0, 2);
        start = 2;
    }
    // For "C:\dir\a.tar.gz" start is 2, the directory is "\dir\" and the name "a.tar.gz", which
    // the last dot cuts into "a.tar" and ".gz". A dot inside the directory never starts an
    // extension.
    size_t lastSeparator = path.find_last_of("\\/");
    size_t nameStart = lastSeparator == std::string::npos || lastSeparator < start
                           ? start
                           : lastSeparator + 1;
    std::string directory = path.substr(start, nameStart - start);
    std::string name = path.substr(nameStart);
    size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    if (dot != std::string::npos) name.resize(dot);
    std::string result;
    if (parts & PATH_DRIVE) result += drive;
    if (parts & PATH_DIRECTORY) result += directory;
    if (parts & PATH_FILE_NAME) result += name;
    if (parts & PATH_EXTENSION) result += extension;
    return result;
}

void SetModuleFolder(const std::string& folder) { platform::SetProgramFolder(folder); }

bool PathExists(const std::string& path, bool wantDirectory) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    // With wantDirectory false, anything that exists and is not a directory matches, not just
    // regular files.
    return S_ISDIR(info.st_mode) == wantDirectory;
}

void BytesToHex(const void* bytes, size_t count, std::string& text) {
    static const char digits[] = "0123456789abcdef";
    auto p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        text += digits[p[i] >> 4];
        text += digits[p[i] & 15];
    }
}

size_t SplitFields(const std::string& text, std::vector<std::string>& fields, size_t maximum,
                   std::string* rest, bool* hasRest) {
    fields.clear();
    if (hasRest) *hasRest = false;
    size_t start = 0;
    // With maximum 2, "a|b|c" gives a and b with "c" as rest; "a|b" returns early and leaves rest
    // untouched.
    while (fields.size() < maximum) {
        size_t bar = text.find('|', start);
        if (bar == std::string::npos) {
            fields.push_back(text.substr(start));
            return fields.size();
        }
        fields.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    if (rest) *rest = text.substr(start);
    if (hasRest) *hasRest = true;
    return fields.size();
}

int Log2Floor(uint32_t n) {
    int log = 0;
    // 10 goes 5, 2, 1, so the result is 3; both 0 and 1 give 0.
    while (n >= 2) {
        n >>= 1;
        ++log;
    }
    return log;
}

// Shifting a 32-bit value by 32 or more is undefined, so those exponents give 0.
uint32_t Pow2(int n) { return n < 1 ? 1 : n >= 32 ? 0 : 1u << n; }

int64_t GetCurrentTimeValue() { return int64_t(std::time(nullptr)); }

bool RandomBytes(void* buffer, size_t count) {
    auto out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        uuid_t id;
        uuid_generate_random(id);
        size_t take = std::min(count, sizeof id);
        std::memcpy(out, id, take);
        out += take;
        count -= take;
    }
    return true;
}

bool MakeRandomIdIfEmpty(std::string& text) {
    if (!text.empty()) return false;
    uint8_t bytes[32];
    RandomBytes(bytes, sizeof bytes);
    std::string hex;
    BytesToHex(bytes, sizeof bytes, hex);
    // Two digits per byte make 64, so the 30 kept come from the first 15 bytes.
    text = hex.substr(0, 30);
    return true;
}

} // namespace net
