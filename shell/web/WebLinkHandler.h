#pragma once
// The interpreter of the links that pages use to talk to the client:
// "kvtold:" (open the address inside the view that asked), "kvtnew:" (open it
// in the user's browser) and "kvtapp://<action>/" (act in the client or the
// hall). One handler is made for each navigation a control looks at.

#include <cstdint>
#include <string>

namespace shell {

class CFixHtmlView;

// What the links ask of the application; the application registers its own
// with SetWebLinkActions. Without one, links act as offline: nothing goes
// to the hall, no address is signed, and outside links open in the browser.
class WebLinkActions {
 public:
  virtual ~WebLinkActions() = default;
  virtual bool IsOffline() const = 0;
  virtual int GetMyUserId() const = 0;
  // A message to the hall window; false when there is none.
  virtual bool PostToHall(uint32_t message, uintptr_t wParam, uintptr_t lParam) = 0;
  // The address, with the hall's signature query when withSign is set.
  virtual std::string BuildSignedUrl(const std::string& url, bool withSign) = 0;
  // Opens an http(s) address in the user's browser, signed when asked.
  virtual void OpenUrl(const std::string& url, bool withSign) = 0;
};

void SetWebLinkActions(WebLinkActions* actions);
WebLinkActions* GetWebLinkActions();

class CWebLinkHandler {
 public:
  static constexpr uint32_t WM_FRAME_WEB_LINK = 34233;  // 0x85B9, wParam the handler
  static constexpr uint32_t WM_HALL_CHANGE_CLOTHING = 34543;
  static constexpr uint32_t WM_HALL_BECOME_MEMBER = 34544;

  // A link the owner is asked about now: the player's input made it when the
  // owner says so.
  CWebLinkHandler(CFixHtmlView* owner, std::string link);
  CWebLinkHandler(CFixHtmlView* owner, std::string link, bool byPlayer);
  // The browser starts at most once in this time, for all pages together.
  static constexpr uint64_t kBrowserStartGapMs = 1000;
  virtual ~CWebLinkHandler() = default;
  CWebLinkHandler(const CWebLinkHandler&) = delete;
  CWebLinkHandler& operator=(const CWebLinkHandler&) = delete;

  virtual bool IsOldScheme() const;  // "kvtold:"
  virtual bool IsNewScheme() const;  // "kvtnew:"
  virtual bool IsBlank() const;      // "about:blank"
  virtual bool IsHttp() const;       // "http:"
  virtual bool IsAppScheme() const;  // "kvtapp:"
  // Whether the link is the client's: "kvtold:" and "kvtnew:" links go to the
  // owner view, which opens them once the browser's event has returned; the
  // known "kvtapp:" links act at once. The caller keeps this handler.
  virtual bool Handle();
  // Opens a "kvtold:" link in the owner view or a "kvtnew:" link in the
  // user's browser; answers 1. Only addresses whose host is on the owner's
  // allow-list get the hall's signature. The browser starts only for a link
  // the player's input made, to a host on the allow-list, and not within
  // kBrowserStartGapMs of its last start; the run log says which it did.
  virtual int Open();
  // "http" followed by the link from its first ':' on ("http" without one).
  virtual std::string ToHttpUrl() const;

  bool IsChangeClothingLink() const;
  bool IsBecomeMemberLink() const;
  bool IsMemberCloseLink() const;
  const std::string& GetLink() const { return link_; }
  CFixHtmlView* GetOwner() const { return owner_; }

 private:
  bool IsAppLink(const char* action) const;
  void PostToHall(uint32_t message) const;

  bool MayStartBrowser(const std::string& url) const;

  std::string link_;
  CFixHtmlView* owner_;
  bool byPlayer_;
};

}  // namespace shell
