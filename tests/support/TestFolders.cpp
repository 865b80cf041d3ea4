// The two folders a test program works with, as CTest names them in its
// environment: the project's sources (PROJECT_SOURCE_DIR) and the program's
// own build folder (TEST_BINARY_DIR). A program started by hand, from any
// folder, finds them by itself: the sources' folder is compiled in and the
// build folder is the one the program lies in. A folder the environment
// names still wins; an empty one counts as none.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

void SetUnlessNamed(const char* variable, const std::string& folder) {
  const char* named = getenv(variable);
  if ((named == nullptr || *named == '\0') && !folder.empty()) setenv(variable, folder.c_str(), 1);
}

std::string OwnFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.parent_path().string();
}

// Before main, so before any test reads them.
const bool kFoldersNamed = [] {
  SetUnlessNamed("PROJECT_SOURCE_DIR", QOMI_TEST_SOURCE_DIR);
  SetUnlessNamed("TEST_BINARY_DIR", OwnFolder());
  return true;
}();

}  // namespace

// Nothing reads it: every program linking the test support asks for it by
// name, which links this file and its start-up step in.
extern "C" const bool qomi_test_folders_named = kFoldersNamed;
