/*
 * Shows the shop's exchange page in a dialog built from a template in memory. ShowAt creates the
 * window when there is none; its WM_INITDIALOG decides who draws the caption, puts the browser in
 * the placeholder's position and starts loading the signed address. That caption choice is shared
 * state: sizing, painting, hit testing and the close box all follow it. Painting fills the client
 * area behind the browser, and closing destroys the window but not this object, so it can be shown
 * again.
 */
#include "shell/web/ShopExchangeDlg.h"

#include <algorithm>

#include "engine/core/EngineLog.h"
#include "platform/DialogControls.h"
#include "platform/DialogTemplate.h"
#include "platform/DisplayBackend.h"
#include "platform/LittleEndian.h"
#include "platform/WinMessages.h"
#include "shell/app/GameApp.h"
#include "shell/app/ProgramPaths.h"
#include "shell/web/RechargeAddress.h"

namespace shell {
namespace {

constexpr uint32_t BACKGROUND = 0xFFF0F0F0;

void AppendText(std::vector<uint8_t>& block, const char* ascii) {
  // Template texts are 16-bit units with a zero at the end. The cast keeps a char above 127 from
  // being sign-extended.
  for (; *ascii != 0; ++ascii) platform::AppendLe16(block, static_cast<uint8_t>(*ascii));
  platform::AppendLe16(block, 0);
}

}  // namespace

std::vector<uint8_t> CShopExchangeDlg::DialogTemplate() {
  std::vector<uint8_t> block;
  platform::AppendLe32(block, 0x80C800C0);
  platform::AppendLe32(block, 0);
  // The number of controls, which must match the items appended below.
  platform::AppendLe16(block, 1);
  for (uint16_t value : {0, 0, 300, 167}) platform::AppendLe16(block, value);
  platform::AppendLe16(block, 0);  // no menu
  platform::AppendLe16(block, 0);  // the dialog class
  AppendText(block, "Dialog");
  // The font size and face are present because the style has its font flag set; without that flag
  // they would be read as part of the first control.
  platform::AppendLe16(block, 10);
  AppendText(block, "System");
  // A control must start on a multiple of four bytes. The header is 52 bytes with these texts, so
  // nothing is added now; a title one character longer would make it 54, padded to 56.
  block.resize((block.size() + 3) & ~size_t{3}, 0);
  platform::AppendLe32(block, 0x50020000);  // WS_CHILD | WS_VISIBLE | WS_GROUP
  platform::AppendLe32(block, 0);
  for (uint16_t value : {13, 21, 19, 8}) platform::AppendLe16(block, value);
  platform::AppendLe16(block, BROWSER_PLACEHOLDER_ID);
  // This value says that a class number follows instead of a class name.
  platform::AppendLe16(block, 0xFFFF);
  platform::AppendLe16(block, 0x0082);  // the static class
  AppendText(block, "Static");
  platform::AppendLe16(block, 0);  // no creation data
  return block;
}

void CShopExchangeDlg::ShowAt(int32_t left, int32_t top, int32_t width, int32_t height) {
  // Creation comes first because it runs OnInitDialog, which sets the caption choice used for the
  // size below.
  if (GetSafeHwnd() == nullptr && platform::CreateDialogIndirect(DialogTemplate(), this) == nullptr) {
    WriteRunLog("shop dialog: its window could not be made");
    return;
  }
  // The browser keeps its size whatever the dialog's: with its own caption strip, which puts the
  // browser below it, the dialog grows by the strip and to the browser's width, so that all of
  // the browser shows.
  if (m_ownCaption) {
    // For example, 500 × 380 with the own caption becomes 565 × 400.
    width = std::max<int32_t>(width, BROWSER_WIDTH);
    height += OWN_CAPTION_HEIGHT;
  }
  platform::MoveWindow(GetSafeHwnd(), left, top, width, height, platform::TRUE);
  platform::ShowWindow(GetSafeHwnd(), platform::SW_SHOW);
}

void CShopExchangeDlg::OnInitDialog() {
  // Must come before BrowserRect, which starts the browser at 20 instead of 0 when the dialog
  // draws its caption.
  m_ownCaption = !platform::WindowManagerFramesWindows(GetSafeHwnd());
  const platform::HWND placeholder = platform::GetDlgItem(GetSafeHwnd(), BROWSER_PLACEHOLDER_ID);
  const platform::RECT place = BrowserRect();
  // The browser takes over the placeholder's rectangle, so the placeholder gets the final size
  // first; the small template size is not used. No repaint is needed for a window about to be
  // destroyed.
  platform::MoveWindow(placeholder, place.left, place.top, BROWSER_WIDTH, BROWSER_HEIGHT, platform::FALSE);
  m_browser.CreateFromStatic(placeholder);
  // Repainting lets Paint ask PageGone again and change the line. The listener holds the window
  // handle, not this object.
  m_browser.SetPageGoneListener([hwnd = GetSafeHwnd()] { platform::InvalidateRect(hwnd, nullptr, platform::FALSE); });
  const std::string host = GetShopHost();
  if (host.empty()) {
    WriteRunLog("shop dialog: no shop page: no shop host is set");
    return;
  }
  m_address = m_app.BuildSignedUrl("http://" + host + SHOP_EXCHANGE_PATH, true);
  // The browser takes the address from a buffer of 1024 bytes: a longer one
  // (a long sign from the hall) is refused rather than cut.
  if (m_address.size() > RECHARGE_ADDRESS_MAX_CHARS) {
    WriteRunLog("shop dialog: no shop page: its address would be too long");
    m_address.clear();
    return;
  }
  m_browser.Navigate(m_address);
}

platform::RECT CShopExchangeDlg::BrowserRect() const {
  const int top = m_ownCaption ? OWN_CAPTION_HEIGHT : 0;
  return {0, top, BROWSER_WIDTH, top + BROWSER_HEIGHT};
}

platform::RECT CShopExchangeDlg::CloseBoxRect() const {
  platform::RECT client;
  platform::GetClientRect(GetSafeHwnd(), &client);
  // In a client area 565 wide the box runs from 546 to 562 across and from 3 to 17 down, right and
  // bottom excluded.
  const int right = client.right - CLOSE_BOX_MARGIN;
  const int top = (OWN_CAPTION_HEIGHT - CLOSE_BOX_HEIGHT) / 2;
  return {right - CLOSE_BOX_WIDTH, top, right, top + CLOSE_BOX_HEIGHT};
}

void CShopExchangeDlg::Paint() {
  const platform::HWND hwnd = GetSafeHwnd();
  platform::RECT client;
  platform::GetClientRect(hwnd, &client);
  // Sized and cleared anew at each paint, so the picture follows the client area and no old text
  // remains.
  m_picture.assign(size_t(client.right) * client.bottom, BACKGROUND);
  const platform::PaintTarget picture{m_picture.data(), client.right, client.bottom, client.right};
  if (m_ownCaption) PaintOwnCaption(picture);
  // Under the browser: seen until its page is there.
  const platform::RECT browser = BrowserRect();
  // Cut to the client area, so the line is centred in the part of the browser's place that can be
  // seen.
  m_loadingNotice.Draw(picture, {browser.left, browser.top, std::min<int>(browser.right, client.right),
                                 std::min<int>(browser.bottom, client.bottom)},
                       m_browser.PageGone());
  platform::PresentSurface(hwnd, platform::SurfaceView{m_picture.data(), client.right, client.bottom, client.right},
                           {&client, 1});
  // Marks the window as painted; otherwise WM_PAINT would keep coming.
  platform::ValidateRect(hwnd, nullptr);
}

void CShopExchangeDlg::PaintOwnCaption(const platform::PaintTarget& picture) {
  // Right and bottom are excluded, and what lies outside the picture is cut off, so a narrow
  // window cannot cause writes beyond the pixels.
  const auto fill = [&](const platform::RECT& r, uint32_t colour) {
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, picture.height); ++y)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, picture.width); ++x)
        picture.pixels[size_t(y) * picture.pitch + x] = colour;
  };
  fill({0, 0, picture.width, OWN_CAPTION_HEIGHT}, OWN_CAPTION_COLOUR);
  const platform::RECT box = CloseBoxRect();
  fill(box, CLOSE_BOX_COLOUR);
  // The cross: two diagonals two pixels thick over the box's middle square.
  const int side = CLOSE_BOX_HEIGHT - 6;
  const int left = box.left + (CLOSE_BOX_WIDTH - side) / 2, top = box.top + 3;
  for (int i = 0; i < side; ++i) {
    // With a side of 8, row 0 fills columns 0 and 1 here and 7 and 8 in the next line; by row 7
    // the two strokes have changed sides.
    fill({left + i, top + i, left + i + 2, top + i + 1}, 0xFF000000);
    fill({left + side - 2 - i + 1, top + i, left + side - i + 1, top + i + 1}, 0xFF000000);
  }
}

