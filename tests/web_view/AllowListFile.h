#pragma once
// Allow-list files for the tests, written by Python's own AES.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/shell/ScratchFolder.h"
#include "tests/support/XvfbSession.h"

namespace shell::test {

// The key of the program ("qomi-domain-list") as hex.
inline constexpr const char* kProgramKeyHex = "716f6d692d646f6d61696e2d6c697374";

// One file: its path and its items as make_domain_dat.py takes them (a host,
// "raw:<hex>", "junk:<hex>").
struct AllowListToWrite {
  std::string path;
  std::vector<std::string> items;
  std::string keyHex = kProgramKeyHex;
};

// The path of a file in this run's own scratch folder: another run of the
// same tests (another checkout's, at the same time) keeps its files, and the
// folder goes with the run.
inline std::string RunPath(const std::string& name) {
  static const ScratchFolder folder;
  return folder.Path() + name;
}

// Writes all the files in one run of the script.
inline void WriteAllowLists(const std::vector<AllowListToWrite>& files) {
  std::vector<std::string> argv{"/usr/bin/python3",
                                std::string(std::getenv("PROJECT_SOURCE_DIR")) + "/localgame/make_domain_dat.py"};
  for (const AllowListToWrite& file : files) {
    if (argv.size() > 2) argv.push_back("--");
    argv.push_back(file.keyHex);
    argv.push_back(file.path);
    argv.insert(argv.end(), file.items.begin(), file.items.end());
  }
  ASSERT_EQ(platform::test::XvfbSession::Run(argv), 0) << "make_domain_dat.py failed";
}

}  // namespace shell::test
