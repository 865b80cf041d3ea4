#include "tools/skingen/TileArt.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/media/TextRenderer.h"

namespace {

// Tiles: an ivory face layer on a jade back layer.
constexpr Rgba kIvory{253, 250, 238};
constexpr Rgba kIvoryShade{228, 220, 198};
constexpr Rgba kJadeLight{64, 160, 118};
constexpr Rgba kJade{26, 116, 82};
constexpr Rgba kJadeDark{12, 70, 48};
constexpr Rgba kEdge{86, 78, 60};
// Inks of the faces.
constexpr Rgba kRed{196, 28, 26};
constexpr Rgba kGreen{18, 118, 56};
constexpr Rgba kBlue{26, 62, 150};
constexpr Rgba kInk{28, 30, 44};
constexpr Rgba kGold{222, 170, 60};

constexpr int kFirstHonour = 27;
constexpr int kFirstFlower = 34;
constexpr int kFlowers = 8;

struct Box {
  double x, y, w, h;
};

struct Spot {
  double x, y;
};

// One character as large as the box allows, centred in it.
void Glyph(SkinCanvas& c, TextRenderer& text, const char* gbk, Rgba colour, const Box& b, double scale = 0.92) {
  TextLook look;
  look.size = std::max(8, static_cast<int>(std::min(b.w, b.h) * scale));
  look.weight = 700;
  look.colour = colour;
  c.Text(text, static_cast<int>(std::lround(b.x + b.w / 2)), static_cast<int>(std::lround(b.y + (b.h - look.size) / 2)),
         gbk, look, TextAlign::Centre);
}

// Characters: the number over the red sign.
void Characters(SkinCanvas& c, TextRenderer& text, int face, const Box& b) {
  static const char* const kNumbers[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
  const double half = b.h / 2;
  Glyph(c, text, kNumbers[face - 1], kInk, {b.x, b.y, b.w, half}, 0.98);
  Glyph(c, text, "万", kRed, {b.x, b.y + half, b.w, half}, 0.98);
}

// Where the pips of a count stand, as fractions of the face.
const std::vector<Spot>& CircleSpots(int face) {
  static const std::vector<Spot> spots[10] = {
      {},
      {{.5, .5}},
      {{.5, .27}, {.5, .73}},
      {{.22, .2}, {.5, .5}, {.78, .8}},
      {{.28, .27}, {.72, .27}, {.28, .73}, {.72, .73}},
      {{.25, .22}, {.75, .22}, {.5, .5}, {.25, .78}, {.75, .78}},
      {{.3, .2}, {.7, .2}, {.3, .5}, {.7, .5}, {.3, .8}, {.7, .8}},
      {{.2, .12}, {.5, .25}, {.8, .38}, {.3, .62}, {.7, .62}, {.3, .88}, {.7, .88}},
      {{.3, .13}, {.7, .13}, {.3, .38}, {.7, .38}, {.3, .62}, {.7, .62}, {.3, .87}, {.7, .87}},
      {{.2, .18}, {.5, .18}, {.8, .18}, {.2, .5}, {.5, .5}, {.8, .5}, {.2, .82}, {.5, .82}, {.8, .82}},
  };
  return spots[face];
}

void Circles(SkinCanvas& c, int face, const Box& b) {
  static const double kRadius[10] = {0, .4, .24, .19, .21, .19, .18, .14, .15, .14};
  const double r = std::min(kRadius[face] * b.w, kRadius[face] * b.h * 0.72);
  const std::vector<Spot>& spots = CircleSpots(face);
  for (size_t i = 0; i < spots.size(); ++i) {
    const Rgba ink = face == 1 ? kRed : i % 3 == 0 ? kBlue : i % 3 == 1 ? kGreen : kRed;
    const double x = b.x + spots[i].x * b.w, y = b.y + spots[i].y * b.h;
    c.Disc(x, y, r, ink);
    c.Disc(x, y, r * 0.64, kIvory);
    c.Disc(x, y, r * 0.4, ink);
  }
}

const std::vector<Spot>& BambooSpots(int face) {
  static const std::vector<Spot> spots[10] = {
      {},
      {{.5, .5}},
      {{.5, .27}, {.5, .73}},
      {{.5, .27}, {.3, .73}, {.7, .73}},
      {{.3, .27}, {.7, .27}, {.3, .73}, {.7, .73}},
      {{.22, .27}, {.78, .27}, {.5, .5}, {.22, .73}, {.78, .73}},
      {{.2, .27}, {.5, .27}, {.8, .27}, {.2, .73}, {.5, .73}, {.8, .73}},
      {{.5, .17}, {.2, .5}, {.5, .5}, {.8, .5}, {.2, .83}, {.5, .83}, {.8, .83}},
      {{.14, .27}, {.38, .27}, {.62, .27}, {.86, .27}, {.14, .73}, {.38, .73}, {.62, .73}, {.86, .73}},
      {{.2, .17}, {.5, .17}, {.8, .17}, {.2, .5}, {.5, .5}, {.8, .5}, {.2, .83}, {.5, .83}, {.8, .83}},
  };
  return spots[face];
}

// Bamboos: green sticks with a knot, the middle stick red where a count
// traditionally has one.
void Bamboos(SkinCanvas& c, int face, const Box& b) {
  const bool threeRows = face == 7 || face == 9;
  const double length = face == 1 ? b.h * 0.8 : b.h * (threeRows ? 0.27 : 0.38);
  const double width = std::max(1.8, face == 1 ? b.w * 0.22 : b.w * (face >= 8 ? 0.1 : 0.13));
  const std::vector<Spot>& spots = BambooSpots(face);
  for (size_t i = 0; i < spots.size(); ++i) {
    const bool red = face == 1 || (face == 5 && i == 2) || (face == 7 && i == 0) || (face == 9 && i % 3 == 1);
    const Rgba ink = red ? kRed : kGreen;
    const double x = b.x + spots[i].x * b.w, y = b.y + spots[i].y * b.h;
    c.Line(x, y - length / 2 + width / 2, x, y + length / 2 - width / 2, width, ink);
    c.Line(x - width * 0.7, y, x + width * 0.7, y, std::max(1.0, width * 0.35), Shade(ink, -0.45));
  }
}

void Honour(SkinCanvas& c, TextRenderer& text, int face, const Box& b) {
  static const char* const kNames[] = {"东", "南", "西", "北", "中", "发", "白"};
  const Rgba ink = face == 5 ? kRed : face == 6 ? kGreen : face == 7 ? kBlue : kInk;
  if (face == 7) c.RoundRectBorder(b.x + 1, b.y + 1, b.x + b.w - 1, b.y + b.h - 1, 2, 1.5, kBlue);
  Glyph(c, text, kNames[face - 1], ink, b, face == 7 ? 0.78 : 0.92);
}

// Flowers: the season or plant, with its number in the corner.
void Flower(SkinCanvas& c, TextRenderer& text, int index, const Box& b) {
  static const char* const kNames[kFlowers] = {"春", "夏", "秋", "冬", "梅", "兰", "竹", "菊"};
  static const char* const kDigits[] = {"1", "2", "3", "4"};
  static const Rgba kInks[kFlowers] = {kGreen, kRed,          {200, 110, 20}, kBlue,
                                       kRed,   {120, 50, 150}, kGreen,         {190, 130, 10}};
  const double corner = b.w * 0.34;
  Glyph(c, text, kDigits[index % 4], kInks[index], {b.x, b.y, corner, corner}, 1.0);
  Glyph(c, text, kNames[index], kInks[index], {b.x, b.y + corner * 0.6, b.w, b.h - corner * 0.6});
}

void Joker(SkinCanvas& c, TextRenderer& text, const Box& b) {
  const double r = std::min(b.w, b.h) * 0.48;
  c.Disc(b.x + b.w / 2, b.y + b.h / 2, r, WithAlpha(kGold, 200));
  Glyph(c, text, "财", kRed, b, 0.8);
}

// The picture of one strip frame, upright in the box.
void FaceContent(SkinCanvas& c, TextRenderer& text, int frame, const Box& b) {
  if (frame < 9) {
    Characters(c, text, frame + 1, b);
  } else if (frame < 18) {
    Circles(c, frame - 8, b);
  } else if (frame < kFirstHonour) {
    Bamboos(c, frame - 17, b);
  } else if (frame < kFirstFlower) {
    Honour(c, text, frame - kFirstHonour + 1, b);
  } else if (frame < kFirstFlower + kFlowers) {
    Flower(c, text, frame - kFirstFlower, b);
  } else if (frame == TILE_JOKER_FRAME) {
    Joker(c, text, b);
  }
}

// Draws the face content into the box of the selected frame, turned so that
// its top points away from seat turn (3: up, 1: down, 0: right, 2: left).
void TurnedFace(SkinCanvas& c, TextRenderer& text, int frame, const Box& b, int turn) {
  static const int kQuarterTurns[4] = {1, 2, 3, 0};
  const int quarterTurns = kQuarterTurns[turn & 3];
  const int w = static_cast<int>(b.w), h = static_cast<int>(b.h);
  const bool across = quarterTurns % 2 == 1;
  SkinCanvas layer(across ? h : w, across ? w : h, 1);
  FaceContent(layer, text, frame, {0, 0, static_cast<double>(layer.Width()), static_cast<double>(layer.Height())});
  c.Stamp(layer, static_cast<int>(b.x), static_cast<int>(b.y), quarterTurns);
}

// The jade back layer with a lighter inlay.
void BackLayer(SkinCanvas& c, double x0, double y0, double x1, double y1, double radius) {
  c.RoundRectGradient(x0, y0, x1, y1, radius, kJadeLight, kJade);
  const double inset = std::max(2.0, std::min(x1 - x0, y1 - y0) * 0.14);
  c.RoundRectBorder(x0 + inset, y0 + inset, x1 - inset, y1 - inset, radius, 1, WithAlpha(Shade(kJadeLight, 0.3), 160));
}

// A tile standing before its owner: the top of its back layer above the face.
void HandTile(SkinCanvas& c, TextRenderer& text, int frame) {
  const double w = c.Width(), h = c.Height();
  const double top = std::round(h * 0.09);
  // Opaque to the left and right edge, so that neighbours touch.
  c.RoundRect(0, 0, w, h, 4, kEdge);
  c.RoundRectGradient(0.5, 0.5, w - 0.5, h - 0.5, 3.5, kJadeLight, kJadeDark);
  if (frame == TILE_BACK_FRAME) {
    BackLayer(c, 1, 1, w - 1, h - 1, 3);
    return;
  }
  c.RoundRectGradient(1, top, w - 1, h - 1, 3, kIvory, kIvoryShade);
  FaceContent(c, text, frame, {4, top + 4, w - 8, h - top - 8});
}

// The front side of a lying tile: face layer over back layer, or the other
// way round when it lies face down.
void FrontSide(SkinCanvas& c, double top, bool faceDown) {
  const double w = c.Width(), h = c.Height();
  const double split = top + (h - top) * (faceDown ? 0.6 : 0.4);
  c.FillRect(1, static_cast<int>(top), static_cast<int>(w) - 1, static_cast<int>(split),
             faceDown ? kJade : kIvoryShade);
  c.FillRect(1, static_cast<int>(split), static_cast<int>(w) - 1, static_cast<int>(h) - 1,
             faceDown ? kIvoryShade : kJadeDark);
  c.Line(1, top + 0.5, w - 1, top + 0.5, 1, WithAlpha(kEdge, 140));
}

// A tile lying face down, its front side below top.
void LyingBack(SkinCanvas& c, double top) {
  c.RoundRect(0, 0, c.Width(), c.Height(), 3, kEdge);
  FrontSide(c, top, true);
  BackLayer(c, 1, 1, c.Width() - 1, top, 2.5);
}

void LyingTile(SkinCanvas& c, TextRenderer& text, int frame, int turn, int side) {
  const double w = c.Width(), h = c.Height();
  const double top = h - side;
  if (frame == TILE_BACK_FRAME) {
    LyingBack(c, top);
    return;
  }
  c.RoundRect(0, 0, w, h, 3, kEdge);
  FrontSide(c, top, false);
  c.RoundRectGradient(1, 1, w - 1, top, 2.5, kIvory, kIvoryShade);
  TurnedFace(c, text, frame, {3, 3, w - 6, top - 5}, turn);
}

// A standing tile from behind (turn 1: its back, the top edge showing the
// face layer) or from the side (turn 0 and 2: both layers side by side).
void StandingTile(SkinCanvas& c, int turn) {
  const double w = c.Width(), h = c.Height();
  c.RoundRect(0, 0, w, h, 3, kEdge);
  if (turn == 1) {
    const double top = std::round(h * 0.16);
    c.RoundRectGradient(1, 1, w - 1, top + 2, 2, kIvory, kIvoryShade);
    BackLayer(c, 1, top, w - 1, h - 1, 2);
    return;
  }
  const double split = std::round(w * 0.45);
  const bool faceLeft = turn == 2;
  c.RoundRectGradient(1, 1, w - 1, h - 1, 2, kJadeLight, kJade);
  const int left = faceLeft ? 1 : static_cast<int>(w - split);
  const int right = faceLeft ? static_cast<int>(split) : static_cast<int>(w) - 1;
  c.FillRect(left, 1, right, static_cast<int>(h) - 1, kIvoryShade);
}

// Laid over a picked tile: a warm wash inside a red frame with a tick.
void Cover(SkinCanvas& c) {
  const double w = c.Width(), h = c.Height();
  c.RoundRect(0, 0, w, h, 4, WithAlpha({255, 150, 40}, 80));
  c.RoundRectBorder(0, 0, w, h, 4, 2.5, WithAlpha(kRed, 230));
  const double s = std::min(w, h) * 0.18;
  c.Line(w - 3.2 * s, 2.2 * s, w - 2.3 * s, 3 * s, s * 0.35, kRed);
  c.Line(w - 2.3 * s, 3 * s, w - 0.9 * s, 1.2 * s, s * 0.35, kRed);
}

// A soft elliptical shadow, darkest in the middle.
void Shadow(SkinCanvas& c) {
  const double cx = c.Width() / 2.0, cy = c.Height() / 2.0;
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      const double d = std::hypot((x + 0.5 - cx) / cx, (y + 0.5 - cy) / cy);
      if (d < 1) c.FillRect(x, y, x + 1, y + 1, {0, 0, 0, static_cast<uint8_t>(120 * (1 - d) * (1 - d))});
    }
  }
}

