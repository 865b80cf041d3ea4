// A random scene of the seed the input names, run for the frames it names:
// every partial frame, presented, must equal the same scene drawn whole, and
// every n-th the plain painter's drawing of it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tests/support/RandomScene.h"

// fontconfig keeps a few blocks of its configuration once a sprite's text
// style is made.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint64_t seed = 0;
  uint16_t frames = 500;
  uint8_t paintEvery = 4;
  std::memcpy(&seed, data, std::min<size_t>(size, sizeof seed));
  if (size >= sizeof seed + sizeof frames) std::memcpy(&frames, data + sizeof seed, sizeof frames);
  if (size > sizeof seed + sizeof frames) paintEvery = data[sizeof seed + sizeof frames];
  testsupport::RandomScene scene(seed, paintEvery);
  for (int frame = 0; frame < frames % 4001; ++frame) {
    const testsupport::RandomScene::Differences differing = scene.Step();
    if (differing.fromWhole != 0 || differing.fromReference != 0) __builtin_trap();
  }
  return 0;
}
