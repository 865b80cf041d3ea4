/*
 * Answers a scaled draw with a ready-made picture, so that repeating the draw costs a lookup
 * instead of a resampling. Find first has Scalable turn away draws it can't serve, then asks Match
 * for a kept result, and only on a miss takes a slot from FreeSlot and fills it. The slots share
 * one use counter, which decides which of them is given up.
 */
#include "engine/media/ScaledPictures.h"

#include <algorithm>

bool ScaledPictures::Scalable(const ImagePlacement& placement, const BlitParams& params) {
  const ImageRecord* image = placement.image;
  // With stamp 0 there would be no telling when a kept copy has gone stale.
  if (image == nullptr || image->pixels == nullptr || image->changeStamp == 0) return false;
  // Rows of a frame still to be decoded are drawn the plain way, which decodes them.
  if (image->pixelSource != nullptr &&
      (placement.frame != 0 || placement.sourceY < 0 || placement.sourceY + placement.height > image->height)) {
    return false;
  }
  if (image->palette != nullptr || image->framesPerRow > 1) return false;
  if ((image->flags & (PPS_FLAG_EXTRA_BLOCK | IMAGE_FLAG_OWNS_PALETTE)) != 0) return false;
  if (params.angle != 0 || (params.flags & (BLIT_FLAG_SMOOTH_SCALE | BLIT_FLAG_INVERT)) != 0) return false;
  if (params.width <= 0 || params.height <= 0 || int64_t{params.width} * params.height > kMostPixels) return false;
  // A draw at the picture's own size has nothing to resample.
  if (params.width == placement.width && params.height == placement.height) return false;
  // Frames lie one below another, so rows and top count through the whole strip: row 10 of frame 2
  // in a picture 64 high is row 138. 64-bit sums keep large values from wrapping before the bounds
  // are tested.
  const int64_t rows = int64_t{image->height} * std::max<int32_t>(image->frameCount, 1);
  const int64_t top = placement.sourceY + int64_t{placement.frame} * image->height;
  return placement.sourceX >= 0 && top >= 0 && placement.width > 0 && placement.height > 0 &&
         placement.sourceX + placement.width <= image->width && top + placement.height <= rows &&
         int64_t{image->width} * rows * 4 <= image->pixelBytes;
}

// Reads placement.image unchecked, so Scalable must have accepted the placement first. The kept
// image pointer is only compared, never followed.
ScaledPictures::Entry* ScaledPictures::Match(const ImagePlacement& placement, const BlitParams& params) {
  const int32_t top = placement.sourceY + placement.frame * placement.image->height;
  for (Entry& entry : entries_) {
    if (entry.image == placement.image && entry.stamp == placement.image->changeStamp &&
        entry.sourceX == placement.sourceX && entry.sourceY == top && entry.sourceWidth == placement.width &&
        entry.sourceHeight == placement.height && entry.scaled.width == params.width &&
        entry.scaled.height == params.height && !entry.pixels.empty()) {
      return &entry;
    }
  }
  return nullptr;
}

ScaledPictures::Entry& ScaledPictures::FreeSlot() {
  // Growing the vector may move the entries, which ends the validity of a record handed out
  // earlier.
  if (entries_.size() < kKept) return entries_.emplace_back();
  return *std::min_element(entries_.begin(), entries_.end(),
                           [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
}

const ImageRecord* ScaledPictures::Find(const ImagePlacement& placement, const BlitParams& params) {
  if (!Scalable(placement, params)) return nullptr;
  // Only the same picture, part, frame and size answers: the slot given up
  // may hold another frame or size of the same picture, stamp and all.
  if (Entry* kept = Match(placement, params)) {
    kept->lastUse = ++uses_;
    return &kept->scaled;
  }
  Entry& entry = FreeSlot();
  entry.lastUse = ++uses_;
  const ImageRecord& image = *placement.image;
  const int32_t top = placement.sourceY + placement.frame * image.height;
  entry.image = &image;
  entry.stamp = image.changeStamp;
  entry.sourceX = placement.sourceX;
  entry.sourceY = top;
  entry.sourceWidth = placement.width;
  entry.sourceHeight = placement.height;
  entry.pixels = ScalePixels32(reinterpret_cast<const uint32_t*>(image.pixels), image.width, 0, placement.sourceX,
                               top, placement.width, placement.height, params.width, params.height);
  ImageRecord& scaled = entry.scaled;
  scaled = ImageRecord{};
  scaled.width = static_cast<uint16_t>(params.width);
  scaled.height = static_cast<uint16_t>(params.height);
  // Taken after the new pixels are in place, since the assignment above may replace the buffer.
  scaled.pixels = reinterpret_cast<uint8_t*>(entry.pixels.data());
  scaled.pixelBytes = static_cast<uint32_t>(entry.pixels.size() * 4);
  scaled.colourKey = image.colourKey;
  scaled.frameCount = 1;
  // Only the transparency flags carry over; the copy is always one frame of plain 32-bit pixels.
  scaled.flags = image.flags & (IMAGE_FLAG_KEYED | IMAGE_FLAG_ALPHA);
  scaled.changeStamp = ImageRecord::NewChangeStamp();  // the slot's pixels are new
  return &scaled;
}
