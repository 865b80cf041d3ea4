/*
 * Parses the skin description, registers its packages with an engine and reads files from the
 * program folder.
 */
#include "tests/skin/SkinFixture.h"

#include <fstream>
#include <iterator>

#include "engine/media/ResourceModule.h"
#include "platform/PathName.h"

namespace skin_test {

const SkinDescription& Description() {
  // The lambda runs on the first call only, so a parse fault is reported in the first test that
  // asks; later callers get whatever was parsed.
  static const SkinDescription description = [] {
    std::ifstream in(SKIN_DESCRIPTION_PATH, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SkinDescription parsed;
    std::string error;
    if (!ParseSkinDescription(text, &parsed, &error)) ADD_FAILURE() << SKIN_DESCRIPTION_PATH << ": " << error;
    return parsed;
  }();
  return description;
}

void LoadSkinPackages(HeadlessEngine& engine) {
  auto* resources = static_cast<ResourceModule*>(engine.core->FindModule(MODULE_ID_RESOURCE));
  for (const SkinFile& file : Description().files) {
    if (file.type != SkinFileType::Package) continue;
    // LoadPackage must return the number of entries described, 0 for an empty package; a mismatch
    // fails the test but the remaining packages still load.
    EXPECT_EQ(resources->LoadPackage(ProgramDir() + file.path), static_cast<int>(file.entries.size())) << file.path;
  }
}

std::string ReadProgramFile(const std::string& gbkPath) {
  std::ifstream in(platform::ToDiskPath(ProgramDir() + gbkPath), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace skin_test
