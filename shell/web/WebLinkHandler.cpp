/*
 * Sorts the links a page tries to follow and carries out those addressed to the client. Handle()
 * runs while the browser waits for an answer: it posts hall messages at once but hands links that
 * open an address to the owner view as a new handler, whose Open() does the work later. Open()
 * turns the link into an http address, decides on signing, then navigates the owner or starts the
 * browser if MayStartBrowser() agrees. The registered WebLinkActions and the time of the last
 * browser start are shared by all handlers.
 */
#include "shell/web/WebLinkHandler.h"

#include <memory>

#include "engine/core/EngineLog.h"
#include "platform/BrowserLauncher.h"
#include "platform/TimerClock.h"
#include "shell/web/FixHtmlView.h"
#include "shell/web/WebAddress.h"

namespace shell {
namespace {

// Not owned: nothing here deletes it, so the registered object must outlive its registration. Null
// is a normal state that each use tests for.
WebLinkActions* gActions = nullptr;

}  // namespace

void SetWebLinkActions(WebLinkActions* actions) { gActions = actions; }
WebLinkActions* GetWebLinkActions() { return gActions; }

CWebLinkHandler::CWebLinkHandler(CFixHtmlView* owner, std::string link)
    : CWebLinkHandler(owner, std::move(link), owner != nullptr && owner->NavigationByPlayer()) {}

// Handle() copies with this one, so the answer about the player's input is the one taken during
// the event, not asked again later.
CWebLinkHandler::CWebLinkHandler(CFixHtmlView* owner, std::string link, bool byPlayer)
    : link_(std::move(link)), owner_(owner), byPlayer_(byPlayer) {}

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
    if (owner_ != nullptr) owner_->PostWebLink(std::make_unique<CWebLinkHandler>(owner_, link_, byPlayer_));
    // Claimed even without an owner, so the browser never tries to follow a scheme of the client's
    // own.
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
  // The member-close link is claimed without any message; other "kvtapp:" actions answer false.
  return IsMemberCloseLink();
}

int CWebLinkHandler::Open() {
  const std::string url = ToHttpUrl();
  const bool sign = gActions != nullptr && !gActions->IsOffline() && owner_ != nullptr && owner_->IsOnAllowList(url);
  if (IsNewScheme()) {
    // Only web addresses leave the client, and only to the browser.
    if (platform::IsWebAddress(url) && MayStartBrowser(url)) {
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

bool CWebLinkHandler::MayStartBrowser(const std::string& url) const {
  // A page whose script (or whoever alters it on its way) navigates again and
  // again must not start the player's browser at will.
  static uint64_t lastStart = 0;
  // Marks that lastStart holds a real time. Without it a first click at clock value 400 would be
  // refused, as 400 - 0 is below 1000.
  static bool started = false;
  const uint64_t now = platform::TimerClock::Now();
  const std::string host = HostOfWebAddress(url);
  const char* refused = nullptr;
  if (!byPlayer_) {
    refused = "not by the player's click";
  } else if (owner_ == nullptr || !owner_->IsOnAllowList(url)) {
    refused = "its host is not on the allow-list";
  } else if (started && now - lastStart < kBrowserStartGapMs) {
    refused = "the browser started less than a second ago";
  }
  if (refused != nullptr) {
    WriteRunLog("page link to %s not opened in the browser: %s", host.c_str(), refused);
    return false;
  }
  // Only a granted start moves the time, so refused links do not prolong the wait: after a start
  // at 5000, 5999 is refused and 6000 passes.
  lastStart = now;
  started = true;
  WriteRunLog("page link to %s opened in the browser", host.c_str());
  return true;
}

std::string CWebLinkHandler::ToHttpUrl() const {
  const std::size_t colon = link_.find(':');
  return colon == std::string::npos ? std::string("http") : "http" + link_.substr(colon);
}

}  // namespace shell
