// An allow-list file of any records: the input is the deciphered text of the
// file (enciphered here with the program's own key, so that the fuzzer works
// on what the records say), written to a file in TMPDIR and read back as the
// HTML views read it; each entry read must be a lower-case text of at most
// one record, and an address on its own host is looked up in the list.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "net/AesCipher.h"
#include "shell/hall/AllowListFile.h"
#include "shell/web/WebAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("allow_list_fuzzer." + std::to_string(getpid()) + ".dat")).string();
  net::CAesCipher cipher;
  cipher.SetKey(shell::DEFAULT_ALLOW_LIST_KEY.data(), 128);
  std::vector<uint8_t> file(size);
  size_t at = 0;
  for (; at + net::CAesCipher::kBlock <= size; at += net::CAesCipher::kBlock) cipher.EncryptBlock(data + at, &file[at]);
  std::copy(data + at, data + size, file.begin() + long(at));  // a partial last block as it is
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(file.data()), long(size));

  const std::vector<std::string> list = shell::ReadAllowListFile(path, shell::DEFAULT_ALLOW_LIST_KEY);
  if (list.size() != size / shell::ALLOW_LIST_RECORD_BYTES) std::abort();
  for (const std::string& entry : list) {
    if (entry.size() > shell::ALLOW_LIST_RECORD_BYTES || entry != shell::ToLowerAscii(entry)) std::abort();
  }
  if (!list.empty()) {
    const std::string host = shell::HostOfWebAddress("http://" + list.front() + "/");
    shell::IsHostOnList(host, list);
  }
  return 0;
}
