// The sprite's text operations: its own text style lent to the shared
// renderer for each call, centring, line breaking with dots, caption fitting
// and measuring.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/scene/CEngineSprite.h"
#include "engine/media/FitTextLayout.h"

namespace {

// A '<' with no '>' in the 255 bytes after it is laid out as an ordinary character.
constexpr int32_t kTagSearchBytes = 255;

// The cast matters where char is signed: a byte such as 0xB0 would otherwise compare as negative
// and pass for a single-byte character.
bool StartsDoubleByte(char byte) { return static_cast<uint8_t>(byte) > 0x80; }

// Lends the sprite's style to the renderer and puts the renderer's own back.
class BorrowedStyle {
 public:
  BorrowedStyle(TextRenderer& renderer, const TextStyle& style) : renderer_(renderer) {
    // The renderer's own style has to be read before the sprite's replaces it, or the destructor
    // would have nothing to put back.
    renderer_.GetStyle(&kept_);
    renderer_.ApplyStyle(style);
  }
  ~BorrowedStyle() { renderer_.ApplyStyle(kept_); }
  BorrowedStyle(const BorrowedStyle&) = delete;
  BorrowedStyle& operator=(const BorrowedStyle&) = delete;

 private:
  TextRenderer& renderer_;
  TextStyle kept_;
};

}  // namespace

void CEngineSprite::SetTextColour(uint32_t colour, double alpha) {
  textStyle_.colour = colour;
  // The fraction is cut, not rounded, and clamped after the conversion: 0.5 gives 127, 1.5 gives
  // 382 and then 255, and a negative alpha gives 0.
  textStyle_.opacity = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(alpha * 255), 0, 255));
}

void CEngineSprite::SetFont(int32_t size, int32_t weight, const char* face) {
  textStyle_.size = textStyle_.fullAdvance = size;
  textStyle_.weight = weight;
  SetStyleFace(textStyle_, face ? face : "");
}

void CEngineSprite::SetTextSpacing(int32_t charSpacing, int32_t lineSpacing) {
  if (charSpacing >= 0) textStyle_.charSpacing = charSpacing;
  if (lineSpacing >= 0) textStyle_.lineSpacing = lineSpacing;
}

void CEngineSprite::SetTextMargins(int32_t left, int32_t right) {
  textStyle_.leftMargin = left;
  textStyle_.rightMargin = right;
}

void CEngineSprite::SetTextFormat(const TextStyle* style) {
  if (style) textStyle_ = *style;
}

TextStyle* CEngineSprite::GetTextFormat(TextStyle* out) const {
  *out = textStyle_;
  return out;
}

void CEngineSprite::DrawText(int32_t x, int32_t y, const char* text) {
  // OwnPixels does more than test for a canvas: it makes a shared one this sprite's own, so the
  // pixels_ handed to the renderer below are not another sprite's.
  if (!renderer_ || !text || !OwnPixels()) return;
  renderer_->Lock();
  {
    // The inner block ends the loan before Unlock, so the renderer has its own style back while
    // the lock is still held.
    BorrowedStyle borrowed(*renderer_, textStyle_);
    renderer_->DrawRichText(pixels_, GetCanvasWidth(), GetCanvasHeight(), x, y, text);
  }
  renderer_->Unlock();
  GetGraphic()->MarkDirty();
}

// Adds up advances without asking the renderer. With size 13 and spacing 1, a single-byte
// character takes (13 + 1) / 2 + 1 = 8 and a double-byte one 13 + 2 = 15. The text must not be
// null.
int32_t CEngineSprite::TextWidth(const char* text) const {
  const int32_t size = textStyle_.size, spacing = textStyle_.charSpacing;
  int32_t width = 0;
  for (const char* p = text; *p; ++p) {
    if (StartsDoubleByte(*p)) {
      width += size + 2 * spacing;
      // A lead byte at the very end has no partner; stepping over it would carry the loop past the
      // terminator.
      if (p[1] == '\0') break;
      ++p;
    } else {
      width += (size + 1) / 2 + spacing;
    }
  }
  return width;
}

void CEngineSprite::DrawTextCentred(int32_t cx, int32_t cy, const char* text) {
  if (!text) return;
  DrawText(cx - TextWidth(text) / 2, cy - textStyle_.size / 2, text);
}

