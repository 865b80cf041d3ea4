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
  uLongf produced = static_cast<uLongf>(size);
  int result = uncompress(out.data(), &produced, static_cast<const Bytef*>(data), static_cast<uLong>(n));
  if (result != Z_OK) {
    out.clear();
    return result;
  }
  out.resize(produced);
  return Z_OK;
}