// Behind the tile just thrown: a dark plate with a gold rim and a glow.
void Plate(SkinCanvas& c) {
  const double w = c.Width(), h = c.Height();
  c.RoundRect(0, 0, w, h, 12, WithAlpha({255, 236, 160}, 70));
  c.RoundRect(4, 4, w - 4, h - 4, 9, WithAlpha(kJadeDark, 150));
  c.RoundRectBorder(3, 3, w - 3, h - 3, 10, 2, WithAlpha(kGold, 230));
}

}  // namespace

bool IsTilePart(const SkinEntry& entry) {
  static const char* const kParts[] = {"hand", "lying", "back", "standing", "cover", "shadow", "plate"};
  const std::string part = entry.Option("part", "hand");
  return std::find(std::begin(kParts), std::end(kParts), part) != std::end(kParts);
}

int TileFramesNeeded(const SkinEntry& entry) {
  const std::string part = entry.Option("part");
  return part == "hand" || part == "lying" ? TILE_STRIP_FRAMES : 1;
}

void DrawTiles(SkinCanvas& c, const SkinEntry& e, TextRenderer& text) {
  const std::string part = e.Option("part", "hand");
  const int turn = std::clamp(e.IntOption("turn", 3), 0, 3);
  const int side = std::clamp(e.IntOption("side", c.Height() / 4), 0, c.Height() - 8);
  if (part == "hand" || part == "lying") {
    for (int f = 0; f < c.Frames(); ++f) {
      c.SelectFrame(f);
      if (part == "hand") {
        HandTile(c, text, f);
      } else {
        LyingTile(c, text, f, turn, side);
      }
    }
  } else if (part == "back") {
    LyingBack(c, c.Height() - side);
  } else if (part == "standing") {
    StandingTile(c, turn);
  } else if (part == "cover") {
    Cover(c);
  } else if (part == "shadow") {
    Shadow(c);
  } else if (part == "plate") {
    Plate(c);
  }
}
