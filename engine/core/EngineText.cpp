/*
 * Measures, cuts, lowers and formats GBK text. Characters are found by walking from the start,
 * because a trail byte taken alone can look like a letter or a lead byte.
 */
#include "engine/core/EngineText.h"

#include <cstdio>
#include <cstdlib>

size_t CharacterBytes(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  return lead >= 0x81 && lead <= 0xFE && at + 1 < text.size() ? 2 : 1;
}

std::string_view WholeCharactersWithin(std::string_view text, size_t maxBytes) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + CharacterBytes(text, end);
    if (next > maxBytes) break;
    end = next;
  }
  return text.substr(0, end);
}

int TextToInt(const std::string& text) { return std::atoi(text.c_str()); }

void LowerAsciiInPlace(std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      // Steps over the trail byte, which may lie in the 'A'-'Z' range.
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      text[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
}

std::string ExtractQuoted(std::string_view text) {
  size_t first = text.find('"');
  size_t last = text.rfind('"');
  if (first == std::string_view::npos || first == last) return std::string(text);
  return std::string(text.substr(first + 1, last - first - 1));
}

void TruncateWithDots(std::string_view text, std::string& out, size_t size) {
  if (text.size() < size) {
    out = text;
    return;
  }
  if (text.size() <= 4 || size == 0) return;
  // For these sizes size - 4 below would wrap around.
  if (size <= 3) {  // room for dots only
    out.assign(size - 1, '.');
    return;
  }
  // Each branch yields size - 1 bytes. With size 10, stop is 6: a pair on bytes 5-6 or a single
  // byte at 6 keeps 7 bytes plus "..", and a pair starting at 6 keeps 8 plus ".".
  size_t stop = size - 4;
  size_t pos = 0;
  while (pos < stop) pos += static_cast<unsigned char>(text[pos]) >= 0x81 ? 2 : 1;
  if (pos > stop) {
    out = std::string(text.substr(0, size - 3)) + "..";  // a double-byte character crossed size - 4
  } else if (static_cast<unsigned char>(text[stop]) < 0x81) {
    out = std::string(text.substr(0, stop + 1)) + "..";
  } else {
    out = std::string(text.substr(0, stop + 2)) + ".";
  }
}

std::string FormatDuration(uint32_t milliseconds) {
  unsigned seconds = milliseconds / 1000;
  char text[32];
  // Compared in milliseconds, so 3600000 gives "60:00" and 3600001 already gives "01:00:00".
  if (milliseconds <= 3600000) {
    std::snprintf(text, sizeof text, "%02u:%02u", seconds / 60, seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  }
  return text;
}
