/*
 * Shows a payment page in a skinned popup window. Open() first has SignedAddress() check the base
 * address and build the signed one, and only then creates the window; OnInitDialog() fills it with
 * the close button and the browser and navigates to the stored address. Paint() composes
 * everything outside the browser in one memory picture. The object outlives its windows, so the
 * title renderer and the stored address stay between openings.
 */
#include "shell/web/WebRechargeDlg.h"

#include <ctime>

#include "engine/core/EngineFiles.h"
#include "engine/core/EngineLog.h"
#include "engine/media/TextRenderer.h"
#include "platform/DisplayBackend.h"
#include "platform/WinMessages.h"
#include "shell/app/ClientUtils.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrame.h"
#include "shell/app/ProgramPaths.h"
#include "shell/web/RechargeAddress.h"
#include "shell/web/WebAddress.h"

namespace shell {
namespace {

constexpr const char* TITLE = "充值";
constexpr int TITLE_X = 10, TITLE_Y = 6;
constexpr int TITLE_SIZE = 13;
constexpr const char* TITLE_FACE = "宋体";
// Spans x 428 to 462, the window's right edge, and y -1 to 22, where the browser's area begins.
constexpr platform::RECT CLOSE_BUTTON_RECT{428, -1, 428 + 34, -1 + 23};

std::string SkinFile(const char* name) { return GetProgramDir() + CWebRechargeDlg::SKIN_FOLDER + name; }

}  // namespace

CWebRechargeDlg::CWebRechargeDlg(CGameApp& app) : m_app(app) {
  m_style = 0x80000000;  // WS_POPUP alone: no caption, no frame, no template font
  // Not the final size: Place() later gives the window WIDTH by HEIGHT.
  m_cx = 187;
  m_cy = 97;
}

CWebRechargeDlg::~CWebRechargeDlg() = default;

bool CWebRechargeDlg::Open(const std::string& baseUrl, int amount) {
  // While a window is open a second call is refused before anything changes, so the page on show
  // keeps its address.
  if (baseUrl.empty() || GetSafeHwnd() != nullptr) return false;
  const std::optional<std::string> address = SignedAddress(baseUrl, amount);
  if (!address) return false;
  // Must be stored before the window is created, because OnInitDialog() navigates to it.
  m_address = *address;
  return CreateFromTemplate();
}

std::optional<std::string> CWebRechargeDlg::SignedAddress(const std::string& baseUrl, int amount) {
  // The list file has to be named before IsOnAllowList() is asked below; the browser control has
  // no window yet at this point.
  m_browser.SetAllowListFile(GetAdvertDomainFile());
  const std::string host = HostOfWebAddress(baseUrl);
  if (host.empty() || !m_browser.IsOnAllowList(baseUrl)) {
    WriteDailyLog("recharge page not opened: host \"%s\" is not on the allow-list", host.c_str());
    return std::nullopt;
  }
  const std::string key = GetRechargeKey();
  if (key.empty()) {
    WriteDailyLog("recharge page not opened: [WEB] RechargeKey is not set");
    return std::nullopt;
  }
  // The hall's sign is requested only here, after the host and the key have passed, so a refused
  // address never causes a request.
  const RechargeQuery query{baseUrl, m_app.Room().hallId, m_app.GetMyUserId(), int64_t(std::time(nullptr)),
                            m_app.RequestHallSign(), amount};
  std::optional<std::string> address = BuildRechargeAddress(query, key);
  if (!address) WriteDailyLog("recharge page not opened: its address would be too long");
  return address;
}

bool CWebRechargeDlg::OnInitDialog() {
  CMemoryTemplateDlg::OnInitDialog();
  const platform::HWND hwnd = GetSafeHwnd();
  // The button takes its picture's size only if both steps succeed; a failure does not stop the
  // dialog from opening.
  if (m_closeButton.Create(hwnd, CLOSE_BUTTON_ID, CLOSE_BUTTON_RECT) &&
      m_closeButton.LoadFromFile(SkinFile("btnChargeClose.bmp")))
    m_closeButton.SizeToContent();
  m_browser.Create(hwnd, BROWSER_RECT);
  platform::SetWindowLongPtr(m_browser.GetSafeHwnd(), platform::GWLP_ID, BROWSER_ID);
  // Repaints the dialog so that the loading notice is drawn for the new state. The window handle
  // is captured by value, not the dialog.
  m_browser.SetPageGoneListener([hwnd] { platform::InvalidateRect(hwnd, nullptr, platform::FALSE); });
  m_frame = LoadDialogBitmap(SkinFile("charge_frame.bmp"));
  Place();
  m_browser.Navigate(m_address);
  return true;
}

void CWebRechargeDlg::Place() {
  // Centred on the table view's area as its size gives it: the area's own
  // offset is not added. Without a table, on the work area.
  platform::RECT area = platform::GetWorkArea();
  if (CGameFrame::Current() != nullptr) {
    const EngineRect table = CGameFrame::GetMainGameRect();
    area = {table.left, table.top, table.right, table.bottom};
  }
  // On an area of 1024 by 768 the corner is at 512 - 227 = 285 and 384 - 200 = 184.
  platform::MoveWindow(GetSafeHwnd(), (area.right - area.left) / 2 - 227, (area.bottom - area.top) / 2 - 200, WIDTH,
                       HEIGHT, platform::TRUE);
}

void CWebRechargeDlg::Paint() {
  const platform::HWND hwnd = GetSafeHwnd();
  platform::RECT client;
  platform::GetClientRect(hwnd, &client);
  // Opaque white first, so a missing frame picture leaves a plain background instead of the
  // previous paint's pixels.
  m_picture.assign(size_t(client.right) * client.bottom, 0xFFFFFFFFu);
  platform::PaintTarget picture{m_picture.data(), client.right, client.bottom, client.right};
  if (m_frame) StretchDialogBitmap(picture, *m_frame, client);
  // Made at the first paint and kept. The pointer is set even when Init() fails, so the failure is
  // logged once and not at each paint.
  if (m_titleText == nullptr) {
    m_titleText = std::make_unique<TextRenderer>();
    if (!m_titleText->Init()) WriteRunLog("recharge dialog: no font for its title");
  }
  TextStyle style{};
  SetStyleFace(style, TITLE_FACE);
  style.size = style.fullAdvance = TITLE_SIZE;
  style.weight = 400;
  style.colour = 0;
  style.opacity = 255;
  m_titleText->ApplyStyle(style);
  m_titleText->DrawRichText(picture.pixels, picture.width, picture.height, TITLE_X, TITLE_Y, TITLE);
  // Under the browser: seen until its page is there.
  m_loadingNotice.Draw(picture, BROWSER_RECT, m_browser.PageGone());
  // Controls go into the same picture, after the frame and title they may cover, and the result
  // reaches the screen in one step.
  platform::DrawOwnerDrawnControls(hwnd, picture);
  platform::PresentSurface(hwnd, platform::SurfaceView{picture.pixels, picture.width, picture.height, picture.pitch},
                           {&client, 1});
  // WM_PAINT is answered without BeginPaint, so the area must be validated by hand; otherwise
  // Windows would keep sending the message.
  platform::ValidateRect(hwnd, nullptr);
}

platform::LRESULT CWebRechargeDlg::HitTest(platform::LPARAM lParam) {
  platform::POINT point{platform::GET_X_LPARAM(lParam), platform::GET_Y_LPARAM(lParam)};
  platform::ScreenToClient(GetSafeHwnd(), &point);
  // Calling the top 18 rows a caption lets Windows drag the frameless window by them: y 17 drags,
  // y 18 does not.
  return point.y >= 0 && point.y < CAPTION_HEIGHT ? platform::HTCAPTION : Default();
}

platform::LRESULT CWebRechargeDlg::WindowProc(platform::UINT message, platform::WPARAM wParam,
                                              platform::LPARAM lParam) {
  switch (message) {
    case platform::WM_PAINT:
      Paint();
      return 0;
    case platform::WM_NCHITTEST:
      return HitTest(lParam);
    case platform::WM_MOUSEMOVE:
    case platform::WM_LBUTTONDOWN:
      return 0;
    case platform::WM_COMMAND:
      // WM_COMMAND has only 16 bits for the control's number, so a comparison with the full
      // CLOSE_BUTTON_ID would never match.
      if (platform::LOWORD(wParam) == (CLOSE_BUTTON_ID & 0xFFFF)) {
        platform::ShowWindow(GetSafeHwnd(), platform::SW_HIDE);
        DestroyWindow();
        return 0;
      }
      break;
    default:
      break;
  }
  return CMemoryTemplateDlg::WindowProc(message, wParam, lParam);
}

}  // namespace shell