bool CShopExchangeDlg::OnCloseBox(const platform::POINT& point) const {
  const platform::RECT box = CloseBoxRect();
  // False without the own caption, when the same points belong to the browser's area.
  return m_ownCaption && point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom;
}

platform::LRESULT CShopExchangeDlg::HitTest(platform::LPARAM lParam) {
  platform::POINT point{platform::GET_X_LPARAM(lParam), platform::GET_Y_LPARAM(lParam)};
  // Hit tests come in screen coordinates, while the strip and box are in client ones. The base
  // class below still gets the unchanged lParam.
  platform::ScreenToClient(GetSafeHwnd(), &point);
  // Reporting the strip as a caption lets the window be dragged by it. The close box is left out
  // so that its clicks arrive as ordinary client mouse messages.
  if (m_ownCaption && point.y >= 0 && point.y < OWN_CAPTION_HEIGHT && !OnCloseBox(point)) return platform::HTCAPTION;
  return platform::Window::WindowProc(platform::WM_NCHITTEST, 0, lParam);
}

platform::LRESULT CShopExchangeDlg::WindowProc(platform::UINT message, platform::WPARAM wParam,
                                               platform::LPARAM lParam) {
  switch (message) {
    case platform::WM_INITDIALOG:
      OnInitDialog();
      return platform::TRUE;
    case platform::WM_PAINT:
      Paint();
      return 0;
    case platform::WM_NCHITTEST:
      return HitTest(lParam);
    case platform::WM_LBUTTONUP:
      // Button messages carry client coordinates, so no conversion is needed. The close is posted,
      // so the window is destroyed only after this message has been handled.
      if (OnCloseBox({platform::GET_X_LPARAM(lParam), platform::GET_Y_LPARAM(lParam)}))
        PostMessage(platform::WM_CLOSE, 0, 0);
      return 0;
    case platform::WM_CLOSE:
      DestroyWindow();
      return 0;
    default:
      return platform::Window::WindowProc(message, wParam, lParam);
  }
}

}  // namespace shell
