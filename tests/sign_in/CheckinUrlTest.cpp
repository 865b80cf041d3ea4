/*
 * Checks the check-in addresses against a Python script that builds the same ones, so the expected
 * text comes from a second implementation and not from constants. One test compares query and
 * claim addresses for awkward user names, one covers input that must give an empty string, and one
 * checks how the base address is made from a server root.
 */
#include "table/duo/CheckinUrl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "net/PklUtil.h"
#include "tests/support/XvfbSession.h"

namespace table {
namespace {

// The two addresses as the service's own script builds them.
std::string ExpectedUrls(const CheckinIdentity& identity, const std::string& ip, int64_t time) {
  std::string nameHex;
  // The name travels as hex, so its bytes reach the script unchanged whatever the locale makes of
  // the arguments.
  net::BytesToHex(identity.userName.data(), identity.userName.size(), nameHex);
  return platform::test::XvfbSession::Capture(
      {"/usr/bin/python3", std::string(std::getenv("PROJECT_SOURCE_DIR")) + "/tests/sign_in/checkin_urls.py",
       identity.baseUrl, std::to_string(identity.userId), nameHex, identity.deviceId, ip, std::to_string(time)});
}

TEST(CheckinUrl, BothAddressesMatchTheServiceScript) {
  struct Case {
    const char* name;
    int32_t userId;
    int64_t time;
  };
  const Case cases[] = {
      {"Zhang San", 12345, 1765700000},
      // Characters that would end or cut a query value.
      {"a&b#c=d", 777, 1700000000},
      {"张三[小张]", 4000000, 1765712345},
      {"50% +x/y?", 1, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CheckinIdentity identity{"http://127.0.0.1:8080/Checkin/", c.userId, c.name,
                                   "00e04c6812ab" + std::to_string(c.userId)};
    const std::string query = BuildCheckinUrl(CHECKIN_QUERY, identity, "10.0.0.7", c.time);
    const std::string claim = BuildCheckinUrl(CHECKIN_CLAIM, identity, "10.0.0.7", c.time);
    // The script's output is the query address, then the claim address, a newline after each.
    EXPECT_EQ(query + "\n" + claim + "\n", ExpectedUrls(identity, "10.0.0.7", c.time));
  }
}

TEST(CheckinUrl, OtherKindsAndNoBaseGiveNothing) {
  const CheckinIdentity identity{"http://127.0.0.1/Checkin/", 5, "x", "d5"};
  EXPECT_EQ(BuildCheckinUrl(0, identity, "0.0.0.0", 1), "");
  EXPECT_EQ(BuildCheckinUrl(3, identity, "0.0.0.0", 1), "");
  // The same identity with a valid kind gives an address, so the two empty results above are owed
  // to the kind.
  EXPECT_NE(BuildCheckinUrl(CHECKIN_QUERY, identity, "0.0.0.0", 1), "");
  EXPECT_EQ(BuildCheckinUrl(CHECKIN_CLAIM, CheckinIdentity{"", 5, "x", "d5"}, "0.0.0.0", 1), "");
}

TEST(CheckinUrl, BaseComesFromTheServersRoot) {
  const struct {
    const char* root;
    const char* base;
  } cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/Checkin/"},
      {"https://act.example.com/", "https://act.example.com/Checkin/"},
      {"", ""},
      {"ftp://act.example.com", ""},
      {"file:///etc", ""},
      {"javascript:alert(1)", ""},
  };
  // A slash at the root's end is not doubled, and a root that is neither http nor https gives no
  // base.
  for (const auto& c : cases) EXPECT_EQ(CheckinBaseUrl(c.root), c.base) << c.root;
}

}  // namespace
}  // namespace table
