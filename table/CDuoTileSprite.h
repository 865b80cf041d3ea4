#pragma once
// The two-player game's tile sprite: its own pictures and its own wall, hand
// and river places, a cover picture, and the slide of a tile from the wall's
// centre.

#include "table/CMahjongTileSprite.h"

namespace table {

class CDuoTileSprite : public CMahjongTileSprite {
 public:
  void OnCreate() override;
  void Relayout() override;
  void Reset() override;
  void UpdateImage() override;
  TilePoint GetWallPosition() override;
  TilePoint GetHandPosition() override;
  TilePoint GetRiverPosition() override;

  virtual TilePoint GetCentreWallPosition();
  virtual void SlideFromCentre();
  virtual void ShowJokerCover();

  CEngineImage* m_pCover = nullptr;
  int32_t m_bKeepZ = 0;
  int32_t m_bDimmed = 0;
};

}  // namespace table
