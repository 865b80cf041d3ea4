#include "tools/skingen/SkinArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/media/TextRenderer.h"
#include "tools/skingen/TileArt.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The palette.
constexpr Rgba kWoodDark{66, 38, 18};
constexpr Rgba kWood{112, 68, 34};
constexpr Rgba kWoodLight{150, 98, 50};
constexpr Rgba kGold{222, 182, 84};
constexpr Rgba kGoldLight{252, 230, 156};
constexpr Rgba kGoldDark{132, 92, 30};
constexpr Rgba kFelt{22, 102, 64};
constexpr Rgba kCream{255, 244, 214};
constexpr Rgba kInk{48, 30, 14};
constexpr Rgba kParchment{248, 238, 212};
constexpr Rgba kClear{0, 0, 0, 0};

struct ButtonLook {
  Rgba top, bottom, border, ink;
};

const std::map<std::string, ButtonLook>& ButtonLooks() {
  static const std::map<std::string, ButtonLook> looks = {
      {"gold", {{252, 224, 132}, {198, 142, 48}, {112, 74, 18}, {72, 38, 10}}},
      {"wood", {{150, 96, 52}, {88, 52, 24}, {46, 26, 10}, kCream}},
      {"jade", {{72, 172, 122}, {28, 108, 72}, {14, 58, 38}, kCream}},
      {"red", {{224, 84, 66}, {156, 32, 26}, {86, 14, 10}, {255, 250, 240}}},
      {"dark", {{96, 60, 30}, {56, 34, 16}, {190, 148, 70}, kGoldLight}},
  };
  return looks;
}

struct BoardLook {
  Rgba top, bottom, border, band;
};

const std::map<std::string, BoardLook>& BoardLooks() {
  static const std::map<std::string, BoardLook> looks = {
      {"wood", {{92, 56, 28}, {52, 30, 14}, kGold, {128, 82, 38}}},
      {"jade", {{32, 110, 76}, {14, 64, 42}, kGold, {40, 136, 94}}},
      {"night", {{40, 44, 52}, {20, 22, 28}, kGold, {62, 66, 76}}},
      {"parchment", {{252, 246, 226}, {234, 220, 186}, kGoldDark, {226, 196, 128}}},
  };
  return looks;
}

template <typename Look>
const Look& Pick(const std::map<std::string, Look>& looks, const std::string& name, const std::string& fallback) {
  const auto found = looks.find(name);
  return found != looks.end() ? found->second : looks.at(fallback);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t bar = text.find('|', start);
    lines.push_back(text.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return lines;
}

// "x0,y0,x1,y1".
bool ParseBox(const std::string& text, int box[4]) {
  return std::sscanf(text.c_str(), "%d,%d,%d,%d", &box[0], &box[1], &box[2], &box[3]) == 4;
}

// The largest size up to wanted at which every line fits the width.
int FitSize(const std::vector<std::string>& lines, int wanted, int width) {
  int size = wanted;
  for (const std::string& line : lines) {
    while (size > 9 && SkinCanvas::TextWidth(line, size) > width) --size;
  }
  return size;
}

// Lines centred on cx, the block centred on cy.
void CentredLines(SkinCanvas& c, TextRenderer& text, int cx, int cy, const std::vector<std::string>& lines,
                  const TextLook& look) {
  const int step = look.size + look.size / 3;
  int y = cy - (step * static_cast<int>(lines.size()) - look.size / 3) / 2;
  for (const std::string& line : lines) {
    c.Text(text, cx, y, line, look, TextAlign::Centre);
    y += step;
  }
}

void Wood(SkinCanvas& c, const SkinEntry& e) {
  const bool vertical = e.Option("dir", "h") == "v";
  const Rgba base = e.Option("tone") == "light" ? kWoodLight : kWood;
  const int along = vertical ? c.Height() : c.Width();
  const int across = vertical ? c.Width() : c.Height();
  for (int i = 0; i < across; ++i) {
    // Light at the top (or left) edge, dark at the far one: a rounded bar.
    const double t = across > 1 ? static_cast<double>(i) / (across - 1) : 0.5;
    const Rgba row = t < 0.3 ? Mix(Shade(base, 0.18), base, t / 0.3) : Mix(base, kWoodDark, (t - 0.3) / 0.7 * 0.8);
    for (int j = 0; j < along; ++j) {
      // Grain waves with whole periods along the bar, so tiles join.
      const double phase = 2 * kPi * j / along;
      const double grain = std::sin(i * 1.7 + 2.0 * std::sin(phase) + std::sin(3 * phase + i)) * 0.07;
      const Rgba colour = Shade(row, grain);
      if (vertical) {
        c.FillRect(i, j, i + 1, j + 1, colour);
      } else {
        c.FillRect(j, i, j + 1, i + 1, colour);
      }
    }
  }
  c.Grain(0, 0, c.Width(), c.Height(), 3, static_cast<uint32_t>(e.line));
  const std::string trim = e.Option("trim", "none");
  const int w = c.Width(), h = c.Height();
  if (trim == "bottom") {
    c.FillRect(0, h - 2, w, h - 1, kGold);
    c.FillRect(0, h - 1, w, h, kWoodDark);
  } else if (trim == "top") {
    c.FillRect(0, 0, w, 1, kGold);
  } else if (trim == "centre") {
    c.FillRect(w / 2 - 1, 0, w / 2 + 1, h, WithAlpha(kGold, 200));
  }
}

void Rail(SkinCanvas& c, const SkinEntry& e) {
  const bool vertical = e.Option("dir", "h") == "v";
  const int w = c.Width(), h = c.Height();
  c.Gradient(0, 0, w, h, kGoldLight, kGoldDark, vertical);
  if (vertical) {
    c.FillRect(0, 0, 1, h, kWoodDark);
    c.FillRect(w - 1, 0, w, h, kWoodDark);
  } else {
    c.FillRect(0, 0, w, 1, kWoodDark);
    c.FillRect(0, h - 1, w, h, kWoodDark);
  }
}

void Felt(SkinCanvas& c, const SkinEntry& e) {
  const Rgba base = ParseRgba(e.Option("colour"), kFelt);
  c.FillRect(0, 0, c.Width(), c.Height(), base);
  // A faint twill: diagonal lines every four pixels (the tile is a multiple of four).
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      if ((x + y) % 4 == 0) c.FillRect(x, y, x + 1, y + 1, Shade(base, 0.04));
    }
  }
  c.Grain(0, 0, c.Width(), c.Height(), 5, 7);
}

