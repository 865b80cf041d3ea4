#pragma once
// Fixed services for rules tests: a manual clock, a seeded generator and
// settings held in memory.

#include "rules/TableServices.h"

namespace rules {

class ManualClock final : public TableClock {
public:
    uint32_t TickCount() override { return tick; }
    int64_t CalendarTime() override { return 1700000000 + tick / 1000; }
    void Advance(uint32_t ms) { tick += ms; }
    uint32_t tick = 100000;
};

struct TestEnvironment {
    ManualClock clock;
    SeededRandomSource random{42};
    MemoryIniStore serverIni;
    MemoryIniStore testIni;

    TableEnvironment Environment() { return {&clock, &random, &serverIni, &testIni}; }
};

}  // namespace rules
