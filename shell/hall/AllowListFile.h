#pragma once
// The allow-list file of the HTML views ("domain.dat" in the hall's advert
// folder): 64-byte records, each one host or domain enciphered with AES-128
// in ECB mode; a deciphered record is a text ended by a zero byte. The
// client only reads it. The key is the setting [ADVERT] DomainKey of the
// program ini (32 hex digits); without a valid setting the program's own key
// holds, the one the tool that writes the file uses too.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class IniFile;
}

namespace shell {

using AllowListKey = std::array<uint8_t, 16>;

constexpr std::size_t ALLOW_LIST_RECORD_BYTES = 64;
// A bound on what one look-up reads: far above any real list.
constexpr std::size_t ALLOW_LIST_MAX_RECORDS = 65536;
// "qomi-domain-list"
constexpr AllowListKey DEFAULT_ALLOW_LIST_KEY = {0x71, 0x6f, 0x6d, 0x69, 0x2d, 0x64, 0x6f, 0x6d,
   0x61, 0x69, 0x6e, 0x2d, 0x6c, 0x69, 0x73, 0x74};

AllowListKey ReadAllowListKey(const platform::IniFile& programIni);

// The lower-cased texts of the file's full records, in file order; a record
// without a zero byte gives its 64 bytes. Empty when the file cannot be
// read; a trailing part shorter than a record is ignored.
std::vector<std::string> ReadAllowListFile(const std::string& path, const AllowListKey& key);

} // namespace shell
