/*
 * Walks a sysfs folder of network links, keeps those that look like wired Ethernet hardware and
 * reads their index and address from small text files. A folder that cannot be opened gives
 * nullopt, while a link with an unreadable or malformed entry is merely left out.
 */
#include "platform/NetworkAdapters.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace platform {

namespace {

constexpr int ARP_LINK_ETHERNET = 1;  // ARPHRD_ETHER

std::optional<std::string> ReadFirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  return line;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "aa:bb:cc:dd:ee:ff" to its bytes; empty when malformed.
std::vector<uint8_t> ParseHardwareAddress(const std::string& text) {
  std::vector<uint8_t> bytes;
  // Each step covers two digits and a colon, and the last pair may end the text: "0a:1f" is read
  // at 0 and 3 and gives 10 and 31.
  for (size_t i = 0; i < text.size(); i += 3) {
    if (i + 1 >= text.size()) return {};
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return {};
    if (i + 2 < text.size() && text[i + 2] != ':') return {};
    bytes.push_back(uint8_t(high << 4 | low));
  }
  return bytes;
}

// The link type alone also fits virtual links such as bridges, which have no device entry. The
// error_code overload of exists answers false on failure instead of throwing.
bool IsWiredEthernet(const std::filesystem::path& link) {
  std::error_code error;
  const auto type = ReadFirstLine(link / "type");
  if (!type || std::atoi(type->c_str()) != ARP_LINK_ETHERNET) return false;
  if (!std::filesystem::exists(link / "device", error)) return false;
  return !std::filesystem::exists(link / "wireless", error) &&
         !std::filesystem::exists(link / "phy80211", error);
}

}  // namespace

std::optional<std::vector<NetworkAdapter>> ListEthernetAdapters(const std::string& sysfsNetFolder) {
  std::error_code error;
  std::filesystem::directory_iterator links(sysfsNetFolder, error);
  if (error) return std::nullopt;
  std::vector<NetworkAdapter> adapters;
  for (const auto& entry : links) {
    const std::filesystem::path link = entry.path();
    if (!IsWiredEthernet(link)) continue;
    const auto address = ReadFirstLine(link / "address");
    const auto index = ReadFirstLine(link / "ifindex");
    if (!address || !index) continue;
    NetworkAdapter adapter{link.filename().string(), std::atoi(index->c_str()),
                           ParseHardwareAddress(*address)};
    // Also drops an empty address line.
    if (adapter.address.empty()) continue;
    adapters.push_back(std::move(adapter));
  }
  // Directory iteration has no defined order.
  std::sort(adapters.begin(), adapters.end(),
            [](const NetworkAdapter& a, const NetworkAdapter& b) { return a.index < b.index; });
  return adapters;
}

}  // namespace platform
