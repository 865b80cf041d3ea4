// The client's own table drawn as a player sees it late in a hand
// (tests/table_window/LateHandTable.h):
//
//   BM_RealTableRedrawn       the whole screen drawn again
//   BM_RealTableRedrawnPlain  the same, every picture drawn whole, pixels
//                             that opaque pictures above hide included
//   BM_RealTableDiscardFrame  the frame after the other chair's discard: the
//                             notification handled and only what changed
//                             drawn (the thrown tile, the tile it pushes into
//                             the river, the hand, the clock)
//   BM_RealTableDiscardFramePlain  the same, the plain way
//   BM_RealTableDiscardHandled  the same discard's notification handled
//                             alone, its frame drawn outside the timing
//   BM_RealTableRestingTurn   one turn of the engine at the dealt table with
//                             nothing told, a tenth of a second after the
//                             last: what a resting client's wake-up costs the
//                             engine (its instructions have a budget)
//   BM_RealFrameCopy          a copy of a 1366 x 768 frame, the yardstick
//   BM_ScaledDiscardPresent   a discard's frame on a 200 % screen: only the
//                             areas the discard drew scaled into the
//                             window's device-pixel picture
//   BM_ScaledFrameCopy        a copy of that 2732 x 1536 picture, its yardstick
//   BM_RealTableRedrawnScaled the whole table drawn again and all of it
//                             scaled to 200 %
//   BM_RealTableRedrawnAndScaledCopy  the whole table drawn again and one
//                             copy of the scaled picture, its yardstick
//   BM_RealTableRedrawFloor   what memory asks of the whole drawing: the
//                             frame copied and, in each box the table draws
//                             a picture in, every eight pixels that are not
//                             all transparent stored, read first unless all
//                             opaque (an OR, no mix), an opaque picture's
//                             rows copied; the same boxes, not the same
//                             picture. BM_RealTableRedrawMixed mixes each
//                             pixel by its alpha instead, with no test of a
//                             run: a plain blend
//   BM_RealTableDenseFloor    the same as the memory floor with as many
//                             pixels laid out densely in whole rows and
//                             all read and written: what the drawing would
//                             ask of memory without box edges, overlaps or
//                             narrow columns
//   BM_RealTableDiscardFloor  what memory asks of a discard's frame: its
//                             areas set back to the backdrop and the boxes
//                             within them touched as in the floor above
//
// Before timing, each table benchmark checks its frame against the same
// table drawn whole the plain way on a second engine, and the discard frames again before
// each new deal: a frame that differs reports an error instead of a time.
// The copy checks its destination.
//
// bench/run.sh runs this pinned to one core and prints the ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "bench/CountedStep.h"
#include "engine/core/RotatedGeometry.h"
#include "engine/media/BlitImage.h"
#include "engine/media/BlitPixels.h"
#include "engine/media/BlitVectorPixels.h"
#include "platform/ScaledFrame.h"
#include "platform/WindowScale.h"
#include "tests/table_window/LateHandTable.h"

