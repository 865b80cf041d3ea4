#pragma once
// What a page dialog shows where its browser goes while the browser starts
// and loads (it stays hidden until then, see CFixHtmlView): a line saying
// that the page is on its way, centred on the browser's place.

#include <cstdint>
#include <memory>

#include "platform/DialogControls.h"

class TextRenderer;

namespace shell {

class CPageLoadingNotice {
 public:
  static constexpr const char* TEXT = "页面正在打开，请稍候……";
  static constexpr uint32_t TEXT_COLOUR = 0x00404040;

  CPageLoadingNotice();
  ~CPageLoadingNotice();

  // Draws the line centred on `place`, a rectangle of the picture.
  void Draw(const platform::PaintTarget& picture, const platform::RECT& place);

 private:
  std::unique_ptr<TextRenderer> m_text;
  bool m_ready = false;
};

}  // namespace shell
