// The shop dialog under the headless display, as the table view shows it
// through the page opener: made from dialog 296, the browser over 565 × 380
// below the caption it draws without a window manager, the dialog grown to
// hold it, the page signed; closed, it is made anew.

#include <gtest/gtest.h>

#include <memory>

#include "platform/MessageLoop.h"
#include "platform/WinMessages.h"
#include "platform/WindowApi.h"
#include "platform/headless/HeadlessDisplay.h"
#include "shell/app/AppLinks.h"
#include "shell/app/DuoApp.h"
#include "shell/hall/HallPeer.h"
#include "shell/web/ShopExchangeDlg.h"
#include "tests/web_recharge/DialogFolder.h"

namespace shell::test {
namespace {

TEST(ShopExchangeDlg, ShownAtItsPlaceWithTheBrowserAndMadeAnewAfterClosing) {
  DialogFolder folder;
  platform::HeadlessDisplay::Install();
  CDuoApp app;
  AppPageOpener pages(app);
  std::unique_ptr<ShopDialog> shop = pages.MakeShopDialog();
  ASSERT_NE(shop, nullptr);
  auto& dialog = static_cast<CShopExchangeDlg&>(*shop);
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);  // made hidden: no window yet

  shop->ShowAt(235, 194, 554, 380);
  const platform::HWND first = dialog.GetSafeHwnd();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(platform::IsWindowVisible(first));
  EXPECT_EQ(platform::GetWindowText(first), "Dialog");
  platform::RECT rect;
  platform::GetWindowRect(first, &rect);
  EXPECT_EQ(rect.left, 235);
  EXPECT_EQ(rect.top, 194);
  // No window manager frames the headless window: the dialog draws its own
  // caption, 20 pixels high. The browser took the static's place and id:
  // 565 × 380 from the left edge below that caption; the dialog, asked for
  // 554 × 380, holds all of it.
  EXPECT_EQ(rect.right - rect.left, 565);
  EXPECT_EQ(rect.bottom - rect.top, 400);
  EXPECT_TRUE(dialog.HasOwnCaption());
  const std::vector<platform::HWND> children = platform::GetChildWindows(first);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_NE(platform::GetClassName(children[0]), "Static");
  platform::GetWindowRect(children[0], &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right, 565);
  EXPECT_EQ(rect.bottom, 400);
  // Without a hall the address goes unsigned.
  EXPECT_EQ(dialog.Address(), "http://shop.test/egg/exchangeredpack.aspx");

  // Shown again: the same window, placed anew.
  shop->ShowAt(123, 110, 554, 380);
  EXPECT_EQ(dialog.GetSafeHwnd(), first);
  platform::GetWindowRect(first, &rect);
  EXPECT_EQ(rect.left, 123);

  // The close box ends the window; the next showing makes a new one.
  platform::SendMessage(first, platform::WM_CLOSE, 0, 0);
  EXPECT_FALSE(platform::IsWindow(first));
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
  shop->ShowAt(235, 194, 554, 380);
  EXPECT_NE(dialog.GetSafeHwnd(), nullptr);
  EXPECT_TRUE(platform::IsWindowVisible(dialog.GetSafeHwnd()));
}

// A hall that signs every address it is asked to.
struct SigningHall : HallPeer {
  bool IsHallAlive() override { return true; }
  void OnCopyData(const platform::COPYDATASTRUCT&) override {}
  std::string BuildSignedUrl(const std::string& url, bool withSign) override {
    return withSign ? url + "?uid=1&sign=abc" : url;
  }
};

TEST(ShopExchangeDlg, TheHallSignsTheShopPageOnlyForAListedHost) {
  DialogFolder folder;
  platform::HeadlessDisplay::Install();
  struct Case {
    const char* host;
    const char* address;
  };
  const Case cases[] = {
      {"shop.test", "http://shop.test/egg/exchangeredpack.aspx"},
      {"pay.test", "http://pay.test/egg/exchangeredpack.aspx?uid=1&sign=abc"},
  };
  for (const Case& c : cases) {
    folder.WriteIni(std::string("[WEB]\nShopHost=") + c.host + "\n");
    CDuoApp app;
    SigningHall hall;
    app.SetHallPeer(&hall);
    AppPageOpener pages(app);
    std::unique_ptr<ShopDialog> shop = pages.MakeShopDialog();
    ASSERT_NE(shop, nullptr);
    shop->ShowAt(235, 194, 554, 380);
    EXPECT_EQ(static_cast<CShopExchangeDlg&>(*shop).Address(), c.address) << c.host;
  }
}

}  // namespace
}  // namespace shell::test
