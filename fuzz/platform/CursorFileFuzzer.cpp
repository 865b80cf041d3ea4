// A .cur cursor file, as LoadCursorFromFile hands it to the decoder.
#include <cstddef>
#include <cstdint>

#include "platform/CursorFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::DecodeCursorFile(data, size);
  return 0;
}
