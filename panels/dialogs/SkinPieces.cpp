/*
 * Cuts a skin image into source rectangles and draws each one scaled to its place on the canvas.
 * Both stretching functions only work out rectangles and leave the drawing to DrawImagePart, whose
 * size check lets them pass pieces that have shrunk to nothing.
 */
#include "panels/dialogs/SkinPieces.h"

#include <algorithm>

#include "engine/scene/CEngineActor.h"
#include "engine/scene/CEngineSprite.h"

namespace panels {

ImagePlacement SkinImage(CEngineActor& actor, const char* name) {
  ImagePlacement image;
  actor.GetImage(&image, name, 0);
  return image;
}

namespace {
constexpr int32_t STRETCHED_COLUMN = 2;
}  // namespace

void DrawImagePart(CEngineSprite& canvas, const ImagePlacement& image, int32_t sx, int32_t sy, int32_t sw,
                   int32_t sh, int32_t dx, int32_t dy, int32_t dw, int32_t dh) {
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  ImagePlacement part = image;
  // The offsets count from the image's own source corner, which need not be at 0, 0.
  part.sourceX = image.sourceX + sx;
  part.sourceY = image.sourceY + sy;
  part.width = sw;
  part.height = sh;
  canvas.DrawImage(&part, dx, dy, dw, dh, 0.0, 1.0);
}

void DrawNinePieces(CEngineSprite& canvas, const ImagePlacement& image, int32_t width, int32_t height) {
  const int32_t iw = image.width, ih = image.height;
  // A 90 by 60 image over 300 by 40 gives cx = 30 and cy = 13: the columns are 30, 240 and 30
  // wide, the rows 13, 14 and 13 high.
  const int32_t cx = std::min(width, iw) / 3, cy = std::min(height, ih) / 3;
  const int32_t sourceColumns[3] = {0, cx, iw - cx}, sourceRows[3] = {0, ih / 3, ih - cy};
  const int32_t columns[3] = {0, cx, width - cx}, rows[3] = {0, cy, height - cy};
  const int32_t widths[3] = {cx, width - 2 * cx, cx}, heights[3] = {cy, height - 2 * cy, cy};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      DrawImagePart(canvas, image, sourceColumns[column], sourceRows[row], cx, cy, columns[column], rows[row],
                    widths[column], heights[row]);
    }
  }
}

void DrawStretchedRow(CEngineSprite& canvas, const ImagePlacement& image, int32_t width) {
  const int32_t iw = image.width, ih = image.height;
  if (width > iw) {
    // An image 41 wide over 100 has halves of 20 at 0 and 80, and the middle column fills the 60
    // between.
    const int32_t half = iw / 2;
    DrawImagePart(canvas, image, 0, 0, half, ih, 0, 0, half, ih);
    DrawImagePart(canvas, image, half, 0, STRETCHED_COLUMN, ih, half, 0, width - 2 * half, ih);
    DrawImagePart(canvas, image, iw - half, 0, half, ih, width - half, 0, half, ih);
    return;
  }
  // The odd pixel goes to the left: width 25 takes 13 columns from the left end and 12 from the
  // right.
  const int32_t left = (width + 1) / 2;
  DrawImagePart(canvas, image, 0, 0, left, ih, 0, 0, left, ih);
  DrawImagePart(canvas, image, iw - (width - left), 0, width - left, ih, left, 0, width - left, ih);
}

}  // namespace panels
