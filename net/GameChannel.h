#pragma once
#include <string>

#include "net/ChannelKeyTable.h"
#include "net/PklSocket.h"

namespace net {

// The socket set up for the game server: a CRC-32 on every fragment, chunks of
// at most 4000 bytes, the greeting text, and the cipher key taken from the key
// table by slot number.
class CGameChannel : public CPklSocket {
public:
    static constexpr int32_t kMaxChunk = 4000;
    static constexpr const char* kGreeting = "Hello! Viza Vavudiv.";

    CGameChannel(const uint8_t* key = nullptr, int keyBits = 0, uint32_t cipherFlags = 0,
                 uint32_t compressionFlags = 0);

    // A null key selects slot 0 with 128 bits; the flags are stored either way.
    bool SetCodecParams(const uint8_t* key, int keyBits, uint32_t cipherFlags,
                        uint32_t compressionFlags) override;
    // Key = the table's slot, 128 bits, and the two flag words.
    virtual bool SelectKeySlot(int slot, uint32_t cipherFlags, uint32_t compressionFlags);

    // Replaces the key table by the one in the settings file (see CChannelKeyTable).
    bool LoadKeyTable(const std::string& iniPath);
    const CChannelKeyTable& KeyTable() const { return keyTable_; }

    static const char* GetGreetingText() { return kGreeting; }
    // Without the NUL; the greeting goes out with it (length + 1).
    static int GetGreetingLength() { return 20; }

private:
    CChannelKeyTable keyTable_;
};

} // namespace net
