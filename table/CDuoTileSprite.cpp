/*
 * Clears the two-player sprite's own two flags and leaves the rest of a reset to
 * CMahjongTileSprite. The remaining overrides pass their qualified name to NotBuiltYet, and the
 * position getters then return a TilePoint of 0, 0.
 */
#include "table/CDuoTileSprite.h"

#include "table/NotBuiltYet.h"

namespace table {

// Being virtual, this also runs when the sprite is reset through a CMahjongTileSprite pointer, so
// both layers are cleared together. m_pCover is not touched and keeps its picture.
void CDuoTileSprite::Reset() {
  m_bKeepZ = 0;
  m_bDimmed = 0;
  CMahjongTileSprite::Reset();
}

void CDuoTileSprite::OnCreate() { NotBuiltYet("CDuoTileSprite::OnCreate"); }
void CDuoTileSprite::Relayout() { NotBuiltYet("CDuoTileSprite::Relayout"); }
void CDuoTileSprite::UpdateImage() { NotBuiltYet("CDuoTileSprite::UpdateImage"); }
TilePoint CDuoTileSprite::GetWallPosition() {
  NotBuiltYet("CDuoTileSprite::GetWallPosition");
  return {};
}
TilePoint CDuoTileSprite::GetHandPosition() {
  NotBuiltYet("CDuoTileSprite::GetHandPosition");
  return {};
}
TilePoint CDuoTileSprite::GetRiverPosition() {
  NotBuiltYet("CDuoTileSprite::GetRiverPosition");
  return {};
}
TilePoint CDuoTileSprite::GetCentreWallPosition() {
  NotBuiltYet("CDuoTileSprite::GetCentreWallPosition");
  return {};
}
void CDuoTileSprite::SlideFromCentre() { NotBuiltYet("CDuoTileSprite::SlideFromCentre"); }
void CDuoTileSprite::ShowJokerCover() { NotBuiltYet("CDuoTileSprite::ShowJokerCover"); }

}  // namespace table
