#include "shell/web/WebLinkHandler.h"

#include <memory>

#include "platform/BrowserLauncher.h"
#include "shell/web/FixHtmlView.h"
#include "shell/web/WebAddress.h"

namespace shell {
namespace {

WebLinkActions* gActions = nullptr;

}  // namespace

void SetWebLinkActions(WebLinkActions* actions) { gActions = actions; }
WebLinkActions* GetWebLinkActions() { return gActions; }

CWebLinkHandler::CWebLinkHandler(CFixHtmlView* owner, std::string link) : link_(std::move(link)), owner_(owner) {}

bool CWebLinkHandler::IsOldScheme() const { return StartsWithNoCase(link_, "kvtold:"); }
bool CWebLinkHandler::IsNewScheme() const { return StartsWithNoCase(link_, "kvtnew:"); }
bool CWebLinkHandler::IsBlank() const { return EqualsNoCase(link_, "about:blank"); }
bool CWebLinkHandler::IsHttp() const { return StartsWithNoCase(link_, "http:"); }
bool CWebLinkHandler::IsAppScheme() const { return StartsWithNoCase(link_, "kvtapp:"); }

bool CWebLinkHandler::IsAppLink(const char* action) const {
  return EqualsNoCase(link_, std::string("kvtapp://") + action + "/");
}
bool CWebLinkHandler::IsChangeClothingLink() const { return IsAppLink("changeclothing"); }
bool CWebLinkHandler::IsBecomeMemberLink() const { return IsAppLink("becomemember"); }
bool CWebLinkHandler::IsMemberCloseLink() const { return IsAppLink("memberclose"); }

void CWebLinkHandler::PostToHall(uint32_t message) const {
  if (gActions != nullptr) gActions->PostToHall(message, static_cast<uintptr_t>(gActions->GetMyUserId()), 0);
}

bool CWebLinkHandler::Handle() {
  if (IsOldScheme() || IsNewScheme()) {
    // The owner acts on its own copy after the browser's event: this one
    // stays with the caller, so no handler is left without an owner.
    if (owner_ != nullptr) owner_->PostWebLink(std::make_unique<CWebLinkHandler>(owner_, link_));
    return true;
  }
  if (!IsAppScheme()) return false;
  if (IsChangeClothingLink()) {
    PostToHall(WM_HALL_CHANGE_CLOTHING);
    return true;
  }
  if (IsBecomeMemberLink()) {
    PostToHall(WM_HALL_BECOME_MEMBER);
    return true;
  }
  return IsMemberCloseLink();
}

int CWebLinkHandler::Open() {
  const std::string url = ToHttpUrl();
  const bool sign = gActions != nullptr && !gActions->IsOffline() && owner_ != nullptr && owner_->IsOnAllowList(url);
  if (IsNewScheme()) {
    // Only web addresses leave the client, and only to the browser.
    if (platform::IsWebAddress(url)) {
      if (gActions != nullptr)
        gActions->OpenUrl(url, sign);
      else
        platform::OpenWebAddress(url);
    }
  } else if (IsOldScheme() && owner_ != nullptr) {
    owner_->Navigate(gActions != nullptr ? gActions->BuildSignedUrl(url, sign) : url);
  }
  return 1;
}

std::string CWebLinkHandler::ToHttpUrl() const {
  const std::size_t colon = link_.find(':');
  return colon == std::string::npos ? std::string("http") : "http" + link_.substr(colon);
}

}  // namespace shell
