#include "engine/core/ZlibBuffer.h"

#include <libdeflate.h>
#include <zlib.h>

#include <memory>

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

namespace {

// libdeflate reads a whole zlib stream into a whole buffer about twice as fast
// as zlib, its Adler-32 check included. One decompressor a thread, kept for
// the thread's life (it holds only tables).
libdeflate_decompressor* ThreadDecompressor() {
  struct Free {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
  };
  thread_local const std::unique_ptr<libdeflate_decompressor, Free> decompressor(libdeflate_alloc_decompressor());
  return decompressor.get();
}

}  // namespace

int UncompressInto(uint8_t* out, size_t& size, const void* data, size_t n) {
  libdeflate_decompressor* decompressor = ThreadDecompressor();
  if (decompressor == nullptr) {
    size = 0;
    return Z_MEM_ERROR;
  }
  size_t produced = 0;
  const libdeflate_result result = libdeflate_zlib_decompress(decompressor, data, n, out, size, &produced);
  size = result == LIBDEFLATE_SUCCESS ? produced : 0;
  switch (result) {
  case LIBDEFLATE_SUCCESS: return Z_OK;
  case LIBDEFLATE_INSUFFICIENT_SPACE: return Z_BUF_ERROR;
  default: return Z_DATA_ERROR;
  }
}
