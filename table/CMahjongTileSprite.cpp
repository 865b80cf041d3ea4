/*
 * Returns a pooled tile sprite to its free state and maps a tile id to its frame in the skin's
 * strips. Reset gives the sprite no tile, no seat and ROW_FREE, while GetStripIndex reads the face
 * and colour from the rules library and changes no state. Events go straight to CEngineBlock. The
 * drawing and placing methods pass their names to NotBuiltYet, with zero results where a value is
 * due.
 */
#include "table/CMahjongTileSprite.h"

#include "rules/TileModel.h"
#include "table/NotBuiltYet.h"

namespace table {

// The gaps, the river inset and m_bOwnLayout also survive a reset, so a reused sprite keeps its
// last layout settings. m_nDepth becomes 0, not the CONSTRUCTED_DEPTH of a new sprite.
void CMahjongTileSprite::Reset() {
  m_nTileId = TILE_NO_TILE;
  m_bFaceUp = m_nFaceSeat = m_bMovable = m_bSelected = m_bPlaced = m_bDisabled = 0;
  m_nMeldLayout = m_nMeldType = 0;
  m_nSeat = -1;
  m_bJoker = 0;
  m_nIndex = -1;
  m_nRowSize = m_bHovered = m_nDepth = 0;
  m_nRowKind = ROW_FREE;
}

// Colours lie one after another in the strip, and faces count from 1. Colours 0, 1 and 2 take nine
// frames each, from 0, 9 and 18; colour 3 starts at 27 and has seven before colour 4 starts at 34.
// Face 5 of colour 1 gives 5 + 8 = 13.
int32_t CMahjongTileSprite::GetStripIndex(int32_t tile) const {
  const int face = rules::GetTileIdFace(tile);
  switch (rules::GetTileIdColour(tile, 0)) {
    case 0: return face - 1;
    case 1: return face + 8;
    case 2: return face + 17;
    case 3: return face + 26;
    // Face 8 gives 41, the last frame before FRAME_JOKER at 42, so a ninth face here would run
    // into the joker's frame.
    case 4: return face + 33;
    // The fallback shares frame 0 with face 1 of colour 0, so a result of 0 does not by itself
    // tell the two apart.
    default: return 0;
  }
}

void CMahjongTileSprite::OnCreate() { NotBuiltYet("CMahjongTileSprite::OnCreate"); }
int32_t CMahjongTileSprite::HandleEvent(EngineEvent* ev) { return CEngineBlock::HandleEvent(ev); }
void CMahjongTileSprite::Relayout() { NotBuiltYet("CMahjongTileSprite::Relayout"); }
void CMahjongTileSprite::ShowJokerImage() { NotBuiltYet("CMahjongTileSprite::ShowJokerImage"); }
void CMahjongTileSprite::UpdateImage() { NotBuiltYet("CMahjongTileSprite::UpdateImage"); }
TilePoint CMahjongTileSprite::GetWallPosition() {
  NotBuiltYet("CMahjongTileSprite::GetWallPosition");
  return {};
}
TilePoint CMahjongTileSprite::GetHandPosition() {
  NotBuiltYet("CMahjongTileSprite::GetHandPosition");
  return {};
}
TilePoint CMahjongTileSprite::GetThrownPosition() {
  NotBuiltYet("CMahjongTileSprite::GetThrownPosition");
  return {};
}
TilePoint CMahjongTileSprite::GetRiverPosition() {
  NotBuiltYet("CMahjongTileSprite::GetRiverPosition");
  return {};
}
TilePoint CMahjongTileSprite::GetShownPosition() {
  NotBuiltYet("CMahjongTileSprite::GetShownPosition");
  return {};
}
int32_t CMahjongTileSprite::GetMeldRowOrigin(int32_t) {
  NotBuiltYet("CMahjongTileSprite::GetMeldRowOrigin");
  return 0;
}
void CMahjongTileSprite::BindEvents(uint32_t) { NotBuiltYet("CMahjongTileSprite::BindEvents"); }

}  // namespace table
