#pragma once
// The engine object that owns a drawable 32-bit canvas (bytes blue, green,
// red, alpha), wrapped in a one-frame ImageRecord that its FrameView shows.
// Controls, text boxes and panels draw into sprites: fills, pixels, lines,
// rectangles, borders, colour effects, image blits with scaling, rotation
// and three-part stretching, and text through the shared TextRenderer.
//
// Colours passed in are COLORREF values (red in the low byte). Every
// operation stays inside the canvas, whatever the coordinates it is given.
//
// Sprites showing the same picture share one canvas (ShareCanvas): the first
// that changes it draws on a copy of its own, so the others never see the
// change.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/CEngineObject.h"
#include "engine/core/EngineRect.h"
#include "engine/core/FrameView.h"
#include "engine/core/ImagePlacement.h"
#include "engine/core/ImageRecord.h"
#include "engine/media/TextRenderer.h"

constexpr uint32_t SPRITE_DEFAULT_COLOUR_KEY = 0xFF00FF;
// The canvas record's id: the paint module never looks it up again.
constexpr uint32_t SPRITE_CANVAS_IMAGE_ID = 1;

class CEngineSprite : public CEngineObject {
 public:
  CEngineSprite() = default;
  // The canvas goes with the last sprite that shows it.
  ~CEngineSprite() override;

  uint32_t GetType() const override { return OBJECT_TYPE_SPRITE; }
  FrameView* GetGraphic() override { return &view_; }

