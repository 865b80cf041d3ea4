// Built optimised (see CMakeLists.txt): a search looks at up to a million places of a screen.
#include "tests/table_game/ScreenPictures.h"

namespace tablegame {

// Each channel may differ by up to 12. Nothing checks the bounds of x and y, so callers must keep
// them on the screen.
bool Screen::Same(int x, int y, uint32_t colour) const {
  const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
  const auto near = [](int a, uint32_t b) { return std::abs(a - int(b & 0xFF)) <= 12; };
  return near(shot[i], colour >> 16) && near(shot[i + 1], colour >> 8) && near(shot[i + 2], colour);
}

namespace {

int Matched(const Screen& s, const Picture& p, int left, int top) {
  int n = 0;
  for (size_t k = 0; k < p.opaque.size(); ++k) n += s.Same(left + p.opaque[k].first, top + p.opaque[k].second, p.colour[k]);
  return n;
}

// Whether the place shows enough of a sample of the picture's pixels spread over it to be looked at whole:
// most places fail at the first few.
bool Likely(const Screen& s, const Picture& p, int x, int y, double least) {
  // Needs at least one opaque pixel, or this divides by zero; Find returns early for an empty
  // picture. With 1000 opaque pixels, 32 samples lie 31 apart.
  const size_t samples = std::min<size_t>(32, p.opaque.size()), step = p.opaque.size() / samples;
  // With 32 samples, a least of 0.75 allows 9 misses and 0.95 allows 2; the next miss rejects the
  // place.
  const auto allowed = size_t(double(samples) * (1.0 - least)) + 1;
  size_t misses = 0;
  for (size_t k = 0; k < samples; ++k) {
    // Steps of 7 scatter the early checks over the picture: 32 samples go 0, 7, 14, 21, 28, 3 and
    // so on, each once.
    const size_t at = (k * 7 % samples) * step;
    if (!s.Same(x + p.opaque[at].first, y + p.opaque[at].second, p.colour[at]) && ++misses > allowed) return false;
  }
  return true;
}

}  // namespace

Found Find(const Screen& s, const Picture& p, Area area, double least) {
  Found found;
  if (p.opaque.empty()) return found;
  // Clipping here keeps every pixel that Same reads inside the shot.
  area = {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, s.width), std::min(area.bottom, s.height)};
  int best = -1, bestX = 0, bestY = 0;
  for (int y = area.top; y + p.h <= area.bottom; ++y) {
    for (int x = area.left; x + p.w <= area.right; ++x) {
      if (!Likely(s, p, x, y, least)) continue;
      // On a tie the first place found stays, the topmost and then the leftmost.
      if (const int n = Matched(s, p, x, y); n > best) {
        best = n;
        bestX = x;
        bestY = y;
      }
    }
  }
  // best is still -1 when no place passed Likely.
  if (best < 0 || double(best) < least * double(p.opaque.size())) return found;
  found.shown = true;
  found.box = {bestX, bestY, bestX + p.w, bestY + p.h};
  for (size_t k = 0; k < p.opaque.size(); ++k) {
    const int x = bestX + p.opaque[k].first, y = bestY + p.opaque[k].second;
    if (!s.Same(x, y, p.colour[k])) found.hidden.emplace_back(x, y);
  }
  return found;
}

// Width and height stay as they were, so Find still reports the whole picture's box.
Picture Without(const Picture& p, const std::vector<Area>& boxes) {
  Picture rest = p;
  rest.opaque.clear();
  rest.colour.clear();
  for (size_t k = 0; k < p.opaque.size(); ++k) {
    const auto [x, y] = p.opaque[k];
    if (std::any_of(boxes.begin(), boxes.end(), [&](const Area& a) { return Covers(a, x, y); })) continue;
    rest.opaque.push_back(p.opaque[k]);
    rest.colour.push_back(p.colour[k]);
  }
  return rest;
}

std::string Read(const Screen& s, const Glyphs& glyphs, const Area& area, std::vector<Area>& boxes) {
  std::string text;
  for (int x = std::max(area.left, 0); x < std::min(area.right, s.width);) {
    int advance = 1;
    for (const auto& [word, glyph] : glyphs) {
      // The window is one glyph wide, so only column x is tried, at each height. The first glyph
      // that matches wins, so the order of glyphs matters.
      const Found at = Find(s, glyph, {x, area.top, x + glyph.w, area.bottom}, 0.95);
      if (!at.shown) continue;
      text += word;
      boxes.push_back(at.box);
      advance = glyph.w;
      break;
    }
    x += advance;
  }
  return text;
}

}  // namespace tablegame
