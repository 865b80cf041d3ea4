#pragma once
// The eleven words that say which image, which part of it and which frame an
// object shows. Copied by value between objects, the paint module and the
// actor services; it does not own the record (the paint module's store does).

#include <cstdint>

#include "engine/core/ImageRecord.h"
#include "engine/core/NameKey.h"

struct ImagePlacement {
  // Id of the record when the placement was made; 0 or 1 means the record
  // is never looked up again.
  uint32_t imageId = 0;
  ImageRecord* image = nullptr;
  int32_t sourceX = 0;  // offset of the shown part inside the frame
  int32_t sourceY = 0;
  int32_t width = 0;  // size of the shown part
  int32_t height = 0;
  int32_t frame = 0;
  uint32_t colourKeyWord = 0;  // colour key handed to the blitter
  NameKey key;                 // resource key, to find the record again

  friend bool operator==(const ImagePlacement&, const ImagePlacement&) = default;
};
