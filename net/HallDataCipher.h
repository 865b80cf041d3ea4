#pragma once
// The cipher of the records the client and the game hall exchange: AES-128 in
// ECB mode over the whole record through the cipher dispatcher, with a 16-byte
// key both sides hold as a setting. Holds no state.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {
class IniFile;
}

namespace net {

using HallKey = std::array<uint8_t, 16>;

// [HALL] Key in the program ini: 32 hexadecimal digits; missing or malformed
// keeps this default (the hall's own setting must hold the same).
constexpr const char* HALL_KEY_SECTION = "HALL";
constexpr const char* HALL_KEY_NAME = "Key";
constexpr const char* HALL_KEY_DEFAULT = "5a1c9e07d3b2468f0e6a7c3159b4d28e";

HallKey ReadHallKey(const platform::IniFile& ini);

// The bytes that carry a record of `size` bytes: a record of whole blocks
// keeps its size, any other is padded with zero bytes to the next block.
std::vector<uint8_t> EncryptHallData(const HallKey& key, std::span<const uint8_t> record);
// A record of the received size: its whole blocks deciphered; bytes of a last
// partial block cannot be deciphered and read as the zero padding.
std::vector<uint8_t> DecryptHallData(const HallKey& key, std::span<const uint8_t> received);

} // namespace net
