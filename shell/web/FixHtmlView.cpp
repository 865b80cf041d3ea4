#include "shell/web/FixHtmlView.h"

#include <algorithm>
#include <cstring>

#include "engine/core/EngineLog.h"
#include "platform/BrowserLauncher.h"
#include "platform/IniFile.h"
#include "platform/TextEncoding.h"
#include "platform/TimerClock.h"
#include "shell/app/ProgramPaths.h"
#include "shell/web/WebAddress.h"
#include "shell/web/WebLinkHandler.h"

namespace shell {
namespace {

constexpr const char* kViewClass = "CFixHtmlView";
// Posted by the browser's end report: the browser is collected after the
// report's handler has returned.
constexpr platform::UINT WM_BROWSER_ENDED = platform::WM_APP + 0x3A1;

// Addresses inside are GBK bytes; the browser speaks UTF-8.
std::string ToBrowserText(const std::string& gbk) { return platform::GbkToUtf8(gbk).value_or(gbk); }
std::string FromBrowserText(const std::string& utf8) { return platform::Utf8ToGbk(utf8).value_or(utf8); }

}  // namespace

CFixHtmlView::CFixHtmlView() : allowListKey_(ReadAllowListKey(ProgramIni())) {}

CFixHtmlView::~CFixHtmlView() {
  // The browser first: its handlers call into this object.
  browser_.reset();
  DestroyWindow();
}

bool CFixHtmlView::Create(platform::HWND parent, const platform::RECT& rect, bool visible) {
  platform::RegisterClass(platform::WNDCLASS{0, platform::DefWindowProc, nullptr, kViewClass});  // again: fine
  const platform::LONG style = platform::WS_CHILD | (visible ? platform::WS_VISIBLE : 0);
  if (!CreateEx(0, kViewClass, "", style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                parent))
    return false;
  // A hidden view shows nothing until it navigates, which starts the
  // program then: a window's start does not wait for a process it has no
  // use for yet (the side panel's advert view is made before the first frame).
  if (visible) StartBrowser();
  return true;
}

platform::HWND CFixHtmlView::TopLevelPlace(platform::RECT& rect) const {
  platform::HWND top = platform::GetParent(GetSafeHwnd());
  platform::GetWindowRect(GetSafeHwnd(), &rect);
  while (top != nullptr && (platform::GetWindowLong(top, platform::GWL_STYLE) & platform::WS_CHILD) != 0) {
    platform::RECT outer;
    platform::GetWindowRect(top, &outer);
    rect = platform::RECT{rect.left + outer.left, rect.top + outer.top, rect.right + outer.left, rect.bottom + outer.top};
    top = platform::GetParent(top);
  }
  return top;
}

bool CFixHtmlView::StartBrowser() {
  platform::RECT rect;
  const platform::HWND top = TopLevelPlace(rect);
  platform::WebViewProcess::Handlers handlers;
  handlers.beforeNavigate = [this](const std::string& address, bool byPlayer) {
    bool cancel = false;
    navigationByPlayer_ = byPlayer;
    OnBeforeNavigate2(FromBrowserText(address), &cancel);
    navigationByPlayer_ = false;
    return !cancel;
  };
  handlers.loaded = [this](const std::string& address) {
    const std::string url = FromBrowserText(address);
    // By its host only: the query may carry the player's signature.
    WriteRunLog("page loaded: %s", HostOfWebAddress(url).c_str());
    ShowFirstPage();
    OnDocumentComplete(url);
  };
  handlers.loadFailed = [this](const std::string& address) {
    ShowFirstPage();
    OnNavigateError(FromBrowserText(address));
  };
  handlers.ended = [this] { PostMessage(WM_BROWSER_ENDED, 0, 0); };
  browser_ = std::make_unique<platform::WebViewProcess>(std::move(handlers));
  pageShown_ = false;
  if (!browser_->Start(top, rect)) {
    browser_.reset();
    return false;
  }
  return true;
}

bool CFixHtmlView::EnsureBrowser() {
  if (browser_ != nullptr && !browser_->Running()) CollectEndedBrowser();
  if (browser_ != nullptr) return true;
  if (pageGone_ && !restarts_.Take(platform::TimerClock::Now())) {
    WriteDailyLog("web view program not started again: it ended %d times within a minute",
                  BrowserRestarts::kMostRestarts);
    return false;
  }
  return StartBrowser();
}

void CFixHtmlView::CollectEndedBrowser() {
  if (browser_ == nullptr || browser_->Running()) return;
  const int status = browser_->Close();
  browser_.reset();
  WriteDailyLog("web view program ended (exit status %d); it starts again at the next navigation", status);
  SetPageGone(true);
}

void CFixHtmlView::SetPageGone(bool gone) {
  if (pageGone_ == gone) return;
  pageGone_ = gone;
  if (pageGoneListener_) pageGoneListener_();
}

void CFixHtmlView::ShowFirstPage() {
  if (pageShown_ || browser_ == nullptr) return;
  pageShown_ = true;
  SetPageGone(false);
  browser_->Show(platform::IsWindowVisible(GetSafeHwnd()));
}

void CFixHtmlView::PlaceBrowser() {
  if (browser_ == nullptr) return;
  platform::RECT rect;
  TopLevelPlace(rect);
  browser_->Move(rect);
}

bool CFixHtmlView::Navigate(const std::string& url, uint32_t /*flags*/, const std::string& /*targetFrame*/,
                            const std::string& headers, const char* postData, std::size_t postLength) {
  if (GetSafeHwnd() == nullptr) return false;
  // A view shows web pages and nothing else: a "javascript:" address would
  // run in the page shown (the browser asks no one about it), a "file:" one
  // would show a local file. Refused before anything reaches the browser,
  // whether the filter is on or not.
  if (!platform::IsWebAddress(url)) {
    WriteRunLog("html view: refused to navigate to an address that is not http or https");
    return false;
  }
  if (!EnsureBrowser()) return false;
  if (postData == nullptr) return browser_->Navigate(ToBrowserText(url), headers, nullptr);
  const std::string post(postData, postLength != 0 ? postLength : std::strlen(postData));
  return browser_->Navigate(ToBrowserText(url), headers, &post);
}

bool CFixHtmlView::ClickLinksWithText(const std::string& text) {
  return browser_ != nullptr && browser_->ClickLinks(ToBrowserText(text));
}

void CFixHtmlView::OnBeforeNavigate2(const std::string& url, bool* cancel) {
  // A page never opens a local file, filter or not (a link, a new window, a
  // redirect).
  if (StartsWithNoCase(url, "file:") || (filterOn_ && !IsUrlAllowed(url))) *cancel = true;
}

bool CFixHtmlView::IsUrlAllowed(const std::string& url) { return IsOnAllowList(url); }

int CFixHtmlView::LoadAllowList(std::vector<std::string>& list) {
  list = allowListFile_.empty() ? std::vector<std::string>{} : ReadAllowListFile(allowListFile_, allowListKey_);
  return static_cast<int>(list.size());
}

bool CFixHtmlView::IsOnAllowList(const std::string& url) {
  const std::string host = HostOfWebAddress(url);
  if (host.empty()) return false;
  std::vector<std::string> list;
  LoadAllowList(list);
  return IsHostOnList(host, list);
}

void CFixHtmlView::PostWebLink(std::unique_ptr<CWebLinkHandler> handler) {
  const auto token = reinterpret_cast<platform::WPARAM>(handler.get());
  webLinks_.push_back(std::move(handler));
  if (!PostMessage(CWebLinkHandler::WM_FRAME_WEB_LINK, token, 0)) webLinks_.pop_back();
}

void CFixHtmlView::OpenWebLink(platform::WPARAM token) {
  // Only a handler this view queued is acted on; it is freed after use.
  const auto found = std::find_if(webLinks_.begin(), webLinks_.end(), [token](const auto& handler) {
    return reinterpret_cast<platform::WPARAM>(handler.get()) == token;
  });
  if (found == webLinks_.end()) return;
  std::unique_ptr<CWebLinkHandler> handler = std::move(*found);
  webLinks_.erase(found);
  handler->Open();
}

int CFixHtmlView::BrowserProcessId() const { return browser_ != nullptr ? browser_->ProcessId() : -1; }

platform::LRESULT CFixHtmlView::WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (message) {
    case CWebLinkHandler::WM_FRAME_WEB_LINK:
      OpenWebLink(wParam);
      return 0;
    case WM_BROWSER_ENDED:
      CollectEndedBrowser();
      return 0;
    case platform::WM_SHOWWINDOW:
      if (browser_ != nullptr) browser_->Show(wParam != 0 && pageShown_);
      break;
    case platform::WM_SIZE:
    case platform::WM_MOVE:
      PlaceBrowser();
      break;
    case platform::WM_DESTROY:
      browser_.reset();
      webLinks_.clear();
      break;
    default:
      break;
  }
  return platform::Window::WindowProc(message, wParam, lParam);
}

}  // namespace shell
