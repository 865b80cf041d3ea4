#pragma once
// A zlib stream inflated piece by piece into buffers of the caller's, for
// output too large to be wanted all at once (a long replay's body checked
// through a small window, then inflated as far as playback reaches).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

struct z_stream_s;

class ZlibInflateStream {
 public:
  // No stream: nothing to inflate.
  ZlibInflateStream() = default;
  // The packed bytes must outlive the stream and stay where they are.
  explicit ZlibInflateStream(std::span<const uint8_t> packed);
  ~ZlibInflateStream();
  ZlibInflateStream(ZlibInflateStream&&) noexcept;
  ZlibInflateStream& operator=(ZlibInflateStream&&) noexcept;

  // Inflates at most n bytes into out: the bytes produced. Fewer than n
  // only when the stream has ended or failed.
  size_t Inflate(uint8_t* out, size_t n);
  // The stream's end and its check word were read and the check word holds
  // (bytes after it are left).
  bool Ended() const { return ended_; }
  // Damaged, cut short, its check word wrong, or out of memory: no byte
  // more comes.
  bool Failed() const { return failed_; }

 private:
  struct End {
    void operator()(z_stream_s* stream) const;
  };
  // zlib's state points back at its stream: the stream keeps its address.
  std::unique_ptr<z_stream_s, End> stream_;
  uint32_t adler_ = 1;  // of the bytes inflated so far
  bool ended_ = true;
  bool failed_ = false;
};