  // Canvas (Algorithms of the canvas operations).
  virtual void CreateCanvas(int32_t width, int32_t height, uint32_t background, TextRenderer* renderer);
  // The canvas of `model` (its size, pixels, background and text renderer)
  // shown as this sprite's own without a copy of its pixels.
  virtual void ShareCanvas(const CEngineSprite& model);
  virtual uint32_t ToCanvasColour(uint32_t colour, uint32_t key) const;
  virtual void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  virtual void Clear();
  // The rectangle (cut to the canvas) as Clear leaves it.
  virtual void ClearRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // The rectangle's rows, one after another, copied in as they are: pixels
  // the colour key was applied to already, read from a keyed canvas. Only
  // a rectangle wholly inside the canvas is copied.
  virtual void PutKeyedPixels(const EngineRect& rect, const uint32_t* rows);
  virtual void SetPixel(int32_t x, int32_t y, uint32_t colour);
  virtual void SetPixelAlpha(int32_t x, int32_t y, double alpha);
  virtual void DrawBorder(uint32_t colour, int32_t thickness);
  virtual void DrawDottedBorder(uint32_t colour);
  virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  virtual void DrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom, bool filled, uint32_t ignored);
  virtual void DrawDottedRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  virtual void DrawImage(const ImagePlacement* p, int32_t x, int32_t y, int32_t w, int32_t h, double angle,
                         double alpha);
  virtual void DrawImageColumn(const ImagePlacement* top, const ImagePlacement* middle,
                               const ImagePlacement* bottom);
  virtual void DrawImageColumnFromOne(ImagePlacement p);
  virtual void DrawImageRowFromOne(ImagePlacement p);
  virtual void InvertRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  virtual void FitText(const char* text, int32_t width);
  // The canvas at the new size, its old pixels scaled onto it.
  virtual void ResizeCanvas(int32_t width, int32_t height);
  // ResizeCanvas then Clear, without scaling the old pixels that the clear
  // overwrites: for a canvas drawn anew after a resize.
  virtual void ResizeCanvasCleared(int32_t width, int32_t height);
  virtual void ApplyColourKey();
  virtual void Tint(uint32_t colour, double amount);
  virtual void MaskWithImage(const ImagePlacement* mask);
  virtual void Darken();
  virtual void SetBackgroundColour(uint32_t colour) { background_ = colour; }
  virtual void SetColourKeyWord(uint32_t key) { view_.SetColourKeyWord(key); }
  virtual void SetColourKey(uint32_t key);

  // Text format and text drawing.
  virtual void SetTextColour(uint32_t colour, double alpha);
  virtual void SetFont(int32_t size, int32_t weight, const char* face);
  // A negative value keeps the spacing as it is.
  virtual void SetTextSpacing(int32_t charSpacing, int32_t lineSpacing);
  virtual void SetItalic(bool on) { textStyle_.italic = on; }
  virtual void SetUnderline(bool on) { textStyle_.underline = on; }
  virtual void SetTextMargins(int32_t left, int32_t right);
  virtual void SetTextFormat(const TextStyle* style);
  // (x, y): top-left of the first line; inline tags apply.
  virtual void DrawText(int32_t x, int32_t y, const char* text);
  virtual void DrawTextCentred(int32_t cx, int32_t cy, const char* text);
  // Lines broken to fit between the margins, each centred on the canvas's
  // middle column; the last visible line ends with dots when text remains.
  virtual void DrawWrappedText(const char* text, int32_t top);
  // The caption fitted into the canvas (size, spacing, two rows, shortening).
  virtual void DrawTextAligned(const char* text, int32_t fixedSize, int32_t marginX, int32_t marginY);
  virtual uint32_t GetTextColour() const { return textStyle_.colour; }
  virtual int32_t MeasureTextHeight(const char* text, int32_t width);

  virtual uint32_t GetColourKey() const { return canvas_ ? canvas_->colourKey : SPRITE_DEFAULT_COLOUR_KEY; }
  virtual uint32_t GetBackgroundColour() const { return background_; }
  virtual uint32_t GetColourKeyWord() const { return view_.GetColourKeyWord(); }
  // 0 outside the canvas.
  virtual uint32_t GetPixelColour(int32_t x, int32_t y) const;
  virtual uint8_t GetPixelAlpha(int32_t x, int32_t y) const;
  virtual int32_t GetCanvasWidth() const { return view_.GetWidth(); }
  virtual int32_t GetCanvasHeight() const { return view_.GetHeight(); }
  virtual ImagePlacement* GetPlacement(ImagePlacement* out) const { return view_.GetPlacement(out); }
  virtual const uint32_t* GetPixels() const { return pixels_; }
  // The pixels to change in place (a shared canvas becomes this sprite's own first).
  virtual uint32_t* GetPixels() { return OwnPixels(); }
  virtual TextStyle* GetTextFormat(TextStyle* out) const;

  // Width of a text as the sprite's own layout counts it (tags included).
  int32_t TextWidth(const char* text) const;

 private:
  bool Inside(int32_t x, int32_t y) const;
  uint32_t& Pixel(int32_t x, int32_t y) const;
  uint32_t CanvasPixel(uint32_t colour) const { return ToCanvasColour(colour, GetColourKey()); }
  // The canvas record for a buffer of width x height pixels.
  static std::shared_ptr<ImageRecord> NewCanvas(uint8_t* pixels, int32_t width, int32_t height);
  // Shows `canvas` with the set-up of a new one: its size, the background
  // that Clear fills with and the renderer of its text.
  void ShowCanvas(std::shared_ptr<ImageRecord> canvas, uint32_t background, TextRenderer* renderer);
  // The canvas made width x height (cut to the largest side a record keeps),
  // its pixels the old ones scaled or left unset; an empty size, or a sprite
  // without a canvas, keeps what it has.
  void NewCanvasSize(int32_t width, int32_t height, bool scaleOldPixels);
  // The pixels to change, null without any: a canvas shared with other
  // sprites is copied first, so that they keep showing what they showed.
  // The canvas counts as changed from here on.
  // Clears canvasKeyed_: whoever holds the pixels may write any colour.
  uint32_t* OwnPixels();
  // OwnPixels for a change that keys what it writes (or keys the rectangle it
  // touched right after), so the rest of the canvas stays as keyed as it was.
  uint32_t* OwnPixelsWritingKeyed();
  // The colour key applied to the rectangle a change touched, or to the whole
  // canvas when it was not keyed as a whole before that change.
  void ApplyColourKeyWithin(EngineRect changed);
  void KeyPixelsWithin(EngineRect changed);
  // Rows or columns [0, length) of `p` drawn into [at, at + size) of the canvas.
  void DrawSlice(ImagePlacement p, bool vertical, int32_t from, int32_t length, int32_t at, int32_t size);
  // End caps drawn as they are and the middle stretched, along one axis.
  void DrawThreePartsFromOne(const ImagePlacement& p, bool vertical);
  void DrawWrappedLine(std::string line, int32_t cy, bool lastVisible, int32_t lastDoubleByte);

  FrameView view_;
  std::shared_ptr<ImageRecord> canvas_;
  uint32_t* pixels_ = nullptr;
  TextStyle textStyle_{};
  TextRenderer* renderer_ = nullptr;
  uint32_t background_ = SPRITE_DEFAULT_COLOUR_KEY;
  // No pixel of the key colour shows anywhere on the canvas.
  bool canvasKeyed_ = false;
};
