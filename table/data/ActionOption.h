#pragma once
// The view's record of one claim offered on a discard (pung, kong, chow,
// win, pass ...): the request builders read it, the claim handling fills it.

#include <cstdint>

namespace table {

struct ActionOption {
  static constexpr int TILE_PLACES = 32;

  int32_t nChair = 0;      // chair whose tile is claimed
  int32_t nTile = 0;       // the claimed tile
  int32_t nTileCount = 0;  // own tiles found for the claim
  int32_t anTiles[TILE_PLACES] = {};  // own tile ids, -1 where none
  int32_t bEnabled = 0;    // the claim is offered
  int32_t nFlags = 0;
  int32_t nExtra = 0;      // the kong kind a win is sent with (win option only)
  // A win offered on an opponent's discard: kept apart from the kong kind,
  // so that the one never reads as the other.
  int32_t bWinOnDiscard = 0;
};

}  // namespace table
