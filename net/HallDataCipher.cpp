/*
 * Reads the hall key from the settings and runs whole records through the AES dispatcher with it.
 * Each direction calls the dispatcher twice, first without an output buffer to learn the room it
 * needs, then with a buffer of that room. The result is then cut to the length the caller works
 * with.
 */
#include "net/HallDataCipher.h"

#include <algorithm>

#include "net/AesCipher.h"
#include "net/ChannelKeyTable.h"
#include "net/PklLog.h"
#include "platform/IniFile.h"

namespace net {
namespace {

constexpr int kKeyBits = 128;

// Rounds down to whole AES blocks of 16 bytes: 40 gives 32, and 32 stays 32.
size_t WholeBlocks(size_t size) { return size / CAesCipher::kBlock * CAesCipher::kBlock; }

}  // namespace

HallKey ReadHallKey(const platform::IniFile& ini) {
    // The default goes in first, so a missing or empty setting needs no further step.
    HallKey key{};
    CChannelKeyTable::ParseKey(HALL_KEY_DEFAULT, key.data());
    const std::string value = ini.GetString(HALL_KEY_SECTION, HALL_KEY_NAME, "");
    if (!value.empty() && !CChannelKeyTable::ParseKey(value, key.data()))
        LogPrintf("bad key in [%s] %s: the default is used", HALL_KEY_SECTION, HALL_KEY_NAME);
    return key;
}

std::vector<uint8_t> EncryptHallData(const HallKey& key, std::span<const uint8_t> record) {
    size_t room = 0;
    CipherDispatch(key.data(), kKeyBits, record.data(), record.size(), nullptr, &room,
                   CODEC_FLAG_AES | CODEC_ENCODE);
    // The cipher always writes one block past the whole blocks of its input;
    // the buffer is sized for all it writes.
    std::vector<uint8_t> enciphered(room);
    CipherDispatch(key.data(), kKeyBits, record.data(), record.size(), enciphered.data(), &room,
                   CODEC_FLAG_AES | CODEC_ENCODE);
    // A 32-byte record is written as 48 bytes and cut back to 32. A 40-byte record has 32 whole
    // bytes and keeps one block more, 48, which holds its padded tail.
    const size_t whole = WholeBlocks(record.size());
    enciphered.resize(whole == record.size() ? whole : whole + CAesCipher::kBlock);
    return enciphered;
}

std::vector<uint8_t> DecryptHallData(const HallKey& key, std::span<const uint8_t> received) {
    size_t room = 0;
    CipherDispatch(key.data(), kKeyBits, received.data(), received.size(), nullptr, &room,
                   CODEC_FLAG_AES | CODEC_DECODE);
    std::vector<uint8_t> deciphered(room, 0);
    CipherDispatch(key.data(), kKeyBits, received.data(), received.size(), deciphered.data(), &room,
                   CODEC_FLAG_AES | CODEC_DECODE);
    // Only the whole blocks were deciphered: the rest stays zero.
    deciphered.resize(received.size());
    return deciphered;
}

}  // namespace net
