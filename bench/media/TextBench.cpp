// Drawing whole lines of Chinese text with the glyph cache (each character
// rasterised once, then only blended) against drawing them uncached (the
// cache emptied before every line, so every character is rasterised again),
// with the installed fonts. Before timing, the cached and uncached lines are
// checked to give the same pixels.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/media/TextRenderer.h"

namespace {

constexpr int kWidth = 640, kHeight = 24;
constexpr const char* kLine = "东风东局，庄家一筒先生打出九万，南家碰牌后听牌，剩余牌数五十二张";
constexpr int kCharacters = 32;

struct Line {
  Line() : pixels(static_cast<size_t>(kWidth) * kHeight, 0xFF204030) {
    ok = renderer.Init();
    TextStyle style{};
    SetStyleFace(style, "宋体");
    style.size = style.fullAdvance = 16;
    style.weight = 400;
    style.colour = 0xFFFFFF;
    style.wrap = 0;
    style.opacity = 255;
    renderer.ApplyStyle(style);
  }
  void Draw() { renderer.DrawRichText(pixels.data(), kWidth, kHeight, 0, 4, kLine); }

  TextRenderer renderer;
  std::vector<uint32_t> pixels;
  bool ok = false;
};

void DrawLines(benchmark::State& state, bool cached) {
  Line line, check;
  if (!line.ok || !check.ok) {
    state.SkipWithError("no font for the text renderer");
    return;
  }
  const std::vector<uint32_t> blank = line.pixels;
  line.Draw();
  check.Draw();
  check.pixels = blank;
  check.Draw();  // from the cache
  if (line.pixels == blank || line.pixels != check.pixels) {
    state.SkipWithError("cached and uncached lines differ, or nothing was drawn");
    return;
  }
  for (auto _ : state) {
    if (!cached) line.renderer.Destroy();  // empties the glyph cache
    line.Draw();
    benchmark::DoNotOptimize(line.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_TextLineCached(benchmark::State& state) { DrawLines(state, true); }
BENCHMARK(BM_TextLineCached);

void BM_TextLineUncached(benchmark::State& state) { DrawLines(state, false); }
BENCHMARK(BM_TextLineUncached);

}  // namespace