void Corner(SkinCanvas& c, const SkinEntry& e) {
  const double s = c.Width();
  c.Line(3, 3, s - 4, 3, 3, kGold);
  c.Line(3, 3, 3, s - 4, 3, kGold);
  c.Line(9, 9, s * 0.6, 9, 1.2, kGoldLight);
  c.Line(9, 9, 9, s * 0.6, 1.2, kGoldLight);
  c.Disc(s - 5, 3, 2.5, kGold);
  c.Disc(3, s - 5, 2.5, kGold);
  c.Disc(8, 8, 6.5, kGoldDark);
  c.Disc(8, 8, 5, kGold);
  c.Disc(7, 7, 2, kGoldLight);
  c.Polygon({16, 16, 21, 19, 16, 22, 13, 19}, kGold);
  const std::string corner = e.Option("corner", "lt");
  if (corner[0] == 'l' && corner[1] == 'b') c.FlipVertical();
  if (corner[0] == 'r') c.FlipHorizontal();
  if (corner == "rb") c.FlipVertical();
}

void Ornament(SkinCanvas& c, const SkinEntry& e) {
  const int w = c.Width(), h = c.Height();
  const std::string part = e.Option("part", "middle");
  if (part == "middle") {
    const double cx = w / 2.0, cy = h / 2.0 - 1;
    c.Line(cx - w * 0.45, cy, cx - 12, cy, 1.2, WithAlpha(kGold, 170));
    c.Line(cx + 12, cy, cx + w * 0.45, cy, 1.2, WithAlpha(kGold, 170));
    c.Disc(cx - w * 0.45, cy, 2, kGold);
    c.Disc(cx + w * 0.45, cy, 2, kGold);
    c.Polygon({cx, cy - 9, cx + 10, cy, cx, cy + 9, cx - 10, cy}, kGoldDark);
    c.Polygon({cx, cy - 7, cx + 8, cy, cx, cy + 7, cx - 8, cy}, kGold);
    c.Disc(cx, cy, 2.5, kGoldLight);
    return;
  }
  // The ends: a soft gold glow fading inward with a thin line.
  c.Gradient(0, 0, w, h - 2, WithAlpha(kGoldLight, 60), WithAlpha(kGoldLight, 0), true);
  c.Line(4, h - 5, w * 0.8, h - 5, 1, WithAlpha(kGold, 150));
  if (part == "right") c.FlipHorizontal();
}

// A tile with a red character: the game's icon. Its shadow, corners and
// edge grow with it past the title bar's size (the desktop's icons).
void Icon(SkinCanvas& c, const SkinEntry& e, TextRenderer& text) {
  const int w = c.Width(), h = c.Height();
  const int shadow = std::max(1, h / 32), radius = std::max(3, h / 10), edge = std::max(1, h / 48);
  c.RoundRect(shadow, shadow, w, h, radius, {20, 90, 56});
  c.RoundRectGradient(0, 0, w - shadow, h - 2 * shadow, radius, {255, 252, 238}, {228, 220, 196});
  c.RoundRectBorder(0, 0, w - shadow, h - 2 * shadow, radius, edge, {120, 110, 90});
  TextLook look;
  look.size = std::max(9, std::min(h - 8, h * 7 / 10));
  look.weight = 700;
  look.colour = {196, 24, 24};
  c.Text(text, (w - shadow) / 2, (h - 2 * shadow - look.size) / 2, e.Option("label", "中"), look, TextAlign::Centre);
}

