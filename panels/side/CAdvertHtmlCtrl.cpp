#include "panels/side/CAdvertHtmlCtrl.h"

#include "shell/web/WebLinkHandler.h"

namespace panels {

void CAdvertHtmlCtrl::ClickLink(const std::string& text) { ClickLinksWithText(text); }

void CAdvertHtmlCtrl::OnBeforeNavigate2(const std::string& url, bool* cancel) {
  // The handler queues its own copy of a link to open later, so this one
  // is done with when the event returns.
  shell::CWebLinkHandler handler(this, url);
  if (handler.Handle()) {
    *cancel = true;
    return;
  }
  CHtmlCtrl::OnBeforeNavigate2(url, cancel);
}

}  // namespace panels
