// The allow-list file read back from records enciphered by Python's AES, and
// the views' filter over it.

#include "shell/hall/AllowListFile.h"

#include <fstream>

#include "platform/IniFile.h"
#include "shell/web/FixHtmlView.h"
#include "tests/web_view/AllowListFile.h"

namespace shell {
namespace {

using test::RunPath;

const std::string kJunkRecord(128, 'e');  // 64 bytes as hex

class AllowListFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::WriteAllowLists({
        {RunPath("allow_good.dat"), {"www.A.com", "b.org", "127.0.0.1:8080"}},
        // A record of noise, a record whose text fills all 64 bytes without
        // an end, and a short tail.
        {RunPath("allow_damaged.dat"),
         {"a.com", "junk:" + kJunkRecord, "raw:" + std::string(128, '6'), "b.com", "junk:0102030405"}},
        {RunPath("allow_empty.dat"), {}},
        {RunPath("allow_short.dat"), {"junk:" + kJunkRecord.substr(2)}},
        {RunPath("allow_other_key.dat"), {"a.com"}, "000102030405060708090a0b0c0d0e0f"},
        {RunPath("allow_filter.dat"), {"www.exact.com", "sub.com", "MiXeD.net", "127.0.0.1:8080"}},
    });
  }
};

TEST_F(AllowListFileTest, RecordsAreDecipheredLowerCasedInFileOrder) {
  EXPECT_EQ(ReadAllowListFile(RunPath("allow_good.dat"), DEFAULT_ALLOW_LIST_KEY),
            (std::vector<std::string>{"www.a.com", "b.org", "127.0.0.1:8080"}));
}

TEST_F(AllowListFileTest, DamagedRecordsCostOnlyThemselves) {
  const auto list = ReadAllowListFile(RunPath("allow_damaged.dat"), DEFAULT_ALLOW_LIST_KEY);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], "a.com");
  EXPECT_EQ(list[2], std::string(64, 'f'));  // "ffff..." lower-cased, 64 bytes and no more
  EXPECT_EQ(list[3], "b.com");
}

TEST_F(AllowListFileTest, MissingEmptyOrShortFilesGiveNoEntries) {
  EXPECT_TRUE(ReadAllowListFile(::testing::TempDir() + "no_such_domain.dat", DEFAULT_ALLOW_LIST_KEY).empty());
  EXPECT_TRUE(ReadAllowListFile(RunPath("allow_empty.dat"), DEFAULT_ALLOW_LIST_KEY).empty());
  EXPECT_TRUE(ReadAllowListFile(RunPath("allow_short.dat"), DEFAULT_ALLOW_LIST_KEY).empty());
}

TEST_F(AllowListFileTest, TheKeyComesFromTheProgramIniWhenValid) {
  const std::string iniPath = RunPath("allow_key.ini");
  struct Case {
    const char* setting;
    AllowListKey key;
  };
  const Case cases[] = {
      {"000102030405060708090A0B0C0D0E0F", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"000102030405060708090a0b0c0d0e0f", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"000102030405060708090a0b0c0d0e", DEFAULT_ALLOW_LIST_KEY},    // too short
      {"000102030405060708090a0b0c0d0e0g", DEFAULT_ALLOW_LIST_KEY},  // not hex
      {"", DEFAULT_ALLOW_LIST_KEY},
  };
  for (const Case& c : cases) {
    std::ofstream(iniPath, std::ios::trunc) << "[ADVERT]\nDomainKey=" << c.setting << "\n";
    EXPECT_EQ(ReadAllowListKey(platform::IniFile(iniPath)), c.key) << c.setting;
  }
  const std::string path = RunPath("allow_other_key.dat");
  EXPECT_EQ(ReadAllowListFile(path, cases[0].key), std::vector<std::string>{"a.com"});
  EXPECT_NE(ReadAllowListFile(path, DEFAULT_ALLOW_LIST_KEY), std::vector<std::string>{"a.com"});
}

struct FilterCase {
  const char* url;
  bool allowed;
  bool localFile = false;  // refused with the filter off too
};

TEST_F(AllowListFileTest, TheViewFilterAllowsListedHostsOfWebAddressesOnly) {
  CFixHtmlView view;
  view.SetAllowListKey(DEFAULT_ALLOW_LIST_KEY);
  view.SetAllowListFile(RunPath("allow_filter.dat"));
  const FilterCase cases[] = {
      {"http://www.exact.com/", true},
      {"HTTP://WWW.EXACT.COM/index.html", true},
      {"https://www.exact.com/pay", true},  // https like http
      {"http://a.b.sub.com/x", true},
      {"http://mixed.NET/", true},
      {"http://127.0.0.1:8080/p", true},
      {"http://127.0.0.1/p", false},
      {"http://exact.com/", false},
      {"http://evil.com#.sub.com", false},
      {"http://sub.com@evil.com/", false},
      {"javascript:alert(1)", false},  // scripts do not pass the filter
      {"javascript:", false},
      {"about:blank", false},
      {"file:///etc/passwd", false, true},
      {"FILE://localhost/etc/passwd", false, true},
      {"", false},
  };
  for (const FilterCase& c : cases) {
    EXPECT_EQ(view.IsUrlAllowed(c.url), c.allowed) << c.url;
    bool cancel = false;
    view.SetFilterOn(true);
    view.OnBeforeNavigate2(c.url, &cancel);
    EXPECT_EQ(cancel, !c.allowed) << c.url;
    // Without the filter a view still never opens a local file.
    cancel = false;
    view.SetFilterOn(false);
    view.OnBeforeNavigate2(c.url, &cancel);
    EXPECT_EQ(cancel, c.localFile) << c.url;
  }
  std::vector<std::string> list;
  EXPECT_EQ(view.LoadAllowList(list), 4);
}

TEST_F(AllowListFileTest, WithoutAReadableListEveryAddressIsRefused) {
  CFixHtmlView view;
  view.SetFilterOn(true);
  for (const char* url : {"http://a.com/", "javascript:alert(1)"}) {
    bool cancel = false;
    view.OnBeforeNavigate2(url, &cancel);
    EXPECT_TRUE(cancel) << url;
  }
  view.SetAllowListFile(::testing::TempDir() + "no_such_domain.dat");
  bool cancel = false;
  view.OnBeforeNavigate2("http://a.com/", &cancel);
  EXPECT_TRUE(cancel);
}

}  // namespace
}  // namespace shell
