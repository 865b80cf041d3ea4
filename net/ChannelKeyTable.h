#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace net {

// The game channel's table of cipher key slots. The keys are shared with the
// game server, so they are configuration: section NETKEYS of a settings file,
// keys Slot0 .. Slot3, each 32 hexadecimal digits (the AES-128 key at the start
// of the 128-byte slot). A missing or malformed value keeps the default.
class CChannelKeyTable {
public:
    static constexpr int kSlotCount = 4;
    static constexpr size_t kSlotBytes = 128;
    static constexpr size_t kKeyBytes = 16;
    static constexpr int kDefaultSlot = 0;
    static constexpr int kGameSlot = 2;
    static constexpr const char* kSection = "NETKEYS";
    static constexpr const char* kDefaultKeys[kSlotCount] = {
        "b8b32a76adecf55cbd3e2afc4efb329b",
        "7c1ed079fb2dc0a5d3fb2e2c39e71345",
        "22e79278b77b742aa693834a969ba288",
        "a4b41c9df85fbc692f60e5bdfea0066e",
    };

    CChannelKeyTable();
    // Reads the slots from the settings file; false when a value present in
    // the file was malformed (that slot keeps its default).
    bool Load(const std::string& iniPath);
    // The slot's bytes, or null for a slot outside the table.
    const uint8_t* Slot(int slot) const;

    static std::string KeyName(int slot) { return "Slot" + std::to_string(slot); }
    static bool ParseKey(const std::string& hex, uint8_t key[kKeyBytes]);

private:
    std::array<std::array<uint8_t, kSlotBytes>, kSlotCount> slots_{};
};

} // namespace net
