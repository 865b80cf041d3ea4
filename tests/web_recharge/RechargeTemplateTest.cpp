// The recharge dialog's template and signed address against Python's own
// struct and hashlib.

#include <gtest/gtest.h>

#include "shell/frame/MemoryTemplateDlg.h"
#include "shell/web/RechargeAddress.h"
#include "shell/web/ShopExchangeDlg.h"
#include "tests/web_recharge/Reference.h"

namespace shell::test {
namespace {

// Exposes the template values a subclass sets.
struct TemplateDlg : CMemoryTemplateDlg {
  TemplateDlg(uint32_t style, int16_t cx, int16_t cy, std::string title) {
    m_style = style;
    m_cx = cx;
    m_cy = cy;
    m_title = std::move(title);
  }
};

// The title's GBK bytes as hex: the script reads them as GBK.
std::string GbkHex(const std::string& gbk) { return Hex(std::vector<uint8_t>(gbk.begin(), gbk.end())); }

TEST(RechargeTemplate, TheTemplateIsWrittenByteForByte) {
  // At construction: the caption style with its font, 200 × 50, the Chinese title.
  EXPECT_EQ(Hex(CMemoryTemplateDlg().BuildTemplate()),
            Reference({"template", "0x90CB00C0", "0", "0", "0", "0", "200", "50", GbkHex("无资源模板的对话框")}));
  // The recharge dialog's values: WS_POPUP alone, 187 × 97; the font is
  // written all the same.
  EXPECT_EQ(Hex(TemplateDlg(0x80000000, 187, 97, "无资源模板的对话框").BuildTemplate()),
            Reference({"template", "0x80000000", "0", "0", "0", "0", "187", "97", GbkHex("无资源模板的对话框")}));
  EXPECT_EQ(Hex(TemplateDlg(0x80000000, -3, 97, "充值").BuildTemplate()),
            Reference({"template", "0x80000000", "0", "0", "0", "0", "-3", "97", GbkHex("充值")}));
  EXPECT_EQ(Hex(CShopExchangeDlg::DialogTemplate()), Reference({"shop"}));
}

constexpr const char* kKey = "k3y0f16charsabcd";

TEST(RechargeTemplate, TheSignedAddressMatchesTheServersReckoning) {
  const struct {
    int32_t hall, user;
    int64_t time;
    const char* vSign;
    int32_t amount;
  } cases[] = {
      {7, 12345, 1765700000, "0a1b2c", 10},
      {7, 12345, 1765700001, "", 5},
      {-1, 2147483647, 4102444800, "v", 0},  // a time past 2038 stays whole
  };
  for (const auto& c : cases) {
    const RechargeQuery query{"http://pay.test/charge.aspx", c.hall, c.user, c.time, c.vSign, c.amount};
    const std::optional<std::string> address = BuildRechargeAddress(query, kKey);
    ASSERT_TRUE(address);
    EXPECT_EQ(*address, Reference({"address", query.base, std::to_string(c.hall), std::to_string(c.user),
                                   std::to_string(c.time), c.vSign, std::to_string(c.amount), kKey}));
    EXPECT_EQ(address->find(kKey), std::string::npos);  // the key never goes out
  }
  // By hand: the same T in the source and as unix_time, uid and init_money.
  const std::string address =
      *BuildRechargeAddress(RechargeQuery{"http://p.test/", 7, 12345, 1765700000, "s", 10}, kKey);
  EXPECT_NE(address.find("&uid=12345&"), std::string::npos);
  EXPECT_NE(address.find("&unix_time=1765700000&"), std::string::npos);
  EXPECT_EQ(address.substr(address.size() - 14), "&init_money=10");
}

TEST(RechargeTemplate, AnAddressLongerThanTheBrowsersBufferIsRefused) {
  const RechargeQuery shortest{"http://p.test/", 7, 12345, 1765700000, "", 10};
  const size_t fixed = BuildRechargeAddress(shortest, kKey)->size();
  RechargeQuery query = shortest;
  query.hallSign.assign(1023 - fixed, 'a');
  EXPECT_EQ(BuildRechargeAddress(query, kKey)->size(), 1023u);
  query.hallSign += 'a';
  EXPECT_FALSE(BuildRechargeAddress(query, kKey));
  query = shortest;
  query.base = "http://p.test/" + std::string(2000, 'x');
  EXPECT_FALSE(BuildRechargeAddress(query, kKey));
}

}  // namespace
}  // namespace shell::test