void ButtonIcon(SkinCanvas& c, const std::string& icon, double cx, double cy, double r, Rgba ink) {
  if (icon == "close") {
    c.Line(cx - r, cy - r, cx + r, cy + r, 2, ink);
    c.Line(cx - r, cy + r, cx + r, cy - r, 2, ink);
  } else if (icon == "max") {
    c.RoundRectBorder(cx - r, cy - r, cx + r, cy + r, 1, 1.5, ink);
    c.FillRect(static_cast<int>(cx - r), static_cast<int>(cy - r), static_cast<int>(cx + r), static_cast<int>(cy - r + 3), ink);
  } else if (icon == "restore") {
    c.RoundRectBorder(cx - r + 3, cy - r, cx + r, cy + r - 3, 1, 1.5, ink);
    c.RoundRectBorder(cx - r, cy - r + 3, cx + r - 3, cy + r, 1, 1.5, ink);
  } else if (icon == "min") {
    c.Line(cx - r, cy + r - 1, cx + r, cy + r - 1, 2, ink);
  } else if (icon == "up" || icon == "down" || icon == "left" || icon == "right") {
    const double s = icon == "up" || icon == "left" ? -1 : 1;
    if (icon == "up" || icon == "down") {
      c.Polygon({cx - r, cy - s * r * 0.5, cx + r, cy - s * r * 0.5, cx, cy + s * r * 0.6}, ink);
    } else {
      c.Polygon({cx - s * r * 0.5, cy - r, cx + s * r * 0.6, cy, cx - s * r * 0.5, cy + r}, ink);
    }
  } else if (icon == "play") {
    c.Polygon({cx - r * 0.6, cy - r, cx + r, cy, cx - r * 0.6, cy + r}, ink);
  } else if (icon == "stop") {
    c.RoundRect(cx - r * 0.8, cy - r * 0.8, cx + r * 0.8, cy + r * 0.8, 1, ink);
  } else if (icon == "reset") {
    c.FillRect(static_cast<int>(cx - r), static_cast<int>(cy - r), static_cast<int>(cx - r + 2), static_cast<int>(cy + r), ink);
    c.Polygon({cx + r, cy - r, cx - r + 2, cy, cx + r, cy + r}, ink);
  } else if (icon == "prev") {
    c.Polygon({cx + r * 0.2, cy - r, cx - r, cy, cx + r * 0.2, cy + r}, ink);
    c.Polygon({cx + r, cy - r, cx - r * 0.2, cy, cx + r, cy + r}, ink);
  } else if (icon == "next") {
    c.Polygon({cx - r * 0.2, cy - r, cx + r, cy, cx - r * 0.2, cy + r}, ink);
    c.Polygon({cx - r, cy - r, cx + r * 0.2, cy, cx - r, cy + r}, ink);
  } else if (icon == "open") {
    c.Polygon({cx - r, cy - r * 0.6, cx - r * 0.2, cy - r * 0.6, cx, cy - r * 0.3, cx + r * 0.8, cy - r * 0.3,
               cx + r * 0.8, cy + r * 0.8, cx - r, cy + r * 0.8},
              ink);
  }
}

// The order of a button's looks in its frames: the engine's buttons take normal, hover, pressed,
// disabled; a dialog's bitmap buttons take normal, pressed, focused, disabled (order=dialog), where
// the focused frame gets the hover look.
std::array<int, 4> ButtonLookOrder(const SkinEntry& e) {
  if (e.Option("order") == "dialog") return {0, 2, 1, 3};
  return {0, 1, 2, 3};
}

// Four looks in four frames: normal (0), hover (1), pressed (2), disabled (3).
void Button(SkinCanvas& c, const SkinEntry& e, TextRenderer& text) {
  const ButtonLook& look = Pick(ButtonLooks(), e.Option("style", "gold"), "gold");
  const std::string label = e.Option("label");
  const std::string icon = e.Option("icon");
  const bool round = e.Option("shape") == "circle";
  const int w = c.Width(), h = c.Height();
  const double radius = round ? std::min(w, h) / 2.0 - 0.5 : std::min(5.0, h / 3.0);
  const std::array<int, 4> order = ButtonLookOrder(e);
  for (int frame = 0; frame < 4; ++frame) {
    c.SelectFrame(frame);
    const int f = order[size_t(frame)];
    const double lift = f == 1 ? 0.18 : f == 2 ? -0.15 : 0.0;
    Rgba top = Shade(look.top, lift), bottom = Shade(look.bottom, lift), ink = look.ink, border = look.border;
    if (f == 3) {
      top = Mix(top, {150, 150, 150}, 0.75);
      bottom = Mix(bottom, {110, 110, 110}, 0.75);
      border = {90, 90, 90};
      ink = {200, 200, 200};
    }
    const int press = f == 2 ? 1 : 0;
    if (round) {
      c.Disc(w / 2.0, h / 2.0, radius, border);
      c.RoundRectGradient(1.5, 1.5, w - 1.5, h - 1.5, radius - 1.5, top, bottom);
    } else {
      c.RoundRect(0, 0, w, h, radius, border);
      c.RoundRectGradient(1, 1, w - 1, h - 1, radius - 1, top, bottom);
      // A glossy upper half.
      c.RoundRect(2, 2, w - 2, h / 2.0, radius - 1, WithAlpha(kParchment, f == 3 ? 20 : 46));
    }
    if (!icon.empty()) {
      ButtonIcon(c, icon, w / 2.0 + press, h / 2.0 + press, std::min(w, h) * 0.22, ink);
    }
    if (!label.empty()) {
      TextLook t;
      t.size = FitSize({label}, e.IntOption("font", 12), w - 8);
      t.weight = 700;
      t.colour = ink;
      c.Text(text, w / 2 + press, (h - t.size) / 2 + press, label, t, TextAlign::Centre);
    }
  }
}

// Words at their places on a board, such as the captions beside a form's
// inputs: labels="x,y,text;x,y,text" (x, y the top-left corner).
void BoardLabels(SkinCanvas& c, const SkinEntry& e, TextRenderer& text, Rgba colour) {
  std::stringstream all(e.Option("labels"));
  std::string label;
  TextLook t;
  t.size = e.IntOption("textsize", 14);
  t.weight = 700;
  t.colour = colour;
  while (std::getline(all, label, ';')) {
    int x = 0, y = 0, used = 0;
    if (std::sscanf(label.c_str(), "%d,%d,%n", &x, &y, &used) < 2 || used == 0) continue;
    c.Text(text, x, y, std::string_view(label).substr(size_t(used)), t);
  }
}

