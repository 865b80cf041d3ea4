// A .pps image: decode it, and re-encode what decoded to check the encoder
// on whatever records the decoder can produce.
#include <cstddef>
#include <cstdint>

#include "engine/media/PpsCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ImageRecord record;
  if (DecodePps(data, size, &record) != 0) {
    EncodePps(&record, record.palette, PPS_MODE_BEST);
  }
  ImageRecord::Free(&record);
  return 0;
}
