// The software blitter beside pixman and SDL2 doing the same work in the same
// run, for every kind of blit the client draws: per-pixel alpha (skin sprites
// with an opaque body, soft images with partial alpha everywhere, a hundred
// small sprites), colour key, nearest scaling, constant alpha (faded keyed
// and faded alpha images), turned nearest and smooth, palette images, and a
// 1024 x 768 frame (backdrop plus 100 alpha sprites) and its backdrop copy
// alone, the share of the frame that only memory bandwidth decides.
//
// Beside them, in the same process, the floors memory sets, which no blitter
// goes below: the same rows of the frame and of its sprites copied by the C
// library's memcpy (the store floor), only stored, and read, changed and
// written back (the sprites' boxes; the backdrop is copied); and the opaque
// copy of a hundred 64 x 64 sprites beside memcpy of the same rows, at
// destination strides of 256 bytes (rows end to end), 4,096 (a 1024-pixel
// screen) and 5,464 (a 1366-pixel one).
//
// Before timing, each benchmark draws once with ours and once with the other
// library onto the same backdrop, in a child process, and compares the
// pixels: every channel within the rounding the two blend rules allow (ours
// (s x w + d x (256 - w)) >> 8, theirs premultiplied with division by 255),
// and for turned and scaled blits, whose sampling positions differ by design,
// nearly every pixel. A benchmark whose check fails reports an error instead
// of a time.
//
// With --level=<scalar|sse2|avx2> it runs the blits that go through the row
// kernels at that kernel level (BM_<case>_Ours_<level>) beside pixman held
// to the same level (BM_<case>_Pixman_<level>), both timed alike in that
// process: pixman picks its paths when it loads, from the processor and the
// words of PIXMAN_DISABLE, so the program starts itself again with those
// words and checks from pixman's own output that it took each of them.
//
// bench/run.sh runs this pinned to one core and prints the ratios.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/CountedStep.h"
#include "engine/media/BlitImage.h"
#include "engine/media/BlitRows.h"

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;
constexpr int kSide = 256, kScaledSide = 384, kSmallSide = 64, kSprites = 100;
constexpr double kTurn = 30, kFade = 0.5;

using Pixels = std::vector<uint32_t>;

// Colour that changes slowly across the image (so that a sample taken one
// pixel away differs by little, as in real artwork), with the given alpha.
uint32_t Artwork(int x, int y, uint32_t alpha) {
  const auto r = static_cast<uint32_t>(64 + (x * 3 / 4 + y / 4) % 160);
  const auto g = static_cast<uint32_t>(40 + (y * 3 / 4) % 200);
  const auto b = static_cast<uint32_t>(200 - (x + y) / 4 % 180);
  return alpha << 24 | r << 16 | g << 8 | b;
}

enum class Shape {
  Sprite,  // opaque body, soft edge, transparent corners
  Soft,    // partial alpha everywhere (glows, shadows)
  Keyed,   // opaque or transparent
};

Pixels MakeImage(int side, Shape shape) {
  Pixels pixels(static_cast<size_t>(side) * side);
  const double centre = (side - 1) / 2.0, body = side * 0.40, edge = side * 0.48;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const double d = std::hypot(x - centre, y - centre);
      uint32_t a = d < body ? 255 : d < edge ? static_cast<uint32_t>(255 * (edge - d) / (edge - body)) : 0;
      if (shape == Shape::Soft) a = 1 + static_cast<uint32_t>(253 * std::max(0.0, 1 - d / (side * 0.72)));
      if (shape == Shape::Keyed) a = a >= 128 ? 255 : 0;
      pixels[static_cast<size_t>(y) * side + x] = Artwork(x, y, a);
    }
  }
  return pixels;
}

Pixels Premultiplied(const Pixels& pixels) {
  Pixels out(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t p = pixels[i], a = p >> 24;
    auto channel = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255 << shift; };
    out[i] = a << 24 | channel(16) | channel(8) | channel(0);
  }
  return out;
}

// An opaque backdrop with some texture, so that blends mix varied colours.
Pixels Backdrop() {
  Pixels pixels(static_cast<size_t>(kScreenW) * kScreenH);
  for (int y = 0; y < kScreenH; ++y) {
    for (int x = 0; x < kScreenW; ++x) pixels[static_cast<size_t>(y) * kScreenW + x] = Artwork(y, x, 255);
  }
  return pixels;
}

ImageRecord RecordOf(const void* pixels, size_t bytes, int width, int height, uint32_t flags) {
  ImageRecord record;
  record.width = static_cast<uint16_t>(width);
  record.height = static_cast<uint16_t>(height);
  record.frameCount = 1;
  record.flags = flags;
  record.pixels = static_cast<uint8_t*>(const_cast<void*>(pixels));
  record.pixelBytes = static_cast<uint32_t>(bytes);
  record.colourKey = 0xFF00FF;
  return record;
}

// The screen, with each library's view of it made once.
struct Screen {
  Screen() : pixels(Backdrop()) {
    pixman = pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenW, kScreenH, pixels.data(), kScreenW * 4);
    sdl = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kScreenW, kScreenH, 32, kScreenW * 4,
                                             SDL_PIXELFORMAT_ARGB8888);
  }
  ~Screen() {
    pixman_image_unref(pixman);
    SDL_FreeSurface(sdl);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  BlitSurface View() { return BlitSurface{pixels.data(), kScreenW, kScreenH, 4, 0xFF00FF}; }

  Pixels pixels;
  pixman_image_t* pixman;
  SDL_Surface* sdl;
};

