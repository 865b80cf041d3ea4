/*
 * Draws text out of pictures onto a sprite, and shows integers the same way. Create sets the cell
 * size and flags and makes the surface, the glyph setters fill a map keyed by character code, and
 * DrawText measures the text, draws it and places the surface around the block's anchor. When a
 * few single-byte characters differ from the text shown last, just their cells are redrawn, and
 * finished cells are kept as pixels for reuse. Both shortcuts rely on change stamps and on the
 * setters calling ForgetShownText. The number display turns its value into text and hands it to
 * DrawText.
 */
#include "engine/controls/CImageFontText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/scene/CEngineSprite.h"

namespace {

// One character of a multibyte text: its code and byte length.
struct TextChar {
  uint32_t code;
  size_t bytes;
};

// Bytes 0xB0 0xA1 give code 0xB0A1 and a length of 2. A lead byte with nothing after it counts as
// a single byte, so callers always advance and stay inside the text.
TextChar CharAt(const std::string& text, size_t i) {
  const auto lead = static_cast<uint8_t>(text[i]);
  if (lead > 0x80 && i + 1 < text.size()) {
    return {(static_cast<uint32_t>(lead) << 8) + static_cast<uint8_t>(text[i + 1]), 2};
  }
  return {lead, 1};
}

bool IsDoubleByte(const TextChar& c) { return c.bytes == 2; }

}  // namespace

void CImageFontText::Create(int32_t cellWidth, int32_t height, uint32_t flags) {
  cellWidth_ = cellWidth;
  height_ = height;
  flags_ = flags;
  surface_ = CreateSprite(cellWidth, height, SPRITE_DEFAULT_COLOUR_KEY);
  SetBody(surface_, CHILD_LINK_FOLLOW_ALL);
}

void CImageFontText::SetGlyph(const char* character, const ImagePlacement* placement) {
  if (character == nullptr || *character == '\0' || placement == nullptr) return;
  const auto first = static_cast<uint8_t>(character[0]);
  // Must be built the way CharAt builds it, or drawing would not find the glyph.
  const uint32_t code =
      character[1] == '\0' ? first : (static_cast<uint32_t>(first) << 8) + static_cast<uint8_t>(character[1]);
  glyphs_[code] = *placement;
  ForgetShownText();
}

const ImagePlacement* CImageFontText::FindGlyph(uint32_t code) const {
  const auto found = glyphs_.find(code);
  return found != glyphs_.end() ? &found->second : nullptr;
}

// Walks bytes and frames side by side: i moves one or two bytes, k one frame, and whichever runs
// out first ends the loop. Call Create before this, because flags_ decides the glyph widths.
void CImageFontText::LoadGlyphStrip(const char* characters, const char* imageName) {
  if (characters == nullptr) return;
  ImagePlacement placement;
  GetImage(&placement, imageName, 0);
  if (placement.image == nullptr) return;
  const int32_t w = placement.width;
  const std::string text = characters;
  const uint32_t frames = placement.image->frameCount;
  size_t i = 0;
  for (uint32_t k = 0; i < text.size() && k < frames; ++k) {
    const TextChar c = CharAt(text, i);
    ImagePlacement glyph = placement;
    glyph.frame = static_cast<int32_t>(k);
    // A single-byte character fills half a cell, so a frame 32 wide gives it 16, unless glyphs
    // keep their own size.
    glyph.width = IsDoubleByte(c) || (flags_ & IMAGE_TEXT_GLYPH_SIZE) ? w : w / 2;
    SetGlyph(text.substr(i, c.bytes).c_str(), &glyph);
    i += c.bytes;
  }
}

// Spacing goes between characters, not after the last one. With cells 20 wide and a spacing of 4,
// "12:" measures 10 + 2 + 10 + 2 + 10 = 34.
int32_t CImageFontText::MeasureWidth(const std::string& text) const {
  const int32_t half = cellWidth_ / 2;
  const int32_t hsp = spacing_ / 2;
  int32_t width = 0;
  for (size_t i = 0; i < text.size();) {
    const TextChar c = CharAt(text, i);
    i += c.bytes;
    const bool last = i >= text.size();
    const ImagePlacement* glyph = FindGlyph(c.code);
    if (flags_ & IMAGE_TEXT_GLYPH_SIZE) {
      width += glyph != nullptr ? glyph->width : (IsDoubleByte(c) ? cellWidth_ : half);
      if (!last) width += spacing_;
    } else {
      width += IsDoubleByte(c) ? cellWidth_ : half;
      if (!last) width += IsDoubleByte(c) ? spacing_ : hsp;
    }
  }
  return width;
}

