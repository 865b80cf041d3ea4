// The drawing paint module with the object module's render pass: pixels of
// drawn frames, dirty rectangles restored from the backdrop, and only the
// changed rectangles handed to the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/scene/CEngineImage.h"
#include "tests/engine_scene/SolidImage.h"
#include "tests/support/ResidentPages.h"
#include "tests/support/StripImage.h"
#include "engine/core/GameCore.h"
#include "engine/core/ManualTimer.h"
#include "engine/scene/ObjectModule.h"
#include "engine/media/GdiPaintModule.h"
#include "engine/media/ResourceModule.h"
#include "platform/MessageLoop.h"
#include "platform/WindowApi.h"
#include "platform/headless/HeadlessDisplay.h"

namespace {

constexpr uint32_t kBackdrop = 0xFF0000FF;  // blue
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr int kWidth = 100, kHeight = 80;

class GdiPaintModuleTest : public ::testing::Test {
 protected:
  GdiPaintModuleTest() {
    display = &platform::HeadlessDisplay::Install();
    platform::RegisterClass(platform::WNDCLASS{0, platform::DefWindowProc, nullptr, "GdiPaintTestWindow"});
    window = platform::CreateWindowEx(0, "GdiPaintTestWindow", "paint", platform::WS_VISIBLE, 0, 0, kWidth,
                                      kHeight, nullptr, nullptr);
    auto timer = std::make_unique<ManualTimer>(1000);
    clock = timer.get();
    core = std::make_unique<GameCore>(std::move(timer));
    core->Start(window);
    core->LoadModule(std::make_unique<ResourceModule>(), true, true);
    auto objectModule = std::make_unique<ObjectModule>();
    objects = objectModule.get();
    core->LoadModule(std::move(objectModule), true, false);
    auto paintModule = std::make_unique<GdiPaintModule>();
    paint = paintModule.get();
    EXPECT_EQ(core->LoadModule(std::move(paintModule), true, true), GLIMWELL_RETURN_OK);
    paint->Resize(kWidth, kHeight);
    paint->Clear(0x00FF0000);  // COLORREF blue
    objects->SetViewportCentre(kWidth / 2, kHeight / 2);
    objects->SetViewportSize(kWidth, kHeight);
  }
  ~GdiPaintModuleTest() override {
    core.reset();
    platform::DestroyWindow(window);
  }
  void Tick() {
    clock->Advance(11);
    core->Tick();
  }
  uint32_t Shown(int x, int y) const { return paint->GetPresentBuffer()[static_cast<size_t>(y) * kWidth + x]; }
  CEngineImage* AddImage(SolidImage& image, double x, double y) {
    CEngineImage* object = objects->CreateImage(&image.placement, nullptr);
    object->SetPosition(x, y);
    object->Show();
    object->Invalidate();
    return object;
  }

