/*
 * Draws one line of text, centred, into the caller's pixels. The text renderer is made at the
 * first Draw and kept, while the style and position are set anew each time.
 */
#include "shell/web/PageLoadingNotice.h"

#include <cstring>

#include "engine/core/EngineLog.h"
#include "engine/media/TextRenderer.h"

namespace shell {
namespace {

constexpr int TEXT_SIZE = 12;
constexpr const char* TEXT_FACE = "宋体";

}  // namespace

// Defined here, where TextRenderer is a complete type, as the unique_ptr needs.
CPageLoadingNotice::CPageLoadingNotice() = default;
CPageLoadingNotice::~CPageLoadingNotice() = default;

void CPageLoadingNotice::Draw(const platform::PaintTarget& picture, const platform::RECT& place, bool pageGone) {
  // Tried once only: after a failed Init the object stays, and later draws return without another
  // log line.
  if (m_text == nullptr) {
    m_text = std::make_unique<TextRenderer>();
    m_ready = m_text->Init();
    if (!m_ready) WriteRunLog("page dialog: no font for its loading line");
  }
  if (!m_ready) return;
  TextStyle style{};
  SetStyleFace(style, TEXT_FACE);
  style.size = style.fullAdvance = TEXT_SIZE;
  style.weight = 400;
  style.colour = TEXT_COLOUR;
  style.opacity = 255;
  m_text->ApplyStyle(style);
  // Each GBK character of the line is two bytes wide in half advances.
  const char* text = pageGone ? GONE_TEXT : TEXT;
  const int width = static_cast<int>(std::strlen(text)) * m_text->GetHalfAdvance();
  // A line wider than the place starts left of it: 100 wide with 140 of text gives -20.
  const int x = place.left + (place.right - place.left - width) / 2;
  const int y = place.top + (place.bottom - place.top - TEXT_SIZE) / 2;
  m_text->DrawRichText(picture.pixels, picture.width, picture.height, x, y, text);
}

}  // namespace shell
