#pragma once
// The default skin as the tests see it: its description, the program folder
// the build drew it into, and a headless engine that has registered its
// packages the way the scene root does.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/HeadlessEngine.h"
#include "tools/skingen/SkinDescription.h"

namespace skin_test {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 738;

// The program folder beside which the build drew the skin (ends in '/').
inline std::string ProgramDir() { return SKIN_PROGRAM_DIR; }

// The description, read and parsed once; a fault fails the test that asks.
const SkinDescription& Description();

// Registers every package of the description with the engine, in order.
void LoadSkinPackages(HeadlessEngine& engine);

// The bytes of a file of the program folder; empty when it cannot be read.
std::string ReadProgramFile(const std::string& gbkPath);

}  // namespace skin_test