void CImageFontText::DrawText(const char* text) {
  if (surface_ == nullptr || text == nullptr) return;
  std::string drawn = text;
  const int32_t width = MeasureWidth(drawn);
  // Decided before any resize, because it compares the canvas with the state noted after the last
  // draw.
  const bool byCells = CellsRedrawable(drawn);
  // A cell redraw needs the old pixels, so the canvas is replaced only for a whole redraw. Equal
  // length in single-byte cells means equal width, so the old canvas still fits.
  if (!byCells) surface_->ResizeCanvasCleared(width, height_);
  surface_->Resize(width, height_);
  if (byCells) {
    RedrawChangedCells(drawn);
  } else {
    DrawTextTo(surface_, 0.0, 0.0, text, IMAGE_TEXT_DRAW_LEFT);
  }
  // Noted after the drawing, so that the stamp stands for the pixels just drawn.
  NoteShownText(std::move(drawn));
  Realign();
}

bool CImageFontText::CellsRedrawable(const std::string& text) const {
  if (!shown_ || shown_->text.size() != text.size() || (flags_ & IMAGE_TEXT_GLYPH_SIZE) || spacing_ < 0) {
    return false;
  }
  const ImageRecord* canvas = surface_->GetGraphic()->GetImage();
  // With another stamp or background, the unchanged characters may no longer look as DrawText left
  // them, and skipping them would be wrong.
  if (canvas == nullptr || canvas->changeStamp != shown_->canvasStamp ||
      surface_->GetBackgroundColour() != shown_->background) {
    return false;
  }
  // The same limit as in CharAt: one byte is then one cell, and the byte index alone gives its
  // position.
  const auto singleByte = [](char c) { return static_cast<uint8_t>(c) <= 0x80; };
  return std::all_of(text.begin(), text.end(), singleByte) &&
         std::all_of(shown_->text.begin(), shown_->text.end(), singleByte);
}

void CImageFontText::RedrawChangedCells(const std::string& text) {
  // As DrawTextTo places them: half cells, half the spacing apart.
  const int32_t half = cellWidth_ / 2;
  // With cells 20 wide and a spacing of 4 the step is 12, so going from "19" to "18" redraws only
  // the cell at 12.
  const int32_t step = half + spacing_ / 2;
  bool changed = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == shown_->text[i]) continue;
    DrawCell(static_cast<uint8_t>(text[i]), static_cast<int32_t>(i) * step, half);
    changed = true;
  }
  if (changed) surface_->Invalidate();
}

void CImageFontText::DrawCell(uint32_t code, int32_t left, int32_t half) {
  const ImagePlacement* glyph = FindGlyph(code);
  // The stamp catches a glyph picture changed in place; a replaced glyph has already emptied
  // cells_ through SetGlyph. A missing glyph counts as 0, and its blank cell can be kept as well.
  const uint64_t glyphStamp = glyph != nullptr && glyph->image != nullptr ? glyph->image->changeStamp : 0;
  // Kept pixels include the cleared background, so a new background or colour key makes every one
  // of them stale.
  if (surface_->GetBackgroundColour() != cellsBackground_ || surface_->GetColourKey() != cellsKey_) {
    cells_.clear();
    cellsBackground_ = surface_->GetBackgroundColour();
    cellsKey_ = surface_->GetColourKey();
  }
  const EngineRect cell{left, 0, left + half, height_};
  // Only a cell wholly on the canvas is kept or copied in.
  const bool whole = left >= 0 && half > 0 && height_ > 0 && cell.right <= surface_->GetCanvasWidth() &&
                     height_ <= surface_->GetCanvasHeight();
  const auto same = [&](const DrawnCell& kept) {
    return kept.code == code && kept.left == left && kept.glyphStamp == glyphStamp;
  };
  if (const auto kept = std::find_if(cells_.begin(), cells_.end(), same); whole && kept != cells_.end()) {
    surface_->PutKeyedPixels(cell, kept->pixels.data());
    return;
  }
  surface_->ClearRect(cell.left, cell.top, cell.right, cell.bottom);
  if (glyph != nullptr && half > 0 && height_ > 0) surface_->DrawImage(glyph, left, 0, half, height_, 0.0, 1.0);
  const CEngineSprite& drawn = *surface_;
  const uint32_t* pixels = drawn.GetPixels();
  // Once the list is full, further cells are drawn but not kept; nothing is evicted until the
  // whole list is cleared.
  if (!whole || pixels == nullptr || cells_.size() >= kKeptCells) return;
  DrawnCell& kept = cells_.emplace_back(DrawnCell{code, left, glyphStamp, {}});
  const int32_t width = drawn.GetCanvasWidth();
  for (int32_t y = 0; y < height_; ++y) {
    // Rows in the canvas are a canvas width apart, while the kept copy is packed to half * height_
    // pixels, so it is gathered row by row.
    const uint32_t* row = pixels + static_cast<size_t>(y) * width + left;
    kept.pixels.insert(kept.pixels.end(), row, row + half);
  }
}

