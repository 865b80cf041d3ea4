#pragma once
// Claim questions on a hand: pung, kong, chow, concealed kong, flower; the
// collectors that pick the hand tiles of a claim; the wall-tail rule.

#include "rules/TileModel.h"

namespace rules {

// Claim bits.
constexpr int CLAIM_PUNG = 1;
constexpr int CLAIM_KONG = 2;
constexpr int CLAIM_CHOW = 4;
constexpr int CLAIM_WIN = 8;
constexpr int CLAIM_FLOWER = 16;

int BuildShapeHistogram(const TileId* tiles, int n, ShapeHistogram& histogram, uint32_t flags);
int CanPung(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags);
int CanKong(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags);
int CanChow(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags);
int FindConcealedKong(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                      TileShape* shapeOut);
int CanDeclareFlower(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags);
int CollectSameShapeTiles(const TileId* list, int n, TileId tile, TileId* out, int max, uint32_t flags);
int CollectTilesOfShape(const TileId* list, int n, TileShape shape, TileId* out, int max, uint32_t flags);

// Collectors: out has n places (the hand's length); all are set to -1 first.
int FindPungTiles(const TileId* hand, int n, TileId tile, TileId joker1, TileId joker2, uint32_t flags, TileId* out);
int FindKongTiles(const TileId* hand, int n, TileId tile, TileId joker1, TileId joker2, uint32_t flags, TileId* out);
// Every pair of hand tiles that makes a run with the tile, two entries a pair,
// as many pairs as the n places of out hold.
int FindChowTiles(const TileId* hand, int n, TileId tile, TileId joker1, TileId joker2, uint32_t flags, TileId* out);
int GetConcealedKongTilesFor(const TileId* hand, int n, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                             TileId* out);
int GetConcealedKongTiles(const TileId* hand, int n, TileId joker1, TileId joker2, uint32_t flags, TileId* out);

int IsTwoFiveEight(TileShape shape);
int NextWallTailPosition(int tailBase, int avoid, int wallSize, int32_t* tailCount, int32_t* hit);

// The histogram slot a winning tile is counted in (0: the tile has none).
TileShape WinningTileSlot(TileId tile, uint32_t flags);
// HeldShapes of the histogram with one more tile in slot extra (0: none).
uint64_t HeldShapesWithTile(const ShapeHistogram& histogram, TileShape extra);
uint64_t HeldShapesWithTile(const HandCounts& counts, TileShape extra);
int PrepareJokerPools(ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, TileShape* tileShapeOut,
                      uint32_t flags, int keepJokers, int32_t* pool2Out);
int CanFormRun(const ShapeHistogram& histogram, TileShape shape, TileId joker1, TileId joker2, uint32_t flags);
int CountFlowersInHistogram(const ShapeHistogram& histogram, TileId joker1, TileId joker2, uint32_t flags);
// Whether the histogram holds a flower; held: HeldShapes(histogram).
bool HoldsFlowers(const ShapeHistogram& histogram, uint64_t held, TileId joker1, TileId joker2, uint32_t flags);

}  // namespace rules
