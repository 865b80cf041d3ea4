#include "engine/core/ZlibBuffer.h"

#include <zlib.h>

std::vector<uint8_t> CompressBuffer(const void* data, size_t n) {
  // compressBound is enough for any input: zlib cannot fail for lack of room.
  uLongf produced = compressBound(static_cast<uLong>(n));
  std::vector<uint8_t> out(produced);
  compress(out.data(), &produced, static_cast<const Bytef*>(data), static_cast<uLong>(n));
  out.resize(produced);
  return out;
}

int UncompressBuffer(std::vector<uint8_t>& out, size_t size, const void* data, size_t n) {
  out.assign(size, 0);
  const int result = UncompressInto(out.data(), size, data, n);
  if (result != Z_OK) {
    out.clear();
    return result;
  }
  out.resize(size);
  return Z_OK;
}

int UncompressInto(uint8_t* out, size_t& size, const void* data, size_t n) {
  uLongf produced = static_cast<uLongf>(size);
  const int result = uncompress(out, &produced, static_cast<const Bytef*>(data), static_cast<uLong>(n));
  size = result == Z_OK ? static_cast<size_t>(produced) : 0;
  return result;
}