using Draw = std::function<void(Screen&)>;

// How close the two results must be.
struct Agreement {
  int channelTolerance;       // per channel, on the pixels that must agree
  double mayDifferFraction;   // of all pixels, for sampling that differs by design
};

// -------------------------------------------------------------------------
// Ours.

struct OursBlit {
  ImageRecord record;
  int width, height;  // destination size
  double angle = 0, alpha = 1;
  uint32_t flags = 0;
  int centreX = kScreenW / 2, centreY = kScreenH / 2;

  void operator()(Screen& screen) const {
    BlitSurface surface = screen.View();
    BlitParams params;
    params.angle = angle;
    params.centreX = params.worldX = centreX;
    params.centreY = params.worldY = centreY;
    params.width = width;
    params.height = height;
    params.flags = flags;
    BlitImage(&surface, &params, record, 0, 0, record.width, record.height, alpha, BLIT_NO_MATTE);
  }
};

// The top-left corner our blitter gives an unturned w x h box at the centre.
int BoxLeft(int w) { return kScreenW / 2 - (w + 1) / 2; }
int BoxTop(int h) { return kScreenH / 2 - (h + 1) / 2; }

// -------------------------------------------------------------------------
// pixman: premultiplied sources, OVER; constant alpha as a solid mask.

struct PixmanImage {
  explicit PixmanImage(Pixels data, pixman_format_code_t format = PIXMAN_a8r8g8b8, int side = kSide)
      : pixels(std::move(data)) {
    image = pixman_image_create_bits(format, side, side, pixels.data(), side * 4);
  }
  ~PixmanImage() { pixman_image_unref(image); }
  Pixels pixels;
  pixman_image_t* image;
};

Draw PixmanOver(std::shared_ptr<PixmanImage> source, int width, int height, double fade = 1) {
  std::shared_ptr<pixman_image_t> mask;
  if (fade < 1) {
    const auto level = static_cast<uint16_t>(fade * 65535);
    const pixman_color_t colour{level, level, level, level};
    mask.reset(pixman_image_create_solid_fill(&colour), pixman_image_unref);
  }
  return [source, mask, width, height](Screen& screen) {
    pixman_image_composite32(PIXMAN_OP_OVER, source->image, mask.get(), screen.pixman, 0, 0, 0, 0,
                             BoxLeft(width), BoxTop(height), width, height);
  };
}

// Destination to source: turn back by the angle about the sprite's centre
// (our angles are counter-clockwise on screen).
Draw PixmanTurned(std::shared_ptr<PixmanImage> source, pixman_filter_t filter) {
  const double radians = kTurn * M_PI / 180, half = kSide / 2.0;
  const int size = 2 * static_cast<int>(std::sqrt(2.0) * half);
  pixman_f_transform f;
  pixman_f_transform_init_translate(&f, -size / 2.0, -size / 2.0);
  pixman_f_transform_rotate(&f, nullptr, std::cos(radians), std::sin(radians));
  pixman_f_transform_translate(&f, nullptr, half, half);
  pixman_transform t;
  pixman_transform_from_pixman_f_transform(&t, &f);
  pixman_image_set_transform(source->image, &t);
  pixman_image_set_filter(source->image, filter, nullptr, 0);
  return [source, size](Screen& screen) {
    pixman_image_composite32(PIXMAN_OP_OVER, source->image, nullptr, screen.pixman, 0, 0, 0, 0,
                             kScreenW / 2 - size / 2, kScreenH / 2 - size / 2, size, size);
  };
}

// Nearest scaling that samples where ours does: destination x takes source
// round(x x (w - 1) / (W - 1)).
Draw PixmanScaled(std::shared_ptr<PixmanImage> source) {
  const double k = (kSide - 1.0) / (kScaledSide - 1.0);
  pixman_f_transform f;
  pixman_f_transform_init_scale(&f, k, k);
  pixman_f_transform_translate(&f, nullptr, 0.5 - 0.5 * k, 0.5 - 0.5 * k);
  pixman_transform t;
  pixman_transform_from_pixman_f_transform(&t, &f);
  pixman_image_set_transform(source->image, &t);
  pixman_image_set_filter(source->image, PIXMAN_FILTER_NEAREST, nullptr, 0);
  return PixmanOver(source, kScaledSide, kScaledSide);
}

// -------------------------------------------------------------------------
// SDL2 surfaces and its software renderer.

struct SdlImage {
  explicit SdlImage(Pixels data, int side = kSide) : pixels(std::move(data)) {
    surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), side, side, 32, side * 4, SDL_PIXELFORMAT_ARGB8888);
  }
  ~SdlImage() { SDL_FreeSurface(surface); }
  Pixels pixels;
  SDL_Surface* surface;
};

Draw SdlBlit(std::shared_ptr<SdlImage> source, int width, int height) {
  return [source, width, height](Screen& screen) {
    SDL_Rect at{BoxLeft(width), BoxTop(height), width, height};
    if (width == source->surface->w) {
      SDL_BlitSurface(source->surface, nullptr, screen.sdl, &at);
    } else {
      SDL_BlitScaled(source->surface, nullptr, screen.sdl, &at);
    }
  };
}

