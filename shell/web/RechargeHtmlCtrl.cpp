#include "shell/web/RechargeHtmlCtrl.h"

#include "engine/core/EngineLog.h"
#include "shell/web/WebAddress.h"
#include "shell/web/WebLinkHandler.h"

namespace shell {

void CRechargeHtmlCtrl::OnBeforeNavigate2(const std::string& url, bool* cancel) {
  CWebLinkHandler handler(this, url);
  if (handler.Handle()) {
    *cancel = true;
    return;
  }
  CHtmlCtrl::OnBeforeNavigate2(url, cancel);
}

void CRechargeHtmlCtrl::OnNavigateError(const std::string& url) {
  // The address carries the signature: only its host is logged.
  WriteRunLog("recharge page: could not load a page of %s", HostOfWebAddress(url).c_str());
}

}  // namespace shell
