/*
 * Works out where the client's files lie and reads the addresses kept in the program ini. Paths
 * start from the program folder, the player's folders or the hall folder. GetPlayerFolders decides
 * afresh at each call from the marker file and the environment; GetIniPath builds on it unless the
 * ini is named, and ProgramIni opens the result for the settings getters. Paths stay in GBK
 * between these functions: ToDiskPath is applied where one goes to the file system, FromDiskPath
 * where one comes in from the environment.
 */
#include "shell/app/ProgramPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "net/PklUtil.h"
#include "platform/IniFile.h"
#include "platform/PathName.h"
#include "platform/ProgramFolder.h"
#include "shell/app/ClientUtils.h"

namespace shell {

namespace {

// A value of blanks alone comes out empty, so callers have one test for "not set".
std::string TrimmedSetting(const char* section, const char* key) {
  std::string value = ProgramIni().GetString(section, key);
  TrimSpaces(value);
  return value;
}

// Adds no second slash to "/home/a/", and turns an empty folder into "/".
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The home folder ending in '/'.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // A HOME that is unset or relative is passed over for the user's entry in the password database,
  // and "/" is the last resort.
  if (home != nullptr && home[0] == '/') return WithSlash(home);
  const passwd* user = getpwuid(getuid());
  return WithSlash(user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/");
}

// "<base>/qomi/" for the XDG variable's folder, else the home's default one.
std::string XdgFolder(const char* variable, const char* defaultUnderHome) {
  const char* set = std::getenv(variable);
  const std::string base = set != nullptr && set[0] == '/' ? WithSlash(set) : HomeFolder() + defaultUnderHome + "/";
  // The base is still in the disk's encoding, whether it came from the variable or the home
  // folder, so it is converted once here. With the variable at "/x" the result is "/x/qomi/".
  return platform::FromDiskPath(base) + APP_NAME + "/";
}

}  // namespace

std::string GetExeDir() { return platform::ProgramFolder(); }

PlayerFolders GetPlayerFolders() {
  const std::string program = GetExeDir();
  // Without the marker the three members name one folder, so callers need no branch for that case.
  if (!net::PathExists(platform::ToDiskPath(program + INSTALLED_MARKER), false)) return {program, program, program};
  return {XdgFolder("XDG_CONFIG_HOME", ".config"), XdgFolder("XDG_STATE_HOME", ".local/state"),
          XdgFolder("XDG_DATA_HOME", ".local/share")};
}

void UsePlayerFolders() {
  const PlayerFolders folders = GetPlayerFolders();
  for (const std::string* folder : {&folders.config, &folders.state, &folders.data}) {
    std::error_code ignored;
    // The error_code form reports a failure without throwing, and the loop goes on to the next
    // folder. PlayerPaths lists the same three folders, so FirstPathFault can name one that cannot
    // be written in.
    std::filesystem::create_directories(platform::ToDiskPath(*folder), ignored);
  }
  // Comes after the loop, so that the state folder has been created, where that is possible,
  // before the logs are sent there.
  platform::SetLogFolder(folders.state);
}

std::string DescribePlayerFolders() {
  const PlayerFolders folders = GetPlayerFolders();
  return "config " + platform::ToDiskPath(folders.config) + "\nstate " + platform::ToDiskPath(folders.state) +
         "\ndata " + platform::ToDiskPath(folders.data) + "\n";
}

std::string GetIniPath() {
  // A local session gives the client an ini of its own, so that the keys it
  // writes for its servers never stay in the program's.
  const char* named = std::getenv(INI_PATH_VARIABLE);
  // The variable holds a disk path; it is brought to GBK because callers such as ProgramIni
  // convert the result back with ToDiskPath.
  if (named != nullptr && *named != '\0') return platform::NormalizePath(platform::FromDiskPath(named));
  return GetPlayerFolders().config + APP_NAME + ".ini";
}

std::string MissingNamedIni() {
  const char* named = std::getenv(INI_PATH_VARIABLE);
  if (named == nullptr || *named == '\0') return {};
  std::error_code error;
  // The test uses the variable as it stands, already a disk path, while the returned name is the
  // GBK form.
  return std::filesystem::exists(named, error) ? std::string() : GetIniPath();
}

platform::IniFile& ProgramIni() { return platform::SharedIniFile(platform::ToDiskPath(GetIniPath())); }

std::string GetTempDir() {
  const std::string folder = GetPlayerFolders().data + "temp/";
  std::error_code ignored;
  std::filesystem::create_directories(platform::ToDiskPath(folder), ignored);
  return folder;
}

std::string GetSkinIniPath() {
  const std::string configured = platform::NormalizePath(ProgramIni().GetString("SKIN", "Path"));
  if (!configured.empty() && net::PathExists(platform::ToDiskPath(configured), false)) return configured;
  const std::string beside = GetExeDir() + "skins/skin.ini";
  // SkinColors::Load returns at once on an empty path, which leaves the built-in colours in place.
  return net::PathExists(platform::ToDiskPath(beside), false) ? beside : std::string();
}

std::string GetHallIniPath() { return GetHallDir() + HALL_INI_NAME + ".ini"; }

std::string GetPortraitDir() { return GetHallDir() + "Share/Image/portrait/"; }

std::string GetCharacterDir(int characterId) {
  return GetHallDir() + "Share/Image/Character/" + std::to_string(characterId) + "/";
}

std::string GetUserDataPath(int userId) { return GetHallDir() + "users/" + std::to_string(userId) + ".dat"; }

std::string GetAdvertWindowUrl(const std::string& webHost, int gameId) {
  const std::string configured = TrimmedSetting("ADVERT", "WWW3");
  if (!configured.empty()) return configured;
  return "http://" + webHost + "/advert/window/" + std::to_string(gameId) + "/jq.htm";
}

std::string GetPayUrl() { return TrimmedSetting("ADVERT", "Pay"); }

std::string GetShopHost() { return TrimmedSetting("WEB", "ShopHost"); }

std::string GetPayHost() { return TrimmedSetting("WEB", "PayHost"); }

std::string GetServiceBase() { return TrimmedSetting("WEB", "ServiceBase"); }

std::string GetCheckinBase() { return TrimmedSetting("WEB", "CheckinBase"); }

std::string GetRechargeKey() {
  const std::string key = TrimmedSetting("WEB", "RechargeKey");
  // all_of is true for an empty text, so it is the length test that rejects a key that is not set.
  // Blanks around the key are already gone, but one inside it, or a capital letter, makes the
  // result empty.
  const bool wellFormed = key.size() == 16 && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
  return wellFormed ? key : std::string();
}

}  // namespace shell
