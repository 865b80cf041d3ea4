/*
 * Gives tests an independently computed expected value: Hex spells bytes as text, for script
 * arguments and for comparison, and Reference returns the script's output.
 */
#pragma once
// Runs recharge_reference.py (Python's struct and hashlib) and answers
// what it printed.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/XvfbSession.h"

namespace shell::test {

inline std::string Reference(std::vector<std::string> args) {
  // PROJECT_SOURCE_DIR must be set in the environment, as a std::string cannot be made from a null
  // pointer.
  args.insert(args.begin(), {"/usr/bin/python3", std::string(std::getenv("PROJECT_SOURCE_DIR")) +
                                                     "/tests/web_recharge/recharge_reference.py"});
  return platform::test::XvfbSession::Capture(args);
}

inline std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  // High nibble first, so 0xCB becomes "cb" and 0x05 keeps its leading zero.
  for (uint8_t byte : bytes) hex += {digits[byte >> 4], digits[byte & 15]};
  return hex;
}

}  // namespace shell::test
