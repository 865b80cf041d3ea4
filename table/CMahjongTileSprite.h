#pragma once
// One mahjong tile on the table: the view keeps a pool of them and gives each
// one in use a row, a seat and a place; the sprite then picks its picture and
// places itself, and carries the tile's interaction state.

#include <cstdint>

#include "engine/scene/CEngineBlock.h"

class CEngineImage;
class CEngineSprite;

namespace table {

// Rows of a sprite (m_nRowKind); 0 = free in the view's pool.
constexpr int32_t ROW_FREE = 0;
constexpr int32_t ROW_WALL = 1;
constexpr int32_t ROW_HAND = 2;
constexpr int32_t ROW_RIVER = 5;
constexpr int32_t ROW_THROWN = 6;
constexpr int32_t ROW_SHOWN = 7;
constexpr int32_t ROW_GAME = 8;

constexpr int32_t TILE_NO_TILE = 200;

// Frames of the upright-tile strips.
constexpr int32_t FRAME_JOKER = 42;
constexpr int32_t FRAME_BACK = 47;

struct TilePoint {
  int32_t x = 0;
  int32_t y = 0;
};

class CMahjongTileSprite : public CEngineBlock {
 public:
  static constexpr int32_t CONSTRUCTED_DEPTH = 2400;

  CMahjongTileSprite() = default;

  void OnCreate() override;
  int32_t HandleEvent(EngineEvent* ev) override;

  virtual void Relayout();
  // Back to the free state; margins, scale and children keep their values.
  virtual void Reset();
  virtual void ShowJokerImage();
  virtual void UpdateImage();
  virtual TilePoint GetWallPosition();
  virtual TilePoint GetHandPosition();
  virtual TilePoint GetThrownPosition();
  virtual TilePoint GetRiverPosition();
  virtual TilePoint GetShownPosition();
  virtual int32_t GetMeldRowOrigin(int32_t seat);
  // The frame of a tile in the skin's tile strips (0 for no tile).
  virtual int32_t GetStripIndex(int32_t tile) const;
  virtual void BindEvents(uint32_t eventId);

  int32_t m_nTileId = TILE_NO_TILE;
  int32_t m_bFaceUp = 0;
  int32_t m_nFaceSeat = 0;
  int32_t m_bMovable = 0;
  int32_t m_bSelected = 0;
  int32_t m_bPlaced = 0;
  int32_t m_bDisabled = 0;
  int32_t m_nMeldLayout = 0;
  int32_t m_nMeldType = 0;
  int32_t m_nSeat = -1;
  int32_t m_bJoker = 0;
  int32_t m_nIndex = -1;
  int32_t m_nRowSize = 0;
  int32_t m_bHovered = 0;
  int32_t m_nDepth = CONSTRUCTED_DEPTH;
  int32_t m_nRowKind = ROW_FREE;
  int32_t m_bOwnLayout = 1;
  int32_t m_nMarginX = 0;
  int32_t m_nMarginY = 0;
  int32_t m_nGapX = 0;
  int32_t m_nGapY = 0;
  int32_t m_nRiverInset = 0;
  double m_dScale = 1.0;
  CEngineImage* m_pTileImage = nullptr;
  CEngineSprite* m_pShadow = nullptr;
  CEngineSprite* m_pThrowBack = nullptr;
};

}  // namespace table
