#pragma once
// What every step of a game must keep: the 72 tiles, each in exactly one of
// the wall, a hand, a meld, the discards or the laid-out flowers; and every
// notification at the size its record has. And the table clock the tests
// move by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <numeric>
#include <vector>

#include "rules/DuoWinEvaluator.h"
#include "rules/MahjongTable.h"
#include "localgame/DuoGameHost.h"

namespace localgame {

// Moved by the test only; the server's ticking thread may read it meanwhile.
class HandClock final : public rules::TableClock {
public:
    uint32_t TickCount() override { return tick_; }
    int64_t CalendarTime() override { return 1700000000 + tick_ / 1000; }
    void Advance(uint32_t ms) { tick_ += ms; }

private:
    std::atomic<uint32_t> tick_{100000};
};

inline int32_t WordAt(const std::vector<uint8_t>& data, size_t word) {
    if (data.size() < 4 * word + 4) return INT32_MIN;
    const uint8_t* p = &data[4 * word];
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
}

// The tiles counted from five separate sources add up to the 72 of the
// game, the hands the histograms keep hold the kinds of the tiles marked
// held, and
// every hand is 13 or 14 tiles with three for each meld.
inline void ExpectTilesConserved(const rules::CMahjongTable& t, const std::string& when) {
    const auto& wall = t.Wall();
    std::vector<int32_t> ids;
    for (const rules::WallRecord& r : wall) ids.push_back(r.tile);
    std::sort(ids.begin(), ids.end());
    const auto& set = rules::DuoWinEvaluator::DuoTileSet();
    ASSERT_TRUE(std::equal(ids.begin(), ids.end(), set.begin(), set.end())) << when;

    const int inWall = int(std::count_if(wall.begin(), wall.end(), [](const rules::WallRecord& r) {
        return r.state == rules::TILE_IN_WALL;
    }));
    int held = 0, melded = 0, discarded = 0, flowers = 0;
    for (int c = 0; c < 2; ++c) {
        const auto& hand = t.Hand(c);
        const int inHand = std::accumulate(hand.begin(), hand.end(), 0);
        rules::ShapeHistogram marked{};
        for (const rules::WallRecord& r : wall) {
            if (r.owner == c && r.state == rules::TILE_IN_HAND) ++marked[rules::GetTileShape(r.tile, t.GetTileSetFlags())];
        }
        EXPECT_EQ(hand, marked) << when << " chair " << c;
        // An added kong keeps its pung's record: it adds one tile, not a meld.
        const int melds = int(t.Pungs(c).size() + t.Chows(c).size() + t.ExposedKongs(c).size() +
                              t.ConcealedKongs(c).size());
        const int kongs = int(t.ExposedKongs(c).size() + t.ConcealedKongs(c).size() + t.AddedKongs(c).size());
        EXPECT_TRUE(inHand + 3 * melds == 13 || inHand + 3 * melds == 14) << when << " chair " << c << " holds " << inHand;
        held += inHand;
        melded += 3 * melds + kongs;
        discarded += int(t.Discards(c).size());
        flowers += int(t.Flowers(c).size());
    }
    EXPECT_EQ(inWall + held + melded + discarded + flowers, 72) << when;
    EXPECT_EQ(inWall, 72 - t.GetFrontDraws() - t.GetTailDraws()) << when;
}

// The sizes of the records as documented: fixed ones, and those that end in
// a list whose length a word of the record gives.
inline void ExpectDocumentedSize(const Notice& n) {
    struct Size {
        uint32_t id;
        size_t bytes;
        size_t countWord;  // 0: no list
        size_t itemBytes;
    };
    static const Size sizes[] = {
        {201160, 32, 0, 0},   {211040, 264, 0, 0},  {211080, 1580, 0, 0}, {211160, 6304, 0, 0},
        {222170, 108, 0, 0},  {229160, 44, 0, 0},   {229170, 16, 0, 0},   {229175, 16, 0, 0},
        {229185, 32, 0, 0},   {229190, 32, 0, 0},   {229195, 76, 0, 0},   {229197, 76, 0, 0},
        {229199, 76, 0, 0},   {229210, 56, 0, 0},   {229500, 20, 4, 1},   {229611, 132, 0, 0},
        {229614, 4, 0, 0},    {229616, 8, 0, 0},    {229617, 448, 0, 0},  {229618, 120, 29, 132},
        {229619, 8, 0, 0},    {401020, 68, 0, 0},
    };
    const Size* size = std::find_if(std::begin(sizes), std::end(sizes), [&](const Size& s) { return s.id == n.id; });
    ASSERT_NE(size, std::end(sizes)) << "undocumented notification " << n.id;
    size_t expected = size->bytes;
    if (size->countWord) expected += size_t(WordAt(n.data, size->countWord)) * size->itemBytes;
    EXPECT_EQ(n.data.size(), expected) << "notification " << n.id;
}

}  // namespace localgame