// One look of a board; lift > 0 lights it (the later frames of a board
// with several: hover and highlight looks).
void BoardFrame(SkinCanvas& c, const SkinEntry& e, TextRenderer& text, double lift) {
  BoardLook look = Pick(BoardLooks(), e.Option("tone", "wood"), "wood");
  look.top = Shade(look.top, lift);
  look.bottom = Shade(look.bottom, lift);
  const int w = c.Width(), h = c.Height();
  if (e.Option("edge") == "line") {
    // A row of a list: texts written near its edges stay clear of any frame.
    c.Gradient(0, 0, w, h, look.top, look.bottom);
    c.Line(0, h - 0.5, w, h - 0.5, 1, WithAlpha(look.border, 140));
  } else {
    const double radius = e.IntOption("radius", 10);
    c.RoundRect(0, 0, w, h, radius, kWoodDark);
    c.RoundRectGradient(2, 2, w - 2, h - 2, radius - 2, look.top, look.bottom);
    c.Grain(0, 0, w, h, 2, static_cast<uint32_t>(e.line));
    c.RoundRectBorder(2, 2, w - 2, h - 2, radius - 2, 2, look.border);
    c.RoundRectBorder(6, 6, w - 6, h - 6, radius - 5, 1, WithAlpha(look.border, 110));
  }
  const bool light = e.Option("tone") == "parchment";
  const std::string title = e.Option("title");
  const int band = e.IntOption("band", title.empty() ? 0 : 30);
  if (band > 0) {
    // bandtone takes the band from another look: light words over a parchment board.
    const Rgba bandColour = Pick(BoardLooks(), e.Option("bandtone", e.Option("tone", "wood")), "wood").band;
    if (e.Option("edge") == "line") {
      // A frameless row's band runs across its whole top: words written at its top edge lie on it.
      c.Gradient(0, 0, w, band, Shade(bandColour, 0.15), bandColour);
      c.Line(0, band - 0.5, w, band - 0.5, 1, WithAlpha(look.border, 140));
    } else {
      c.RoundRectGradient(8, 8, w - 8, band + 6, 4, Shade(bandColour, 0.15), bandColour);
      c.Line(14, band + 6, w - 14, band + 6, 1, look.border);
    }
  }
  if (!title.empty()) {
    TextLook t;
    t.size = 14;
    t.weight = 700;
    t.colour = light ? kInk : kGoldLight;
    t.shadow = light ? kClear : WithAlpha(kWoodDark, 200);
    c.Text(text, w / 2, 7 + (band - t.size) / 2, title, t, TextAlign::Centre);
  }
  for (const char* key : {"well", "well2"}) {
    int box[4];
    if (!ParseBox(e.Option(key), box)) continue;
    c.RoundRect(box[0], box[1], box[2], box[3], 4, WithAlpha(kWoodDark, light ? 40 : 150));
    c.RoundRectBorder(box[0], box[1], box[2], box[3], 4, 1, WithAlpha(look.border, 140));
  }
  // A frame drawn over something shown through its hole.
  int hole[4];
  if (ParseBox(e.Option("hole"), hole)) c.FillRect(hole[0], hole[1], hole[2], hole[3], kClear);
  const std::string body = e.Option("text");
  if (!body.empty()) {
    TextLook t;
    t.size = e.IntOption("textsize", 14);
    t.colour = light ? kInk : kCream;
    CentredLines(c, text, w / 2, band + (h - band) / 2, SplitLines(body), t);
  }
  BoardLabels(c, e, text, light ? kInk : kCream);
}

void Board(SkinCanvas& c, const SkinEntry& e, TextRenderer& text) {
  for (int f = 0; f < c.Frames(); ++f) {
    c.SelectFrame(f);
    BoardFrame(c, e, text, 0.12 * f);
  }
}

// A message box frame: frame 0 the frame with a clear middle (the box finds
// its pieces by that hole), frame 1 the paper that fills the middle.
void Template(SkinCanvas& c, const SkinEntry& e) {
  const int w = c.Width(), h = c.Height();
  const int band = e.IntOption("band", 26), side = 6, bottom = 8;
  const bool jade = e.Option("tone") == "jade";
  const Rgba bandTop = jade ? Rgba{150, 214, 176} : Rgba{252, 232, 170};
  const Rgba bandBottom = jade ? Rgba{96, 170, 128} : Rgba{222, 186, 104};
  c.SelectFrame(0);
  c.RoundRect(0, 0, w, h, 8, kWoodDark);
  c.RoundRectGradient(1, 1, w - 1, h - 1, 7, kWoodLight, kWood);
  c.RoundRectGradient(3, 3, w - 3, band, 5, bandTop, bandBottom);
  c.Line(3, band - 0.5, w - 3, band - 0.5, 1, kGoldDark);
  c.RoundRectBorder(1, 1, w - 1, h - 1, 7, 1, kGold);
  c.FillRect(side, band, w - side, h - bottom, kClear);
  c.SelectFrame(1);
  c.FillRect(0, 0, w, h, kParchment);
  c.Gradient(0, 0, w, h, WithAlpha({255, 255, 255}, 80), WithAlpha({210, 190, 150}, 60));
}

