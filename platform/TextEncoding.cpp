/*
 * Converts whole texts through iconv, all or nothing: one character that cannot be converted
 * leaves no result. Each public function keeps its own converter per thread, opened on that
 * thread's first call and reset at the start of every conversion.
 */
#include "platform/TextEncoding.h"

#include <iconv.h>

#include <cerrno>

namespace platform {

namespace {

// One conversion descriptor per thread and direction: iconv_open is costly and
// a descriptor keeps shift state, so it must not be shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::optional<std::string> Convert(std::string_view in) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset shift state
    // A first guess, not a limit: 10 input bytes start with room for 24. The + 4 keeps the size
    // above zero for empty input, so doubling can grow it.
    std::string out(in.size() * 2 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t done = 0;
    while (true) {
      // Worked out anew each round, since resize may move the buffer; src and srcLeft stay where
      // iconv stopped.
      char* dst = out.data() + done;
      size_t dstLeft = out.size() - done;
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      done = out.size() - dstLeft;
      if (r != static_cast<size_t>(-1)) break;
      // E2BIG only means the output is full; any other error, such as a character cut off at the
      // end, drops the whole text.
      if (errno != E2BIG) return std::nullopt;
      out.resize(out.size() * 2);
    }
    out.resize(done);
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::optional<std::string> GbkToUtf8(std::string_view gbk) {
  thread_local Converter converter("UTF-8", "GBK");
  return converter.Convert(gbk);
}

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
  thread_local Converter converter("GBK", "UTF-8");
  return converter.Convert(utf8);
}

std::optional<std::string> GbkToUtf16(std::string_view gbk) {
  thread_local Converter converter("UTF-16LE", "GBK");
  return converter.Convert(gbk);
}

std::optional<std::string> Utf16ToGbk(std::string_view utf16) {
  thread_local Converter converter("GBK", "UTF-16LE");
  return converter.Convert(utf16);
}

}  // namespace platform
