/*
 * Sets drawn_ before looking the picture up, so later Show calls go straight on to the engine's
 * Show.
 */
#include "table/sprites/CFramedSprite.h"

#include "engine/core/ImagePlacement.h"
#include "engine/scene/CEngineActor.h"

namespace table {

void CFramedSprite::Show() {
  if (!drawn_) {
    drawn_ = true;
    ImagePlacement picture;
    owner_.GetImage(&picture, skinName_.c_str(), 0);
    DrawImage(&picture, 0, 0, picture.width, picture.height, 0.0, 1.0);
  }
  CEngineSprite::Show();
}

}  // namespace table
