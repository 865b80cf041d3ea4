#pragma once
// The mido side of the MIDI tests: runs midi_reference.py (Debian's python3
// with python3-mido) and reads what it prints.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine_media/MediaFixtures.h"

namespace mido_reference {

// One line of the script's output: a tick or a time, then an event word.
struct Event {
  uint64_t at;
  uint32_t word;
  bool operator==(const Event&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Event& event) {
  return out << "{" << event.at << ", 0x" << std::hex << event.word << std::dec << "}";
}

inline std::string Run(const std::string& mode, const std::filesystem::path& argument) {
  const std::filesystem::path script = MediaTestDir() / "midi_reference.py";
  const std::string command =
      "/usr/bin/python3 '" + script.string() + "' " + mode + " '" + argument.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << command;
  if (!pipe) return {};
  std::string output;
  char chunk[4096];
  while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return output;
}

// "read" (absolute ticks and stream event words) or "times" (microseconds
// and the messages the synthesiser gets).
inline std::vector<Event> Events(const std::string& mode, const std::filesystem::path& file) {
  std::istringstream lines(Run(mode, file));
  std::vector<Event> events;
  Event event;
  while (lines >> event.at >> event.word) events.push_back(event);
  return events;
}

// Writes the script's test songs into folder; answers their file names.
inline std::vector<std::string> MakeSongs(const std::filesystem::path& folder) {
  std::istringstream lines(Run("make", folder));
  std::vector<std::string> names;
  for (std::string name; lines >> name;) names.push_back(name);
  return names;
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::filesystem::path TempFolder(const std::string& prefix) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace mido_reference
