#pragma once
// Pictures drawn at a size other than their own, kept scaled: a picture
// drawn again at the same size is copied rather than resampled, until its
// pixels change (its change stamp moves). A few are kept; the one used
// longest ago makes room.

#include <cstdint>
#include <vector>

#include "engine/core/ImagePlacement.h"
#include "engine/core/ImageRecord.h"
#include "engine/media/BlitImage.h"

class ScaledPictures {
 public:
  // What the placement shows resampled (nearest) to the size params ask for,
  // as a one-frame record valid until the next call; null when the draw is
  // not a plain scaled one of 32-bit pixels with a change stamp (turned,
  // smooth, inverted, palette, sheet frames, a part beyond the picture).
  const ImageRecord* Find(const ImagePlacement& placement, const BlitParams& params);

 private:
  struct Entry {
    const ImageRecord* image = nullptr;
    uint64_t stamp = 0;
    int32_t sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
    ImageRecord scaled;  // points at pixels
    std::vector<uint32_t> pixels;
    uint64_t lastUse = 0;
  };
  static constexpr size_t kKept = 8;
  // Larger scaled sizes are resampled at every draw, to bound what is kept.
  static constexpr int64_t kMostPixels = 512 * 512;

  static bool Scalable(const ImagePlacement& placement, const BlitParams& params);
  // The entry holding this very draw, or null.
  Entry* Match(const ImagePlacement& placement, const BlitParams& params);
  // An unused entry, or the one used longest ago.
  Entry& FreeSlot();

  std::vector<Entry> entries_;
  uint64_t uses_ = 0;
};
