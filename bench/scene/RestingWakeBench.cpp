// One wake-up of a resting client, the whole of it as the program runs it,
// on the headless display: the engine's host window (CGlimwellWnd) with its
// tick timer in the thread's message queue, a table's worth of still tiles
// that take input with the mouse resting on one of them, and one picture
// that changes its frame every 120 ms, as the lottery's entry does at the
// waiting table.
//
//   BM_RestingWakeUp  the messages one frame change brings, handled until the
//                     queue has none: the queue's look for work (the display's
//                     pump, the idle handler that sets the next tick, the
//                     timers), the tick (the animation's step, the frame drawn,
//                     the input module's update), the paint (the present to
//                     the display), and the idle handler once more
//
// Its instructions have a budget (bench/budgets.txt). What a real display
// adds to the wake-up, the wait's poll, the X socket's write and the
// server's work for the present, is not counted here: the resting client's
// benchmarks in bench/shell time it, with the display server's share.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "bench/CountedStep.h"
#include "bench/scene/TableScene.h"
#include "engine/scene/CEngineArea.h"
#include "engine/scene/CGlimwellWnd.h"
#include "engine/scene/ObjectModule.h"
#include "platform/MessageLoop.h"
#include "platform/TimerClock.h"
#include "platform/WinMessages.h"
#include "platform/headless/HeadlessDisplay.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr uint32_t kFrameMs = 120;
constexpr int kSettleFrames = 40;
// Past this, the engine's next work is not a frame change: the scene is not resting as it should.
constexpr int kMostMsToAFrame = 2 * kFrameMs;

// A picture of two frames, kFrameMs each.
struct BlinkingArt {
  static constexpr int kW = 48, kH = 40;
  BlinkingArt() : pixels(size_t(kW) * kH * 2) {
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i < pixels.size() / 2 ? 0xFFD02020u : 0xFFF0C040u;
    record.width = kW;
    record.height = kH;
    record.frameCount = 2;
    record.delays = delays.data();
    record.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    record.pixelBytes = static_cast<uint32_t>(pixels.size() * 4);
    placement.image = &record;
    placement.width = kW;
    placement.height = kH;
    placement.colourKeyWord = BLIT_NO_MATTE;
  }
  std::vector<uint32_t> pixels;
  std::array<uint32_t, 2> delays{kFrameMs, kFrameMs};
  ImageRecord record;
  ImagePlacement placement;
};

class RestingClient {
 public:
  RestingClient() : upright_(40, 58, 0xFFF4EEDC), flat_(40, 50, 0xFFE8E0C8) {
    platform::TimerClock::UseManual(1000);
    platform::HeadlessDisplay::Install();
    auto clock = std::make_unique<ManualTimer>(1000);
    clock_ = clock.get();
    window_ = std::make_unique<CGlimwellWnd>(std::move(clock));
    window_->Create("rest", platform::WS_VISIBLE, 0, platform::RECT{0, 0, kWidth, kHeight}, nullptr);
    auto* root = new CEngineArea;
    window_->Start(root);
    auto* objects = dynamic_cast<ObjectModule*>(window_->GetCore()->FindModule(MODULE_ID_OBJECT));
    // Two hands of tiles that take clicks, the walls and a river that do not.
    for (int i = 0; i < 14; ++i) Add(*objects, upright_.placement, 232 + i * 40, 700, true);
    for (int i = 0; i < 14; ++i) Add(*objects, upright_.placement, 232 + i * 40, 60, true);
    for (int i = 0; i < 17; ++i) {
      Add(*objects, flat_.placement, 172 + i * 40, 150, false);
      Add(*objects, flat_.placement, 172 + i * 40, 610, false);
    }
    for (int i = 0; i < 36; ++i) Add(*objects, flat_.placement, 332 + (i % 9) * 40, 260 + (i / 9) * 52, false);
    CEngineImage* entry = Add(*objects, blinking_.placement, 960, 40, true);
    root->StartFrameAnimation(entry, FRAME_ANIM_LOOP, -1, 0, 10, nullptr);
    // The mouse rests on a tile of the own hand.
    platform::PostMessage(window_->GetSafeHwnd(), platform::WM_MOUSEMOVE, 0, platform::MAKELPARAM(300, 700));
    for (int frame = 0; frame < kSettleFrames; ++frame) {
      if (!ToNextWakeUp()) return;
      WakeUp();
    }
    settled_ = true;
  }
  ~RestingClient() {
    window_.reset();
    WakeUp();
    platform::TimerClock::UseSteady();
  }

  bool Settled() const { return settled_; }
  // Both clocks move on, a millisecond at a time, until the queue has a
  // message (the tick timer is due); false when none comes soon enough.
  bool ToNextWakeUp() {
    platform::MSG msg;
    for (int ms = 0; ms < kMostMsToAFrame; ++ms) {
      clock_->Advance(1);
      platform::TimerClock::Advance(1);
      if (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_NOREMOVE)) return true;
    }
    return false;
  }
  // What the thread does when its wait ends: every message, until none.
  static void WakeUp() {
    platform::MSG msg;
    while (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) platform::DispatchMessage(&msg);
  }
  uint64_t FramesRendered() {
    return dynamic_cast<ObjectModule*>(window_->GetCore()->FindModule(MODULE_ID_OBJECT))->GetFramesRendered();
  }

 private:
  static CEngineImage* Add(ObjectModule& objects, const ImagePlacement& placement, int x, int y, bool input) {
    CEngineImage* image = objects.CreateImage(&placement, nullptr);
    image->SetPosition(x, y);
    image->SetInputEnabled(input);
    image->Show();
    image->Invalidate();
    return image;
  }

  AlphaArt upright_, flat_;
  BlinkingArt blinking_;
  ManualTimer* clock_ = nullptr;
  std::unique_ptr<CGlimwellWnd> window_;
  bool settled_ = false;
};

void BM_RestingWakeUp(benchmark::State& state) {
  RestingClient client;
  if (!client.Settled()) {
    state.SkipWithError("the client did not settle into one wake-up a frame change");
    return;
  }
  bench_count::Steps steps("BM_RestingWakeUp");
  for (auto _ : state) {
    state.PauseTiming();
    const uint64_t frames = client.FramesRendered();
    if (!client.ToNextWakeUp()) {
      state.SkipWithError("no wake-up came within two frame changes");
      return;
    }
    state.ResumeTiming();
    steps([] { RestingClient::WakeUp(); });
    // Each wake-up draws the frame change, and only it.
    if (client.FramesRendered() != frames + 1) {
      state.SkipWithError("a wake-up did not draw exactly one frame");
      return;
    }
  }
}
BENCHMARK(BM_RestingWakeUp)->Apply(bench_count::CountTwoSteps);

}  // namespace
