#pragma once
// The program's own sound resources, ids 29010 to 29015: short chimes made
// by the program itself as wave files in memory, played on the sound device.

#include <cstdint>
#include <vector>

namespace shell {

constexpr int SOUND_RESOURCE_FIRST = 29010;
constexpr int SOUND_RESOURCE_LAST = 29015;

// Flags of the sound call; the sound always plays without blocking.
constexpr unsigned SND_ASYNC = 0x0001;
constexpr unsigned SND_NODEFAULT = 0x0002;
constexpr unsigned SND_MEMORY = 0x0004;

// The whole wave file of a resource id; empty for an id without a resource.
const std::vector<uint8_t>& FindSoundResource(int id);

// Plays the resource on the process's sound device: false when the id has no
// resource or the device cannot play it (nothing is played then).
bool PlaySoundFromResource(int id, unsigned flags);

}  // namespace shell
