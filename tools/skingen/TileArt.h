#pragma once
// Draws the mahjong tiles of the table (kind "tiles"). A face strip holds
// one tile a frame in the order the table asks for them: the nine faces of
// characters, circles and bamboos (frames 0-26), the winds and dragons
// (27-33), the eight flowers (34-41), the joker (42) and the tile's back
// (47); the frames between are blank faces. The parts:
//
//   part=hand                 a tile standing before its owner (face strip)
//   part=lying turn=0-3 side=N a tile lying face up (face strip), its face
//                             turned toward seat turn (3 the own seat at the
//                             bottom, 1 the top, 0 left, 2 right); its front
//                             side N pixels high at the bottom
//   part=back side=N          a tile lying face down
//   part=standing turn=0-2    a standing tile seen from behind (1) or from
//                             the side (0, 2)
//   part=cover                the mark laid over a picked hand tile
//   part=shadow               the soft shadow under a standing tile
//   part=plate                the plate behind the tile just thrown

#include <string>

#include "tools/skingen/SkinCanvas.h"
#include "tools/skingen/SkinDescription.h"

class TextRenderer;

constexpr int TILE_STRIP_FRAMES = 48;
constexpr int TILE_JOKER_FRAME = 42;
constexpr int TILE_BACK_FRAME = 47;

// Whether the entry names one of the parts above.
bool IsTilePart(const SkinEntry& entry);
// Frames the entry needs: a face strip every frame the table can ask for.
int TileFramesNeeded(const SkinEntry& entry);

void DrawTiles(SkinCanvas& canvas, const SkinEntry& entry, TextRenderer& text);
