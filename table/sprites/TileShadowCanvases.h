#pragma once
// The shadow under the tiles, resampled once to each size a tile asks for:
// the sprites of one pool show these canvases instead of resampling one of
// their own at every change of row, so every tile of a size shows the same
// pixels, however often it changed size before.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "engine/core/ImagePlacement.h"

class CEngineSprite;

namespace table {

class TileShadowCanvases {
 public:
  TileShadowCanvases();
  ~TileShadowCanvases();

  // A canvas of `picture` as drawn at its own size, resampled to width x
  // height: made on the first call for that size, the same one afterwards.
  const CEngineSprite& Of(const ImagePlacement& picture, int32_t width, int32_t height);

 private:
  // Not in the scene: they only hold the pixels the tiles' shadows show.
  std::map<std::pair<int32_t, int32_t>, std::unique_ptr<CEngineSprite>> canvases_;
};

}  // namespace table