  platform::HeadlessDisplay* display = nullptr;
  platform::HWND window = nullptr;
  ManualTimer* clock = nullptr;
  std::unique_ptr<GameCore> core;
  ObjectModule* objects = nullptr;
  GdiPaintModule* paint = nullptr;
};

TEST_F(GdiPaintModuleTest, InitMarksTheCoreAndClearFillsTheBackdropOpaque) {
  EXPECT_EQ(core->GetCoreInt(CORE_INT_GDI_PAINT), 1);
  BlitSurface surface;
  paint->GetSurface(&surface);
  EXPECT_EQ(surface.pixels[0], kBackdrop);
  EXPECT_EQ(surface.width, kWidth);
}

TEST_F(GdiPaintModuleTest, FramesDrawObjectsOverTheBackdropInsideTheDirtyRectanglesOnly) {
  objects->RedrawAll();
  EXPECT_EQ(Shown(0, 0), kBackdrop);
  SolidImage red(10, 10, kRed);
  CEngineImage* object = AddImage(red, 30, 20);
  Tick();
  EXPECT_EQ(Shown(25, 15), kRed);  // the box spans 25..34, 15..24
  EXPECT_EQ(Shown(34, 24), kRed);
  EXPECT_EQ(Shown(35, 24), kBackdrop);
  EXPECT_EQ(Shown(24, 15), kBackdrop);

  object->Move(40, 0);
  object->Invalidate();
  Tick();
  EXPECT_EQ(Shown(25, 15), kBackdrop);  // the old place is restored
  EXPECT_EQ(Shown(65, 15), kRed);
}

TEST_F(GdiPaintModuleTest, DirtyRectanglesAreClampedAndDrawingOutsideThemStaysUnseen) {
  SolidImage red(40, 40, kRed);
  auto* frame = new RenderFrame;
  frame->rectCount = 2;
  frame->rects = new EngineRect[2]{MakeRect(-10, -10, 20, 20), MakeRect(120, 0, 90, 10)};
  // An item spanning 0..40 drawn by hand: only 0..20 lies in a rectangle.
  CEngineImage image;
  image.SetImage(&red.placement, true);
  image.SetPosition(20, 20);
  DrawItem item{};  // no item pool: the frame does not free it
  image.GetGeometry(&item.geometry);
  item.graphic = image.GetGraphic();
  frame->firstItem = &item;
  paint->DrawFrame(frame);
  EXPECT_EQ(Shown(19, 19), kRed);
  EXPECT_EQ(Shown(20, 20), 0u);  // never presented: still the zeroed buffer
  ASSERT_EQ(paint->GetPendingRects().size(), 1u);
  EXPECT_EQ(paint->GetPendingRects()[0], MakeRect(0, 0, 20, 20));  // the crossed one became empty
}

TEST_F(GdiPaintModuleTest, ThePaintRequestHandsOnlyTheChangedRectanglesToTheWindow) {
  objects->RedrawAll();
  core->SendMessage(MODULE_ID_PAINT, PAINT_MSG_PRESENT, 0, 0);
  auto state = display->State(window);
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->lastDirty, (std::vector<platform::RECT>{{0, 0, kWidth, kHeight}}));
  EXPECT_EQ(display->Pixel(window, 50, 50), kBackdrop);

  SolidImage red(10, 10, kRed);
  AddImage(red, 50, 40);
  Tick();
  core->SendMessage(MODULE_ID_PAINT, PAINT_MSG_PRESENT, 0, 0);
  state = display->State(window);
  EXPECT_EQ(state->lastDirty, (std::vector<platform::RECT>{{45, 35, 55, 45}}));
  EXPECT_EQ(display->Pixel(window, 50, 40), kRed);
  EXPECT_EQ(display->Pixel(window, 44, 40), kBackdrop);
  EXPECT_TRUE(paint->GetPendingRects().empty());
}

// The render pass picks the objects to draw by the boxes their last changes
// left: an object reaching one column into a changed place is drawn there.
TEST_F(GdiPaintModuleTest, AnObjectReachingIntoAChangedPlaceIsDrawnThere) {
  SolidImage red(10, 10, kRed), green(10, 10, kGreen);
  AddImage(red, 30, 20);                          // spans 25..34
  CEngineImage* mover = AddImage(green, 20, 40);  // spans 15..24, below
  Tick();
  mover->Move(1, -20);                            // spans 16..25 over the red's first column
  mover->Invalidate();
  Tick();
  mover->Move(0, 40);                             // leaves; its place 16..25 is redrawn
  mover->Invalidate();
  Tick();
  EXPECT_EQ(Shown(25, 20), kRed);
  EXPECT_EQ(Shown(24, 20), kBackdrop);
  EXPECT_EQ(Shown(16, 20), kBackdrop);
}

// A picture drawn smaller is kept scaled between frames: drawn again after
// its pixels changed, it shows the new pixels, not the kept ones.
TEST_F(GdiPaintModuleTest, APictureDrawnScaledAgainAfterAChangeShowsTheChange) {
  SolidImage picture(20, 20, kRed);
  for (int y = 0; y < 20; ++y) std::fill_n(picture.pixels.begin() + y * 20 + 10, 10, kGreen);
  picture.record.changeStamp = ImageRecord::NewChangeStamp();
  CEngineImage* object = AddImage(picture, 50, 40);
  object->Resize(10, 10);  // spans 45..54, 35..44: red on the left, green on the right
  objects->RedrawAll();
  EXPECT_EQ(Shown(46, 40), kRed);
  EXPECT_EQ(Shown(53, 40), kGreen);
  EXPECT_EQ(Shown(55, 40), kBackdrop);

  std::fill(picture.pixels.begin(), picture.pixels.end(), kGreen);
  picture.record.changeStamp = ImageRecord::NewChangeStamp();
  object->Invalidate();
  Tick();
  EXPECT_EQ(Shown(46, 40), kGreen);
  EXPECT_EQ(Shown(53, 40), kGreen);

  object->Move(0, 20);  // moved unchanged: the kept scaled picture again
  object->Invalidate();
  Tick();
  EXPECT_EQ(Shown(46, 60), kGreen);
  EXPECT_EQ(Shown(46, 40), kBackdrop);
}

