#pragma once
// The two-player game's tile sprite: its own pictures and its own wall, hand
// and river places, a cover picture, and the slide of a tile from the wall's
// centre.

#include "engine/core/EngineEvent.h"
#include "table/sprites/CMahjongTileSprite.h"

namespace table {

class CDuoTileSprite : public CMahjongTileSprite {
 public:
  // The own hand's first place stands apart by 12 pixels, the opponent's by 10.
  static constexpr int32_t OWN_HAND_GAP = 12;
  static constexpr int32_t TOP_HAND_GAP = 10;
  // The own melds start this far right of the own hand row's left edge.
  static constexpr int32_t OWN_MELD_INDENT = 60;
  // A picked or hovered own tile stands this much higher.
  static constexpr int32_t LIFT = 10;
  // Depths of the river's three rows: the own river's second row lies under
  // its first, the opponent's over it; the third lies over both.
  static constexpr int32_t OWN_RIVER_DEPTHS[3] = {200, 100, 300};
  static constexpr int32_t TOP_RIVER_DEPTHS[3] = {100, 200, 300};
  static constexpr uint32_t JOKER_COLOUR_KEY = 0x120AF5;

  // The family's picture, shadow, backing and bindings, then the cover
  // canvas (a looker-on's sprite has none).
  void OnCreate() override;
  void Relayout() override;
  // m_bKeepZ first, then the family's reset.
  void Reset() override;
  void UpdateImage() override;
  TilePoint GetWallPosition() override;
  TilePoint GetHandPosition() override;
  TilePoint GetRiverPosition() override;
  // The top of the opposite seat's first river row.
  int32_t TopRiverTop();
  // The opposite seat's large discard: left of its first river row, off its hand.
  TilePoint GetTopThrownPosition();

  // The wall tile's place near the table's centre (row kind 8).
  virtual TilePoint GetCentreWallPosition();
  // Puts the tile at its centre-wall place and moves it to its wall place;
  // done is delivered when it gets there.
  virtual void SlideFromCentre(const EngineEvent& done);
  // The joker cover stretched over the picture, or hidden.
  virtual void ShowJokerCover(bool show);

  CEngineSprite* m_pCover = nullptr;
  int32_t m_bKeepZ = 0;
  int32_t m_bDimmed = 0;

 private:
  // Margins of the rows from the screen height.
  void SetMargins();
  // Name and frame of the picture for the row, seat and face; false when
  // the row has none (the picture stays as it was).
  bool ChoosePicture(char* name, size_t size, int32_t& frame) const;
  // The screen bucket of the lying pictures (melds, rivers): 1024 takes the 1366 ones.
  int32_t LyingBucket() const;
  // The width of a river tile of the seat as the river lays it: its lying picture at the scale.
  double RiverTileWidth();
  void SetOwnTileAlpha();
  void PlaceShadow();
  void UpdateJokerCover();
  // 3/4 or 5/6 of the picture on small screens with the side panel open.
  void ApplySmallScreenScale();
  bool IsSidePanelOpen() const;
  bool IsExchangeOpen() const;
  // The standing tile and the meld tile of row kind 2.
  TilePoint GetStandingPosition();
  TilePoint GetMeldPosition();
};

}  // namespace table