namespace {

using namespace latehand;

// The table drawn whole after `discards` of the other chair's discards, on
// an engine of its own that is gone before the timed one is made (the
// program has one frame at a time).
std::vector<uint32_t> DrawnWhole(int discards) {
  LateHandTable table;
  table.SkipHidden(false);
  for (int i = 0; i < discards; ++i) {
    table.Draws(kOther);
    table.Discards(kOther);
  }
  table.RedrawAll();
  return table.Shown();
}

// Reports the table's size; false (with the error set) when `frame` is not the whole drawing.
bool SameAsWhole(benchmark::State& state, const LateHandTable& table, const std::vector<uint32_t>& frame,
                 const std::vector<uint32_t>& whole) {
  state.counters["objects"] = double(table.ObjectCount());
  state.counters["tiles"] = table.TilesOnTable();
  if (frame == whole) return true;
  state.SkipWithError("the frame differs from the table drawn whole");
  return false;
}

// The table drawn whole again and again, its first two frames checked (the
// second is the first to know the pictures' opaque boxes).
void TableRedrawn(benchmark::State& state, bool skipHidden, const char* name) {
  const std::vector<uint32_t> whole = DrawnWhole(0);
  LateHandTable table;
  table.SkipHidden(skipHidden);
  for (int frame = 0; frame < 2; ++frame) {
    table.RedrawAll();
    if (!SameAsWhole(state, table, table.Shown(), whole)) return;
  }
  bench_count::Steps steps(name);
  for (auto _ : state) steps([&] { table.RedrawAll(); });
}

void BM_RealTableRedrawn(benchmark::State& state) { TableRedrawn(state, true, "BM_RealTableRedrawn"); }
BENCHMARK(BM_RealTableRedrawn)->Apply(bench_count::CountTwoSteps);

void BM_RealTableRedrawnPlain(benchmark::State& state) { TableRedrawn(state, false, "BM_RealTableRedrawnPlain"); }
BENCHMARK(BM_RealTableRedrawnPlain)->Apply(bench_count::CountTwoSteps);

// Each timed frame follows the other chair's draw, made with the clock
// stopped; the table is dealt again, with the clock stopped, when the river
// has taken its share.
void TableDiscardFrame(benchmark::State& state, bool skipHidden, const char* name) {
  const std::vector<uint32_t> whole = DrawnWhole(kDiscardsPerDeal);
  LateHandTable table;
  table.SkipHidden(skipHidden);
  for (int i = 0; i < kDiscardsPerDeal; ++i) {
    table.Draws(kOther);
    table.Discards(kOther);
  }
  if (!SameAsWhole(state, table, table.Shown(), whole)) return;
  bench_count::Steps steps(name);
  for (auto _ : state) {
    state.PauseTiming();
    if (table.DealDue()) {
      // Each deal's last frame too: a table dealt again must show what a
      // fresh one shows after the same discards.
      if (!SameAsWhole(state, table, table.Shown(), whole)) return;
      table.Deal();
    }
    table.Draws(kOther);
    state.ResumeTiming();
    steps([&] { table.Discards(kOther); });
  }
}

void BM_RealTableDiscardFrame(benchmark::State& state) { TableDiscardFrame(state, true, "BM_RealTableDiscardFrame"); }
BENCHMARK(BM_RealTableDiscardFrame)->Apply(bench_count::CountTwoSteps);

void BM_RealTableDiscardFramePlain(benchmark::State& state) {
  TableDiscardFrame(state, false, "BM_RealTableDiscardFramePlain");
}
BENCHMARK(BM_RealTableDiscardFramePlain)->Apply(bench_count::CountTwoSteps);

void BM_RealTableDiscardHandled(benchmark::State& state) {
  LateHandTable table;
  bench_count::Steps steps("BM_RealTableDiscardHandled");
  for (auto _ : state) {
    state.PauseTiming();
    if (table.DealDue()) table.Deal();
    table.Draws(kOther);
    state.ResumeTiming();
    steps([&] { table.TellsDiscard(kOther); });
    state.PauseTiming();
    table.Renders();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RealTableDiscardHandled)->Apply(bench_count::CountTwoSteps);

void BM_RealTableRestingTurn(benchmark::State& state) {
  LateHandTable table;
  // Five seconds of turns first: what the deal started has settled.
  for (int turn = 0; turn < 50; ++turn) table.Rests(100);
  bench_count::Steps steps("BM_RealTableRestingTurn");
  for (auto _ : state) steps([&] { table.Rests(100); });
}
BENCHMARK(BM_RealTableRestingTurn)->Apply(bench_count::CountTwoSteps);

// A picture's rows over the frame: `height` rows of `width` pixels.
struct FloorItem {
  uint32_t* destination;
  const uint32_t* source;
  int32_t width, height;
  ptrdiff_t sourceStride;  // pixels
  bool opaque;
};

// The boxes the table draws, in the order it draws them: every object in
// the draw list that shows an unturned, unscaled 32-bit picture, cut to the
// screen and to its clip. `skipped` gets the boxes of the others (turned or
// scaled), `boxes` the box
// of every object drawn, these too.
std::vector<FloorItem> TableFloorItems(const ObjectModule& objects, uint32_t* frame, std::vector<EngineRect>* skipped,
                                       std::vector<EngineRect>* boxes) {
  std::vector<std::pair<int32_t, CEngineObject*>> drawn;
  for (uint32_t id = 1; drawn.size() < objects.GetObjectCount() && id < 1000000; ++id) {
    CEngineObject* object = objects.FindObject(id);
    if (object == nullptr) continue;
    const int32_t index = objects.GetDrawIndex(id);
    if (index >= 0) drawn.emplace_back(index, object);
  }
  std::sort(drawn.begin(), drawn.end());
  const EngineRect viewport = objects.GetViewport();
  std::vector<FloorItem> items;
  for (const auto& [index, object] : drawn) {
    ObjectGeometry g;
    object->GetGeometry(&g);
    const FrameView* graphic = object->GetGraphic();
    ImagePlacement placement;
    if (graphic != nullptr) graphic->GetPlacement(&placement);
    const ImageRecord* image = placement.image;
    if (image == nullptr || image->pixels == nullptr || image->palette != nullptr || g.alpha <= 0) continue;
    EngineRect box;
    GetBoundingRect(&box, &g);
    box = MakeRect(box.left - viewport.left, box.top - viewport.top, box.right - viewport.left,
                   box.bottom - viewport.top);
    boxes->push_back(box);
    if (g.angle != 0 || TruncateToInt(g.width) != placement.width || TruncateToInt(g.height) != placement.height) {
      skipped->push_back(box);
      continue;
    }
    EngineRect cut = box;
    if (!IntersectRects(cut, MakeRect(0, 0, kScreenW, kScreenH), &cut)) continue;
    if ((g.flags & BLIT_FLAG_CLIP) && !IntersectRects(cut, g.clip, &cut)) continue;
    const auto* pixels = reinterpret_cast<const uint32_t*>(image->pixels);
    const int32_t sourceTop = placement.sourceY + placement.frame * image->height + (cut.top - box.top);
    items.push_back({frame + size_t(cut.top) * kScreenW + cut.left,
                     pixels + ptrdiff_t(sourceTop) * image->width + placement.sourceX + (cut.left - box.left),
                     cut.right - cut.left, cut.bottom - cut.top, image->width, image->KnownOpaque() && g.alpha >= 1});
  }
  return items;
}

// Whether every pixel the table's drawing changed from its backdrop lies
// in one of the boxes: a floor that missed an object would be no floor.
bool CoversWhatIsDrawn(const std::vector<EngineRect>& boxes, const std::vector<uint32_t>& backdrop,
                       const std::vector<uint32_t>& shown) {
  if (backdrop.size() != shown.size()) return false;
  std::vector<uint8_t> covered(backdrop.size());
  for (const EngineRect& box : boxes) {
    EngineRect cut;
    if (!IntersectRects(box, MakeRect(0, 0, kScreenW, kScreenH), &cut)) continue;
    for (int32_t y = cut.top; y < cut.bottom; ++y) {
      std::fill_n(covered.begin() + ptrdiff_t(y) * kScreenW + cut.left, cut.right - cut.left, 1);
    }
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != backdrop[i] && !covered[i]) return false;
  }
  return true;
}

// Each box's rows: eight pixels a step through `eight`, which stores what
// it returns unless told to store nothing, and the last few through `one`.
template <bool (*kEight)(__m256i, const uint32_t*, __m256i*), uint32_t (*kOne)(uint32_t, uint32_t)>
__attribute__((target("avx2"))) void FloorRows(const FloorItem& item) {
  uint32_t* d = item.destination;
  const uint32_t* s = item.source;
  for (int32_t y = 0; y < item.height; ++y, d += kScreenW, s += item.sourceStride) {
    int32_t x = 0;
    for (; x + 8 <= item.width; x += 8) {
      __m256i out;
      if (kEight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x)), d + x, &out)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), out);
      }
    }
    for (; x < item.width; ++x) d[x] = kOne(s[x], d[x]);
  }
  _mm256_zeroupper();
}

