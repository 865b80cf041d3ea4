#pragma once
// A sprite of a skin picture's size that draws the picture on itself the
// first time it shows: a panel no first frame shows (the toolbar, the volume
// panel) costs neither the picture's decoding nor its drawing at the
// table's creation.

#include <string>

#include "engine/scene/CEngineSprite.h"

class CEngineActor;

namespace table {

class CFramedSprite : public CEngineSprite {
 public:
  // The picture is looked up through `owner`, which outlives the sprite.
  CFramedSprite(CEngineActor& owner, std::string skinName) : owner_(owner), skinName_(std::move(skinName)) {}

  void Show() override;

 private:
  CEngineActor& owner_;
  std::string skinName_;
  bool drawn_ = false;
};

}  // namespace table
