#pragma once
// The advert bar's browser: an HTML control in a child window of the main
// window. The platform's own links in the page ("kvtold:", "kvtnew:",
// "kvtapp:") are caught before the browser follows them and handed to the
// in-page link handler; "kvtold:" and "kvtnew:" links come back to the
// control as WM_FRAME_WEB_LINK and are opened once the browser's event has
// returned. The owner can click the page's links by their text.

#include <string>

#include "shell/web/HtmlCtrl.h"

namespace panels {

class CAdvertHtmlCtrl : public shell::CHtmlCtrl {
 public:
  // Clicks every link and area of the loaded page whose inner text is `text`
  // (GBK), in document order; nothing without a browser or a page.
  virtual void ClickLink(const std::string& text);

  // A link the handler claims is cancelled here; any other address goes to
  // the allow-list check.
  void OnBeforeNavigate2(const std::string& url, bool* cancel) override;
};

}  // namespace panels