__attribute__((target("avx2"), always_inline)) inline __m256i AlphasOf() { return _mm256_set1_epi32(static_cast<int>(0xFF000000u)); }

// What memory asks of any blend: eight transparent pixels leave the
// destination unread and unwritten, eight opaque ones are stored without
// reading it, and any others read it and write it again (one OR, no mix).
__attribute__((target("avx2"), always_inline)) inline bool TouchEight(__m256i src, const uint32_t* d, __m256i* out) {
  if (_mm256_testz_si256(src, AlphasOf())) return false;
  *out = _mm256_testc_si256(src, AlphasOf())
             ? src
             : _mm256_or_si256(src, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d)));
  return true;
}
uint32_t TouchOne(uint32_t s, uint32_t d) { return s | d; }

// A plain blend: every pixel mixed by its alpha, no run tested.
__attribute__((target("avx2"), always_inline)) inline bool MixEight(__m256i src, const uint32_t* d, __m256i* out) {
  const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
  *out = _mm256_or_si256(MixColourAvx2(src, dst, _mm256_srli_epi32(src, 24)), AlphasOf());
  return true;
}
uint32_t MixOne(uint32_t s, uint32_t d) { return MixColour(s, d, s >> 24) | 0xFF000000u; }

// Each box: an opaque picture's rows copied, the others' through `blend`.
template <void (*kBlend)(const FloorItem&)>
void TouchItems(const std::vector<FloorItem>& items) {
  for (const FloorItem& item : items) {
    if (!item.opaque) {
      kBlend(item);
      continue;
    }
    for (int32_t y = 0; y < item.height; ++y) {
      std::memcpy(item.destination + ptrdiff_t(y) * kScreenW, item.source + y * item.sourceStride,
                  size_t(item.width) * 4);
    }
  }
}

