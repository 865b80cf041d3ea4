/*
 * Settles the cipher key for the socket: a caller's own key goes straight to the base class, a
 * null key becomes slot 0 of the key table.
 */
#include "net/GameChannel.h"

namespace net {

CGameChannel::CGameChannel(const uint8_t* key, int keyBits, uint32_t cipherFlags,
                           uint32_t compressionFlags)
    : CPklSocket(nullptr, 0, cipherFlags, compressionFlags, true, kMaxChunk) {
    // Done in the body because keyTable_ does not exist yet while the base is being constructed.
    CGameChannel::SetCodecParams(key, keyBits, cipherFlags, compressionFlags);
}

bool CGameChannel::SetCodecParams(const uint8_t* key, int keyBits, uint32_t cipherFlags,
                                  uint32_t compressionFlags) {
    if (key == nullptr) return SelectKeySlot(CChannelKeyTable::kDefaultSlot, cipherFlags, compressionFlags);
    return CPklSocket::SetCodecParams(key, keyBits, cipherFlags, compressionFlags);
}

bool CGameChannel::SelectKeySlot(int slot, uint32_t cipherFlags, uint32_t compressionFlags) {
    const uint8_t* key = keyTable_.Slot(slot);
    // A missing slot leaves the previous codec parameters in force.
    if (key == nullptr) return false;
    return CPklSocket::SetCodecParams(key, 128, cipherFlags, compressionFlags);
}

bool CGameChannel::LoadKeyTable(const std::string& iniPath) { return keyTable_.Load(iniPath); }

} // namespace net
