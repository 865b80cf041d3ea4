#pragma once
// Skin images drawn stretched onto a sprite's canvas, as the dialogs' boxes
// draw their backgrounds.

#include <cstdint>

#include "engine/core/ImagePlacement.h"

class CEngineActor;
class CEngineSprite;

namespace panels {

// The skin image of that name (its first frame); empty when the skin has none.
ImagePlacement SkinImage(CEngineActor& actor, const char* name);

// The part (sx, sy, sw, sh) of the image drawn over (dx, dy, dw, dh); a part
// or a place of no size draws nothing (a size of 0 would mean the whole canvas).
void DrawImagePart(CEngineSprite& canvas, const ImagePlacement& image, int32_t sx, int32_t sy, int32_t sw,
                   int32_t sh, int32_t dx, int32_t dy, int32_t dw, int32_t dh);

// The image over width x height in nine pieces: corners a third of the
// smaller of the box and the image, edges and middle stretched between.
void DrawNinePieces(CEngineSprite& canvas, const ImagePlacement& image, int32_t width, int32_t height);

// The image stretched only sideways over width (at the image's height): wider
// than the image, both halves at their own width with a two-pixel column from
// the middle stretched between; otherwise the image's left and right ends.
void DrawStretchedRow(CEngineSprite& canvas, const ImagePlacement& image, int32_t width);

}  // namespace panels
