#pragma once
// The browser of the recharge dialog: the client's own in-page links go to
// the link handler; a page that fails to load is logged and left to the
// browser's own error page.

#include <string>

#include "shell/web/HtmlCtrl.h"

namespace shell {

class CRechargeHtmlCtrl : public CHtmlCtrl {
 public:
  void OnBeforeNavigate2(const std::string& url, bool* cancel) override;
  void OnNavigateError(const std::string& url) override;
};

}  // namespace shell