// A picture of words on a plate or on nothing (plate=none); several frames
// animate it: anim=dots adds a dot a frame, anim=zoom grows the text from
// 60% of its size, anim=glow pulses its outline.
void Banner(SkinCanvas& c, const SkinEntry& e, TextRenderer& text) {
  const int w = c.Width(), h = c.Height();
  const std::string plate = e.Option("plate", "wood");
  const std::string anim = e.Option("anim");
  const std::vector<std::string> lines = SplitLines(e.Option("text"));
  const int wanted = e.IntOption("size", 18);
  const uint32_t delay = static_cast<uint32_t>(e.IntOption("delay", 150));
  for (int f = 0; f < c.Frames(); ++f) {
    c.SelectFrame(f);
    c.SetDelay(f, delay);
    if (plate != "none") {
      const BoardLook& look = Pick(BoardLooks(), plate, "wood");
      c.RoundRect(0, 0, w, h, h / 4.0, WithAlpha(kWoodDark, 230));
      c.RoundRectGradient(2, 2, w - 2, h - 2, h / 4.0 - 2, WithAlpha(look.top, 235), WithAlpha(look.bottom, 235));
      c.RoundRectBorder(2, 2, w - 2, h - 2, h / 4.0 - 2, 2, kGold);
    }
    std::vector<std::string> shown = lines;
    TextLook t;
    t.size = FitSize(lines, wanted, w - 16);
    t.weight = 700;
    t.colour = ParseRgba(e.Option("colour"), plate == "parchment" ? kInk : kGoldLight);
    t.outline = plate == "parchment" ? kClear : WithAlpha(kWoodDark, 230);
    if (anim == "dots") {
      shown.back() += std::string(static_cast<size_t>(f % 4), '.');
    } else if (anim == "zoom" && c.Frames() > 1) {
      // From 60% to the full size: whichever frame the picture rests on reads.
      t.size = std::max(9, t.size * (6 * (c.Frames() - 1) + 4 * f) / (10 * (c.Frames() - 1)));
    } else if (anim == "glow") {
      t.outline = Mix(WithAlpha(kWoodDark, 230), WithAlpha({255, 140, 40}, 230), (f % 2) ? 1.0 : 0.3);
    }
    if (anim == "dots") {
      // The dots must not shift the words: lay out the longest line.
      const int left = (w - SkinCanvas::TextWidth(lines.back() + "...", t.size)) / 2;
      c.Text(text, left, (h - t.size) / 2, shown.back(), t);
    } else {
      CentredLines(c, text, w / 2, h / 2, shown, t);
    }
  }
}

// One character a frame: the glyph strips and digit strips of image fonts.
void Glyphs(SkinCanvas& c, const SkinEntry& e, TextRenderer& text) {
  const std::string chars = e.Option("chars");
  TextLook t;
  t.size = e.IntOption("size", c.Height() - 6);
  t.weight = 700;
  t.colour = ParseRgba(e.Option("colour"), kGoldLight);
  t.outline = WithAlpha(kWoodDark, 255);
  t.shadow = WithAlpha({0, 0, 0}, 160);
  int f = 0;
  for (size_t i = 0; i < chars.size() && f < c.Frames(); ++f) {
    const size_t bytes = static_cast<uint8_t>(chars[i]) >= 0x81 ? 2 : 1;
    c.SelectFrame(f);
    c.Text(text, c.Width() / 2, (c.Height() - t.size) / 2, chars.substr(i, bytes), t, TextAlign::Centre);
    i += bytes;
  }
}

// Rank badges: one pill a frame, bronze to gold to red as the rank climbs.
// A delay gives the frames their time, for a strip the client plays through.
void Badge(SkinCanvas& c, const SkinEntry& e, TextRenderer& text) {
  const std::vector<std::string> labels = SplitLines(e.Option("labels"));
  const int w = c.Width(), h = c.Height();
  const uint32_t delay = static_cast<uint32_t>(e.IntOption("delay", 0));
  for (int f = 0; f < c.Frames(); ++f) {
    c.SelectFrame(f);
    c.SetDelay(f, delay);
    const double t = c.Frames() > 1 ? static_cast<double>(f) / (c.Frames() - 1) : 0;
    const Rgba base = t < 0.5 ? Mix({176, 112, 62}, kGold, t * 2) : Mix(kGold, {214, 52, 40}, (t - 0.5) * 2);
    c.RoundRect(0, 0, w, h, h / 2.0, kWoodDark);
    c.RoundRectGradient(1, 1, w - 1, h - 1, h / 2.0 - 1, Shade(base, 0.3), base);
    TextLook look;
    look.size = FitSize({labels[static_cast<size_t>(f) % labels.size()]}, h - 6, w - 6);
    look.weight = 700;
    look.colour = kInk;
    c.Text(text, w / 2, (h - look.size) / 2, labels[static_cast<size_t>(f) % labels.size()], look, TextAlign::Centre);
  }
}