// Choosing a frame leaves the picture's change stamp as it is: each frame of
// a strip drawn at another size shows that frame, however many frames were
// drawn scaled before (more than the pictures kept scaled).
TEST_F(GdiPaintModuleTest, EachFrameOfAStripDrawnAtAnotherSizeShowsThatFrame) {
  std::vector<uint32_t> colours;
  for (uint32_t f = 0; f < 12; ++f) colours.push_back(0xFF000000u | (f + 1) * 0x10u << 8);
  testsupport::StripImage strip(10, 10, colours);
  strip.record.changeStamp = ImageRecord::NewChangeStamp();
  CEngineImage* object = objects->CreateImage(&strip.placement, nullptr);
  object->SetPosition(50, 40);
  object->Resize(30, 30);  // spans 35..64, 25..54
  object->Show();
  for (int round = 0; round < 2; ++round) {
    for (uint32_t f = 0; f < 12; ++f) {
      object->SelectFrame(f);
      object->Invalidate();
      Tick();
      EXPECT_EQ(Shown(36, 26), colours[f]) << "frame " << f << ", round " << round;
      EXPECT_EQ(Shown(63, 53), colours[f]) << "frame " << f << ", round " << round;
    }
  }
}

// A window uncovered by another asks for its picture again with nothing
// changed in the scene: the whole frame is presented, not only what is
// waiting (nothing).
TEST_F(GdiPaintModuleTest, AnExposedWindowIsPresentedWholeWithNothingChanged) {
  SolidImage red(10, 10, kRed);
  AddImage(red, 30, 20);
  objects->RedrawAll();
  core->SendMessage(MODULE_ID_PAINT, PAINT_MSG_PRESENT, 0, 0);
  ASSERT_TRUE(paint->GetPendingRects().empty());
  display->Expose(window);
  EXPECT_EQ(display->Pixel(window, 30, 20), 0u);
  core->SendMessage(MODULE_ID_PAINT, PAINT_MSG_PRESENT, 0, 0);
  EXPECT_EQ(display->Pixel(window, 30, 20), kRed);
  EXPECT_EQ(display->Pixel(window, 5, 5), kBackdrop);
  EXPECT_EQ(display->Pixel(window, kWidth - 1, kHeight - 1), kBackdrop);
}

TEST_F(GdiPaintModuleTest, ResizingToTheSameSizeKeepsTheBuffers) {
  objects->RedrawAll();
  paint->Resize(kWidth, kHeight);
  EXPECT_EQ(Shown(1, 1), kBackdrop);
  paint->Resize(50, 50);
  EXPECT_EQ(paint->GetPresentBuffer().size(), 2500u);
  EXPECT_EQ(paint->GetPresentBuffer()[0], 0u);
}

// Buffers smaller than a huge page come from the heap, larger ones are mapped:
// both start as zero pixels throughout, already in memory (they are written
// whole before the first frame), and take the whole backdrop.
TEST_F(GdiPaintModuleTest, NewBuffersOfEverySizeStartZeroAndHoldAWholeFrame) {
  for (const auto& [width, height] : {std::pair{50, 50}, std::pair{700, 700}, std::pair{1366, 768},
                                      std::pair{2560, 1600}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    paint->Resize(width, height);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    BlitSurface backdrop;
    paint->GetSurface(&backdrop);
    const std::span<const uint32_t> backdropPixels(backdrop.pixels, pixels);
    const std::span<const uint32_t> shown = paint->GetPresentBuffer();
    ASSERT_EQ(shown.size(), pixels);
    for (const std::span<const uint32_t> buffer : {backdropPixels, shown}) {
      const testsupport::PageCount pages = testsupport::ResidentPages(buffer.data(), buffer.size_bytes());
      EXPECT_EQ(pages.resident, pages.all);
    }
    EXPECT_TRUE(std::ranges::all_of(backdropPixels, [](uint32_t p) { return p == 0; }));
    EXPECT_TRUE(std::ranges::all_of(shown, [](uint32_t p) { return p == 0; }));
    paint->Clear(0x00FF0000);
    EXPECT_TRUE(std::ranges::all_of(backdropPixels, [](uint32_t p) { return p == kBackdrop; }));
  }
}

}  // namespace