struct SdlRenderer {
  explicit SdlRenderer(Screen& screen, SDL_Surface* image, SDL_ScaleMode mode) {
    renderer = SDL_CreateSoftwareRenderer(screen.sdl);
    texture = SDL_CreateTextureFromSurface(renderer, image);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, mode);
  }
  ~SdlRenderer() {
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
  }
  SDL_Renderer* renderer;
  SDL_Texture* texture;
};

// -------------------------------------------------------------------------
// The comparison cases.

struct Sides {
  Draw ours;
  Draw pixman;  // empty where pixman has no such operation
  Draw sdl;     // empty where SDL2 has none
  Agreement agreement;
  int64_t pixels;  // destination pixels a call covers
};

// An alpha image drawn as it is, or faded.
Sides AlphaCase(Shape shape, double fade) {
  const Pixels image = MakeImage(kSide, shape);
  auto kept = std::make_shared<Pixels>(image);
  OursBlit ours{RecordOf(kept->data(), kept->size() * 4, kSide, kSide, IMAGE_FLAG_ALPHA), kSide, kSide};
  ours.alpha = fade;
  auto sdl = std::make_shared<SdlImage>(image);
  SDL_SetSurfaceBlendMode(sdl->surface, SDL_BLENDMODE_BLEND);
  if (fade < 1) SDL_SetSurfaceAlphaMod(sdl->surface, static_cast<uint8_t>(fade * 255));
  return {[kept, ours](Screen& s) { ours(s); },
          PixmanOver(std::make_shared<PixmanImage>(Premultiplied(image)), kSide, kSide, fade),
          SdlBlit(sdl, kSide, kSide), {3, 0}, int64_t{kSide} * kSide};
}

// A keyed image (keyed pixels have alpha 0) copied, or blended at a constant alpha.
Sides KeyedCase(double fade) {
  const Pixels image = MakeImage(kSide, Shape::Keyed);
  auto kept = std::make_shared<Pixels>(image);
  OursBlit ours{RecordOf(kept->data(), kept->size() * 4, kSide, kSide, IMAGE_FLAG_KEYED), kSide, kSide};
  ours.alpha = fade;
  Pixels keyed = image;
  for (uint32_t& p : keyed) p = (p >> 24) ? p : 0xFFFF00FFu;
  auto sdl = std::make_shared<SdlImage>(keyed);
  SDL_SetSurfaceBlendMode(sdl->surface, fade < 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetColorKey(sdl->surface, SDL_TRUE, 0xFFFF00FFu);
  if (fade < 1) SDL_SetSurfaceAlphaMod(sdl->surface, static_cast<uint8_t>(fade * 255));
  return {[kept, ours](Screen& s) { ours(s); },
          PixmanOver(std::make_shared<PixmanImage>(Premultiplied(image)), kSide, kSide, fade),
          SdlBlit(sdl, kSide, kSide), {fade < 1 ? 3 : 0, 0}, int64_t{kSide} * kSide};
}

Sides ScaledCase() {
  const Pixels image = MakeImage(kSide, Shape::Sprite);
  auto kept = std::make_shared<Pixels>(image);
  OursBlit ours{RecordOf(kept->data(), kept->size() * 4, kSide, kSide, IMAGE_FLAG_ALPHA), kScaledSide, kScaledSide};
  auto sdl = std::make_shared<SdlImage>(image);
  SDL_SetSurfaceBlendMode(sdl->surface, SDL_BLENDMODE_BLEND);
  // pixman samples where ours does up to its 16-bit steps; SDL's own steps
  // differ by a pixel in places, which the gentle artwork shows as small
  // differences, except on the soft edge.
  return {[kept, ours](Screen& s) { ours(s); }, PixmanScaled(std::make_shared<PixmanImage>(Premultiplied(image))),
          SdlBlit(sdl, kScaledSide, kScaledSide), {8, 0.02}, int64_t{kScaledSide} * kScaledSide};
}

Sides TurnedCase(bool smooth) {
  const Pixels image = MakeImage(kSide, Shape::Sprite);
  auto kept = std::make_shared<Pixels>(image);
  OursBlit ours{RecordOf(kept->data(), kept->size() * 4, kSide, kSide, IMAGE_FLAG_ALPHA), kSide, kSide};
  ours.angle = kTurn;
  ours.flags = smooth ? BLIT_FLAG_SMOOTH_ROTATE : 0;
  auto sdlImage = std::make_shared<SdlImage>(image);
  const SDL_ScaleMode mode = smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  std::shared_ptr<SdlRenderer> renderer;
  const Screen* rendererScreen = nullptr;
  Draw sdl = [sdlImage, renderer, rendererScreen, mode](Screen& screen) mutable {
    // One renderer a screen, made at the screen's first call.
    if (rendererScreen != &screen) {
      renderer.reset();
      renderer = std::make_shared<SdlRenderer>(screen, sdlImage->surface, mode);
      rendererScreen = &screen;
    }
    SDL_Rect at{BoxLeft(kSide), BoxTop(kSide), kSide, kSide};
    SDL_RenderCopyEx(renderer->renderer, renderer->texture, nullptr, &at, -kTurn, nullptr, SDL_FLIP_NONE);
    SDL_RenderFlush(renderer->renderer);
  };
  // Our pivot and fixed-point sines differ from the others' by design: the
  // turned artwork must agree closely on nearly every pixel.
  return {[kept, ours](Screen& s) { ours(s); },
          PixmanTurned(std::make_shared<PixmanImage>(Premultiplied(image)),
                       smooth ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST),
          sdl, {12, 0.05}, int64_t{kSide} * kSide};
}

// A 256-colour image with a transparent index: ours reads the indices;
// pixman composites its indexed format (the transparent entry has alpha 0);
// SDL2 blits its 8-bit surface with a colour key.
Sides PaletteCase() {
  auto indices = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(kSide) * kSide);
  auto rgb = std::make_shared<std::vector<uint8_t>>(256 * 3);
  const Pixels shape = MakeImage(kSide, Shape::Keyed);
  for (int i = 0; i < 256; ++i) {
    const uint32_t c = Artwork(i, i, 255);
    (*rgb)[i * 3] = static_cast<uint8_t>(c >> 16), (*rgb)[i * 3 + 1] = static_cast<uint8_t>(c >> 8);
    (*rgb)[i * 3 + 2] = static_cast<uint8_t>(c);
  }
  for (size_t i = 0; i < indices->size(); ++i) {
    (*indices)[i] = (shape[i] >> 24) ? static_cast<uint8_t>(1 + (i % kSide + i / kSide) % 255) : 0;
  }
  ImageRecord record = RecordOf(indices->data(), indices->size(), kSide, kSide, IMAGE_FLAG_OWNS_PALETTE | IMAGE_FLAG_KEYED);
  record.palette = rgb->data();
  record.paletteCount = 256;
  record.colourKey = 0;
  OursBlit ours{record, kSide, kSide};

  auto indexed = std::make_shared<pixman_indexed_t>();
  indexed->color = false;
  for (int i = 0; i < 256; ++i) {
    indexed->rgba[i] = i == 0 ? 0 : 0xFF000000u | (*rgb)[i * 3] << 16 | (*rgb)[i * 3 + 1] << 8 | (*rgb)[i * 3 + 2];
  }
  auto pixmanImage = std::shared_ptr<pixman_image_t>(
      pixman_image_create_bits(PIXMAN_c8, kSide, kSide, reinterpret_cast<uint32_t*>(indices->data()), kSide),
      pixman_image_unref);
  pixman_image_set_indexed(pixmanImage.get(), indexed.get());
  Draw pixman = [indices, indexed, pixmanImage](Screen& screen) {
    pixman_image_composite32(PIXMAN_OP_OVER, pixmanImage.get(), nullptr, screen.pixman, 0, 0, 0, 0, BoxLeft(kSide),
                             BoxTop(kSide), kSide, kSide);
  };

  auto surface = std::shared_ptr<SDL_Surface>(
      SDL_CreateRGBSurfaceWithFormatFrom(indices->data(), kSide, kSide, 8, kSide, SDL_PIXELFORMAT_INDEX8),
      SDL_FreeSurface);
  SDL_Color colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {(*rgb)[i * 3], (*rgb)[i * 3 + 1], (*rgb)[i * 3 + 2], 255};
  SDL_SetPaletteColors(surface->format->palette, colours, 0, 256);
  SDL_SetColorKey(surface.get(), SDL_TRUE, 0);
  Draw sdl = [indices, surface](Screen& screen) {
    SDL_Rect at{BoxLeft(kSide), BoxTop(kSide), kSide, kSide};
    SDL_BlitSurface(surface.get(), nullptr, screen.sdl, &at);
  };
  return {[indices, rgb, ours](Screen& s) { ours(s); }, pixman, sdl, {0, 0}, int64_t{kSide} * kSide};
}

