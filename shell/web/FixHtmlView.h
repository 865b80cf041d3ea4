#pragma once
// An HTML view: a child window of ours over which the web view program shows
// pages. It navigates with post data and headers, asks OnBeforeNavigate2
// before every navigation, and can refuse every address whose host is not on
// the allow-list file. In-page links that the view itself is to open come
// back to it as WM_FRAME_WEB_LINK and are opened once the browser's event
// has returned; the view owns those handlers and frees them.
//
// A new browser stays hidden until its first page has loaded (or failed to):
// a web view shows white for seconds while it starts and fetches, and the
// window under it can tell the player meanwhile that a page is on its way.
//
// A web view program that ends on its own (killed, crashed) is collected
// and logged as soon as it ends, and started again at the view's next
// navigation, as often as BrowserRestarts allows; until a page shows again
// the window under it can tell the player that the page has gone.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/WebViewProcess.h"
#include "platform/Window.h"
#include "shell/hall/AllowListFile.h"
#include "shell/web/BrowserRestarts.h"

namespace shell {

class CWebLinkHandler;

class CFixHtmlView : public platform::Window {
 public:
  CFixHtmlView();
  ~CFixHtmlView() override;

  // The view as a child window of `parent` over `rect` (the parent's client
  // coordinates), shown when `visible`; false when the window cannot be
  // made. A shown view starts the web view program at once, a hidden one at
  // its first navigation. When the program cannot start, the window stays
  // and shows nothing; the next navigation tries again.
  bool Create(platform::HWND parent, const platform::RECT& rect, bool visible = true);

  // No post data is an ordinary GET; post data with a length of 0 is sent up
  // to its first zero byte. Flags and the target frame are kept for callers
  // and have no effect. False when the browser could not be reached, and for
  // any address but an http or https one (nothing is sent then).
  bool Navigate(const std::string& url, uint32_t flags = 0, const std::string& targetFrame = {},
                const std::string& headers = {}, const char* postData = nullptr, std::size_t postLength = 0);

  // Clicks every link of the page shown whose inner text is `text`; false
  // when no browser runs.
  bool ClickLinksWithText(const std::string& text);

  void SetFilterOn(bool on) { filterOn_ = on; }
  void SetAllowListFile(const std::string& path) { allowListFile_ = path; }
  // The key the allow-list file is read with (the program ini's by default).
  void SetAllowListKey(const AllowListKey& key) { allowListKey_ = key; }

  // Before each navigation: a "file:" address is cancelled, and with the
  // filter on, every address not allowed; subclasses look at the link first
  // and call this one.
  virtual void OnBeforeNavigate2(const std::string& url, bool* cancel);
  // 1 when the address is an http or https one whose host the allow-list
  // admits; everything else is refused ("javascript:" too).
  virtual bool IsUrlAllowed(const std::string& url);
  // Reads the allow-list file afresh into `list`; answers its entries.
  virtual int LoadAllowList(std::vector<std::string>& list);
  // A page has been shown / could not be loaded.
  virtual void OnDocumentComplete(const std::string& /*url*/) {}
  virtual void OnNavigateError(const std::string& /*url*/) {}

  // Whether the allow-list admits the address's host, whatever the filter.
  bool IsOnAllowList(const std::string& url);
  // While OnBeforeNavigate2 runs: whether the player's own input in the page
  // (a click), not its script alone, made the navigation.
  bool NavigationByPlayer() const { return navigationByPlayer_; }
  // Queues a link to open after the browser's event (WM_FRAME_WEB_LINK).
  void PostWebLink(std::unique_ptr<CWebLinkHandler> handler);
  // The web view program's process id, -1 without one (for tests).
  int BrowserProcessId() const;
  // Whether the web view program ended on its own and no page has shown
  // since: the page is gone until the next navigation brings one.
  bool PageGone() const { return pageGone_; }
  // Called when PageGone changes (the window under the view tells the player).
  void SetPageGoneListener(std::function<void()> listener) { pageGoneListener_ = std::move(listener); }

 protected:
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

 private:
  // The top-level window that holds the view, and the view's rectangle in
  // its client area.
  platform::HWND TopLevelPlace(platform::RECT& rect) const;
  bool StartBrowser();
  // A running browser for a navigation: the one there, else one started
  // (again, after an end, as BrowserRestarts allows); false without one.
  bool EnsureBrowser();
  // Collects a browser whose program ended and logs how it ended.
  void CollectEndedBrowser();
  void SetPageGone(bool gone);
  // Shows the browser once its first page is there.
  void ShowFirstPage();
  void PlaceBrowser();
  void OpenWebLink(platform::WPARAM handler);

  bool filterOn_ = false;
  bool navigationByPlayer_ = false;
  std::string allowListFile_;
  AllowListKey allowListKey_;
  std::unique_ptr<platform::WebViewProcess> browser_;
  bool pageShown_ = false;
  bool pageGone_ = false;
  std::function<void()> pageGoneListener_;
  BrowserRestarts restarts_;
  std::deque<std::unique_ptr<CWebLinkHandler>> webLinks_;
};

}  // namespace shell