void CImageFontText::NoteShownText(std::string text) {
  const ImageRecord* canvas = surface_->GetGraphic()->GetImage();
  // Without a canvas there is no stamp to compare with, so the next DrawText has to draw
  // everything.
  if (canvas == nullptr) {
    shown_.reset();
    return;
  }
  shown_ = ShownText{std::move(text), canvas->changeStamp, surface_->GetBackgroundColour()};
}

// Draws over what the surface holds without clearing it, so DrawText empties its canvas first.
void CImageFontText::DrawTextTo(CEngineSprite* surface, double x, double y, const char* text, int32_t alignment) {
  if (surface == nullptr || text == nullptr) return;
  const std::string s = text;
  const auto n = static_cast<int32_t>(s.size());
  const int32_t half = cellWidth_ / 2;
  const int32_t hsp = spacing_ / 2;
  double pen = x;
  // Each byte counts as half a cell plus half the spacing, which makes the text n * (cell +
  // spacing) / 2 wide. Centring steps back half of that: 4 bytes with 20 + 2 give 88 / 4 = 22.
  if (alignment == IMAGE_TEXT_DRAW_CENTRE) {
    pen = x - (n * (cellWidth_ + spacing_)) / 4;
  } else if (alignment != IMAGE_TEXT_DRAW_LEFT) {
    pen = x - (n * (cellWidth_ + spacing_)) / 2;
  }
  for (size_t i = 0; i < s.size();) {
    const TextChar c = CharAt(s, i);
    i += c.bytes;
    const ImagePlacement* glyph = FindGlyph(c.code);
    const auto left = static_cast<int32_t>(pen);
    if (flags_ & IMAGE_TEXT_GLYPH_SIZE) {
      // The glyph is centred in the line height: one 12 high in a line of 20 starts 4 below y.
      if (glyph != nullptr) {
        // A glyph of no size draws nothing (0 would mean the whole canvas).
        const auto top = static_cast<int32_t>(y + height_ / 2 - glyph->height / 2);
        if (glyph->width > 0 && glyph->height > 0) {
          surface->DrawImage(glyph, left, top, glyph->width, glyph->height, 0.0, 1.0);
        }
        pen += glyph->width + spacing_;
      } else {
        pen += IsDoubleByte(c) ? cellWidth_ + spacing_ : half + hsp;
      }
    } else {
      const int32_t w = IsDoubleByte(c) ? cellWidth_ : half;
      // A missing glyph is skipped but the pen still advances, leaving a blank cell so that later
      // characters keep their places.
      if (glyph != nullptr && w > 0 && height_ > 0) {
        surface->DrawImage(glyph, left, static_cast<int32_t>(y), w, height_, 0.0, 1.0);
      }
      pen += IsDoubleByte(c) ? cellWidth_ + spacing_ : half + hsp;
    }
  }
  surface->Invalidate();
}

