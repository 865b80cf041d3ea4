#pragma once
// How the scene root opens the web pages of its buttons (shop, pay, props,
// clothes, recharge): through the hall's browser while the hall runs the
// client, else directly. Only http and https addresses ever leave.

#include <cstdint>
#include <memory>
#include <string>

namespace shell {

// The shop's red-packet exchange page on the shop host.
constexpr const char* SHOP_EXCHANGE_PATH = "/egg/exchangeredpack.aspx";

// The exchange shop's own window, which shows the shop's exchange page.
class ShopDialog {
 public:
  virtual ~ShopDialog() = default;
  // Moves the window to this rectangle of the main window and shows it.
  virtual void ShowAt(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
};

class PageOpener {
 public:
  virtual ~PageOpener() = default;
  // Asks the hall to open the page (flag as the hall's open-page record takes it).
  virtual void OpenUrlInHall(const std::string& url, int flag) = 0;
  // Opens the page without the hall (the client runs offline).
  virtual void OpenUrl(const std::string& url, int flag) = 0;
  // The game's web recharge dialog, unless it is open already.
  virtual void OpenWebRecharge() = 0;
  // Host names of the shop and the pay servers; empty when not configured.
  virtual std::string ShopHost() = 0;
  virtual std::string PayHost() = 0;
  // A new exchange shop window, hidden; null when the client has none.
  virtual std::unique_ptr<ShopDialog> MakeShopDialog() { return nullptr; }
};

}  // namespace shell
