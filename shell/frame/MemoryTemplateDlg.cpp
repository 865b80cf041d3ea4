/*
 * Builds a dialog template in memory and creates the window from it. CreateFromTemplate calls
 * BuildTemplate with the current member values, so a subclass must set them beforehand; later
 * changes do not reach the window. WindowProc then routes the initialisation message to
 * OnInitDialog, which centres the window.
 */
#include "shell/frame/MemoryTemplateDlg.h"

#include "platform/DialogTemplate.h"
#include "platform/DisplayBackend.h"
#include "platform/LittleEndian.h"
#include "platform/TextEncoding.h"
#include "platform/WinMessages.h"

namespace shell {
namespace {

constexpr uint16_t FONT_POINT_SIZE = 11;
constexpr const char* FONT_FACE = "ARIAL";

// UTF-16 bytes and the terminating zero.
void AppendUtf16(std::vector<uint8_t>& block, const std::string& utf16) {
  // The string already holds UTF-16 bytes, two per unit, so the terminator is 16 bits wide:
  // "ARIAL" takes 10 + 2 bytes.
  block.insert(block.end(), utf16.begin(), utf16.end());
  platform::AppendLe16(block, 0);
}

}  // namespace

std::vector<uint8_t> CMemoryTemplateDlg::BuildTemplate() const {
  std::vector<uint8_t> block;
  // The order and widths are fixed by the Win32 DLGTEMPLATE layout; the fields up to the size take
  // 18 bytes, and the title starts at byte 22.
  platform::AppendLe32(block, m_style);
  platform::AppendLe32(block, m_exStyle);
  platform::AppendLe16(block, m_itemCount);
  for (int16_t value : {m_x, m_y, m_cx, m_cy}) platform::AppendLe16(block, static_cast<uint16_t>(value));
  platform::AppendLe16(block, 0);  // no menu
  platform::AppendLe16(block, 0);  // the dialog class
  // A title GBK cannot read becomes an empty one rather than a cut one.
  AppendUtf16(block, platform::GbkToUtf16(m_title).value_or(std::string()));
  // Size and face belong here only while m_style contains DS_SETFONT (0x40). No control entries
  // follow, matching the default item count of 0.
  platform::AppendLe16(block, FONT_POINT_SIZE);
  AppendUtf16(block, *platform::GbkToUtf16(FONT_FACE));
  return block;
}

bool CMemoryTemplateDlg::CreateFromTemplate() {
  // One object makes one window at a time; a second call fails and leaves the first untouched.
  if (GetSafeHwnd() != nullptr) return false;
  const std::vector<uint8_t> block = BuildTemplate();
  if (platform::CreateDialogIndirect(block, this) == nullptr) return false;
  platform::ShowWindow(GetSafeHwnd(), platform::SW_SHOW);
  return true;
}

bool CMemoryTemplateDlg::OnInitDialog() {
  platform::RECT rect;
  platform::GetWindowRect(GetSafeHwnd(), &rect);
  const platform::RECT area = platform::GetWorkArea();
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // Adding the area's origin keeps the centring right when the work area does not start at 0. A
  // width of 400 in an area from 0 to 1920 gives left 760.
  platform::MoveWindow(GetSafeHwnd(), area.left + (area.right - area.left - width) / 2,
                       area.top + (area.bottom - area.top - height) / 2, width, height, platform::FALSE);
  return true;
}

platform::LRESULT CMemoryTemplateDlg::WindowProc(platform::UINT message, platform::WPARAM wParam,
                                                 platform::LPARAM lParam) {
  if (message == platform::WM_INITDIALOG) return OnInitDialog() ? platform::TRUE : platform::FALSE;
  return platform::Window::WindowProc(message, wParam, lParam);
}

}  // namespace shell
