#pragma once
// A modeless dialog without a dialog resource: it writes its own dialog
// template (header, no menu, the dialog class, the title in UTF-16, the font
// 11 "ARIAL") and makes its window from it. Subclasses set the template's
// values in their constructors and do their work in OnInitDialog.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace shell {

class CMemoryTemplateDlg : public platform::Window {
 public:
  CMemoryTemplateDlg() = default;

  // The template block, byte for byte as the window is made from it.
  std::vector<uint8_t> BuildTemplate() const;
  // Makes the window from the template (no parent) and shows it; false when
  // no window was made.
  bool CreateFromTemplate();

 protected:
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;
  // Centres the window on the work area.
  virtual bool OnInitDialog();

  std::string m_title = "无资源模板的对话框";
  // WS_POPUP, WS_VISIBLE, WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX,
  // WS_MAXIMIZEBOX, DS_MODALFRAME, DS_SETFONT.
  uint32_t m_style = 0x90CB00C0;
  uint32_t m_exStyle = 0;
  uint16_t m_itemCount = 0;
  int16_t m_x = 0;
  int16_t m_y = 0;
  int16_t m_cx = 200;
  int16_t m_cy = 50;
};

}  // namespace shell
