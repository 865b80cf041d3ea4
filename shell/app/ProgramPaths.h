#pragma once
// The client's own files beside the executable and the files it shares with
// the game hall. Paths are GBK texts with '/' separators; folders end in '/'.

#include <string>

namespace platform {
class IniFile;
}

namespace shell {

constexpr const char* APP_NAME = "qomi";
constexpr const char* HALL_INI_NAME = "DizoViro";

// The environment variable naming the program ini instead of the default.
constexpr const char* INI_PATH_VARIABLE = "QOMI_INI";

std::string GetExeDir();
// The file QOMI_INI names when it is set and not empty, else "qomi.ini" in
// the program folder.
std::string GetIniPath();
// The file QOMI_INI names when it does not exist (the client then does not
// start, and writes nothing there); empty otherwise.
std::string MissingNamedIni();
// The process's one object for the file GetIniPath names.
platform::IniFile& ProgramIni();
// "temp/" under the program folder, created when missing.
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