// What the boxes touch: their pixels, the 64-byte lines of the frame their
// rows meet (a box's each, so lines two boxes share count twice, as a
// painter touches them twice), and the distinct pixels and lines.
void CountTouched(benchmark::State& state, const std::vector<FloorItem>& items, const uint32_t* frame) {
  std::vector<uint8_t> pixel(size_t(kScreenW) * kScreenH), line(pixel.size() / 16 + 1);
  double pixels = 0, lines = 0;
  for (const FloorItem& item : items) {
    pixels += double(item.width) * item.height;
    for (int32_t y = 0; y < item.height; ++y) {
      const size_t first = size_t(item.destination - frame) + size_t(y) * kScreenW;
      lines += double((first + size_t(item.width) - 1) / 16 - first / 16 + 1);
      std::fill_n(pixel.begin() + ptrdiff_t(first), item.width, 1);
      std::fill(line.begin() + ptrdiff_t(first / 16), line.begin() + ptrdiff_t((first + size_t(item.width) - 1) / 16 + 1), 1);
    }
  }
  state.counters["items"] = double(items.size());
  state.counters["pixels"] = pixels;
  state.counters["lines"] = lines;
  state.counters["distinct_pixels"] = double(std::count(pixel.begin(), pixel.end(), 1));
  state.counters["distinct_lines"] = double(std::count(line.begin(), line.end(), 1));
}

// As many pixels as the boxes hold, laid out densely as whole rows from the
// frame's top and read and written as half-transparent pixels are: the
// drawing's memory work had its pictures no edges, overlaps or columns.
std::vector<FloorItem> DenseItems(const std::vector<FloorItem>& items, uint32_t* frame, std::vector<uint32_t>* soft) {
  size_t pixels = 0;
  for (const FloorItem& item : items) pixels += size_t(item.width) * item.height;
  soft->assign(kScreenW, 0x80808080u);
  std::vector<FloorItem> dense;
  for (size_t row = 0; row * kScreenW < pixels; ++row) {
    const auto width = int32_t(std::min<size_t>(kScreenW, pixels - row * kScreenW));
    dense.push_back({frame + row * kScreenW, soft->data(), width, 1, 0, false});
  }
  return dense;
}

