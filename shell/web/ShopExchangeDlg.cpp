#include "shell/web/ShopExchangeDlg.h"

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
  for (; *ascii != 0; ++ascii) platform::AppendLe16(block, static_cast<uint8_t>(*ascii));
  platform::AppendLe16(block, 0);
}

}  // namespace

std::vector<uint8_t> CShopExchangeDlg::DialogTemplate() {
  std::vector<uint8_t> block;
  platform::AppendLe32(block, 0x80C800C0);
  platform::AppendLe32(block, 0);
  platform::AppendLe16(block, 1);
  for (uint16_t value : {0, 0, 300, 167}) platform::AppendLe16(block, value);
  platform::AppendLe16(block, 0);  // no menu
  platform::AppendLe16(block, 0);  // the dialog class
  AppendText(block, "Dialog");
  platform::AppendLe16(block, 10);
  AppendText(block, "System");
  block.resize((block.size() + 3) & ~size_t{3}, 0);
  platform::AppendLe32(block, 0x50020000);  // WS_CHILD | WS_VISIBLE | WS_GROUP
  platform::AppendLe32(block, 0);
  for (uint16_t value : {13, 21, 19, 8}) platform::AppendLe16(block, value);
  platform::AppendLe16(block, BROWSER_PLACEHOLDER_ID);
  platform::AppendLe16(block, 0xFFFF);
  platform::AppendLe16(block, 0x0082);  // the static class
  AppendText(block, "Static");
  platform::AppendLe16(block, 0);  // no creation data
  return block;
}

void CShopExchangeDlg::ShowAt(int32_t left, int32_t top, int32_t width, int32_t height) {
  if (GetSafeHwnd() == nullptr && platform::CreateDialogIndirect(DialogTemplate(), this) == nullptr) {
    WriteRunLog("shop dialog: its window could not be made");
    return;
  }
  platform::MoveWindow(GetSafeHwnd(), left, top, width, height, platform::TRUE);
  platform::ShowWindow(GetSafeHwnd(), platform::SW_SHOW);
}

void CShopExchangeDlg::OnInitDialog() {
  const platform::HWND placeholder = platform::GetDlgItem(GetSafeHwnd(), BROWSER_PLACEHOLDER_ID);
  platform::MoveWindow(placeholder, 0, 0, BROWSER_WIDTH, BROWSER_HEIGHT, platform::FALSE);
  m_browser.CreateFromStatic(placeholder);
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

void CShopExchangeDlg::Paint() {
  const platform::HWND hwnd = GetSafeHwnd();
  platform::RECT client;
  platform::GetClientRect(hwnd, &client);
  m_picture.assign(size_t(client.right) * client.bottom, BACKGROUND);
  platform::PresentSurface(hwnd, platform::SurfaceView{m_picture.data(), client.right, client.bottom, client.right},
                           {&client, 1});
  platform::ValidateRect(hwnd, nullptr);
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
    case platform::WM_CLOSE:
      DestroyWindow();
      return 0;
    default:
      return platform::Window::WindowProc(message, wParam, lParam);
  }
}

}  // namespace shell
