#pragma once
// A picture being drawn for the skin: one or more equally sized frames of
// 32-bit pixels (blue, green, red, alpha bytes, not premultiplied), with
// anti-aliased shapes, gradients, grain and GBK text, written out as the
// engine's .pps images or as BMP and PNG files.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TextRenderer;

struct Rgba {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;
};

// "RRGGBB" or "RRGGBBAA" in hex; fallback when malformed.
Rgba ParseRgba(std::string_view hex, Rgba fallback);
// The colour moved toward white (amount > 0) or black (amount < 0), amount in -1..1.
Rgba Shade(Rgba colour, double amount);
Rgba Mix(Rgba a, Rgba b, double t);
Rgba WithAlpha(Rgba colour, uint8_t alpha);

enum class TextAlign { Left, Centre, Right };

struct TextLook {
  int size = 12;
  int weight = 400;
  Rgba colour;
  Rgba outline{0, 0, 0, 0};  // drawn one pixel around the glyphs when not transparent
  Rgba shadow{0, 0, 0, 0};   // drawn one pixel down and right when not transparent
};

class SkinCanvas {
 public:
  SkinCanvas(int width, int height, int frames);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Frames() const { return frames_; }
  // Later drawing goes to frame f.
  void SelectFrame(int f) { frame_ = f; }
  void SetDelay(int f, uint32_t ms) { delays_[f] = ms; }

  // Replaces pixels (no blending).
  void FillRect(int x0, int y0, int x1, int y1, Rgba colour);
  // Blends a top-to-bottom (or left-to-right) gradient over the rectangle.
  void Gradient(int x0, int y0, int x1, int y1, Rgba from, Rgba to, bool horizontal = false);
  // Anti-aliased shapes, blended over the frame; coordinates are pixel edges.
  void RoundRect(double x0, double y0, double x1, double y1, double radius, Rgba colour);
  void RoundRectGradient(double x0, double y0, double x1, double y1, double radius, Rgba top, Rgba bottom);
  void RoundRectBorder(double x0, double y0, double x1, double y1, double radius, double width, Rgba colour);
  void Disc(double cx, double cy, double radius, Rgba colour);
  void Ring(double cx, double cy, double radius, double width, Rgba colour);
  void Line(double x0, double y0, double x1, double y1, double width, Rgba colour);
  // A filled convex polygon given as x, y pairs.
  void Polygon(const std::vector<double>& points, Rgba colour);
  // Multiplies the colour of opaque pixels by a deterministic grain.
  void Grain(int x0, int y0, int x1, int y1, int amplitude, uint32_t seed);
  // Mirrors the selected frame.
  void FlipHorizontal();
  void FlipVertical();
  // Lets the alpha of every pixel outside the rounded rectangle fall to 0.
  void ClipRoundRect(double x0, double y0, double x1, double y1, double radius);
  // Blends frame 0 of layer over the selected frame, turned clockwise by
  // quarterTurns quarter turns, the turned layer's top left corner at (x, y).
  void Stamp(const SkinCanvas& layer, int x, int y, int quarterTurns);
  // Replaces the pixels under every frame of layer (which has as many
  // frames and lies inside) with them, its top left corner at (x, y), and
  // takes its frame delays.
  void Place(const SkinCanvas& layer, int x, int y);

  // GBK text, one line, with its top at y and x as the alignment says.
  void Text(TextRenderer& renderer, int x, int y, std::string_view gbk, const TextLook& look,
            TextAlign align = TextAlign::Left);
  // Width in pixels of a line of GBK text at a size (full-width characters
  // take the size, others half of it, rounded up).
  static int TextWidth(std::string_view gbk, int size);

  // The ends a stretch keeps of the picture, as offsets from its middle
  // (0: the halves); written with the .pps image.
  void SetCaps(int capWidth, int capHeight) {
    capWidth_ = capWidth;
    capHeight_ = capHeight;
  }
  std::vector<uint8_t> EncodePps() const;
  // 24-bit BMP of the frames side by side (the state pictures of a skin
  // button, read as quarters of its width) on the given background (for
  // alpha below 255).
  std::vector<uint8_t> EncodeBmp(Rgba background) const;
  // 8-bit RGBA PNG of frame 0.
  std::vector<uint8_t> EncodePng() const;

 private:
  uint8_t* At(int x, int y) { return &pixels_[((static_cast<size_t>(frame_) * height_ + y) * width_ + x) * 4]; }
  const uint8_t* At(int x, int y, int f) const {
    return &pixels_[((static_cast<size_t>(f) * height_ + y) * width_ + x) * 4];
  }
  void Blend(int x, int y, Rgba colour, double coverage);
  // Blends colour over every pixel of the box by the coverage that the
  // signed distance gives (negative inside the shape).
  template <typename Distance>
  void FillShape(double x0, double y0, double x1, double y1, Distance distance, Rgba colour);

  int width_;
  int height_;
  int frames_;
  int frame_ = 0;
  int capWidth_ = 0;
  int capHeight_ = 0;
  std::vector<uint8_t> pixels_;
  std::vector<uint32_t> delays_;
};
