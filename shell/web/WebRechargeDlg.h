#pragma once
// The recharge dialog: a frameless window of 462 × 416 with its skin frame,
// the title "充值", a close button and a browser showing the recharge page
// with a signed query. The application keeps one for its life and makes a
// window for it at each opening; the close button hides and destroys the
// window only.
//
// The base address comes from the game server, yet the query carries the
// hall's sign: it opens only an http or https base whose host is on the
// views' allow-list, and only with the signing key set; an address longer
// than the browser's buffer is refused rather than cut.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/frame/DialogBitmap.h"
#include "shell/frame/MemoryTemplateDlg.h"
#include "shell/web/PageLoadingNotice.h"
#include "shell/web/RechargeHtmlCtrl.h"
#include "shell/frame/SkinBitmapButton.h"

class TextRenderer;

namespace shell {

class CGameApp;

class CWebRechargeDlg : public CMemoryTemplateDlg {
 public:
  static constexpr int WIDTH = 462;
  static constexpr int HEIGHT = 416;
  static constexpr int CLOSE_BUTTON_ID = 100001;  // reported as 34465, its low 16 bits
  static constexpr int BROWSER_ID = 100000;
  static constexpr platform::RECT BROWSER_RECT{4, 22, 458, 412};
  static constexpr int CAPTION_HEIGHT = 18;
  static constexpr const char* SKIN_FOLDER = "skins/reswebcharge/";

  explicit CWebRechargeDlg(CGameApp& app);
  ~CWebRechargeDlg() override;

  // True when the window was made; false for an empty or refused address.
  bool Open(const std::string& baseUrl, int amount);
  // The signed address of the latest opening (for the logs of tests).
  const std::string& Address() const { return m_address; }
  // The browser's web view program, -1 without one.
  int BrowserProcessId() const { return m_browser.BrowserProcessId(); }

 protected:
  bool OnInitDialog() override;
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

 private:
  std::optional<std::string> SignedAddress(const std::string& baseUrl, int amount);
  void Place();
  void Paint();
  platform::LRESULT HitTest(platform::LPARAM lParam);

  CGameApp& m_app;
  CRechargeHtmlCtrl m_browser;
  CSkinBitmapButton m_closeButton;
  std::optional<DialogBitmap> m_frame;
  std::unique_ptr<TextRenderer> m_titleText;
  CPageLoadingNotice m_loadingNotice;
  std::vector<uint32_t> m_picture;
  std::string m_address;
};

}  // namespace shell
