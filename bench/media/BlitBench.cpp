// The software blitter beside pixman and SDL2 doing the same work in the
// same run: alpha blits, colour-key blits, turned blits (nearest and
// smooth) and a full 1024 x 768 frame (backdrop plus 100 alpha sprites).
// After the runs a table gives each library's time over ours (above 1: we
// are faster).

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/media/BlitImage.h"

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;
constexpr int kSpriteSide = 256;
constexpr int kSmallSide = 64;
constexpr int kFrameSprites = 100;
constexpr double kTurn = 30;

// A sprite as skins have them: an opaque body, a soft edge, transparent corners.
std::vector<uint32_t> MakeSprite(int side, bool binaryAlpha) {
  std::vector<uint32_t> pixels(static_cast<size_t>(side) * side);
  std::mt19937 random(side);
  const double centre = (side - 1) / 2.0, body = side * 0.40, edge = side * 0.48;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const double d = std::hypot(x - centre, y - centre);
      uint32_t a = d < body ? 255 : d < edge ? static_cast<uint32_t>(255 * (edge - d) / (edge - body)) : 0;
      if (binaryAlpha) a = a >= 128 ? 255 : 0;
      pixels[static_cast<size_t>(y) * side + x] = a << 24 | (random() & 0xFFFFFF);
    }
  }
  return pixels;
}

std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& pixels) {
  std::vector<uint32_t> out(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t p = pixels[i], a = p >> 24;
    auto channel = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255 << shift; };
    out[i] = a << 24 | channel(16) | channel(8) | channel(0);
  }
  return out;
}

ImageRecord RecordOf(std::vector<uint32_t>& pixels, int width, int height, uint32_t flags) {
  ImageRecord record;
  record.width = static_cast<uint16_t>(width);
  record.height = static_cast<uint16_t>(height);
  record.frameCount = 1;
  record.flags = flags;
  record.pixels = reinterpret_cast<uint8_t*>(pixels.data());
  record.pixelBytes = static_cast<uint32_t>(pixels.size() * 4);
  record.colourKey = 0xFF00FF;
  return record;
}

struct Screen {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(static_cast<size_t>(kScreenW) * kScreenH, 0xFF336699);
  BlitSurface View() { return BlitSurface{pixels.data(), kScreenW, kScreenH, 4, 0xFF00FF}; }
  pixman_image_t* Pixman() {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenW, kScreenH, pixels.data(), kScreenW * 4);
  }
  SDL_Surface* Sdl() {
    return SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kScreenW, kScreenH, 32, kScreenW * 4,
                                              SDL_PIXELFORMAT_ARGB8888);
  }
};

// Sprite positions of the frame, spread over the screen.
SDL_Point SpriteAt(int i) { return {(i * 97) % (kScreenW - kSmallSide), (i * 61) % (kScreenH - kSmallSide)}; }

void Ours(benchmark::State& state, uint32_t flags, double angle, uint32_t imageFlags, bool binary) {
  Screen screen;
  std::vector<uint32_t> sprite = MakeSprite(kSpriteSide, binary);
  const ImageRecord record = RecordOf(sprite, kSpriteSide, kSpriteSide, imageFlags);
  BlitSurface surface = screen.View();
  for (auto _ : state) {
    BlitParams params;
    params.angle = angle;
    params.centreX = kScreenW / 2;
    params.centreY = kScreenH / 2;
    params.width = params.height = kSpriteSide;
    params.flags = flags;
    BlitImage(&surface, &params, record, 0, 0, kSpriteSide, kSpriteSide, 1.0, BLIT_NO_MATTE);
    benchmark::DoNotOptimize(screen.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kSpriteSide * kSpriteSide);
}

void Pixman(benchmark::State& state, double angle, pixman_filter_t filter, bool binary) {
  Screen screen;
  std::vector<uint32_t> sprite = Premultiplied(MakeSprite(kSpriteSide, binary));
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSpriteSide, kSpriteSide, sprite.data(),
                                                 kSpriteSide * 4);
  pixman_image_t* dst = screen.Pixman();
  int size = kSpriteSide;
  if (angle != 0) {
    // Destination to source: turn back about the sprite's centre.
    const double radians = angle * M_PI / 180, half = kSpriteSide / 2.0;
    size = static_cast<int>(std::ceil(kSpriteSide * std::sqrt(2.0)));
    pixman_f_transform f;
    pixman_f_transform_init_translate(&f, -size / 2.0, -size / 2.0);
    pixman_f_transform_rotate(&f, nullptr, std::cos(radians), std::sin(radians));
    pixman_f_transform_translate(&f, nullptr, half, half);
    pixman_transform t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, filter, nullptr, 0);
  }
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, kScreenW / 2 - size / 2,
                             kScreenH / 2 - size / 2, size, size);
    benchmark::DoNotOptimize(screen.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kSpriteSide * kSpriteSide);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

