#pragma once
// The machine's network adapters as the system reports them under
// /sys/class/net: the stand-in for the adapter list of the Windows IP helper.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct NetworkAdapter {
  std::string name;
  int index = 0;                 // the kernel's interface index
  std::vector<uint8_t> address;  // hardware address
};

// The Ethernet adapters backed by a device (wired ones: the kernel's
// Ethernet link type without a wireless side; loopback, bridges, tunnels and
// other virtual links left out, so the list does not change when a container
// or VPN comes and goes), in interface index order. nullopt when the list
// cannot be read. `sysfsNetFolder` is "/sys/class/net" but for tests.
std::optional<std::vector<NetworkAdapter>> ListEthernetAdapters(
    const std::string& sysfsNetFolder = "/sys/class/net");

}  // namespace platform
