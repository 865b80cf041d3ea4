#pragma once
// The automatic refill's two settings in the player's own file (section
// FIXDEPOSIT): "AutoFix", the threshold as typed, and "bAutoFix", the switch.
// They read as the profile functions read them: a missing file or key, or
// text that is no number, is 0. Without a path (no hall folder known) nothing
// is read or written.

#include <cstdint>
#include <string>

namespace panels {

struct AutoRefillSettings {
  int64_t threshold = 0;
  bool on = false;
};

AutoRefillSettings ReadAutoRefillSettings(const std::string& userPath);
// Makes the users folder on the first write; false (and a log line) when the
// file could not be written.
bool WriteAutoRefillSettings(const std::string& userPath, const std::string& thresholdText, bool on);

}  // namespace panels