// A round face with an expression: rich, play, ask or cheer.
void Face(SkinCanvas& c, const SkinEntry& e, TextRenderer& text) {
  const double s = c.Width(), cx = s / 2, cy = c.Height() / 2.0, r = s / 2 - 2;
  const std::string mood = e.Option("mood", "play");
  c.Disc(cx, cy + 1, r, WithAlpha(kWoodDark, 120));
  c.Disc(cx, cy, r, {250, 206, 92});
  c.Disc(cx - r * 0.25, cy - r * 0.3, r * 0.55, WithAlpha({255, 236, 160}, 120));
  c.Ring(cx, cy, r, 1.5, {176, 120, 30});
  const double eyeY = cy - r * 0.2, eyeX = r * 0.36;
  if (mood == "cheer") {
    c.Line(cx - eyeX - 3, eyeY + 1, cx - eyeX, eyeY - 2, 1.6, kInk);
    c.Line(cx - eyeX, eyeY - 2, cx - eyeX + 3, eyeY + 1, 1.6, kInk);
    c.Line(cx + eyeX - 3, eyeY + 1, cx + eyeX, eyeY - 2, 1.6, kInk);
    c.Line(cx + eyeX, eyeY - 2, cx + eyeX + 3, eyeY + 1, 1.6, kInk);
  } else {
    c.Disc(cx - eyeX, eyeY, r * 0.11, kInk);
    c.Disc(cx + eyeX, eyeY, r * 0.11, kInk);
  }
  if (mood == "ask") {
    c.Line(cx - r * 0.3, cy + r * 0.45, cx + r * 0.3, cy + r * 0.4, 1.8, kInk);
    c.Line(cx + eyeX - 4, eyeY - 6, cx + eyeX + 4, eyeY - 8, 1.5, kInk);
  } else {
    // A smile: a short arc of segments.
    const double mouth = mood == "cheer" ? r * 0.5 : r * 0.4;
    for (int i = 0; i < 8; ++i) {
      const double a0 = kPi * (0.15 + 0.7 * i / 8), a1 = kPi * (0.15 + 0.7 * (i + 1) / 8);
      c.Line(cx + mouth * std::cos(a0), cy + mouth * 0.6 * std::sin(a0) + r * 0.1, cx + mouth * std::cos(a1),
             cy + mouth * 0.6 * std::sin(a1) + r * 0.1, 1.8, kInk);
    }
  }
  const std::string mark = e.Option("mark");
  if (!mark.empty()) {
    TextLook t;
    t.size = static_cast<int>(s * 0.36);
    t.weight = 700;
    t.colour = mood == "rich" ? Rgba{200, 30, 30} : kCream;
    t.outline = mood == "rich" ? kGoldLight : kWoodDark;
    c.Text(text, static_cast<int>(s) - t.size / 2 - 1, c.Height() - t.size - 1, mark, t, TextAlign::Centre);
  }
}

// A small coloured tag with a word, for lines of the chat.
void Tag(SkinCanvas& c, const SkinEntry& e, TextRenderer& text) {
  const int w = c.Width(), h = c.Height();
  const Rgba base = ParseRgba(e.Option("colour"), {196, 40, 32});
  c.RoundRect(0, 0, w, h, 3, Shade(base, -0.3));
  c.RoundRectGradient(1, 1, w - 1, h - 1, 2, Shade(base, 0.2), base);
  TextLook t;
  t.size = FitSize({e.Option("label")}, h - 4, w - 4);
  t.colour = {255, 255, 255};
  c.Text(text, w / 2, (h - t.size) / 2, e.Option("label"), t, TextAlign::Centre);
}

// Frame 0 the trough, frame 1 the filled bar.
void Progress(SkinCanvas& c) {
  const int w = c.Width(), h = c.Height();
  c.SelectFrame(0);
  c.RoundRect(0, 0, w, h, h / 2.0, kWoodDark);
  c.RoundRect(1, 1, w - 1, h - 1, h / 2.0 - 1, {34, 22, 12});
  c.SelectFrame(1);
  c.RoundRect(0, 0, w, h, h / 2.0, kGoldDark);
  c.RoundRectGradient(1, 1, w - 1, h - 1, h / 2.0 - 1, kGoldLight, kGold);
}

// The default character: a jade-robed figure, whole or as a head and
// shoulders portrait (kind figure or portrait).
void Character(SkinCanvas& c, bool whole) {
  const double w = c.Width(), h = c.Height();
  const Rgba robe{40, 130, 92}, skin{250, 214, 176}, hair{40, 28, 20};
  if (!whole) {
    c.RoundRectGradient(0, 0, w, h, w / 8, {220, 236, 224}, {170, 204, 182});
    c.Polygon({w * 0.12, h, w * 0.22, h * 0.74, w * 0.78, h * 0.74, w * 0.88, h}, robe);
    c.Disc(w / 2, h * 0.42, w * 0.24, skin);
    c.Polygon({w * 0.26, h * 0.38, w * 0.34, h * 0.16, w * 0.66, h * 0.16, w * 0.74, h * 0.38, w / 2, h * 0.26},
              hair);
    c.ClipRoundRect(0, 0, w, h, w / 8);
    return;
  }
  const double cx = w / 2;
  c.Polygon({cx - w * 0.32, h * 0.96, cx - w * 0.2, h * 0.3, cx + w * 0.2, h * 0.3, cx + w * 0.32, h * 0.96}, robe);
  c.Polygon({cx - w * 0.06, h * 0.3, cx + w * 0.06, h * 0.3, cx, h * 0.5}, kGold);
  c.Line(cx - w * 0.3, h * 0.62, cx + w * 0.3, h * 0.62, 5, kGold);
  // Arms close to the body: boards write their text beside the figure.
  c.Line(cx - w * 0.2, h * 0.32, cx - w * 0.3, h * 0.58, w * 0.11, robe);
  c.Line(cx + w * 0.2, h * 0.32, cx + w * 0.3, h * 0.58, w * 0.11, robe);
  c.Disc(cx - w * 0.3, h * 0.6, w * 0.06, skin);
  c.Disc(cx + w * 0.3, h * 0.6, w * 0.06, skin);
  c.Disc(cx, h * 0.2, w * 0.17, skin);
  c.Polygon({cx - w * 0.18, h * 0.18, cx - w * 0.1, h * 0.07, cx + w * 0.1, h * 0.07, cx + w * 0.18, h * 0.18, cx,
             h * 0.12},
            hair);
  c.Disc(cx - w * 0.06, h * 0.2, 2, hair);
  c.Disc(cx + w * 0.06, h * 0.2, 2, hair);
  c.Line(cx - w * 0.05, h * 0.255, cx + w * 0.05, h * 0.255, 1.5, {170, 70, 60});
}

