#pragma once
// The two signed addresses of the daily sign-in service: the calendar query
// and today's claim. The key is the MD5 of "175|<user id>|<time>000", the
// same time the address carries.

#include <cstdint>
#include <string>

namespace table {

constexpr int32_t CHECKIN_ACTIVITY_ID = 175;
constexpr int CHECKIN_QUERY = 1;
constexpr int CHECKIN_CLAIM = 2;

// Who signs in; fixed for the session.
struct CheckinIdentity {
  std::string baseUrl;  // ends in "/Checkin/"
  int32_t userId = 0;
  std::string userName;  // the own seat's name as shown (GBK)
  std::string deviceId;  // machine id followed by the decimal user id
};

// The address of kind CHECKIN_QUERY or CHECKIN_CLAIM at `time` (seconds
// since 1970) from the host address `ip`; empty for any other kind and
// without a base. The name and the device id go percent-encoded: a name
// holding "&" or "#" must not end its value early.
std::string BuildCheckinUrl(int kind, const CheckinIdentity& identity, const std::string& ip, int64_t time);

// "http(s)://host[:port]" of [WEB] CheckinBase (any '/' at its end dropped)
// followed by "/Checkin/"; empty when the setting is empty or not an http or
// https address.
std::string CheckinBaseUrl(std::string root);

}  // namespace table
