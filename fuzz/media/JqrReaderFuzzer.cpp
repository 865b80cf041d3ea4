// A package held in memory: parse, walk every entry with and without a
// filter, read each one.
#include <cstddef>
#include <cstdint>

#include "engine/media/PackageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryPackageReader reader(data, size);
  if (!reader.IsOpen() || reader.GetEntryCount() == 0) return 0;
  reader.First();
  uint32_t index = 0;
  do {
    const PackageDirEntry entry = reader.GetEntry();
    reader.ReadEntryAlloc(index++);
    (void)entry;
  } while (reader.Next(0));
  reader.First();
  while (reader.Next(reader.GetEntry().extensionHash)) {
  }
  return 0;
}