// The frame copied, then each box as above (or, kDense, the same pixels
// laid out densely).
template <void (*kBlend)(const FloorItem&), bool kDense = false>
void TableFloor(benchmark::State& state, const char* name) {
  LateHandTable table;
  table.RedrawAll();
  const std::vector<uint32_t> backdrop = table.Backdrop(), shown = table.Shown();
  std::vector<uint32_t> frame(backdrop.size());
  std::vector<EngineRect> skipped, boxes;
  const std::vector<FloorItem> items = TableFloorItems(table.Objects(), frame.data(), &skipped, &boxes);
  if (!CoversWhatIsDrawn(boxes, backdrop, shown)) {
    state.SkipWithError("the table draws a pixel outside every box the floor knows");
    return;
  }
  CountTouched(state, items, frame.data());
  state.counters["skipped"] = double(skipped.size());
  std::vector<uint32_t> soft;
  const std::vector<FloorItem> dense = kDense ? DenseItems(items, frame.data(), &soft) : std::vector<FloorItem>{};
  bench_count::Steps steps(name);
  for (auto _ : state) {
    steps([&] {
      std::memcpy(frame.data(), backdrop.data(), frame.size() * 4);
      TouchItems<kBlend>(kDense ? dense : items);
    });
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}

void BM_RealTableRedrawFloor(benchmark::State& state) {
  TableFloor<FloorRows<TouchEight, TouchOne>>(state, "BM_RealTableRedrawFloor");
}
BENCHMARK(BM_RealTableRedrawFloor)->Apply(bench_count::CountTwoSteps);

void BM_RealTableDenseFloor(benchmark::State& state) {
  TableFloor<FloorRows<TouchEight, TouchOne>, true>(state, "BM_RealTableDenseFloor");
}
BENCHMARK(BM_RealTableDenseFloor)->Apply(bench_count::CountTwoSteps);

void BM_RealTableRedrawMixed(benchmark::State& state) {
  TableFloor<FloorRows<MixEight, MixOne>>(state, "BM_RealTableRedrawMixed");
}
BENCHMARK(BM_RealTableRedrawMixed)->Apply(bench_count::CountTwoSteps);

// The areas of one discard's frame, none met by another; `before` gets the
// screen the discard was drawn over.
std::vector<EngineRect> DiscardAreas(LateHandTable& table, std::vector<uint32_t>* before) {
  // Not the deal's first: a discard before it waits to go to the river.
  table.Draws(kOther);
  table.Discards(kOther);
  for (;;) {
    if (table.DealDue()) table.Deal();
    table.Draws(kOther);
    const size_t known = table.DrawnAreas().size();
    *before = table.Shown();
    table.Discards(kOther);
    const std::vector<EngineRect>& after = table.DrawnAreas();
    // Joined with those before it: another discard.
    if (after.size() <= known) continue;
    std::vector<EngineRect> areas(after.begin() + ptrdiff_t(known), after.end());
    bool apart = true;
    for (size_t i = 0; i < areas.size(); ++i) {
      for (size_t j = 0; j < i; ++j) {
        EngineRect both;
        apart = apart && !IntersectRects(areas[i], areas[j], &both);
      }
    }
    if (apart) return areas;
  }
}

// The part of `item` (drawn into `frame`) within `area`; false when none.
bool CutToArea(const FloorItem& item, const uint32_t* frame, const EngineRect& area, FloorItem* cut) {
  const ptrdiff_t at = item.destination - frame;
  const auto top = int32_t(at / kScreenW), left = int32_t(at % kScreenW);
  EngineRect part;
  if (!IntersectRects(MakeRect(left, top, left + item.width, top + item.height), area, &part)) return false;
  *cut = item;
  cut->destination += ptrdiff_t(part.top - top) * kScreenW + (part.left - left);
  cut->source += ptrdiff_t(part.top - top) * item.sourceStride + (part.left - left);
  cut->width = part.right - part.left;
  cut->height = part.bottom - part.top;
  return true;
}

// What memory asks of the discard's frame: each of its areas set back to
// the backdrop, then the table's boxes within it touched as any blend must
// (the boxes of the table after the discard, as in BM_RealTableRedrawFloor);
// a turned or scaled picture's box (the thrown tile's backing is one) read
// and written throughout, as a picture with no clear and no opaque run.
void BM_RealTableDiscardFloor(benchmark::State& state) {
  LateHandTable table;
  std::vector<uint32_t> before;
  const std::vector<EngineRect> areas = DiscardAreas(table, &before);
  const std::vector<uint32_t> backdrop = table.Backdrop(), shown = table.Shown();
  if (!CoversWhatIsDrawn(areas, before, shown)) {
    state.SkipWithError("the discard changed a pixel outside the areas the floor knows");
    return;
  }
  std::vector<uint32_t> frame(backdrop.size());
  std::vector<EngineRect> skipped, boxes;
  std::vector<FloorItem> items = TableFloorItems(table.Objects(), frame.data(), &skipped, &boxes);
  if (!CoversWhatIsDrawn(boxes, backdrop, shown)) {
    state.SkipWithError("the table draws a pixel outside every box the floor knows");
    return;
  }
  const std::vector<uint32_t> soft(size_t(kScreenW) * kScreenH, 0x80808080u);
  for (const EngineRect& box : skipped) {
    EngineRect cut;
    if (!IntersectRects(box, MakeRect(0, 0, kScreenW, kScreenH), &cut)) continue;
    const size_t at = size_t(cut.top) * kScreenW + size_t(cut.left);
    items.push_back({frame.data() + at, soft.data() + at, cut.right - cut.left, cut.bottom - cut.top, kScreenW, false});
  }
  std::vector<FloorItem> parts;
  double pixels = 0, areaPixels = 0;
  for (const EngineRect& area : areas) {
    areaPixels += double(area.right - area.left) * (area.bottom - area.top);
    for (const FloorItem& item : items) {
      FloorItem part;
      if (!CutToArea(item, frame.data(), area, &part)) continue;
      parts.push_back(part);
      pixels += double(part.width) * part.height;
    }
  }
  state.counters["areas"] = double(areas.size());
  state.counters["area_pixels"] = areaPixels;
  state.counters["items"] = double(parts.size());
  state.counters["pixels"] = pixels;
  bench_count::Steps steps("BM_RealTableDiscardFloor");
  for (auto _ : state) {
    steps([&] {
      for (const EngineRect& area : areas) {
        for (int32_t y = area.top; y < area.bottom; ++y) {
          const size_t at = size_t(y) * kScreenW + size_t(area.left);
          std::memcpy(frame.data() + at, backdrop.data() + at, size_t(area.right - area.left) * 4);
        }
      }
      TouchItems<FloorRows<TouchEight, TouchOne>>(parts);
    });
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RealTableDiscardFloor)->Apply(bench_count::CountTwoSteps);

void BM_RealFrameCopy(benchmark::State& state) {
  std::vector<uint32_t> from(size_t(kScreenW) * kScreenH), to(from.size());
  std::iota(from.begin(), from.end(), 0u);
  std::memcpy(to.data(), from.data(), from.size() * 4);
  if (to != from) {
    state.SkipWithError("the copy differs");
    return;
  }
  bench_count::Steps steps("BM_RealFrameCopy");
  for (auto _ : state) {
    steps([&] { std::memcpy(to.data(), from.data(), from.size() * 4); });
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RealFrameCopy)->Apply(bench_count::CountTwoSteps);

constexpr int kScalePercent = 200;

platform::SurfaceView ScreenView(const LateHandTable& table) {
  return platform::SurfaceView{table.Screen().data(), kScreenW, kScreenH, kScreenW};
}

std::vector<platform::RECT> AsRects(std::span<const EngineRect> areas) {
  std::vector<platform::RECT> rects;
  for (const EngineRect& r : areas) rects.push_back(platform::RECT{r.left, r.top, r.right, r.bottom});
  return rects;
}

// The picture a 200 % window keeps, of the whole table, checked against the
// table's pixels made squares of four.
bool ScaledWhole(benchmark::State& state, const LateHandTable& table, platform::ScaledFrame& scaled) {
  scaled.Update(ScreenView(table), {}, kScalePercent);
  const platform::SurfaceView picture = scaled.Picture();
  const std::span<const uint32_t> screen = table.Screen();
  for (int y = 0; y < picture.height; y += 37) {
    for (int x = 0; x < picture.width; x += 3) {
      if (picture.pixels[size_t(y) * size_t(picture.pitch) + size_t(x)] != screen[size_t(y / 2) * kScreenW + size_t(x / 2)]) {
        state.SkipWithError("the scaled picture differs from the table's pixels");
        return false;
      }
    }
  }
  return true;
}

void BM_ScaledDiscardPresent(benchmark::State& state) {
  LateHandTable table;
  platform::ScaledFrame scaled;
  if (!ScaledWhole(state, table, scaled)) return;
  // The areas one discard drew, as the window is told them.
  const size_t before = table.DrawnAreas().size();
  table.Draws(kOther);
  table.Discards(kOther);
  const std::vector<EngineRect>& drawn = table.DrawnAreas();
  if (drawn.size() <= before) {
    state.SkipWithError("the discard's areas were joined with the frames before");
    return;
  }
  const std::vector<platform::RECT> areas = AsRects(std::span(drawn).subspan(before));
  state.counters["areas"] = double(areas.size());
  scaled.Update(ScreenView(table), areas, kScalePercent);
  platform::ScaledFrame whole;
  whole.Update(ScreenView(table), {}, kScalePercent);
  const platform::SurfaceView a = scaled.Picture(), b = whole.Picture();
  if (!std::equal(a.pixels, a.pixels + size_t(a.width) * size_t(a.height), b.pixels)) {
    state.SkipWithError("the discard's areas scaled differ from the whole frame scaled");
    return;
  }
  bench_count::Steps steps("BM_ScaledDiscardPresent");
  for (auto _ : state) {
    steps([&] { scaled.Update(ScreenView(table), areas, kScalePercent); });
    benchmark::DoNotOptimize(scaled.Picture().pixels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScaledDiscardPresent)->Apply(bench_count::CountTwoSteps);

// Copies one picture of the scaled size (2732 x 1536).
struct ScaledCopy {
  std::vector<uint32_t> from, to;
  ScaledCopy()
      : from(size_t(platform::ToDevicePixels(kScreenW, kScalePercent)) *
             size_t(platform::ToDevicePixels(kScreenH, kScalePercent))),
        to(from.size()) {
    std::iota(from.begin(), from.end(), 0u);
  }
  void operator()() { std::memcpy(to.data(), from.data(), from.size() * 4); }
};

void BM_ScaledFrameCopy(benchmark::State& state) {
  ScaledCopy copy;
  copy();
  if (copy.to != copy.from) {
    state.SkipWithError("the copy differs");
    return;
  }
  bench_count::Steps steps("BM_ScaledFrameCopy");
  for (auto _ : state) {
    steps(copy);
    benchmark::DoNotOptimize(copy.to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScaledFrameCopy)->Apply(bench_count::CountTwoSteps);

void BM_RealTableRedrawnScaled(benchmark::State& state) {
  LateHandTable table;
  platform::ScaledFrame scaled;
  table.RedrawAll();
  if (!ScaledWhole(state, table, scaled)) return;
  const platform::RECT all{0, 0, kScreenW, kScreenH};
  bench_count::Steps steps("BM_RealTableRedrawnScaled");
  for (auto _ : state) {
    steps([&] {
      table.RedrawAll();
      scaled.Update(ScreenView(table), {&all, 1}, kScalePercent);
    });
    benchmark::DoNotOptimize(scaled.Picture().pixels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RealTableRedrawnScaled)->Apply(bench_count::CountTwoSteps);

void BM_RealTableRedrawnAndScaledCopy(benchmark::State& state) {
  LateHandTable table;
  ScaledCopy copy;
  table.RedrawAll();
  bench_count::Steps steps("BM_RealTableRedrawnAndScaledCopy");
  for (auto _ : state) {
    steps([&] {
      table.RedrawAll();
      copy();
    });
    benchmark::DoNotOptimize(copy.to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RealTableRedrawnAndScaledCopy)->Apply(bench_count::CountTwoSteps);

}  // namespace
