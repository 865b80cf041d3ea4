/*
 * Gives a table its clock, its random numbers and its settings: a system clock, a generator, a
 * settings store kept in a map, and the paths of two settings files. Reads and writes of the store
 * meet in one joined key, and numbers are kept as text, so GetInt parses what WriteInt wrote. The
 * two Default functions hand out objects shared by the whole process.
 */
#include "rules/TableServices.h"

#include <cctype>
#include <cstdlib>
#include <ctime>

#include "platform/MonotonicClock.h"

namespace rules {

// The test on n comes first because a remainder by zero is undefined; below 1 the generator does
// not advance either.
int RandomSource::Below(int n) { return n < 1 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(n)); }

uint32_t SystemTableClock::TickCount() { return platform::GetTickCount(); }

int64_t SystemTableClock::CalendarTime() { return static_cast<int64_t>(std::time(nullptr)); }

// The newline keeps the two parts apart: without it, "ab" with "c" and "a" with "bc" would share
// one entry. The cast to unsigned char is needed because tolower is undefined for most negative
// values.
std::string MemoryIniStore::MakeKey(std::string_view section, std::string_view key) {
    std::string joined;
    joined.reserve(section.size() + key.size() + 1);
    for (char c : section) joined += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    joined += '\n';
    for (char c : key) joined += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return joined;
}

std::string MemoryIniStore::GetString(std::string_view section, std::string_view key, std::string_view def) const {
    auto it = values_.find(MakeKey(section, key));
    return it == values_.end() ? std::string(def) : it->second;
}

int MemoryIniStore::GetInt(std::string_view section, std::string_view key, int def) const {
    auto it = values_.find(MakeKey(section, key));
    if (it == values_.end()) return def;
    // Profile integers: leading digits count, anything else reads as 0.
    return static_cast<int>(std::strtol(it->second.c_str(), nullptr, 10));
}

bool MemoryIniStore::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    values_[MakeKey(section, key)] = std::string(value);
    return true;
}

bool MemoryIniStore::WriteInt(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, std::to_string(value));
}

TableClock& DefaultTableClock() {
    static SystemTableClock clock;
    return clock;
}

RandomSource& DefaultRandomSource() {
    static SeededRandomSource source(std::random_device{}());
    return source;
}

namespace {
std::string_view::size_type FileNameStart(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? 0 : slash + 1;
}
}  // namespace

// A file name shorter than four characters is taken whole: "/x/ab" gives "/x/absvr.ini".
std::string ServerSettingsPath(std::string_view programPath) {
    const auto start = FileNameStart(programPath);
    std::string path(programPath.substr(0, start));
    path += programPath.substr(start, 4);
    path += "svr.ini";
    return path;
}

std::string TestFilePath(std::string_view programPath) {
    return std::string(programPath.substr(0, FileNameStart(programPath))) + "test.ini";
}

}  // namespace rules
