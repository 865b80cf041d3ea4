/*
 * Places an image and adds up frame delays.
 */
#include "engine/scene/CEngineImage.h"

void CEngineImage::SetImage(const ImagePlacement* p, bool resize) {
  view_.SetPlacement(p);
  if (resize) Resize(p->width, p->height);
  Invalidate();
}

uint32_t CEngineImage::GetDurationBetween(int32_t from, int32_t to) const {
  const uint32_t count = GetFrameCount();
  if (count == 0) return 0;
  int64_t f = from;
  int64_t end = to;
  // With 4 frames, going from 3 to 1 makes end 5 and sums the delays of frames 3 and 0.
  if (f > end) end += count;
  uint32_t sum = 0;
  for (; f < end; ++f) sum += view_.GetFrameDelay(static_cast<int32_t>(f % count));
  return sum;
}
