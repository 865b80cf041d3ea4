#pragma once
// Text drawn from pictures: each character is a glyph, one frame of a skin
// image, kept by character code. The text is rendered into a sprite (the
// body), which is re-placed around the block's own position (the anchor)
// after every change. Characters are bytes of the multibyte code page: a
// byte above 0x80 leads a double-byte character coded (lead << 8) + trail.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ImagePlacement.h"
#include "engine/scene/CEngineBlock.h"

class CEngineSprite;

constexpr uint32_t IMAGE_TEXT_ALIGN_LEFT = 0x1;
constexpr uint32_t IMAGE_TEXT_ALIGN_CENTRE = 0x2;
constexpr uint32_t IMAGE_TEXT_ALIGN_RIGHT = 0x4;
constexpr uint32_t IMAGE_TEXT_SUFFIX = 0x8;
constexpr uint32_t IMAGE_TEXT_GLYPH_SIZE = 0x10;

constexpr int32_t IMAGE_TEXT_DRAW_LEFT = 1;
constexpr int32_t IMAGE_TEXT_DRAW_CENTRE = 2;

class CImageFontText : public CEngineBlock {
 public:
  void Move(double dx, double dy) override;

  // Register the text (AddObject) first.
  virtual void Create(int32_t cellWidth, int32_t height, uint32_t flags);
  // One byte: its code; two or more: the first two bytes. Replaces a glyph.
  virtual void SetGlyph(const char* character, const ImagePlacement* placement);
  // One glyph per character from the frames of one image, in order.
  virtual void LoadGlyphStrip(const char* characters, const char* imageName);
  virtual void DrawText(const char* text);
  virtual void DrawTextTo(CEngineSprite* surface, double x, double y, const char* text, int32_t alignment);
  virtual void Realign();
  virtual void SetCharSpacing(int32_t pixels) {
    spacing_ = pixels;
    ForgetShownText();
  }

  CEngineSprite* GetTextSurface() const { return surface_; }
  uint32_t GetTextFlags() const { return flags_; }
  const ImagePlacement* FindGlyph(uint32_t code) const;

 protected:
  void SetTextFlags(uint32_t flags) {
    flags_ = flags;
    ForgetShownText();
  }
  // A new cell size for the glyphs to come (the surface keeps its own size).
  void SetCellSize(int32_t cellWidth, int32_t height) {
    cellWidth_ = cellWidth;
    height_ = height;
    ForgetShownText();
  }
  void ClearGlyphs() {
    glyphs_.clear();
    ForgetShownText();
  }
  // The next DrawText draws the whole text anew, and no kept cell is used.
  void ForgetShownText() {
    shown_.reset();
    cells_.clear();
  }

 private:
  // What the last DrawText left on the surface.
  struct ShownText {
    std::string text;
    uint64_t canvasStamp;  // the canvas's change stamp right after
    uint32_t background;
  };

  // A character's cell as ClearRect and the glyph's blit left it, kept to
  // be copied in again: the clock shows the same few digits in the same
  // cells over and over.
  struct DrawnCell {
    uint32_t code;
    int32_t left;
    uint64_t glyphStamp;  // the change stamp of the glyph's picture then
    std::vector<uint32_t> pixels;
  };
  // Cells kept at most: a two-digit clock's every digit in either cell.
  static constexpr size_t kKeptCells = 24;

  int32_t MeasureWidth(const std::string& text) const;
  // Whether drawing again only the characters of `text` that differ from
  // those shown, each in its own cell, leaves the surface as a whole redraw
  // does: not when the surface changed since, the texts differ in length, a
  // character takes two bytes, or cells vary in width or overlap.
  bool CellsRedrawable(const std::string& text) const;
  void RedrawChangedCells(const std::string& text);
  // Character `code`'s cell at `left`, `half` wide: copied in when kept,
  // else cleared, its glyph drawn, and kept while there is room.
  void DrawCell(uint32_t code, int32_t left, int32_t half);
  void NoteShownText(std::string text);

  CEngineSprite* surface_ = nullptr;
  std::map<uint32_t, ImagePlacement> glyphs_;
  uint32_t flags_ = 0;
  int32_t cellWidth_ = 0;
  int32_t height_ = 0;
  int32_t spacing_ = 0;
  std::optional<ShownText> shown_;
  std::vector<DrawnCell> cells_;
  // The surface's background and colour key the kept cells were drawn with.
  uint32_t cellsBackground_ = 0;
  uint32_t cellsKey_ = 0;
};

// An integer in image digits, optionally followed by a suffix, that can
// roll step by step toward a target on an engine task.
class CNumberDisplay : public CImageFontText {
 public:
  // The image is a strip of ten frames, the digits 0 to 9.
  virtual void CreateDigits(const char* imageName, uint32_t flags);
  virtual int32_t GetValue() const { return value_; }
  virtual void SetValue(int32_t value);
  // Takes effect at the next Refresh.
  virtual void SetSuffix(const char* text);
  virtual void ClearSuffix();
  virtual void AddValue(int32_t delta);
  virtual void Refresh();
  // The task handle, 0 when no task could be made. A step of 0 moves by 1;
  // an interval of 0 is the shortest task interval.
  virtual uint64_t RollTo(int32_t target, int32_t step, uint32_t interval, const EngineEvent* done);
  virtual void StopRolling();
  const std::string& GetSuffix() const { return suffix_; }

 protected:
  // Frames 0-9 of the image become the glyphs of the digits.
  void LoadDigitGlyphs(const char* imageName);

 private:
  int32_t value_ = 0;
  std::string suffix_;
};
