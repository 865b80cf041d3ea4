// Presenting a 1024 x 768 frame to the window: only the dirty rectangles of
// a typical frame during play (a tile lifted, a clock, a text line) against
// the whole frame. The headless backend by default; with BENCH_DISPLAY=sdl
// the SDL2 window (on the X display if there is one, else SDL's offscreen
// driver).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/DisplayBackend.h"
#include "platform/WindowApi.h"
#include "platform/sdl/SdlDisplay.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

platform::HWND Window() {
  static platform::HWND window = [] {
    const char* wanted = std::getenv("BENCH_DISPLAY");
    if (wanted != nullptr && std::strcmp(wanted, "sdl") == 0) {
      if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 0);
      platform::SdlDisplay::Install();
    }
    platform::RegisterClass(platform::WNDCLASS{0, platform::DefWindowProc, nullptr, "PresentBenchWindow"});
    // A pop-up, as the client's main window is.
    return platform::CreateWindowEx(0, "PresentBenchWindow", "present", platform::WS_POPUP | platform::WS_VISIBLE, 0, 0,
                                    kWidth, kHeight,
                                    nullptr, nullptr);
  }();
  return window;
}

void Present(benchmark::State& state, std::vector<platform::RECT> dirty) {
  std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight, 0xFF2E6B3A);
  const platform::SurfaceView view{frame.data(), kWidth, kHeight, kWidth};
  const platform::HWND window = Window();
  const platform::RECT all{0, 0, kWidth, kHeight};
  if (window == nullptr || !platform::PresentSurface(window, view, {&all, 1})) {
    state.SkipWithError("no window to present to");
    return;
  }
  uint32_t colour = 0;
  int64_t pixels = 0;
  for (const platform::RECT& r : dirty) pixels += int64_t{r.right - r.left} * (r.bottom - r.top);
  for (auto _ : state) {
    ++colour;  // the frame changes between presents
    frame[(colour % kHeight) * kWidth] = colour;
    platform::PresentSurface(window, view, dirty);
  }
  state.SetItemsProcessed(state.iterations() * pixels);
}

void BM_PresentDirtyRects(benchmark::State& state) {
  // A tile lifted (and where it was), the clock, a line of text.
  Present(state, {{232, 640, 272, 700}, {232, 644, 272, 704}, {940, 10, 1010, 34}, {200, 330, 560, 354}});
}
BENCHMARK(BM_PresentDirtyRects);

void BM_PresentWholeFrame(benchmark::State& state) { Present(state, {{0, 0, kWidth, kHeight}}); }
BENCHMARK(BM_PresentWholeFrame);

}  // namespace
