/*
 * Overrides the banker and dice choices when fixed values were given, leaving them to the base
 * table otherwise, and trades a held tile for one in the wall.
 */
#include "localgame/ServerDuoTable.h"

#include <utility>

namespace localgame {

ServerDuoTable::ServerDuoTable(const rules::DuoTableParams& params, int firstBanker, std::array<int, 2> dice)
    : CDuoTable(params), firstBanker_(firstBanker), dice_(dice) {}

int ServerDuoTable::ChooseBanker() {
    if (handNumber == 1 && IsValidChair(firstBanker_)) return firstBanker_;
    return CDuoTable::ChooseBanker();
}

// Fixed dice hold for every hand, unlike the fixed banker, which counts in hand 1 only; both must
// be positive, so {3, 0} is rolled at random.
void ServerDuoTable::RollDice() {
    if (dice_[0] > 0 && dice_[1] > 0) {
        SetDice(dice_[0], dice_[1]);
    } else {
        CDuoTable::RollDice();
    }
}

rules::TileId ServerDuoTable::SwapWithWallPlace(int chair, rules::TileId held, int place) {
    rules::WallRecord* mine = RecordOf(held);
    // Both records are checked before anything changes, so a refusal leaves hand and wall as they
    // were.
    if (!mine || mine->owner != chair || mine->state != rules::TILE_IN_HAND) return rules::TILE_NONE;
    if (place < 0 || static_cast<size_t>(place) >= wall.size()) return rules::TILE_NONE;
    rules::WallRecord& other = wall[static_cast<size_t>(place)];
    if (other.state != rules::TILE_IN_WALL || &other == mine) return rules::TILE_NONE;
    // The places keep their states and owners; only the tiles move, so the
    // wall's counters and the draw order stay as they were.
    RemoveTileFromHand(chair, held);
    // From here mine describes the tile that came from the wall, which is why the old one had to
    // leave the hand first.
    std::swap(mine->tile, other.tile);
    std::swap(mine->colour, other.colour);
    std::swap(mine->face, other.face);
    AddTileToHand(chair, mine->tile);
    return mine->tile;
}

}  // namespace localgame