// Sprite positions of the frame, spread over the screen.
int SpriteX(int i) { return (i * 97) % (kScreenW - kSmallSide); }
int SpriteY(int i) { return (i * 61) % (kScreenH - kSmallSide); }

// `sprites` alpha sprites of 64 x 64, with or without the backdrop copied first.
Sides SpritesCase(bool withBackdrop, int sprites = kSprites) {
  const Pixels sprite = MakeImage(kSmallSide, Shape::Sprite);
  auto kept = std::make_shared<Pixels>(sprite);
  auto back = std::make_shared<Pixels>(Backdrop());
  for (uint32_t& p : *back) p ^= 0x00302010;
  const ImageRecord small =
      RecordOf(kept->data(), kept->size() * 4, kSmallSide, kSmallSide, IMAGE_FLAG_ALPHA);
  const ImageRecord whole = RecordOf(back->data(), back->size() * 4, kScreenW, kScreenH, 0);
  Draw ours = [kept, back, small, whole, withBackdrop, sprites](Screen& screen) {
    BlitSurface surface = screen.View();
    BlitParams params;
    if (withBackdrop) {
      params.centreX = kScreenW / 2, params.centreY = kScreenH / 2;
      params.width = kScreenW, params.height = kScreenH;
      BlitImage(&surface, &params, whole, 0, 0, kScreenW, kScreenH, 1.0, BLIT_NO_MATTE);
    }
    params.width = params.height = kSmallSide;
    for (int i = 0; i < sprites; ++i) {
      params.centreX = SpriteX(i) + kSmallSide / 2, params.centreY = SpriteY(i) + kSmallSide / 2;
      BlitImage(&surface, &params, small, 0, 0, kSmallSide, kSmallSide, 1.0, BLIT_NO_MATTE);
    }
  };
  auto pixmanSprite = std::make_shared<PixmanImage>(Premultiplied(sprite), PIXMAN_a8r8g8b8, kSmallSide);
  auto pixmanBack = std::shared_ptr<pixman_image_t>(
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenW, kScreenH, back->data(), kScreenW * 4), pixman_image_unref);
  Draw pixman = [pixmanSprite, pixmanBack, back, withBackdrop, sprites](Screen& screen) {
    if (withBackdrop) {
      pixman_image_composite32(PIXMAN_OP_SRC, pixmanBack.get(), nullptr, screen.pixman, 0, 0, 0, 0, 0, 0, kScreenW,
                               kScreenH);
    }
    for (int i = 0; i < sprites; ++i) {
      pixman_image_composite32(PIXMAN_OP_OVER, pixmanSprite->image, nullptr, screen.pixman, 0, 0, 0, 0, SpriteX(i),
                               SpriteY(i), kSmallSide, kSmallSide);
    }
  };
  auto sdlSprite = std::make_shared<SdlImage>(sprite, kSmallSide);
  SDL_SetSurfaceBlendMode(sdlSprite->surface, SDL_BLENDMODE_BLEND);
  auto sdlBack = std::shared_ptr<SDL_Surface>(
      SDL_CreateRGBSurfaceWithFormatFrom(back->data(), kScreenW, kScreenH, 32, kScreenW * 4, SDL_PIXELFORMAT_ARGB8888),
      SDL_FreeSurface);
  SDL_SetSurfaceBlendMode(sdlBack.get(), SDL_BLENDMODE_NONE);
  Draw sdl = [sdlSprite, sdlBack, back, withBackdrop, sprites](Screen& screen) {
    if (withBackdrop) SDL_BlitSurface(sdlBack.get(), nullptr, screen.sdl, nullptr);
    for (int i = 0; i < sprites; ++i) {
      SDL_Rect at{SpriteX(i), SpriteY(i), kSmallSide, kSmallSide};
      SDL_BlitSurface(sdlSprite->surface, nullptr, screen.sdl, &at);
    }
  };
  // Where sprites overlap, each library's rounding adds up.
  return {ours, pixman, sdl, {6, 0}, withBackdrop ? int64_t{kScreenW} * kScreenH : int64_t{sprites} * kSmallSide * kSmallSide};
}

