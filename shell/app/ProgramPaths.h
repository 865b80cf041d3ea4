#pragma once
// The client's own files beside the executable, the player's files and the
// files it shares with the game hall. Paths are GBK texts with '/'
// separators; folders end in '/'.

#include <string>

namespace platform {
class IniFile;
}

namespace shell {

constexpr const char* APP_NAME = "qomi";
constexpr const char* HALL_INI_NAME = "DizoViro";

// The environment variable naming the program ini instead of the default.
constexpr const char* INI_PATH_VARIABLE = "QOMI_INI";

// The file beside the executable that only an install puts there.
constexpr const char* INSTALLED_MARKER = "installed";

std::string GetExeDir();

// Where the player's files go; the one place that decides it. Run from any
// folder without INSTALLED_MARKER (the build folder, a test's folder) the
// client keeps them all in the program folder. Installed, the program folder
// is read-only and they go to the home's XDG folders, each with "qomi/"
// under it: $XDG_CONFIG_HOME (~/.config), $XDG_STATE_HOME (~/.local/state)
// and $XDG_DATA_HOME (~/.local/share); a variable that is unset or not an
// absolute path takes the default.
struct PlayerFolders {
  std::string config;  // the settings: qomi.ini, the machine file wqtz.ini
  std::string state;   // the logs and crash reports
  std::string data;    // the hall folder without a hall (replays, users' files), temp/
};
PlayerFolders GetPlayerFolders();
// Makes the player's folders and sends the logs to theirs: the first thing
// the program does.
void UsePlayerFolders();
// The three folders as disk paths, a line each: "config <folder>", "state
// <folder>", "data <folder>" (what "qomi --folders" prints for the local
// session's script).
std::string DescribePlayerFolders();

// The file QOMI_INI names when it is set and not empty, else "qomi.ini" in
// the player's settings folder.
std::string GetIniPath();
// The file QOMI_INI names when it does not exist (the client then does not
// start, and writes nothing there); empty otherwise.
std::string MissingNamedIni();
// The process's one object for the file GetIniPath names.
platform::IniFile& ProgramIni();
// "temp/" under the player's data folder, created when missing.
std::string GetTempDir();
// [SKIN] Path when that file exists; else "skins/skin.ini" beside the program
// when it exists; else empty.
std::string GetSkinIniPath();
// The hall's "DizoViro.ini" with the proxy settings.
std::string GetHallIniPath();
std::string GetPortraitDir();
std::string GetCharacterDir(int characterId);
std::string GetUserDataPath(int userId);
// [ADVERT] WWW3 without blanks around it, else the room's advert page.
std::string GetAdvertWindowUrl(const std::string& webHost, int gameId);
// [ADVERT] Pay without blanks around it, or empty.
std::string GetPayUrl();
// [WEB] ShopHost and PayHost without blanks around them, or empty.
std::string GetShopHost();
std::string GetPayHost();
// [WEB] ServiceBase, the service web server's base address (complaint and
// appeal pages), without blanks around it, or empty.
std::string GetServiceBase();
// [WEB] CheckinBase, the activity web server's root (scheme, host and port)
// for the daily sign-in, without blanks around it, or empty.
std::string GetCheckinBase();
// [WEB] RechargeKey, the key the recharge page's address is signed with (16
// lower-case letters and digits, shared with the recharge web server); empty
// when it is not set or not of that form. Never logged nor shown.
std::string GetRechargeKey();

}  // namespace shell
