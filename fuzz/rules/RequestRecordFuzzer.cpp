// Plays request records of any words against a dealt two-player table: each
// step takes an operation byte and a record of up to 100 little-endian words
// (the rest zero), and hands it to the request operation the byte selects.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/LittleEndian.h"
#include "rules/DuoTable.h"

namespace {

using namespace rules;

constexpr size_t kRecordWords = 100;
constexpr size_t kRecordBytes = 64;  // the words a step reads from the input; the rest stay 0
constexpr int kDiscardListAt = 30;   // the discard list of a Discard step: words 30 ... 93

// Time moves only when a step changes tick, so the real clock has no influence on how an input
// replays.
class FixedClock final : public TableClock {
public:
    uint32_t TickCount() override { return tick; }
    int64_t CalendarTime() override { return 1700000000; }
    uint32_t tick = 100000;
};

// Takes up to 64 bytes off the front of the input, advancing the caller's data and size. The
// record has 100 words however little is left, so fixed word positions can be indexed. With 10
// bytes left, words 0 and 1 are filled and the last two bytes are consumed but dropped.
std::vector<int32_t> NextRecord(const uint8_t*& data, size_t& size) {
    std::vector<int32_t> record(kRecordWords, 0);
    const size_t take = size < kRecordBytes ? size : kRecordBytes;
    for (size_t i = 0; i + 4 <= take; i += 4)
        record[i / 4] = static_cast<int32_t>(platform::ReadLe32(data + i));
    data += take;
    size -= take;
    return record;
}

// The remainder maps every operation byte to a case: 255 % 24 is 15, an exposed kong. Results are
// ignored because a refused request is a normal outcome here, and the chair goes to the table as
// the record gives it, unchecked.
void Step(CDuoTable& table, FixedClock& clock, uint8_t op, const std::vector<int32_t>& r) {
    const int chair = r[REQ_CHAIR];
    int32_t out[4 + DUO_CHAIRS];
    switch (op % 24) {
        case 0: table.ValidatePungRequest(r); break;
        case 1: table.ValidateChowRequest(r); break;
        case 2: table.ValidateKongRequest(r); break;
        case 3: table.ValidateConcealedKongRequest(r); break;
        case 4: table.ValidateAddedKongRequest(r); break;
        case 5: table.ValidateFlowerRequest(r); break;
        case 6: table.MustWaitForWinClaims(r); break;
        case 7: table.MustWaitForKongRobbing(r); break;
        case 8: table.MustWaitForKongRobbingSinceKong(r); break;
        case 9: table.RegisterWinClaim(r); break;
        case 10: table.CollectWinClaims(r, out); break;
        case 11: table.IsWinAllowed(r); break;
        case 12: table.PassClaim(r); break;
        case 13: table.ApplyPung(r); break;
        case 14: table.ApplyChow(r); break;
        case 15: table.ApplyExposedKong(r); break;
        case 16: table.ApplyConcealedKong(r); break;
        case 17: table.ApplyAddedKong(r); break;
        case 18: table.ApplyFlower(r); break;
        case 19: table.Discard(chair, r.data() + kDiscardListAt); break;
        case 20: table.DrawTile(chair); break;
        case 21: table.DeclareWin(r); break;
        case 22: table.HasSoleClaim(chair, r[REQ_SOURCE]); break;
        default:
            // The unsigned cast makes the addition wrap rather than overflow, so a word of -1 sets
            // the clock back by one tick.
            clock.tick += static_cast<uint32_t>(r[0]);
            if (r[1] & 1) table.EnterClaimPhase(); else table.EnterDiscardPhase();
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FixedClock clock;
    SeededRandomSource random(7);
    MemoryIniStore settings;
    // Declared after the clock, random source and settings whose addresses it receives, so it is
    // destroyed before them.
    CDuoTable table;
    table.SetDuoSettings(&settings);
    table.SetEnvironment({&clock, &random, &settings, &settings});
    for (int c = 0; c < DUO_CHAIRS; ++c) {
        auto player = std::make_unique<TablePlayer>();
        player->userId = 100 + c;
        player->chair = c;
        player->money = 10000;
        table.SitDown(std::move(player));
    }
    RoundStartParams params;
    params.minScore = -100000;
    params.maxScore = 100000;
    params.playerHandLimit = params.tableHandLimit = 100;
    // The setup does not depend on the input, so a failed start is trapped instead of being passed
    // over as an uninteresting input.
    if (table.StartRound(nullptr, params) != 1) __builtin_trap();
    table.BuildWall();
    table.DealHands();
    table.EnterDiscardPhase();
    // A step uses at most 65 bytes, so 64 steps read no more than 4160. An operation byte at the
    // very end gets an all-zero record.
    for (int steps = 0; size > 0 && steps < 64; ++steps) {
        const uint8_t op = *data++;
        --size;
        Step(table, clock, op, NextRecord(data, size));
    }
    // Checked once after the last step, whatever mix of accepted and refused requests came before.
    for (int c = 0; c < DUO_CHAIRS; ++c)
        if (table.CountHandTiles(c) < 0) __builtin_trap();
    return 0;
}
