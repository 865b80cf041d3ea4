// The host an address goes to, the allow-list match and the query appended
// to an address.

#include "shell/web/WebAddress.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

struct HostCase {
  const char* address;
  const char* host;
};

TEST(WebAddressTest, HostOfWebAddress) {
  const HostCase cases[] = {
      {"http://www.a.com/x/y", "www.a.com"},
      {"HTTP://WWW.A.COM/X", "www.a.com"},
      {"https://pay.a.com/p?q=1", "pay.a.com"},  // https is judged like http
      {"http://a.com:8080/x", "a.com:8080"},      // the port stays
      {"http://a.com", "a.com"},
      {"http://a.com?x=1", "a.com"},
      {"http://evil.com#.a.com", "evil.com"},  // no passing as a.com through the fragment
      {"http://a.com@evil.com/", "evil.com"},  // nor through user information
      {"http://evil.com\\.a.com/", "evil.com"},
      {"http:///x", "x"},  // any run of slashes leads to the host
      {"javascript:alert(1)", ""},
      {"ftp://a.com/", ""},
      {"about:blank", ""},
      {"kvtold://a.com/", ""},
      {"", ""},
      // Read as the browser reads them.
      {"http://allowed:8080\\@other:8080/x", "allowed:8080"},  // the host ends at the backslash
      {"http:\\\\a.com\\x", "a.com"},
      {"http:a.com/x", "a.com"},
      {"http:////a.com/", "a.com"},
      {"  http://a.com/ ", "a.com"},
      {"\x01http://a.com/", "a.com"},
      {"ht\ttp://a.c\nom\r/", "a.com"},  // tabs and line breaks are dropped anywhere
      {"HtTpS://A.CoM/", "a.com"},
      {"http://a.com:80/", "a.com"},  // the scheme's own port is no port
      {"https://a.com:443/", "a.com"},
      {"https://a.com:80/", "a.com:80"},
      {"http://a.com:0080/", "a.com"},
      {"http://a.com:/", "a.com"},
      {"http://a.com:65536/", ""},
      {"http://a.com:8o/", ""},
      {"http://%61.com/", "a.com"},  // percent-decoded
      {"http://a%2Ecom/", "a.com"},
      {"http://evil.com%23.a.com/", ""},  // decodes to a '#': no host
      {"http://evil.com%2F.a.com/", ""},
      {"http://a.com%/", ""},
      {"http://a.com#@evil.com/", "a.com"},
      {"http://user:pw@a.com@evil.com/", "evil.com"},  // the last '@' counts
      {"http://a.com?@evil.com/", "a.com"},
      {"http://a\xff" "b.com/", ""},  // not GBK: refused
      {"http://\xd6\xd0\xce\xc4.com/", "xn--fiq228c.com"},  // GBK for the two characters U+4E2D U+6587
      {"http://0x7f.1/", "127.0.0.1"},
      {"http://2130706433/", "127.0.0.1"},
      {"http://017700000001/", "127.0.0.1"},
      {"http://127.0.0.1./", "127.0.0.1"},
      {"http://1.2.3.4.5/", ""},
      {"http://256.0.0.1/", ""},
      {"http://a.1/", ""},
      {"http://[::1]/", ""},
      {"http://a b.com/", ""},
      {"http://@/", ""},
  };
  for (const HostCase& c : cases) EXPECT_EQ(HostOfWebAddress(c.address), c.host) << c.address;
}

struct ListCase {
  const char* host;
  bool allowed;
};

TEST(WebAddressTest, HostOnListByItselfItsParentOrItsLastTwoLabels) {
  const std::vector<std::string> list = {"www.exact.com", "sub.com", "two.org", "127.0.0.1:8080", "x.y.deep.net"};
  const ListCase cases[] = {
      {"www.exact.com", true},
      {"exact.com", false},
      {"a.www.exact.com", true},  // parent domain
      {"a.b.www.exact.com", false},
      {"sub.com", true},
      {"x.sub.com", true},
      {"a.b.sub.com", true},  // last two labels
      {"w.x.two.org", true},
      {"eviltwo.org", false},
      {"two.org.evil.com", false},
      {"www.exact.com.evil.com", false},
      {"127.0.0.1:8080", true},
      {"127.0.0.1", false},
      {"127.0.0.1:9090", false},
      {"w.x.y.deep.net", true},  // parent of four labels
      {"y.deep.net", false},
      {"org", false},
      {"", false},
  };
  for (const ListCase& c : cases) EXPECT_EQ(IsHostOnList(c.host, list), c.allowed) << c.host;
  EXPECT_FALSE(IsHostOnList("sub.com", {}));
}

TEST(WebAddressTest, AppendUrlQuery) {
  EXPECT_EQ(AppendUrlQuery("http://a.com/p", "uid=1&sign=x"), "http://a.com/p?uid=1&sign=x");
  EXPECT_EQ(AppendUrlQuery("http://a.com/p?k=v", "uid=1"), "http://a.com/p?k=v&uid=1");
  EXPECT_EQ(AppendUrlQuery("http://a.com/p", ""), "http://a.com/p");
  EXPECT_EQ(AppendUrlQuery("", "uid=1"), "?uid=1");
}

TEST(WebAddressTest, CaseIgnoredForAsciiLettersOnly) {
  EXPECT_TRUE(StartsWithNoCase("KvtOld://x", "kvtold:"));
  EXPECT_FALSE(StartsWithNoCase("kvt", "kvtold:"));
  EXPECT_TRUE(EqualsNoCase("About:Blank", "about:blank"));
  EXPECT_FALSE(EqualsNoCase("about:blank ", "about:blank"));
  EXPECT_EQ(ToLowerAscii("A.B\xB0\xA1Z"), "a.b\xB0\xA1z");  // GBK bytes stay as they are
}

}  // namespace
}  // namespace shell
