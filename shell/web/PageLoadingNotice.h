#pragma once
// What a page dialog shows where its browser goes while the browser starts
// and loads (it stays hidden until then, see CFixHtmlView): a line saying
// that the page is on its way, centred on the browser's place; or, once the
// browser's program has ended, that the page has gone.

#include <cstdint>
#include <memory>

#include "platform/DialogControls.h"

class TextRenderer;

namespace shell {

class CPageLoadingNotice {
 public:
  static constexpr const char* TEXT = "页面正在打开，请稍候……";
  static constexpr const char* GONE_TEXT = "页面已关闭，请重新打开。";
  static constexpr uint32_t TEXT_COLOUR = 0x00404040;

  CPageLoadingNotice();
  ~CPageLoadingNotice();

  // Draws the line centred on `place`, a rectangle of the picture: the
  // page-gone one when `pageGone`.
  void Draw(const platform::PaintTarget& picture, const platform::RECT& place, bool pageGone);

 private:
  std::unique_ptr<TextRenderer> m_text;
  bool m_ready = false;
};

}  // namespace shell
