#pragma once
// What opaque pictures hide. A picture drawn unturned, unscaled and at full
// alpha writes each of its pixels of alpha 255 as it is, whatever lay under
// it: nothing drawn below such a pixel in the same frame can show. The
// frame drawer asks here for the largest rectangle of such pixels in each
// picture (its opaque box) and skips the backdrop and the pictures beneath
// it.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineRect.h"
#include "engine/core/ImageRecord.h"

// Adds to `out` the parts of `r` that `cut` leaves uncovered: `r` itself,
// or up to four bands round their overlap.
void AddUncovered(const EngineRect& r, const EngineRect& cut, std::vector<EngineRect>& out);

// The largest rectangle (by area) of a width x height 32-bit picture whose
// every pixel has alpha 255; empty when there is none.
EngineRect LargestOpaqueRect(const uint32_t* pixels, int32_t width, int32_t height);

// The opaque boxes of the frames of 32-bit pictures whose frames lie one
// under another, looked at once per change stamp, all frames at once, when
// the picture is drawn a second time with it (a picture whose pixels change
// for every frame is never looked at). Remembered by pixel buffer,
// forgotten all at once when many are known.
class OpaqueBoxes {
 public:
  // The opaque box of frame `frame` in the frame's own pixels: the whole
  // frame for a picture without per-pixel alpha or colour key, which is
  // copied as it is; empty when not known (yet) or none.
  EngineRect Of(const ImageRecord& image, int32_t frame);

 private:
  struct Known {
    uint64_t changeStamp = 0;  // the stamp the box was found for, or 0
    uint64_t seenStamp = 0;    // the stamp it was last asked with
    std::vector<EngineRect> boxes;  // a frame's each
  };
  static constexpr size_t kMaxKnown = 4096;
  std::unordered_map<const uint8_t*, Known> known_;
};