// Scroll bar parts: part=track (a groove), thumb (frames: normal, hover,
// pressed) or grip (ridges laid on the thumb); dir=v or h.
void Scroll(SkinCanvas& c, const SkinEntry& e) {
  const double w = c.Width(), h = c.Height();
  const bool vertical = e.Option("dir", "v") == "v";
  const std::string part = e.Option("part", "track");
  const double radius = std::min(w, h) / 2;
  if (part == "track") {
    c.RoundRect(0, 0, w, h, radius, {40, 26, 14});
    c.RoundRectGradient(1, 1, w - 1, h - 1, radius - 1, {70, 46, 24}, {96, 64, 34});
    return;
  }
  if (part == "grip") {
    for (int i = -1; i <= 1; ++i) {
      const double at = (vertical ? h : w) / 2 + i * 3;
      if (vertical) {
        c.Line(1, at, w - 1, at, 1, kGoldDark);
      } else {
        c.Line(at, 1, at, h - 1, 1, kGoldDark);
      }
    }
    return;
  }
  for (int f = 0; f < c.Frames(); ++f) {
    c.SelectFrame(f);
    const double lift = f == 1 ? 0.2 : f == 2 ? -0.12 : 0.0;
    c.RoundRect(0, 0, w, h, radius, kGoldDark);
    c.RoundRectGradient(1, 1, w - 1, h - 1, radius - 1, Shade(kGoldLight, lift), Shade(kGold, lift));
  }
}

// The splitter's fold arrow on a wooden tab: frame 0 normal, frame 1 hover.
void Arrow(SkinCanvas& c, const SkinEntry& e) {
  const double w = c.Width(), h = c.Height();
  const bool left = e.Option("dir", "right") == "left";
  for (int f = 0; f < c.Frames(); ++f) {
    c.SelectFrame(f);
    const Rgba ink = f == 1 ? kGoldLight : kGold;
    c.RoundRect(0, 0, w, h, w / 2, kWoodDark);
    c.RoundRectGradient(1, 1, w - 1, h - 1, w / 2 - 1, Shade(kWood, f == 1 ? 0.2 : 0.05), kWoodDark);
    const double cy = h / 2, reach = w * 0.3;
    if (left) {
      c.Polygon({w / 2 + reach, cy - reach * 2, w / 2 - reach, cy, w / 2 + reach, cy + reach * 2}, ink);
    } else {
      c.Polygon({w / 2 - reach, cy - reach * 2, w / 2 + reach, cy, w / 2 - reach, cy + reach * 2}, ink);
    }
  }
}

// A die showing pips=N, or frame f showing f + 1 when the entry has no pips
// option (a strip of the six faces); tone=light a warmer die, so the two of
// a pair on the table differ.
void Die(SkinCanvas& c, const SkinEntry& e) {
  static const double kSpots[7][6][2] = {
      {},
      {{.5, .5}},
      {{.28, .28}, {.72, .72}},
      {{.25, .25}, {.5, .5}, {.75, .75}},
      {{.28, .28}, {.72, .28}, {.28, .72}, {.72, .72}},
      {{.25, .25}, {.75, .25}, {.5, .5}, {.25, .75}, {.75, .75}},
      {{.28, .22}, {.72, .22}, {.28, .5}, {.72, .5}, {.28, .78}, {.72, .78}},
  };
  const double w = c.Width(), h = c.Height();
  const bool warm = e.Option("tone") == "light";
  for (int f = 0; f < c.Frames(); ++f) {
    c.SelectFrame(f);
    const int pips = std::clamp(e.IntOption("pips", f % 6 + 1), 1, 6);
    c.RoundRect(0, 0, w, h, w / 5, {120, 110, 96});
    const Rgba bottom = warm ? Rgba{236, 220, 190} : Rgba{224, 220, 210};
    c.RoundRectGradient(1, 1, w - 1, h - 1, w / 5 - 1, {255, 255, 250}, bottom);
    const double r = std::min(w, h) * (pips == 1 ? 0.14 : 0.09);
    for (int i = 0; i < pips; ++i) {
      const Rgba ink = pips == 1 || pips == 4 ? Rgba{200, 30, 30} : kInk;
      c.Disc(kSpots[pips][i][0] * w, kSpots[pips][i][1] * h, r, ink);
    }
  }
}

