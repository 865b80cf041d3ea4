/*
 * Turns a configured web root into the service's base and builds signed request addresses on it;
 * an empty base gives an empty address in turn.
 */
#include "table/duo/CheckinUrl.h"

#include "net/Md5.h"
#include "platform/BrowserLauncher.h"
#include "shell/web/WebAddress.h"

namespace table {

std::string BuildCheckinUrl(int kind, const CheckinIdentity& identity, const std::string& ip, int64_t time) {
  if (identity.baseUrl.empty() || (kind != CHECKIN_QUERY && kind != CHECKIN_CLAIM)) return {};
  const std::string activity = std::to_string(CHECKIN_ACTIVITY_ID);
  const std::string user = std::to_string(identity.userId);
  // Three zeros turn seconds into milliseconds: 1700000000 becomes 1700000000000. The key and the
  // address must share this exact text.
  const std::string milliseconds = std::to_string(time) + "000";
  // Name, device and ip stay outside the key.
  const std::string key = net::Md5HexOfText((activity + "|" + user + "|" + milliseconds).c_str());
  const std::string name = shell::PercentEncode(identity.userName);
  const std::string device = shell::PercentEncode(identity.deviceId);
  if (kind == CHECKIN_QUERY) {
    return identity.baseUrl + "GetCheckInByPeriod?actid=" + activity + "&deviceid=" + device + "&ip=" + ip +
           "&Key=" + key + "&IsTrunk=false&time=" + milliseconds + "&UserId=" + user + "&UserName=" + name;
  }
  return identity.baseUrl + "addcheckin?actid=" + activity + "&userid=" + user + "&username=" + name +
         "&deviceid=" + device + "&ip=" + ip + "&time=" + milliseconds + "&key=" + key;
}

std::string CheckinBaseUrl(std::string root) {
  while (!root.empty() && root.back() == '/') root.pop_back();
  // A root ending in two slashes has lost both by now, so exactly one stands before "Checkin".
  if (!platform::IsWebAddress(root)) return {};
  return root + "/Checkin/";
}

}  // namespace table
