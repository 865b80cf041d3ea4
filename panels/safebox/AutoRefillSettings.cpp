/*
 * Reads and writes both refill settings through an IniFile opened anew for each call, so nothing
 * is cached between calls.
 */
#include "panels/safebox/AutoRefillSettings.h"

#include <filesystem>
#include <system_error>

#include "engine/core/EngineLog.h"
#include "platform/IniFile.h"

namespace panels {

namespace {
constexpr const char* SECTION = "FIXDEPOSIT";
constexpr const char* THRESHOLD_KEY = "AutoFix";
constexpr const char* SWITCH_KEY = "bAutoFix";
// The profile read's buffer holds this many characters; the rest of a longer value is lost.
constexpr size_t VALUE_LIMIT = 31;

int ReadValue(const platform::IniFile& file, const char* key) {
  // A value of 40 digits is parsed from its first 31 only.
  return platform::IniFile::ParseInt(file.GetString(SECTION, key, "").substr(0, VALUE_LIMIT));
}
}  // namespace

AutoRefillSettings ReadAutoRefillSettings(const std::string& userPath) {
  // The defaults are a threshold of 0 and the switch off.
  if (userPath.empty()) return {};
  const platform::IniFile file(userPath);
  return {ReadValue(file, THRESHOLD_KEY), ReadValue(file, SWITCH_KEY) != 0};
}

bool WriteAutoRefillSettings(const std::string& userPath, const std::string& thresholdText, bool on) {
  if (userPath.empty()) {
    WriteRunLog("automatic refill: no hall folder known, the settings are not saved");
    return false;
  }
  // A folder that cannot be made is not reported here; the write below then fails and is logged.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(userPath).parent_path(), ignored);
  platform::IniFile file(userPath);
  // The switch is written only after the threshold succeeded, so a false result can still leave a
  // new threshold beside the old switch.
  const bool written = file.WriteString(SECTION, THRESHOLD_KEY, thresholdText) &&
                       file.WriteInt(SECTION, SWITCH_KEY, on ? 1 : 0);
  if (!written) WriteRunLog("automatic refill: could not write %s", userPath.c_str());
  return written;
}

}  // namespace panels
