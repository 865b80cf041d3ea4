/*
 * Keeps one lazily made canvas per requested size in a map, drawn at the picture's full size
 * before being resized.
 */
#include "table/sprites/TileShadowCanvases.h"

#include "engine/scene/CEngineSprite.h"

namespace table {

namespace {

constexpr uint32_t COLOUR_KEY = 0xFF00FF;

}  // namespace

TileShadowCanvases::TileShadowCanvases() = default;
TileShadowCanvases::~TileShadowCanvases() = default;

const CEngineSprite& TileShadowCanvases::Of(const ImagePlacement& picture, int32_t width, int32_t height) {
  // The size alone is the key, so the picture passed on a size's first call fixes its pixels for
  // later calls.
  std::unique_ptr<CEngineSprite>& canvas = canvases_[{width, height}];
  if (canvas == nullptr) {
    canvas = std::make_unique<CEngineSprite>();
    canvas->CreateCanvas(picture.width, picture.height, COLOUR_KEY, nullptr);
    if (picture.image != nullptr) canvas->DrawImage(&picture, 0, 0, picture.width, picture.height, 0.0, 1.0);
    canvas->ResizeCanvas(width, height);
  }
  return *canvas;
}

}  // namespace table
