#include "platform/TextConvert.h"

#include <iconv.h>

#include <algorithm>

namespace platform {
namespace {

// Bytes of the character starting with this lead byte.
using CharLength = std::size_t (*)(unsigned char lead);

std::size_t Utf8Length(unsigned char lead) { return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; }
std::size_t GbkLength(unsigned char lead) { return lead > 0x80 && lead < 0xFF ? 2 : 1; }

// One character at a time, so that a character without a code in the target
// (or a damaged one) is dropped alone.
std::string Convert(const char* to, const char* from, const std::string& text, CharLength length)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t count = std::min(length(static_cast<unsigned char>(text[i])), text.size() - i);
        char buffer[8];
        char* in = const_cast<char*>(text.data() + i);
        char* result = buffer;
        std::size_t inLeft = count, outLeft = sizeof buffer;
        if (iconv(cd, &in, &inLeft, &result, &outLeft) != static_cast<std::size_t>(-1))
            out.append(buffer, result);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        i += count;
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string Utf8ToGbk(const std::string& utf8) { return Convert("GBK", "UTF-8", utf8, Utf8Length); }
std::string GbkToUtf8(const std::string& gbk) { return Convert("UTF-8", "GBK", gbk, GbkLength); }

} // namespace platform
