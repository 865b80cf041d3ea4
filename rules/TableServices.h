#pragma once
// What the rules model takes from outside: time, random numbers and settings
// files. Tests inject fixed ones so that whole games replay exactly.

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>

namespace rules {

class TableClock {
public:
    virtual ~TableClock() = default;
    virtual uint32_t TickCount() = 0;     // milliseconds, wrapping
    virtual int64_t CalendarTime() = 0;   // seconds since the epoch
};

// Random numbers from one generator that is seeded once: successive calls give
// fresh numbers, also within the same second.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual uint32_t Next() = 0;
    // 0 .. n - 1; 0 when n < 1.
    int Below(int n);
};

// Profile-style settings: case-insensitive sections and keys, defaults for
// whatever is missing.
class IniStore {
public:
    virtual ~IniStore() = default;
    virtual std::string GetString(std::string_view section, std::string_view key, std::string_view def = {}) const = 0;
    virtual int GetInt(std::string_view section, std::string_view key, int def) const = 0;
    virtual bool WriteString(std::string_view section, std::string_view key, std::string_view value) = 0;
    virtual bool WriteInt(std::string_view section, std::string_view key, int value) = 0;
};

class SystemTableClock final : public TableClock {
public:
    uint32_t TickCount() override;
    int64_t CalendarTime() override;
};

class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(uint32_t seed) : engine_(seed) {}
    uint32_t Next() override { return static_cast<uint32_t>(engine_()); }

private:
    std::mt19937 engine_;
};

// Settings held in memory (tests, and tables without a settings file).
class MemoryIniStore final : public IniStore {
public:
    std::string GetString(std::string_view section, std::string_view key, std::string_view def = {}) const override;
    int GetInt(std::string_view section, std::string_view key, int def) const override;
    bool WriteString(std::string_view section, std::string_view key, std::string_view value) override;
    bool WriteInt(std::string_view section, std::string_view key, int value) override;

private:
    static std::string MakeKey(std::string_view section, std::string_view key);
    std::map<std::string, std::string> values_;
};

// The process clock and a generator seeded once from the system's entropy.
TableClock& DefaultTableClock();
RandomSource& DefaultRandomSource();

// The services a table uses. Settings files may be absent (null): their keys
// then take their defaults and writes are dropped.
struct TableEnvironment {
    TableClock* clock = nullptr;
    RandomSource* random = nullptr;
    IniStore* serverSettings = nullptr;  // "<4 letters>svr.ini"
    IniStore* testFile = nullptr;        // "test.ini"
};

// The server settings file of a program: its folder, the first four characters
// of its file name, then "svr.ini" ("/x/abcdXYZ" gives "/x/abcdsvr.ini").
std::string ServerSettingsPath(std::string_view programPath);
// "test.ini" in the program's folder.
std::string TestFilePath(std::string_view programPath);

}  // namespace rules
