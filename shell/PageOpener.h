#pragma once
// How the scene root opens the web pages of its buttons (shop, pay, props,
// clothes, recharge): through the hall's browser while the hall runs the
// client, else directly. Only http and https addresses ever leave.

#include <string>

namespace shell {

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
};

}  // namespace shell
