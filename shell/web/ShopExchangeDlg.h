#pragma once
// The exchange shop's dialog: the shop's red-packet exchange page, signed
// by the hall, in a browser that fills the dialog from its top-left corner
// (565 × 380). Closing it destroys its window; the next showing makes a new
// one, which signs the address and loads the page anew.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "shell/web/HtmlCtrl.h"
#include "shell/web/PageOpener.h"

namespace shell {

class CGameApp;

class CShopExchangeDlg : public platform::Window, public ShopDialog {
 public:
  static constexpr int BROWSER_PLACEHOLDER_ID = 1072;
  static constexpr int BROWSER_WIDTH = 565;
  static constexpr int BROWSER_HEIGHT = 380;

  explicit CShopExchangeDlg(CGameApp& app) : m_app(app) {}

  // Dialog 296: popup, caption, system menu, modal frame, font 10 "System";
  // 300 × 167 units, "Dialog"; the static 1072 "Static" at (13, 21), 19 × 8.
  static std::vector<uint8_t> DialogTemplate();

  void ShowAt(int32_t left, int32_t top, int32_t width, int32_t height) override;
  // The signed address of the latest window (for the logs of tests).
  const std::string& Address() const { return m_address; }
  int BrowserProcessId() const { return m_browser.BrowserProcessId(); }

 protected:
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

 private:
  void OnInitDialog();
  void Paint();

  CGameApp& m_app;
  CHtmlCtrl m_browser;
  std::vector<uint32_t> m_picture;
  std::string m_address;
};

}  // namespace shell