// -------------------------------------------------------------------------
// The floors of the frame and of its sprites: their rows through memory alone.

enum class Floor {
  Memcpy,           // the C library's copy of each row
  Store,            // each row only stored
  ReadModifyWrite,  // each sprite row read with the destination's and written back
};

// What the floor does to one row of `count` pixels.
__attribute__((noinline)) void FloorRow(Floor floor, uint32_t* d, const uint32_t* s, size_t count) {
  switch (floor) {
    case Floor::Memcpy:
      std::memcpy(d, s, count * sizeof(uint32_t));
      return;
    case Floor::Store:
      std::fill(d, d + count, 0xFF806040u);
      return;
    case Floor::ReadModifyWrite:
      for (size_t i = 0; i < count; ++i) d[i] ^= s[i];
      return;
  }
}

// The frame's rows (the backdrop, when drawn, as one run: it is copied
// whatever the floor, but only stored in the store-only floor) and the
// sprites' 64 rows each, at the screen's stride.
Draw FloorDraw(bool withBackdrop, Floor floor) {
  auto sprite = std::make_shared<Pixels>(MakeImage(kSmallSide, Shape::Sprite));
  auto back = std::make_shared<Pixels>(Backdrop());
  return [sprite, back, withBackdrop, floor](Screen& screen) {
    uint32_t* d = screen.pixels.data();
    if (withBackdrop) {
      FloorRow(floor == Floor::Store ? Floor::Store : Floor::Memcpy, d, back->data(), back->size());
    }
    for (int i = 0; i < kSprites; ++i) {
      for (int row = 0; row < kSmallSide; ++row) {
        FloorRow(floor, d + static_cast<size_t>(SpriteY(i) + row) * kScreenW + SpriteX(i),
                 sprite->data() + static_cast<size_t>(row) * kSmallSide, kSmallSide);
      }
    }
  };
}

// The timed loop of every drawing benchmark: the draw onto one screen, each
// step counted when counting.
void TimeDraws(benchmark::State& state, const std::string& name, const Draw& draw) {
  Screen screen;
  bench_count::Steps steps(name);
  for (auto _ : state) {
    steps([&] { draw(screen); });
    benchmark::DoNotOptimize(screen.pixels.data());
    benchmark::ClobberMemory();
  }
}

void RunFloor(benchmark::State& state, const std::string& name, bool withBackdrop, Floor floor) {
  TimeDraws(state, name, FloorDraw(withBackdrop, floor));
}

// BM_<Frame1024x768|Sprites64x100>Floor<Memcpy|Store|ReadModifyWrite>[suffix].
void RegisterFloors(const std::string& suffix) {
  for (const auto& [what, withBackdrop] : {std::pair{"Frame1024x768", true}, std::pair{"Sprites64x100", false}}) {
    for (const auto& [floorName, floor] : {std::pair{"Memcpy", Floor::Memcpy}, std::pair{"Store", Floor::Store},
                                           std::pair{"ReadModifyWrite", Floor::ReadModifyWrite}}) {
      const std::string full = "BM_" + std::string(what) + "Floor" + floorName + suffix;
      benchmark::RegisterBenchmark(full.c_str(), RunFloor, full, withBackdrop, floor)->Apply(bench_count::CountTwoSteps);
    }
  }
}

