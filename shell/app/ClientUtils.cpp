/*
 * Works out where the shell's machine file and hall folder lie, builds a machine id, and turns
 * wealth, colour and address values into display or usable forms. The paths form a chain: the
 * program ini gives the system folder, that folder holds the machine file, and the machine file's
 * ExePath gives the hall folder. Folder strings are joined by plain concatenation, so each must
 * already end in a slash.
 */
#include "shell/app/ClientUtils.h"

#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "net/PklSocket.h"
#include "net/PklUtil.h"
#include "platform/IniFile.h"
#include "platform/NetworkAdapters.h"
#include "platform/PathName.h"
#include "platform/ProgramFolder.h"
#include "shell/app/ProgramPaths.h"

namespace shell {

namespace {

constexpr size_t MACHINE_ID_CHARS = 31;

platform::IniFile& MachineFile() { return platform::SharedIniFile(platform::ToDiskPath(GetMachineFilePath())); }

}  // namespace

// Searching from the end first catches empty and all-blank text together; after that a non-blank
// character exists, so the front search cannot fail. Tabs stay.
void TrimSpaces(std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  if (last == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(last + 1);
  text.erase(0, text.find_first_not_of(' '));
}

std::string GetSystemFolder() {
  std::string folder = ProgramIni().GetString("Paths", "SystemFolder");
  TrimSpaces(folder);
  // The default is returned as it stands, without the slash check below.
  if (folder.empty()) return GetPlayerFolders().config;
  folder = platform::NormalizePath(folder);
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string GetMachineFilePath() { return GetSystemFolder() + "wqtz.ini"; }

int CollectEthernetAddresses(uint8_t (&out)[128], const std::string& sysfsNetFolder) {
  const auto adapters = sysfsNetFolder.empty() ? platform::ListEthernetAdapters()
                                               : platform::ListEthernetAdapters(sysfsNetFolder);
  if (!adapters) return -1;
  size_t used = 0;
  int count = 0;
  for (const platform::NetworkAdapter& adapter : *adapters) {
    // Skips instead of stopping, since a shorter address further on may still fit; the count
    // covers copied addresses only.
    if (used + adapter.address.size() > sizeof out) continue;
    std::memcpy(out + used, adapter.address.data(), adapter.address.size());
    used += adapter.address.size();
    ++count;
  }
  return count;
}

std::string GetMachineUniqueId(const std::string& sysfsNetFolder) {
  uint8_t addresses[128] = {};
  // Both no adapters (0) and an unreadable list (-1) fall through to the stored id.
  if (CollectEthernetAddresses(addresses, sysfsNetFolder) > 0) {
    std::string hex;
    // The whole zero-filled buffer is converted, so bytes after the last address are zeros and the
    // same adapters in the same order give the same id.
    net::BytesToHex(addresses, sizeof addresses, hex);
    return hex.substr(0, MACHINE_ID_CHARS);
  }
  platform::IniFile& machineFile = MachineFile();
  std::string id = machineFile.GetString("SYSTEM", "UniqueID").substr(0, MACHINE_ID_CHARS);
  TrimSpaces(id);
  if (net::MakeRandomIdIfEmpty(id)) machineFile.WriteString("SYSTEM", "UniqueID", id);
  return id;
}

std::string GetHallExePath() { return MachineFile().GetString("SYSTEM", "ExePath"); }

std::string GetHallDir() {
  const std::string folder =
      net::SplitPath(GetHallExePath(), net::PATH_DRIVE | net::PATH_DIRECTORY);
  // Without a hall the hall's files are the player's (beside the program
  // when it runs from its build folder), never in whatever folder the
  // program was started from; a relative hall folder is the program
  // folder's.
  if (folder.empty()) return GetPlayerFolders().data;
  const std::string hall = platform::NormalizePath(folder);
  return hall.front() == '/' ? hall : platform::ProgramFolder() + hall;
}

std::string GetAdvertDomainFile() { return GetHallDir() + "Share/advert/domain.dat"; }

std::string GetWealthTitle(int32_t wealth) {
  static const char* const titles[] = {
      "临时工", "合同工", "正式工", "副主管", "主管", "副经理", "经理",
      "副总经理", "总经理", "副总裁", "总裁", "董事", "副董事长", "董事长",
      "富豪", "大富豪", "超级富豪", "超级大富豪", "世界首富"};
  if (wealth < 0) return "负债";
  if (wealth < 100) return "待业";
  // Each title's threshold doubles: 100-199 gives index 0, 200-399 index 1, and 1000 stops at
  // index 3 because it is below 1600. The bound 18 is the last title.
  int k = 0;
  while (k < 18 && int64_t(wealth) >= int64_t(100) << (k + 1)) ++k;
  return titles[k];
}

COLORREF ParseColorText(const std::string& text, COLORREF defaultColor) {
  std::string rest = text;
  TrimSpaces(rest);
  if (rest.empty()) return defaultColor;
  int channels[3] = {};
  for (int i = 0; i < 3; ++i) {
    channels[i] = std::atoi(rest.c_str());
    // Without a blank left the text stays, so the last number fills the remaining channels: "10
    // 20" gives 10, 20, 20.
    const size_t blank = rest.find(' ');
    if (blank != std::string::npos) {
      rest.erase(0, blank + 1);
      TrimSpaces(rest);
    }
  }
  return RGB(channels[0], channels[1], channels[2]);
}

std::string FormatInt(int number) { return std::to_string(number); }

std::string FormatIpAddress(uint32_t addressNetworkOrder) { return net::AddressToText(addressNetworkOrder); }

uint32_t GetLocalIpAddress() {
  char host[256] = {};
  // The byte held back keeps the name NUL-terminated even if it is cut.
  if (gethostname(host, sizeof host - 1) != 0) return 0;
  addrinfo hints{};
  // Restricting results to IPv4 makes the sockaddr_in cast below valid.
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return 0;
  const uint32_t address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return address;
}

}  // namespace shell