void Sdl(benchmark::State& state, bool colourKey) {
  Screen screen;
  std::vector<uint32_t> sprite = MakeSprite(kSpriteSide, colourKey);
  if (colourKey) {
    for (uint32_t& p : sprite) p = (p >> 24) ? (p | 0xFF000000u) : 0xFFFF00FFu;
  }
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(sprite.data(), kSpriteSide, kSpriteSide, 32,
                                                        kSpriteSide * 4, SDL_PIXELFORMAT_ARGB8888);
  if (colourKey) {
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_SetColorKey(src, SDL_TRUE, 0xFFFF00FFu);
  } else {
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  }
  SDL_Surface* dst = screen.Sdl();
  for (auto _ : state) {
    SDL_Rect at{kScreenW / 2 - kSpriteSide / 2, kScreenH / 2 - kSpriteSide / 2, kSpriteSide, kSpriteSide};
    SDL_BlitSurface(src, nullptr, dst, &at);
    benchmark::DoNotOptimize(screen.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kSpriteSide * kSpriteSide);
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

void SdlTurned(benchmark::State& state, SDL_ScaleMode mode) {
  Screen screen;
  std::vector<uint32_t> sprite = MakeSprite(kSpriteSide, false);
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(sprite.data(), kSpriteSide, kSpriteSide, 32,
                                                        kSpriteSide * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* dst = screen.Sdl();
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(dst);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, src);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, mode);
  for (auto _ : state) {
    SDL_Rect at{kScreenW / 2 - kSpriteSide / 2, kScreenH / 2 - kSpriteSide / 2, kSpriteSide, kSpriteSide};
    SDL_RenderCopyEx(renderer, texture, nullptr, &at, -kTurn, nullptr, SDL_FLIP_NONE);
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(screen.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kSpriteSide * kSpriteSide);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

// A frame: the backdrop copied whole, then 100 alpha sprites of 64 x 64.
void OursFrame(benchmark::State& state) {
  Screen screen;
  std::vector<uint32_t> backdrop(screen.pixels.size(), 0xFF204060);
  std::vector<uint32_t> sprite = MakeSprite(kSmallSide, false);
  const ImageRecord whole = RecordOf(backdrop, kScreenW, kScreenH, 0);
  const ImageRecord small = RecordOf(sprite, kSmallSide, kSmallSide, IMAGE_FLAG_ALPHA);
  BlitSurface surface = screen.View();
  for (auto _ : state) {
    BlitParams params;
    params.centreX = kScreenW / 2, params.centreY = kScreenH / 2;
    params.width = kScreenW, params.height = kScreenH;
    BlitImage(&surface, &params, whole, 0, 0, kScreenW, kScreenH, 1.0, BLIT_NO_MATTE);
    for (int i = 0; i < kFrameSprites; ++i) {
      const SDL_Point at = SpriteAt(i);
      params.centreX = at.x + kSmallSide / 2, params.centreY = at.y + kSmallSide / 2;
      params.width = params.height = kSmallSide;
      BlitImage(&surface, &params, small, 0, 0, kSmallSide, kSmallSide, 1.0, BLIT_NO_MATTE);
    }
    benchmark::DoNotOptimize(screen.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kScreenW * kScreenH);
}

void PixmanFrame(benchmark::State& state) {
  Screen screen;
  std::vector<uint32_t> backdrop(screen.pixels.size(), 0xFF204060);
  std::vector<uint32_t> sprite = Premultiplied(MakeSprite(kSmallSide, false));
  pixman_image_t* back = pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenW, kScreenH, backdrop.data(), kScreenW * 4);
  pixman_image_t* small = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSmallSide, kSmallSide, sprite.data(),
                                                   kSmallSide * 4);
  pixman_image_t* dst = screen.Pixman();
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, back, nullptr, dst, 0, 0, 0, 0, 0, 0, kScreenW, kScreenH);
    for (int i = 0; i < kFrameSprites; ++i) {
      const SDL_Point at = SpriteAt(i);
      pixman_image_composite32(PIXMAN_OP_OVER, small, nullptr, dst, 0, 0, 0, 0, at.x, at.y, kSmallSide, kSmallSide);
    }
    benchmark::DoNotOptimize(screen.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kScreenW * kScreenH);
  pixman_image_unref(back);
  pixman_image_unref(small);
  pixman_image_unref(dst);
}

void SdlFrame(benchmark::State& state) {
  Screen screen;
  std::vector<uint32_t> backdrop(screen.pixels.size(), 0xFF204060);
  std::vector<uint32_t> sprite = MakeSprite(kSmallSide, false);
  SDL_Surface* back = SDL_CreateRGBSurfaceWithFormatFrom(backdrop.data(), kScreenW, kScreenH, 32, kScreenW * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
  SDL_SetSurfaceBlendMode(back, SDL_BLENDMODE_NONE);
  SDL_Surface* small = SDL_CreateRGBSurfaceWithFormatFrom(sprite.data(), kSmallSide, kSmallSide, 32, kSmallSide * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
  SDL_SetSurfaceBlendMode(small, SDL_BLENDMODE_BLEND);
  SDL_Surface* dst = screen.Sdl();
  for (auto _ : state) {
    SDL_BlitSurface(back, nullptr, dst, nullptr);
    for (int i = 0; i < kFrameSprites; ++i) {
      const SDL_Point at = SpriteAt(i);
      SDL_Rect rect{at.x, at.y, kSmallSide, kSmallSide};
      SDL_BlitSurface(small, nullptr, dst, &rect);
    }
    benchmark::DoNotOptimize(screen.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kScreenW * kScreenH);
  SDL_FreeSurface(back);
  SDL_FreeSurface(small);
  SDL_FreeSurface(dst);
}

// Keeps each run's time so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions, the median stands for the run.
      if (!run.aggregate_name.empty() && run.aggregate_name != "median") continue;
      times_[run.run_name.str()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\n%-16s %14s %14s\n", "operation", "pixman/ours", "SDL2/ours");
    for (const char* op : {"Alpha", "ColourKey", "TurnedNearest", "TurnedSmooth", "Frame1024x768"}) {
      auto ratio = [&](const std::string& other) {
        const auto ours = times_.find(std::string(op) + "/ours"), theirs = times_.find(std::string(op) + other);
        return ours == times_.end() || theirs == times_.end() ? 0.0 : theirs->second / ours->second;
      };
      std::printf("%-16s %14.2f %14.2f\n", op, ratio("/pixman"), ratio("/SDL2"));
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  using benchmark::RegisterBenchmark;
  RegisterBenchmark("Alpha/ours", Ours, 0u, 0.0, IMAGE_FLAG_ALPHA, false);
  RegisterBenchmark("Alpha/pixman", Pixman, 0.0, PIXMAN_FILTER_NEAREST, false);
  RegisterBenchmark("Alpha/SDL2", Sdl, false);
  RegisterBenchmark("ColourKey/ours", Ours, 0u, 0.0, IMAGE_FLAG_KEYED, true);
  RegisterBenchmark("ColourKey/pixman", Pixman, 0.0, PIXMAN_FILTER_NEAREST, true);
  RegisterBenchmark("ColourKey/SDL2", Sdl, true);
  RegisterBenchmark("TurnedNearest/ours", Ours, 0u, kTurn, IMAGE_FLAG_ALPHA, false);
  RegisterBenchmark("TurnedNearest/pixman", Pixman, kTurn, PIXMAN_FILTER_NEAREST, false);
  RegisterBenchmark("TurnedNearest/SDL2", SdlTurned, SDL_ScaleModeNearest);
  RegisterBenchmark("TurnedSmooth/ours", Ours, BLIT_FLAG_SMOOTH_ROTATE, kTurn, IMAGE_FLAG_ALPHA, false);
  RegisterBenchmark("TurnedSmooth/pixman", Pixman, kTurn, PIXMAN_FILTER_BILINEAR, false);
  RegisterBenchmark("TurnedSmooth/SDL2", SdlTurned, SDL_ScaleModeLinear);
  RegisterBenchmark("Frame1024x768/ours", OursFrame);
  RegisterBenchmark("Frame1024x768/pixman", PixmanFrame);
  RegisterBenchmark("Frame1024x768/SDL2", SdlFrame);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
