#pragma once
// The family's tile sprite with the game's placement and picture left out:
// for tests of what the family class itself does.

#include "table/sprites/CMahjongTileSprite.h"

namespace tabletest {

struct FamilyTileSprite : table::CMahjongTileSprite {
  void Relayout() override {}
  void UpdateImage() override {}
  table::TilePoint GetWallPosition() override { return {}; }
  table::TilePoint GetHandPosition() override { return {}; }
  table::TilePoint GetRiverPosition() override { return {}; }
};

}  // namespace tabletest