// A round dial; style=hand adds a hand whose frame f points to direction f
// of eight, from the left clockwise (0 left, 2 up, 4 right, 6 down);
// style=bounce is instead a downward arrow that bobs over the frames.
void Pointer(SkinCanvas& c, const SkinEntry& e) {
  const double w = c.Width(), h = c.Height();
  const std::string style = e.Option("style", "hand");
  for (int f = 0; f < c.Frames(); ++f) {
    c.SelectFrame(f);
    c.SetDelay(f, 120);
    if (style == "bounce") {
      const double dy = h * 0.12 * std::sin(kPi * f / std::max(1, c.Frames() - 1));
      c.Polygon({w * 0.1, h * 0.45 + dy, w * 0.9, h * 0.45 + dy, w * 0.5, h * 0.95 + dy - h * 0.12}, kGold);
      c.FillRect(static_cast<int>(w * 0.32), static_cast<int>(h * 0.05 + dy), static_cast<int>(w * 0.68),
                 static_cast<int>(h * 0.46 + dy), kGold);
      continue;
    }
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 1;
    c.Disc(cx, cy, r, kWoodDark);
    c.Disc(cx, cy, r - 2, {34, 82, 58});
    c.Ring(cx, cy, r - 2, 2, kGold);
    if (style != "hand") {
      c.Disc(cx, cy, r * 0.3, kGold);
      continue;
    }
    // Screen y grows downward, so a growing angle turns clockwise.
    const double angle = kPi + f * kPi / 4;
    const double tipX = cx + std::cos(angle) * r * 0.8, tipY = cy + std::sin(angle) * r * 0.8;
    c.Line(cx, cy, tipX, tipY, std::max(2.0, r * 0.16), kGoldLight);
    c.Disc(tipX, tipY, std::max(2.0, r * 0.14), {230, 80, 40});
    c.Disc(cx, cy, r * 0.14, kGold);
  }
}

using Painter = std::function<void(SkinCanvas&, const SkinEntry&, TextRenderer&)>;

const std::map<std::string, Painter>& Painters() {
  static const std::map<std::string, Painter> painters = {
      {"wood", [](SkinCanvas& c, const SkinEntry& e, TextRenderer&) { Wood(c, e); }},
      {"rail", [](SkinCanvas& c, const SkinEntry& e, TextRenderer&) { Rail(c, e); }},
      {"felt", [](SkinCanvas& c, const SkinEntry& e, TextRenderer&) { Felt(c, e); }},
      {"corner", [](SkinCanvas& c, const SkinEntry& e, TextRenderer&) { Corner(c, e); }},
      {"ornament", [](SkinCanvas& c, const SkinEntry& e, TextRenderer&) { Ornament(c, e); }},
      {"icon", Icon},
      {"button", Button},
      {"board", Board},
      {"template", [](SkinCanvas& c, const SkinEntry& e, TextRenderer&) { Template(c, e); }},
      {"banner", Banner},
      {"glyphs", Glyphs},
      {"badge", Badge},
      {"face", Face},
      {"tag", Tag},
      {"scroll", [](SkinCanvas& c, const SkinEntry& e, TextRenderer&) { Scroll(c, e); }},
      {"arrow", [](SkinCanvas& c, const SkinEntry& e, TextRenderer&) { Arrow(c, e); }},
      {"progress", [](SkinCanvas& c, const SkinEntry&, TextRenderer&) { Progress(c); }},
      {"figure", [](SkinCanvas& c, const SkinEntry&, TextRenderer&) { Character(c, true); }},
      {"portrait", [](SkinCanvas& c, const SkinEntry&, TextRenderer&) { Character(c, false); }},
      {"tiles", DrawTiles},
      {"die", [](SkinCanvas& c, const SkinEntry& e, TextRenderer&) { Die(c, e); }},
      {"pointer", [](SkinCanvas& c, const SkinEntry& e, TextRenderer&) { Pointer(c, e); }},
  };
  return painters;
}

}  // namespace

bool DrawSkinEntry(const SkinEntry& entry, TextRenderer& text, SkinCanvas* out, std::string* error) {
  const auto painter = Painters().find(entry.kind);
  if (painter == Painters().end()) {
    *error = "line " + std::to_string(entry.line) + ": unknown kind " + entry.kind;
    return false;
  }
  if (entry.kind == "tiles" && !IsTilePart(entry)) {
    *error = "line " + std::to_string(entry.line) + ": unknown part " + entry.Option("part");
    return false;
  }
  // Kinds whose looks are fixed frames need them all.
  const int needed = entry.kind == "button"                                   ? 4
                     : (entry.kind == "template" || entry.kind == "progress") ? 2
                     : entry.kind == "tiles"                                  ? TileFramesNeeded(entry)
                                                                              : 1;
  if (out->Frames() < needed) {
    *error = "line " + std::to_string(entry.line) + ": a " + entry.kind + " has " + std::to_string(needed) + " frames";
    return false;
  }
  // body=x0,y0,x1,y1 draws the picture in that box and leaves the rest
  // clear: its user places the whole size by a rule that reaches past what
  // the picture shows, and the clear part must not cover what lies there.
  int body[4];
  if (!entry.Option("body").empty()) {
    if (!ParseBox(entry.Option("body"), body) || body[0] < 0 || body[1] < 0 || body[2] > out->Width() ||
        body[3] > out->Height() || body[2] <= body[0] || body[3] <= body[1]) {
      *error = "line " + std::to_string(entry.line) + ": the body box lies outside the picture";
      return false;
    }
    SkinCanvas inner(body[2] - body[0], body[3] - body[1], out->Frames());
    painter->second(inner, entry, text);
    out->Place(inner, body[0], body[1]);
    return true;
  }
  painter->second(*out, entry, text);
  return true;
}