// The opaque copy of the hundred sprites onto a destination `width` pixels
// wide (768 rows), ours (BM_OpaqueCopy64x100_Ours_<width>) and memcpy of the
// same rows (BM_OpaqueCopy64x100_Memcpy_<width>), and the two in turns
// (BM_OpaqueCopy64x100_Paired_<width>). Both are drawn once and compared
// before timing.
int CopyX(int i, int width) { return width == kSmallSide ? 0 : SpriteX(i) % (width - kSmallSide); }

// The hundred sprites' rows onto `into` (`width` pixels wide), by our blit
// or by memcpy of each row. The row's length is known here, so the compiler
// inlines that memcpy as sixteen 16-byte steps, loads and stores in turn:
// the C library's copy of each row, as a copy of rows of any length would
// call it, took 1.8 times as long at a 4,096-byte stride.
class OpaqueCopies {
 public:
  explicit OpaqueCopies(int width) : width_(width), sprite_(MakeImage(kSmallSide, Shape::Sprite)) {
    for (uint32_t& p : sprite_) p |= 0xFF000000u;
    record_ = RecordOf(sprite_.data(), sprite_.size() * 4, kSmallSide, kSmallSide, 0);
  }
  Pixels Screen() const { return Pixels(static_cast<size_t>(width_) * kScreenH, 0xFF000000u); }
  // Empty when both ways copy the same pixels.
  std::string Disagreement() const {
    Pixels ours = Screen(), other = Screen();
    Draw(ours, true);
    Draw(other, false);
    return ours == other ? std::string() : "ours and memcpy copy different pixels";
  }
  void Draw(Pixels& into, bool byUs) const {
    BlitSurface surface{into.data(), width_, kScreenH, 4, 0xFF00FF};
    BlitParams params;
    params.width = params.height = kSmallSide;
    for (int i = 0; i < kSprites; ++i) {
      if (!byUs) {
        for (int row = 0; row < kSmallSide; ++row) {
          std::memcpy(into.data() + static_cast<size_t>(SpriteY(i) + row) * width_ + CopyX(i, width_),
                      sprite_.data() + static_cast<size_t>(row) * kSmallSide, kSmallSide * sizeof(uint32_t));
        }
        continue;
      }
      params.centreX = CopyX(i, width_) + kSmallSide / 2, params.centreY = SpriteY(i) + kSmallSide / 2;
      BlitImage(&surface, &params, record_, 0, 0, kSmallSide, kSmallSide, 1.0, BLIT_NO_MATTE);
    }
  }

 private:
  int width_;
  Pixels sprite_;
  ImageRecord record_;
};

void RunOpaqueCopy(benchmark::State& state, const std::string& name, int width, bool ours) {
  const OpaqueCopies copies(width);
  if (const std::string error = copies.Disagreement(); !error.empty()) return state.SkipWithError(error.c_str());
  Pixels screen = copies.Screen();
  bench_count::Steps steps(name);
  for (auto _ : state) {
    steps([&] { copies.Draw(screen, ours); });
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
}

// Ours and memcpy in turns within each iteration, onto the same screen, the
// one that goes first alternating: the time is ours, and memcpy_ratio ours
// over memcpy's over the repetition. Two benchmarks run one after the other
// see the machine's load change between them, which moved their ratio at a
// screen's stride by half from run to run; paired this closely, a change in
// load falls on both sides alike.
void RunOpaqueCopyPaired(benchmark::State& state, int width) {
  using Clock = std::chrono::steady_clock;
  const OpaqueCopies copies(width);
  if (const std::string error = copies.Disagreement(); !error.empty()) return state.SkipWithError(error.c_str());
  Pixels screen = copies.Screen();
  double oursSeconds = 0, memcpySeconds = 0;
  bool oursFirst = true;
  auto timed = [&](bool byUs) {
    const Clock::time_point start = Clock::now();
    copies.Draw(screen, byUs);
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    (byUs ? oursSeconds : memcpySeconds) += seconds;
    return seconds;
  };
  for (auto _ : state) {
    double ours = 0;
    if (oursFirst) ours = timed(true);
    timed(false);
    if (!oursFirst) ours = timed(true);
    oursFirst = !oursFirst;
    state.SetIterationTime(ours);
  }
  state.counters["memcpy_ratio"] = memcpySeconds > 0 ? oursSeconds / memcpySeconds : 0;
}

void RegisterOpaqueCopies() {
  for (const int width : {kSmallSide, kScreenW, 1366}) {
    for (const auto& [side, ours] : {std::pair{"Ours", true}, std::pair{"Memcpy", false}}) {
      const std::string full = "BM_OpaqueCopy64x100_" + std::string(side) + "_" + std::to_string(width);
      benchmark::RegisterBenchmark(full.c_str(), RunOpaqueCopy, full, width, ours)->Apply(bench_count::CountTwoSteps);
    }
    const std::string paired = "BM_OpaqueCopy64x100_Paired_" + std::to_string(width);
    benchmark::RegisterBenchmark(paired.c_str(), RunOpaqueCopyPaired, width)->UseManualTime();
  }
}

// -------------------------------------------------------------------------
// The check before timing, and the benchmarks.

// Empty when the two screens agree as the case allows; else what differs.
std::string Disagreement(const Pixels& ours, const Pixels& other, const Agreement& agreement, int64_t drawn) {
  size_t differing = 0, worst = 0;
  int worstChannel = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    // Colour channels only: the frame reaches the screen opaque, and SDL2
    // rounds the alpha of an opaque destination below 255.
    int channel = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      channel = std::max(channel, std::abs(static_cast<int>((ours[i] >> shift) & 0xFF) -
                                           static_cast<int>((other[i] >> shift) & 0xFF)));
    }
    if (channel > agreement.channelTolerance) {
      if (channel > worstChannel) worstChannel = channel, worst = i;
      ++differing;
    }
  }
  if (differing <= agreement.mayDifferFraction * static_cast<double>(drawn)) return {};
  char text[200];
  std::snprintf(text, sizeof(text), "%zu pixels differ by more than %d (worst at %zu, %d: ours %08X, other %08X)",
                differing, agreement.channelTolerance, worst, worstChannel, ours[worst], other[worst]);
  return text;
}

