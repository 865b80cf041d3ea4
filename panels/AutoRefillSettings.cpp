/*
 * Loads and stores the automatic refill's threshold and switch in one section of the user's ini
 * file; an empty path reads as defaults and refuses to save.
 */
#include "panels/AutoRefillSettings.h"

#include <filesystem>
#include <system_error>

#include "engine/core/EngineLog.h"
#include "platform/IniFile.h"

namespace panels {

namespace {
constexpr const char* SECTION = "FIXDEPOSIT";
constexpr const char* THRESHOLD_KEY = "AutoFix";
constexpr const char* SWITCH_KEY = "bAutoFix";
}  // namespace

AutoRefillSettings ReadAutoRefillSettings(const std::string& userPath) {
  if (userPath.empty()) return {};
  const platform::IniFile file(userPath);
  // A missing key reads as 0, so a new user starts with the switch off.
  return {file.GetInt(SECTION, THRESHOLD_KEY, 0), file.GetInt(SECTION, SWITCH_KEY, 0) != 0};
}

bool WriteAutoRefillSettings(const std::string& userPath, const std::string& thresholdText, bool on) {
  if (userPath.empty()) {
    WriteRunLog("automatic refill: no hall folder known, the settings are not saved");
    return false;
  }
  std::error_code ignored;
  // A failure here is ignored because the writes below then fail and report it.
  std::filesystem::create_directories(std::filesystem::path(userPath).parent_path(), ignored);
  platform::IniFile file(userPath);
  // The switch is written only once the threshold has been.
  const bool written = file.WriteString(SECTION, THRESHOLD_KEY, thresholdText) &&
                       file.WriteInt(SECTION, SWITCH_KEY, on ? 1 : 0);
  if (!written) WriteRunLog("automatic refill: could not write %s", userPath.c_str());
  return written;
}

}  // namespace panels
