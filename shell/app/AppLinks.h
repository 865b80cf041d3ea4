#pragma once
// The application's side of the links that leave the client: the links of
// web pages and of skinned boxes (signed by the hall when asked) and the
// page buttons of the scene root. All go through the application, so the
// wait dialog shows the address and only http and https addresses open.

#include <cstdint>
#include <string>

#include "shell/web/PageOpener.h"
#include "shell/web/WebLinkHandler.h"

namespace shell {

class CGameApp;

// Registered as the web links' actions and as the box links' signer for its
// lifetime.
class AppLinks : public WebLinkActions {
 public:
  explicit AppLinks(CGameApp& app);
  ~AppLinks() override;
  AppLinks(const AppLinks&) = delete;
  AppLinks& operator=(const AppLinks&) = delete;

  bool IsOffline() const override;
  int GetMyUserId() const override;
  // The hall link posts the message with my user id itself.
  bool PostToHall(uint32_t message, uintptr_t wParam, uintptr_t lParam) override;
  // Signed by the hall that started the client; unsigned without one.
  std::string BuildSignedUrl(const std::string& url, bool withSign) override;
  void OpenUrl(const std::string& url, bool withSign) override;

 private:
  CGameApp& app_;
};

// The scene root's page buttons. The shop and pay hosts are the program
// ini's [WEB] ShopHost and PayHost; without them the buttons open nothing.
class AppPageOpener : public PageOpener {
 public:
  explicit AppPageOpener(CGameApp& app) : app_(app) {}
  void OpenUrlInHall(const std::string& url, int flag) override;
  // Any address but an http or https one is refused.
  void OpenUrl(const std::string& url, int flag) override;
  // The application's recharge dialog (CGameApp::OpenRecharge).
  void OpenWebRecharge() override;
  std::string ShopHost() override;
  std::string PayHost() override;
  std::unique_ptr<ShopDialog> MakeShopDialog() override;

 private:
  CGameApp& app_;
};

}  // namespace shell
