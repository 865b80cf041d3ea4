#pragma once
// The two-player rules table as the local game server runs it: the rules'
// own table, with the first banker and the dice a test may fix, and the tile
// exchange, which swaps a held tile with a tile still in the wall.

#include <array>

#include "rules/DuoTable.h"

namespace localgame {

class ServerDuoTable : public rules::CDuoTable {
public:
    // firstBanker -1 and dice {0, 0}: the rules' random choices.
    ServerDuoTable(const rules::DuoTableParams& params, int firstBanker, std::array<int, 2> dice);

    int ChooseBanker() override;
    void RollDice() override;

    // The held tile and the tile at the wall place change places: the held
    // one goes into the wall, the wall's into the chair's hand. Answers the
    // tile the chair now holds, or TILE_NONE (nothing changed) when the chair
    // does not hold the tile or the place is no longer in the wall.
    rules::TileId SwapWithWallPlace(int chair, rules::TileId held, int place);

private:
    int firstBanker_;
    std::array<int, 2> dice_;
};

}  // namespace localgame
