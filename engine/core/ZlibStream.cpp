#include "engine/core/ZlibStream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <utility>

void ZlibInflateStream::End::operator()(z_stream_s* stream) const {
  inflateEnd(stream);
  delete stream;
}

ZlibInflateStream::ZlibInflateStream(std::span<const uint8_t> packed) {
  ended_ = false;
  auto* stream = new z_stream{};
  stream->next_in = const_cast<Bytef*>(packed.data());  // zlib never writes its input
  stream->avail_in = uInt(std::min<size_t>(packed.size(), UINT32_MAX));
  if (inflateInit(stream) != Z_OK) {
    delete stream;
    failed_ = true;
    return;
  }
  // zlib's own Adler-32 runs at a fraction of the inflate's speed: the
  // check word is summed here instead, with libdeflate's vector code.
  inflateValidate(stream, 0);
  stream_.reset(stream);
}

ZlibInflateStream::~ZlibInflateStream() = default;
ZlibInflateStream::ZlibInflateStream(ZlibInflateStream&&) noexcept = default;
ZlibInflateStream& ZlibInflateStream::operator=(ZlibInflateStream&&) noexcept = default;

size_t ZlibInflateStream::Inflate(uint8_t* out, size_t n) {
  if (ended_ || failed_ || n == 0) return 0;
  size_t produced = 0;
  while (produced < n && !ended_ && !failed_) {
    stream_->next_out = out + produced;
    stream_->avail_out = uInt(std::min<size_t>(n - produced, UINT32_MAX));
    const uInt before = stream_->avail_out;
    const int result = inflate(stream_.get(), Z_NO_FLUSH);
    const size_t made = before - stream_->avail_out;
    adler_ = libdeflate_adler32(adler_, out + produced, made);
    produced += made;
    if (result == Z_STREAM_END) {
      // zlib has read the check word, big-endian, as the last four bytes.
      const Bytef* word = stream_->next_in - 4;
      const uint32_t expected = uint32_t(word[0]) << 24 | uint32_t(word[1]) << 16 | uint32_t(word[2]) << 8 | word[3];
      ended_ = expected == adler_;
      failed_ = !ended_;
    } else if (result != Z_OK) {
      // Z_BUF_ERROR here means the input ran out before the stream's end.
      failed_ = true;
    }
  }
  return produced;
}
