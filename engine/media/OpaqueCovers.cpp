/*
 * Picks out fully opaque rectangles in pictures and cuts other rectangles by them. OpaqueBoxes::Of
 * answers from the image's flags where it can; only pictures with per-pixel alpha go on to
 * LargestOpaqueRect. The boxes found are kept under the pixel buffer's address, with the change
 * stamp they belong to. AddUncovered is plain rectangle arithmetic and shares no state with them.
 */
#include "engine/media/OpaqueCovers.h"

#include <algorithm>

void AddUncovered(const EngineRect& r, const EngineRect& cut, std::vector<EngineRect>& out) {
  EngineRect overlap;
  if (!IntersectRects(r, cut, &overlap)) {
    out.push_back(r);
    return;
  }
  // Top and bottom bands take the full width, side bands only the overlap's height, so no two
  // pieces overlap. Cutting (2,3,5,6) from (0,0,10,10) leaves (0,0,10,3), (0,6,10,10), (0,3,2,6)
  // and (5,3,10,6).
  if (r.top < overlap.top) out.push_back(MakeRect(r.left, r.top, r.right, overlap.top));
  if (overlap.bottom < r.bottom) out.push_back(MakeRect(r.left, overlap.bottom, r.right, r.bottom));
  if (r.left < overlap.left) out.push_back(MakeRect(r.left, overlap.top, overlap.left, overlap.bottom));
  if (overlap.right < r.right) out.push_back(MakeRect(overlap.right, overlap.top, r.right, overlap.bottom));
}

EngineRect LargestOpaqueRect(const uint32_t* pixels, int32_t width, int32_t height) {
  // Row by row, each column's run of opaque pixels ending in the row; the
  // largest rectangle under that skyline, found with a stack of rising
  // runs, is the largest ending in the row.
  EngineRect best;
  int64_t bestArea = 0;
  std::vector<int32_t> runs(static_cast<size_t>(width) + 1, 0);  // the last stays 0 and empties the stack
  std::vector<int32_t> rising;
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) runs[x] = (row[x] >> 24) == 0xFF ? runs[x] + 1 : 0;
    rising.clear();
    for (int32_t x = 0; x <= width; ++x) {
      // A popped run reaches from just after the next lower run to x - 1. With runs 2, 3, 1,
      // column 2 pops 3 (area 3), then 2 (width 2, area 4).
      while (!rising.empty() && runs[rising.back()] >= runs[x]) {
        const int32_t run = runs[rising.back()];
        rising.pop_back();
        const int32_t left = rising.empty() ? 0 : rising.back() + 1;
        const int64_t area = static_cast<int64_t>(run) * (x - left);
        if (area > bestArea) {
          bestArea = area;
          best = MakeRect(left, y + 1 - run, x, y + 1);
        }
      }
      rising.push_back(x);
    }
  }
  return best;
}

EngineRect OpaqueBoxes::Of(const ImageRecord& image, int32_t frame) {
  const bool palette = image.palette != nullptr || (image.flags & (PPS_FLAG_EXTRA_BLOCK | IMAGE_FLAG_OWNS_PALETTE));
  const size_t frames = std::max<size_t>(image.frameCount, 1);
  const size_t frameWords = static_cast<size_t>(image.width) * image.height;
  // Stamp 0 must stop here: a new Known also carries 0 and would pass as scanned, with no boxes to
  // index.
  if (palette || image.pixels == nullptr || image.changeStamp == 0 || image.framesPerRow > 1 || frame < 0 ||
      static_cast<size_t>(frame) >= frames || frameWords * frames * 4 > image.pixelBytes) {
    return {};
  }
  if (!(image.flags & IMAGE_FLAG_ALPHA)) {
    return (image.flags & IMAGE_FLAG_KEYED) ? EngineRect{} : MakeRect(0, 0, image.width, image.height);
  }
  // Cleared before the reference below is taken, which clearing would leave dangling.
  if (known_.size() >= kMaxKnown) known_.clear();
  Known& known = known_[image.pixels];
  if (known.changeStamp != image.changeStamp) {
    if (known.seenStamp != image.changeStamp) {
      known.seenStamp = image.changeStamp;
      return {};
    }
    // Every frame at once: a sheet of tiles shows a different one each time.
    known.changeStamp = image.changeStamp;
    known.boxes.resize(frames);
    const auto* pixels = reinterpret_cast<const uint32_t*>(image.pixels);
    for (size_t f = 0; f < frames; ++f) known.boxes[f] = LargestOpaqueRect(pixels + frameWords * f, image.width, image.height);
  }
  return known.boxes[static_cast<size_t>(frame)];
}