// The surface is placed by its centre. With the anchor at 100 and a width of 40, left alignment
// puts the centre at 120 and right alignment at 80, so the text starts or ends at 100. Left wins
// if both flags are set, and with neither the text is centred.
void CImageFontText::Realign() {
  if (surface_ == nullptr) return;
  // The anchor is the block's own position, not its body's.
  const double x = CEngineObject::GetX();
  const double y = CEngineObject::GetY();
  const double halfWidth = surface_->GetWidth() / 2;
  if (flags_ & IMAGE_TEXT_ALIGN_LEFT) {
    surface_->SetPosition(x + halfWidth, y);
  } else if (flags_ & IMAGE_TEXT_ALIGN_RIGHT) {
    surface_->SetPosition(x - halfWidth, y);
  } else {
    surface_->SetPosition(x, y);
  }
  surface_->Invalidate();
}

// The base call moves the anchor; Realign then places the surface from it, whatever the move did
// to the body.
void CImageFontText::Move(double dx, double dy) {
  CEngineObject::Move(dx, dy);
  Realign();
}

void CNumberDisplay::CreateDigits(const char* imageName, uint32_t flags) {
  ImagePlacement placement;
  GetImage(&placement, imageName, 0);
  // Digits are single-byte and take half a cell, so the cell is twice the frame: frames 16 wide
  // give cells of 32 and digits of 16.
  Create(2 * placement.width, placement.height, flags);
  LoadDigitGlyphs(imageName);
}

void CNumberDisplay::LoadDigitGlyphs(const char* imageName) {
  ImagePlacement placement;
  for (int32_t i = 0; i <= 9; ++i) {
    const char digit[2] = {static_cast<char>('0' + i), '\0'};
    GetImage(&placement, imageName, i);
    SetGlyph(digit, &placement);
  }
}

void CNumberDisplay::SetValue(int32_t value) {
  value_ = value;
  Refresh();
}

void CNumberDisplay::AddValue(int32_t delta) {
  value_ += delta;
  Refresh();
}

void CNumberDisplay::SetSuffix(const char* text) {
  suffix_ = text != nullptr ? text : "";
  SetTextFlags(GetTextFlags() | IMAGE_TEXT_SUFFIX);
}

// Only the flag goes; suffix_ keeps its text.
void CNumberDisplay::ClearSuffix() {
  SetTextFlags(GetTextFlags() & ~IMAGE_TEXT_SUFFIX);
  Refresh();
}

// Going from 41 to 42 can be done by redrawing one cell, while 99 to 100 changes the length and
// redraws the whole text.
void CNumberDisplay::Refresh() {
  std::string text = std::to_string(value_);
  if (GetTextFlags() & IMAGE_TEXT_SUFFIX) text += suffix_;
  DrawText(text.c_str());
}

namespace {

struct RollParams {
  int32_t target;
  int32_t step;
};

// One step of the RollTo task: answers 1 on arrival, 0 while the target is still ahead.
int RollStep(CEngineObject* object, void* block, GameCore*, uint32_t) {
  const auto& p = *static_cast<const RollParams*>(block);
  auto* display = static_cast<CNumberDisplay*>(object);
  const int64_t value = display->GetValue();
  // Setting the target once a single step would reach or pass it stops the value from swinging
  // around it: at 95, with target 100 and step 10, it lands on 100. The difference is taken in 64
  // bits, so distant values do not overflow.
  if (std::llabs(p.target - value) <= p.step) {
    display->SetValue(p.target);
    return 1;
  }
  display->AddValue(p.target > value ? p.step : -p.step);
  return 0;
}

}  // namespace

uint64_t CNumberDisplay::RollTo(int32_t target, int32_t step, uint32_t interval, const EngineEvent* done) {
  // Widened before taking the magnitude: the lowest int32 has none.
  const int64_t magnitude = std::llabs(static_cast<int64_t>(step));
  // The sign of step is dropped, since RollStep takes the direction from the target: -5 rolls by
  // 5. The lowest int32 has magnitude 2147483648 and is capped at INT32_MAX.
  const RollParams p{target, magnitude == 0 ? 1 : static_cast<int32_t>(std::min<int64_t>(magnitude, INT32_MAX))};
  return StartTask(this, interval == 0 ? GetMinTaskInterval() : interval, &p, sizeof p, RollStep, done);
}

// Goes by the object's id, not by the handle RollTo returned; value_ stays where the last step
// left it.
void CNumberDisplay::StopRolling() { CancelObjectTasks(GetId()); }
