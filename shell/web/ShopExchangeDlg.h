#pragma once
// The exchange shop's dialog: the shop's red-packet exchange page, signed
// by the hall, in a browser that fills the dialog from its top-left corner
// (565 × 380). Closing it destroys its window; the next showing makes a new
// one, which signs the address and loads the page anew.
//
// Its caption and close box are the window manager's; without one the
// dialog draws a caption strip of its own with a close box and the browser
// starts below it. Until the page is there, the browser's place says that
// it is loading.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "platform/DialogControls.h"
#include "shell/web/HtmlCtrl.h"
#include "shell/web/PageLoadingNotice.h"
#include "shell/web/PageOpener.h"

namespace shell {

class CGameApp;

class CShopExchangeDlg : public platform::Window, public ShopDialog {
 public:
  static constexpr int BROWSER_PLACEHOLDER_ID = 1072;
  static constexpr int BROWSER_WIDTH = 565;
  static constexpr int BROWSER_HEIGHT = 380;
  // The caption the dialog draws itself without a window manager, and its
  // close box at the right end.
  static constexpr int OWN_CAPTION_HEIGHT = 20;
  static constexpr int CLOSE_BOX_WIDTH = 16;
  static constexpr int CLOSE_BOX_HEIGHT = 14;
  static constexpr int CLOSE_BOX_MARGIN = 3;
  static constexpr uint32_t OWN_CAPTION_COLOUR = 0xFF0A246A;
  static constexpr uint32_t CLOSE_BOX_COLOUR = 0xFFD4D0C8;

  explicit CShopExchangeDlg(CGameApp& app) : m_app(app) {}

  // Dialog 296: popup, caption, system menu, modal frame, font 10 "System";
  // 300 × 167 units, "Dialog"; the static 1072 "Static" at (13, 21), 19 × 8.
  static std::vector<uint8_t> DialogTemplate();

  void ShowAt(int32_t left, int32_t top, int32_t width, int32_t height) override;
  // The signed address of the latest window (for the logs of tests).
  const std::string& Address() const { return m_address; }
  int BrowserProcessId() const { return m_browser.BrowserProcessId(); }
  // Whether the dialog draws its own caption (no window manager frames it).
  bool HasOwnCaption() const { return m_ownCaption; }

 protected:
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

 private:
  void OnInitDialog();
  void Paint();
  void PaintOwnCaption(const platform::PaintTarget& picture);
  // The close box of the own caption, in client coordinates.
  platform::RECT CloseBoxRect() const;
  // Whether a point of the client area lies on the own caption's close box.
  bool OnCloseBox(const platform::POINT& point) const;
  platform::LRESULT HitTest(platform::LPARAM lParam);
  // The place of the browser in the client area.
  platform::RECT BrowserRect() const;

  CGameApp& m_app;
  CHtmlCtrl m_browser;
  CPageLoadingNotice m_loadingNotice;
  bool m_ownCaption = false;
  std::vector<uint32_t> m_picture;
  std::string m_address;
};

}  // namespace shell