// Draws one line of DrawWrappedText; the last line that fits the canvas ends
// in dots when text remains after it.
void CEngineSprite::DrawWrappedLine(std::string line, int32_t cy, bool lastVisible, int32_t lastDoubleByte) {
  const auto length = static_cast<int32_t>(line.size());
  if (lastVisible && length >= 3) {
    // The cut must not halve a double-byte character. In a line of 10 bytes whose last one starts
    // at 6, it fills bytes 6 and 7: three dots from 7 would split it, two from 8 leave it whole.
    if (lastDoubleByte == length - 2 || lastDoubleByte == length - 4) {
      line.replace(length - 2, 2, "..");
    } else {
      line.replace(length - 3, 3, "...");
    }
  }
  DrawTextCentred(GetCanvasWidth() / 2, cy, line.c_str());
}

void CEngineSprite::DrawWrappedText(const char* text, int32_t top) {
  if (!text || !renderer_) return;
  const int32_t size = textStyle_.size, spacing = textStyle_.charSpacing;
  const auto length = static_cast<int32_t>(std::strlen(text));
  const int32_t right = GetCanvasWidth() - textStyle_.rightMargin;
  const int32_t height = GetCanvasHeight();
  int32_t cy = top + size / 2;
  int32_t penX = textStyle_.leftMargin;
  std::string line;
  int32_t lastDoubleByte = -1;  // position in the line of its last double-byte character
  int32_t i = 0;
  while (i < length) {
    // A lead byte without a following byte is handled as a single character, so the append below
    // stays within the text.
    const bool doubleByte = StartsDoubleByte(text[i]) && i + 1 < length;
    penX += doubleByte ? size + 2 * spacing : (size + 1) / 2 + spacing;
    if (penX <= right) {
      if (text[i] == '<') {
        const int32_t limit = std::min(length, i + 1 + kTagSearchBytes);
        const char* close = static_cast<const char*>(std::memchr(text + i + 1, '>', limit - i - 1));
        // A tag the renderer accepts joins the line in one piece, so no line break can fall inside
        // it; otherwise the '<' goes on as plain text.
        if (close && renderer_->ParseTag(text + i + 1, static_cast<int>(close - text - i - 1)) == 1) {
          line.append(text + i, close + 1);
          i = static_cast<int32_t>(close - text) + 1;
          continue;
        }
      }
      if (doubleByte) lastDoubleByte = static_cast<int32_t>(line.size());
      line.append(text + i, doubleByte ? 2 : 1);
      i += doubleByte ? 2 : 1;
      continue;
    }
    // The character does not fit: the line is drawn and the character starts the next one.
    if (line.empty()) return;  // it fits on no line either
    // Asks beforehand whether the next line would fail the height test below. With height 40, size
    // 12 and line spacing 2, lines start at 0, 14 and 28; only 28 exceeds 40 - 24 - 2 = 14, so
    // that line gets the dots.
    const bool lastVisible = (cy - size / 2) > height - 2 * size - textStyle_.lineSpacing;
    DrawWrappedLine(line, cy, lastVisible, lastDoubleByte);
    line.clear();
    lastDoubleByte = -1;
    penX = textStyle_.leftMargin;
    cy += textStyle_.lineSpacing + size;
    if (cy - size / 2 > height - size) return;
  }
  // What is left here is the end of the text, so it is drawn without dots.
  if (!line.empty()) DrawTextCentred(GetCanvasWidth() / 2, cy, line.c_str());
}

void CEngineSprite::DrawTextAligned(const char* text, int32_t fixedSize, int32_t marginX, int32_t marginY) {
  if (!text) return;
  std::string caption = text;
  TextStyle style = textStyle_;
  const TextOffset at = FitTextLayout(GetCanvasWidth(), GetCanvasHeight(), caption, style, marginX, marginY,
                                      fixedSize);
  // The fitted style must be stored before DrawText, which lends textStyle_ to the renderer; it
  // also stays the sprite's style afterwards.
  textStyle_ = style;
  DrawText(at.left, at.top, caption.c_str());
}

int32_t CEngineSprite::MeasureTextHeight(const char* text, int32_t width) {
  if (!renderer_ || !text) return 0;
  BorrowedStyle borrowed(*renderer_, textStyle_);
  return renderer_->MeasureText(width, text);
}

void CEngineSprite::FitText(const char* text, int32_t width) {
  // The height is measured first because both the object and its canvas take it; no text is drawn
  // here.
  const int32_t height = MeasureTextHeight(text, width);
  Resize(width, height);
  ResizeCanvas(width, height);
}
