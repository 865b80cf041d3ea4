/*
 * Reads a list of texts from an encrypted file of fixed-size records. ReadAllowListKey supplies
 * the key that ReadAllowListFile decrypts with. Entries are lower-cased because IsHostOnList
 * compares them exactly with a lower-case host.
 */
#include "shell/AllowListFile.h"

#include "net/AesCipher.h"
#include "platform/IniFile.h"
#include "platform/PathName.h"
#include "shell/WebAddress.h"

#include <algorithm>
#include <fstream>

namespace shell {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

} // namespace

AllowListKey ReadAllowListKey(const platform::IniFile& programIni) {
  const std::string text = programIni.GetString("ADVERT", "DomainKey");
  // Two hex digits stand for each key byte; text of another length selects the default key.
  if (text.size() != 2 * DEFAULT_ALLOW_LIST_KEY.size()) return DEFAULT_ALLOW_LIST_KEY;
  AllowListKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
  const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
  // One bad digit discards the whole text, so a partly read key is never returned.
  if (high < 0 || low < 0) return DEFAULT_ALLOW_LIST_KEY;
  // For example, '3' and 'f' give 3 << 4 | 15 = 0x3f.
  key[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return key;
}

std::vector<std::string> ReadAllowListFile(const std::string& path, const AllowListKey& key) {
  std::vector<std::string> list;
  std::ifstream file(platform::ToDiskPath(path), std::ios::binary);
  net::CAesCipher cipher;
  // A file that does not open or a refused key gives an empty list, on which IsHostOnList finds no
  // host.
  if (!file || !cipher.SetKey(key.data(), 128)) return list;
  uint8_t record[ALLOW_LIST_RECORD_BYTES];
  // The cap is tested before reading, and a partial record at the end fails the gcount test and is
  // dropped.
  while (list.size() < ALLOW_LIST_MAX_RECORDS &&
   file.read(reinterpret_cast<char*>(record), sizeof record).gcount() == sizeof record) {
  char text[ALLOW_LIST_RECORD_BYTES];
  // The record size must be a multiple of kBlock, or the last step would run past both arrays.
  for (std::size_t at = 0; at < sizeof record; at += net::CAesCipher::kBlock)
  cipher.DecryptBlock(record + at, reinterpret_cast<uint8_t*>(text) + at);
  // The entry ends at the first NUL, or fills the whole record when there is none.
  list.push_back(ToLowerAscii(std::string_view(text, std::find(text, text + sizeof text, '\0') - text)));
  }
  return list;
}

} // namespace shell
