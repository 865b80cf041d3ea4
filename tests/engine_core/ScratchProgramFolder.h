#pragma once
// A fixture that points the program folder at a fresh scratch folder and fixes
// the local time, so log files can be read back byte for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/LocalTime.h"
#include "platform/ProgramFolder.h"

class ScratchProgramFolder : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/engine-core-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    platform::SetProgramFolder(folder_);
    SetTime(2014, 12, 23, 17, 26, 25);
  }

  void TearDown() override {
    platform::SetLocalTimeSource({});
    platform::SetProgramFolder("");
    std::filesystem::remove_all(folder_);
  }

  void SetTime(int year, int month, int day, int hour, int minute, int second) {
    platform::LocalTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    platform::SetLocalTimeSource([t] { return t; });
  }

  // The bytes of a file in the scratch folder ("" when it does not exist).
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(folder_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  bool Exists(const std::string& name) const { return std::filesystem::exists(folder_ + "/" + name); }

  std::string folder_;
};
