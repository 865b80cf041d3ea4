/*
 * Reads the enciphered host list and its key. The 16 bytes from ReadAllowListKey are what
 * ReadAllowListFile sets on the cipher before it turns each record into lower-case text.
 */
#include "shell/hall/AllowListFile.h"

#include "net/AesCipher.h"
#include "net/ChannelKeyTable.h"
#include "platform/IniFile.h"
#include "platform/PathName.h"
#include "shell/web/WebAddress.h"

#include <algorithm>
#include <fstream>
#include <tuple>

namespace shell {

AllowListKey ReadAllowListKey(const platform::IniFile& programIni) {
  // ParseKey gets a bare pointer, so the array must be as long as the key it writes.
  static_assert(std::tuple_size_v<AllowListKey> == net::CChannelKeyTable::kKeyBytes);
  AllowListKey key{};
  if (!net::CChannelKeyTable::ParseKey(programIni.GetString("ADVERT", "DomainKey"), key.data()))
    return DEFAULT_ALLOW_LIST_KEY;
  return key;
}

std::vector<std::string> ReadAllowListFile(const std::string& path, const AllowListKey& key) {
  std::vector<std::string> list;
  std::ifstream file(platform::ToDiskPath(path), std::ios::binary);
  net::CAesCipher cipher;
  if (!file || !cipher.SetKey(key.data(), 128)) return list;
  uint8_t record[ALLOW_LIST_RECORD_BYTES];
  // The limit is tested before the read, and a short read ends the loop.
  while (list.size() < ALLOW_LIST_MAX_RECORDS &&
         file.read(reinterpret_cast<char*>(record), sizeof record).gcount() == sizeof record) {
    char text[ALLOW_LIST_RECORD_BYTES];
    // ECB has no chaining: the 64 bytes are four separate 16-byte blocks.
    for (std::size_t at = 0; at < sizeof record; at += net::CAesCipher::kBlock)
      cipher.DecryptBlock(record + at, reinterpret_cast<uint8_t*>(text) + at);
    list.push_back(ToLowerAscii(std::string_view(text, std::find(text, text + sizeof text, '\0') - text)));
  }
  return list;
}

} // namespace shell
