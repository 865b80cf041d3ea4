/*
 * Lays out the package in one growing buffer: the header and a zeroed directory are sized up
 * front, then each file's record is filled in as its bytes are appended.
 */
#include "tools/jqrpack/PackageBuilder.h"

#include "engine/core/EngineFiles.h"
#include "engine/core/NameKey.h"
#include "engine/media/ExtensionTypeTable.h"
#include "engine/media/PackageReader.h"
#include "platform/LittleEndian.h"

namespace {

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) { platform::WriteLe32(&out[at], v); }

}  // namespace

std::vector<uint8_t> BuildPackage(const std::vector<PackedFile>& files) {
  const size_t count = files.size();
  std::vector<uint8_t> out(PACKAGE_HEADER_SIZE + count * PACKAGE_DIR_ENTRY_SIZE, 0);
  Put32(out, PACKAGE_ENTRY_COUNT_OFFSET, static_cast<uint32_t>(count));
  Put32(out, PACKAGE_DIR_COUNT_OFFSET, static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    // Tested before the append, so the offset and size stored below both fit 32 bits.
    if (out.size() + files[i].data.size() > UINT32_MAX) return {};
    const NameKey key = NameKey::FromName(KeyStringOfFileName(files[i].gbkName));
    const size_t at = PACKAGE_HEADER_SIZE + i * PACKAGE_DIR_ENTRY_SIZE;
    Put32(out, at, key.rs);
    Put32(out, at + 4, key.js);
    Put32(out, at + 8, key.h31);
    // The buffer's current end is where this file's bytes will start, so this must run before the
    // insert.
    Put32(out, at + 12, static_cast<uint32_t>(out.size()));
    Put32(out, at + 16, static_cast<uint32_t>(files[i].data.size()));
    Put32(out, at + 20, HashExtension(GetLowerExtension(files[i].gbkName)));
    out.insert(out.end(), files[i].data.begin(), files[i].data.end());
  }
  return out;
}
