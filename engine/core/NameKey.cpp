/*
 * Folds a key string byte by byte into three unsigned words, with overflow wrapping modulo 2^32,
 * and orders keys word by word.
 */
#include "engine/core/NameKey.h"

namespace {

// Sign-extends a byte the way the hashes were defined on a signed char.
uint32_t SignedByte(char c) {
  // Byte 0xE9 becomes 0xFFFFFFE9 even where plain char is unsigned, so keys match across
  // platforms.
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
}

}  // namespace

uint32_t HashRS(std::string_view text) {
  uint32_t a = 63689;
  const uint32_t b = 378551;
  uint32_t h = 0;
  for (char c : text) {
    h = h * a + SignedByte(c);
    a *= b;
  }
  return h & 0x7FFFFFFF;
}

uint32_t HashJS(std::string_view text) {
  uint32_t h = 1315423911;
  for (char c : text) {
    h ^= (h << 5) + SignedByte(c) + (h >> 2);
  }
  return h & 0x7FFFFFFF;
}

uint32_t Hash31(std::string_view text) {
  uint32_t h = 0;
  for (char c : text) {
    // "ab" gives 97 * 31 + 98 = 3105.
    h = h * 31 + static_cast<unsigned char>(c);
  }
  return h;
}

uint32_t HashExtension(std::string_view extension) { return HashRS(extension); }

NameKey NameKey::FromName(std::string_view keyString) {
  return {HashRS(keyString), HashJS(keyString), Hash31(keyString)};
}

bool NameKey::Less(const NameKey& a, const NameKey& b) {
  if (a.rs != b.rs) return a.rs < b.rs;
  if (a.js != b.js) return a.js < b.js;
  return a.h31 < b.h31;
}
