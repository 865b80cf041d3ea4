#pragma once
// The 96-bit key under which every resource of the engine is found: three
// independent 32-bit hashes of a key string (a resource title joined to its
// type class, such as "bg.imge"). Two names with equal words are the same
// resource; nothing checks the name behind a key.

#include <cstdint>
#include <string_view>

// String hashes over the bytes of a key string (GBK bytes, case-sensitive).
// HashRS and HashJS take each byte as signed (bytes 0x80-0xFF count as
// -128..-1) and clear the top bit of the result; Hash31 takes bytes unsigned
// and keeps all 32 bits.
uint32_t HashRS(std::string_view text);
uint32_t HashJS(std::string_view text);
uint32_t Hash31(std::string_view text);

// The hash of an extension or a type class (".png", ".imge"): HashRS.
uint32_t HashExtension(std::string_view extension);

struct NameKey {
  uint32_t rs = 0;
  uint32_t js = 0;
  uint32_t h31 = 0;

  static NameKey FromName(std::string_view keyString);
  // The strict order of every map keyed by NameKey: rs, then js, then h31.
  static bool Less(const NameKey& a, const NameKey& b);

  // {0, 0, 0}: what a failed load answers.
  bool IsNull() const { return rs == 0 && js == 0 && h31 == 0; }

  friend bool operator==(const NameKey&, const NameKey&) = default;
  friend bool operator<(const NameKey& a, const NameKey& b) { return Less(a, b); }
};
