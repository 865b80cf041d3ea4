/*
 * Connects the link and page interfaces to the application, which does the actual opening and
 * signing. AppLinks registers itself for its lifetime, so links elsewhere reach CGameApp through
 * it, while AppPageOpener forwards the page requests.
 */
#include "shell/app/AppLinks.h"

#include "platform/BrowserLauncher.h"
#include "shell/app/GameApp.h"
#include "shell/hall/HallLink.h"
#include "shell/hall/HallPeer.h"
#include "shell/app/ProgramPaths.h"
#include "shell/web/ShopExchangeDlg.h"
#include "shell/frame/SkinDialogs.h"

namespace shell {

AppLinks::AppLinks(CGameApp& app) : app_(app) {
  // This registration and the signer below both hold `this`, so the object must stay at its
  // address until the destructor clears them.
  SetWebLinkActions(this);
  // A box link whose kind asks for it carries the hall's signature.
  SetLinkSigner([this](const std::string& link, int32_t) { return BuildSignedUrl(link, true); });
}

AppLinks::~AppLinks() {
  // The signer goes first, as its lambda would otherwise call into a destroyed object.
  SetLinkSigner(nullptr);
  SetWebLinkActions(nullptr);
}

bool AppLinks::IsOffline() const { return app_.IsOffline(); }

int AppLinks::GetMyUserId() const { return app_.GetMyUserId(); }

// Just the message number is passed on. The result is false when offline, without a hall link, or
// when the link reports failure.
bool AppLinks::PostToHall(uint32_t message, uintptr_t, uintptr_t) {
  CHallLink* hall = app_.GetHallLink();
  return !app_.IsOffline() && hall != nullptr && hall->PostToHallClass(message);
}

std::string AppLinks::BuildSignedUrl(const std::string& url, bool withSign) { return app_.BuildSignedUrl(url, withSign); }

void AppLinks::OpenUrl(const std::string& url, bool withSign) { app_.OpenUrl(url, withSign); }

void AppPageOpener::OpenUrlInHall(const std::string& url, int flag) { app_.OpenUrlInHall(url, flag); }

// An address that IsWebAddress refuses is dropped silently; others open unsigned, and the flag is
// not used on this path.
void AppPageOpener::OpenUrl(const std::string& url, int) {
  if (platform::IsWebAddress(url)) app_.OpenUrl(url, false);
}

void AppPageOpener::OpenWebRecharge() { app_.OpenRecharge(); }

// Each call makes a new dialog, which the caller owns.
std::unique_ptr<ShopDialog> AppPageOpener::MakeShopDialog() { return std::make_unique<CShopExchangeDlg>(app_); }

std::string AppPageOpener::ShopHost() { return GetShopHost(); }

std::string AppPageOpener::PayHost() { return GetPayHost(); }

}  // namespace shell
