#pragma once
// Free helpers of the client shell that several parts share: the machine id
// sent with the enter requests, the game hall's folder and machine file,
// wealth titles, colour texts, number and address texts.

#include <cstdint>
#include <string>

namespace shell {

// Windows-style colour: red in the low byte, then green, then blue.
using COLORREF = uint32_t;
constexpr COLORREF RGB(int r, int g, int b) {
  return COLORREF(r & 255) | COLORREF(g & 255) << 8 | COLORREF(b & 255) << 16;
}

// Removes blanks (character 32 only) at both ends.
void TrimSpaces(std::string& text);

// The folder that holds the machine file: setting [Paths] SystemFolder of the
// program ini, by default the player's settings folder (GetPlayerFolders).
// Ends in '/'.
std::string GetSystemFolder();
// "%swqtz.ini" in the system folder.
std::string GetMachineFilePath();

// The hardware addresses of the Ethernet adapters one after another into the
// 128-byte buffer (adapters that would not fit are left out): the count, 0
// for none, -1 when the adapter list cannot be read. `sysfsNetFolder` is for
// tests; empty means the system's.
int CollectEthernetAddresses(uint8_t (&out)[128], const std::string& sysfsNetFolder = {});
// The machine id (at most 31 characters): the hex text of the Ethernet
// addresses, else the machine file's UniqueID, else a new random one, stored.
std::string GetMachineUniqueId(const std::string& sysfsNetFolder = {});

// [SYSTEM] ExePath of the machine file, or empty.
std::string GetHallExePath();
// The folder of the hall executable, ending with a separator; the player's
// data folder (GetPlayerFolders) when the machine file names no hall (or a
// bare file name); a relative folder is under the program folder.
std::string GetHallDir();
// "%sShare\advert\domain.dat" under the hall folder.
std::string GetAdvertDomainFile();

// The wealth title of a player (GBK).
std::string GetWealthTitle(int32_t wealth);
// Three decimal numbers "r g b" separated by blanks; one number gives a grey;
// an empty text gives the default.
COLORREF ParseColorText(const std::string& text, COLORREF defaultColor);

std::string FormatInt(int number);
std::string FormatIpAddress(uint32_t addressNetworkOrder);
// The first IPv4 address of the local host name (network byte order), or 0.
uint32_t GetLocalIpAddress();

}  // namespace shell
