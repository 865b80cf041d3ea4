/*
 * Lays a scripted deal onto the 72 wall places and writes the wall as text, place 0 first. The
 * named tiles go where the deal and the draws will pick them up, and the game's remaining tiles
 * fill the gaps in set order. A script that does not fit yields an empty string.
 */
#include "localgame/ScriptedWall.h"

#include <algorithm>

#include "rules/DuoWinEvaluator.h"
#include "rules/HandFunctions.h"

namespace localgame {

namespace {
constexpr int kWall = 72;
}

std::string ScriptedWallText(const ScriptedDeal& deal) {
    // The places in the order the deal takes them: four to each chair three
    // times, banker first, then two to the banker and one to the other.
    std::vector<int> places[2];
    // With wallStart 14 the banker's first four places are 14 to 17 and the other chair's 18 to
    // 21; after 27 tiles p is 41, the first front draw. Places past 71 wrap to 0.
    int p = deal.wallStart;
    for (int round = 0; round < 3; ++round) {
        for (int chair = 0; chair < 2; ++chair) {
            for (int k = 0; k < 4; ++k) places[chair].push_back(p++ % kWall);
        }
    }
    places[0].push_back(p++ % kWall);
    places[0].push_back(p++ % kWall);
    places[1].push_back(p++ % kWall);

    std::vector<rules::TileId> wall(kWall, rules::TILE_NONE);
    bool fits = deal.banker.size() <= places[0].size() && deal.other.size() <= places[1].size();
    // A place written twice, as when front and tail draws meet, clears fits and so voids the
    // script.
    auto put = [&](int place, rules::TileId tile) {
        fits = fits && wall[size_t(place)] == rules::TILE_NONE;
        wall[size_t(place)] = tile;
    };
    for (size_t i = 0; fits && i < deal.banker.size(); ++i) put(places[0][i], deal.banker[i]);
    for (size_t i = 0; fits && i < deal.other.size(); ++i) put(places[1][i], deal.other[i]);
    for (size_t i = 0; fits && i < deal.front.size(); ++i) put((p + int(i)) % kWall, deal.front[i]);
    int32_t tailDraws = 0, hit = 0;
    for (size_t i = 0; fits && i < deal.tail.size(); ++i) {
        // The rules' own function picks the place; tailDraws and hit carry its progress between
        // calls, so tiles must be placed in draw order.
        put(rules::NextWallTailPosition(deal.wallStart, -1, kWall, &tailDraws, &hit), deal.tail[i]);
    }
    if (!fits) return {};

    const auto& set = rules::DuoWinEvaluator::DuoTileSet();
    std::vector<rules::TileId> spare;
    for (rules::TileId t : set) {
        if (std::count(wall.begin(), wall.end(), t) == 0) spare.push_back(t);
    }
    size_t named = 0;
    for (rules::TileId t : wall) {
        if (t == rules::TILE_NONE) continue;
        if (std::find(set.begin(), set.end(), t) == set.end() || std::count(wall.begin(), wall.end(), t) != 1) return {};
        ++named;
    }
    std::string text;
    size_t next = 0;
    for (rules::TileId t : wall) {
        // Gaps and spares match in number only because the set has as many tiles as the wall.
        if (t == rules::TILE_NONE) t = spare[next++];
        text += std::to_string(t) + "|";
    }
    return named + spare.size() == set.size() ? text : std::string{};
}

std::string ClaimsOfferedWallFile() {
    // Honour kind k, east first, is held by tiles 108 + k, 115 + k, 122 + k and 129 + k.
    ScriptedDeal deal;
    // Must agree with the banker and dice written in the file's first line, or every tile lands in
    // the wrong hand.
    deal.wallStart = 14;
    deal.banker = {0, 9, 18, 1, 10, 19, 2, 11, 20, 108, 115, 109, 111, 118};
    deal.other = {116, 123, 110, 117, 3, 13, 14, 24, 34, 35, 112, 113, 114};
    deal.front = {30, 124, 31, 122};
    return "1 3 4\n" + ScriptedWallText(deal) + "\n";
}

}  // namespace localgame