// The check, run in a child process: nothing it leaves behind (the vector
// registers' state after our kernels, caches, the allocator's pages) reaches
// the timed loop of either side.
std::string DisagreementInChild(const Sides& sides, const Draw& other) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe for the check";
  const pid_t child = fork();
  if (child < 0) return "no process for the check";
  if (child == 0) {
    close(pipeEnds[0]);
    Screen ours, theirs;
    sides.ours(ours);
    other(theirs);
    const std::string why = Disagreement(ours.pixels, theirs.pixels, sides.agreement, sides.pixels);
    const bool written = write(pipeEnds[1], why.data(), why.size()) == static_cast<ssize_t>(why.size());
    _exit(written ? 0 : 1);
  }
  close(pipeEnds[1]);
  std::string why;
  char chunk[256];
  for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof(chunk))) != 0;) {
    if (n > 0) why.append(chunk, static_cast<size_t>(n));
    else if (errno != EINTR) break;
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the check's process failed";
  return why;
}

enum class Side { Ours, Pixman, Sdl };

void Run(benchmark::State& state, const std::string& name, const std::function<Sides()>& make, Side side) {
  const Sides sides = make();
  const Draw& draw = side == Side::Ours ? sides.ours : side == Side::Pixman ? sides.pixman : sides.sdl;
  if (side != Side::Ours) {
    const std::string why = DisagreementInChild(sides, draw);
    if (!why.empty()) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
      state.SkipWithError(("result differs from ours: " + why).c_str());
      return;
    }
  }
  TimeDraws(state, name, draw);
  state.SetItemsProcessed(state.iterations() * sides.pixels);
}

void Register(const std::string& name, std::function<Sides()> make, bool pixman = true, bool sdl = true) {
  for (const auto& [side, suffix, wanted] : {std::tuple{Side::Ours, "_Ours", true}, std::tuple{Side::Pixman, "_Pixman", pixman},
                                              std::tuple{Side::Sdl, "_Sdl", sdl}}) {
    const std::string full = "BM_" + name + suffix;
    if (wanted) benchmark::RegisterBenchmark(full.c_str(), Run, full, make, side)->Apply(bench_count::CountTwoSteps);
  }
}

// The row kernel levels by the names bench/run.sh prints, with the words of
// PIXMAN_DISABLE that hold pixman to the same level: its plain C paths
// against our scalar kernels, its MMX and SSE2 paths against our SSE2 ones,
// all it has against our AVX2 ones. pixman 0.42 has no AVX2 paths, and a
// word it does not know is never confirmed: a later pixman's "avx2" is added
// below that level by PixmanWords.
struct Level {
  RowKernelLevel level;
  const char* name;
  const char* pixmanDisabled;
};
constexpr Level kLevels[] = {{RowKernelLevel::Scalar, "scalar", "mmx sse2 ssse3"},
                             {RowKernelLevel::Sse2, "sse2", "ssse3"},
                             {RowKernelLevel::Avx2, "avx2", ""}};

const char* LevelName(RowKernelLevel level) {
  for (const Level& each : kLevels) {
    if (each.level == level) return each.name;
  }
  return "?";
}

const Level* FindLevel(const std::string& name) {
  for (const Level& each : kLevels) {
    if (name == each.name) return &each;
  }
  return nullptr;
}

// The words of PIXMAN_DISABLE for a level, split at blanks as pixman splits them.
std::vector<std::string> PixmanWords(const Level& level) {
  std::vector<std::string> words;
  std::string text = level.pixmanDisabled;
  if (level.level != RowKernelLevel::Avx2 && pixman_version() >= PIXMAN_VERSION_ENCODE(0, 43, 0)) text += " avx2";
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// pixman picks its paths when it loads, before main, from PIXMAN_DISABLE,
// and says on its standard output which word turned off which paths
// ("pixman: Disabled sse2 implementation"). A level's process is therefore
// this program started again with those words and with its standard output
// into a pipe of its own; the started program reads back what pixman said
// and puts its standard output back. This names the pipe's read end and the
// saved standard output.
constexpr const char* kHeldOutput = "BLIT_BENCH_PIXMAN_OUTPUT";

// Starts this program again with pixman held to the level; returns only on failure.
void RestartHoldingPixman(const Level& level, char** argv) {
  int ends[2];
  const int saved = dup(1);
  if (saved < 0 || pipe(ends) != 0 || dup2(ends[1], 1) < 0) return;
  close(ends[1]);
  setenv("PIXMAN_DISABLE", Joined(PixmanWords(level)).c_str(), 1);
  setenv(kHeldOutput, (std::to_string(ends[0]) + " " + std::to_string(saved)).c_str(), 1);
  // By its path, read from the link: under callgrind the link itself names
  // the tool, which the kernel cannot start as this program.
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length > 0) {
    path[length] = 0;
    execv(path, argv);
  }
  dup2(saved, 1);
}

