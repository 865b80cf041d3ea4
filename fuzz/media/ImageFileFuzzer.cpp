// An image file of any format: the first byte picks the format its name
// would give (the data's own signature still decides where it has one), the
// rest is the file. Run with -timeout and -rss_limit_mb: a decoder that
// spins or allocates beyond the image size limit is a finding.
#include <cstddef>
#include <cstdint>

#include "engine/media/ImageFileDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto format = static_cast<ImageFileFormat>(data[0] % (static_cast<int>(ImageFileFormat::Wmf) + 1));
  ImageRecord record;
  DecodeImageFile(data + 1, size - 1, format, &record);
  ImageRecord::Free(&record);
  return 0;
}
