/*
 * Fills the key slots from built-in defaults and then lets a settings file replace them one by
 * one. Both paths go through ParseKey, which writes only the first 16 bytes of a slot, so the rest
 * stays zero.
 */
#include "net/ChannelKeyTable.h"

#include "net/PklLog.h"
#include "platform/IniFile.h"

namespace net {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool CChannelKeyTable::ParseKey(const std::string& hex, uint8_t key[kKeyBytes]) {
    if (hex.size() != 2 * kKeyBytes) return false;
    // Digits go to a local array first, so a bad digit late in the text leaves the caller's key
    // untouched; Load relies on this.
    uint8_t parsed[kKeyBytes];
    for (size_t i = 0; i < kKeyBytes; ++i) {
        int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        parsed[i] = uint8_t(high << 4 | low);
    }
    std::copy(parsed, parsed + kKeyBytes, key);
    return true;
}

CChannelKeyTable::CChannelKeyTable() {
    for (int slot = 0; slot < kSlotCount; ++slot) ParseKey(kDefaultKeys[slot], slots_[size_t(slot)].data());
}

bool CChannelKeyTable::Load(const std::string& iniPath) {
    platform::IniFile ini(iniPath);
    bool allGood = true;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        std::string value = ini.GetString(kSection, KeyName(slot), "");
        // An absent value is no error, and the slot keeps what it holds, even from an earlier
        // Load.
        if (value.empty()) continue;
        if (!ParseKey(value, slots_[size_t(slot)].data())) {
            LogPrintf("bad key in [%s] %s of %s", kSection, KeyName(slot).c_str(), iniPath.c_str());
            allGood = false;
        }
    }
    return allGood;
}

const uint8_t* CChannelKeyTable::Slot(int slot) const {
    return slot >= 0 && slot < kSlotCount ? slots_[size_t(slot)].data() : nullptr;
}

} // namespace net