// In the restarted program: what pixman said on loading, its standard
// output put back; false when this program was not restarted so.
bool ReadWhatPixmanSaid(std::string* said) {
  const char* held = std::getenv(kHeldOutput);
  int from = -1, saved = -1;
  if (held == nullptr || std::sscanf(held, "%d %d", &from, &saved) != 2) return false;
  unsetenv(kHeldOutput);
  // pixman's lines wait in this program's output buffer; once they are in
  // the pipe and the pipe's only writer is gone, the pipe reads to its end.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  char chunk[256];
  for (ssize_t n; (n = read(from, chunk, sizeof(chunk))) != 0;) {
    if (n > 0) said->append(chunk, static_cast<size_t>(n));
    else if (errno != EINTR) break;
  }
  close(from);
  return true;
}

// The words of the level that pixman did not confirm it took.
std::vector<std::string> UnconfirmedWords(const Level& level, const std::string& said) {
  std::vector<std::string> missing;
  for (const std::string& word : PixmanWords(level)) {
    if (said.find("pixman: Disabled " + word + " implementation\n") == std::string::npos) missing.push_back(word);
  }
  return missing;
}

// The cases drawn at every level: the blits whose rows go through the row
// kernels (per-pixel alpha, faded alpha, colour key copied and mixed, and
// the frame of sprites over a backdrop), ours at the level
// (BM_<case>_Ours_<level>) and pixman held to it (BM_<case>_Pixman_<level>),
// both timed in this process alike.
void RegisterLevelCases(const Level& level) {
  const std::pair<const char*, std::function<Sides()>> cases[] = {
      {"AlphaSprite256", [] { return AlphaCase(Shape::Sprite, 1); }},
      {"AlphaSoft256", [] { return AlphaCase(Shape::Soft, 1); }},
      {"Sprites64x100", [] { return SpritesCase(false); }},
      {"ColourKey256", [] { return KeyedCase(1); }},
      {"FadedKeyed256", [] { return KeyedCase(kFade); }},
      {"FadedAlpha256", [] { return AlphaCase(Shape::Sprite, kFade); }},
      {"Frame1024x768", [] { return SpritesCase(true); }},
  };
  for (const auto& [name, make] : cases) {
    for (const auto& [side, suffix] : {std::pair{Side::Ours, "_Ours_"}, std::pair{Side::Pixman, "_Pixman_"}}) {
      const std::string full = "BM_" + std::string(name) + suffix + level.name;
      benchmark::RegisterBenchmark(full.c_str(), Run, full, make, side)->Apply(bench_count::CountTwoSteps);
    }
  }
  RegisterFloors(std::string("_") + level.name);
}

// --level=<name>: this process runs the level's cases alone; else it runs
// the comparisons at the best level with pixman's every path. Exits non-zero
// when pixman would not be held to the level.
int RegisterForOptions(int argc, char** argv) {
  const std::string prefix = "--level=";
  const char* named = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind(prefix, 0) == 0) named = argv[i] + prefix.size();
  }
  if (named == nullptr) {
    // bench/run.sh reads which level the plain _Ours runs take.
    benchmark::AddCustomContext("row_kernel_level", LevelName(GetRowKernelLevel()));
    Register("AlphaSprite256", [] { return AlphaCase(Shape::Sprite, 1); });
    Register("AlphaSoft256", [] { return AlphaCase(Shape::Soft, 1); });
    Register("Sprites64x100", [] { return SpritesCase(false); });
    Register("ColourKey256", [] { return KeyedCase(1); });
    Register("Scaled256To384", [] { return ScaledCase(); });
    Register("FadedKeyed256", [] { return KeyedCase(kFade); });
    Register("FadedAlpha256", [] { return AlphaCase(Shape::Sprite, kFade); });
    Register("TurnedNearest256", [] { return TurnedCase(false); });
    Register("TurnedSmooth256", [] { return TurnedCase(true); });
    Register("Palette256", [] { return PaletteCase(); });
    Register("Frame1024x768", [] { return SpritesCase(true); });
    // The frame's opaque backdrop copy alone.
    Register("Backdrop1024x768", [] { return SpritesCase(true, 0); });
    RegisterFloors("");
    RegisterOpaqueCopies();
    return 0;
  }
  const Level* level = FindLevel(named);
  if (level == nullptr) {
    std::fprintf(stderr, "blit_bench: no kernel level %s\n", named);
    return 1;
  }
  std::string said;
  if (!ReadWhatPixmanSaid(&said)) {
    RestartHoldingPixman(*level, argv);
    std::fprintf(stderr, "blit_bench: could not start again with pixman held to %s\n", level->name);
    return 1;
  }
  const std::vector<std::string> missing = UnconfirmedWords(*level, said);
  if (!missing.empty()) {
    std::fprintf(stderr, "blit_bench: pixman did not confirm the PIXMAN_DISABLE words %s\n", Joined(missing).c_str());
    return 1;
  }
  UseRowKernelLevel(level->level);
  // A processor without the level has no runs of it.
  if (GetRowKernelLevel() != level->level) return 0;
  benchmark::AddCustomContext("pixman_disabled", Joined(PixmanWords(*level)));
  RegisterLevelCases(*level);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int failed = RegisterForOptions(argc, argv); failed != 0) return failed;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
