#pragma once
// Fixed services for rules tests: a manual clock, a seeded generator and
// settings held in memory; the records tests hand to a table.

#include <vector>

#include "rules/MahjongTable.h"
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

// Round limits no test reaches.
inline RoundStartParams WideRoundParams() {
    RoundStartParams p;
    p.minScore = -100000;
    p.maxScore = 100000;
    p.playerHandLimit = 100;
    p.tableHandLimit = 100;
    p.baseScoreParam = 2;
    return p;
}

// A claim request: the chair, the tile's source and the tile, the chair's own
// tiles of the claim (or a win's context word), the request kind.
inline std::vector<int32_t> Request(int chair, int source, TileId tile, std::vector<TileId> own = {},
                                    int32_t kind = 0) {
    std::vector<int32_t> r(100, 0);
    r[REQ_CHAIR] = chair;
    r[REQ_SOURCE] = source;
    r[REQ_TILE] = tile;
    for (size_t i = 0; i < own.size(); ++i) r[REQ_OWN_TILES + i] = own[i];
    r[REQ_KIND] = kind;
    return r;
}

// The discard list of one tile.
inline std::vector<TileId> DiscardList(TileId tile) {
    std::vector<TileId> list(DISCARD_LIST_TILES, -1);
    list[0] = tile;
    return list;
}

}  // namespace rules
