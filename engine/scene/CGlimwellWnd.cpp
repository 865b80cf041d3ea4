/*
 * Runs an engine inside a window by turning messages and timer events into calls on the modules
 * held by the core. Start loads the modules, hands the scene root to the object module and begins
 * a cycle: ScheduleTick arms the timer for the next work, TimerProc ticks the engine, and the idle
 * handler arms the timer again. Size and visibility messages are stored in the window first and
 * then passed on, so those that come before Start still count when it runs. Modules are looked up
 * by id at each use and tested for null, which lets messages arrive before loading and after
 * WM_DESTROY has unloaded them.
 */
#include "engine/scene/CGlimwellWnd.h"

#include <algorithm>
#include <atomic>

#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineArea.h"
#include "engine/scene/InputModule.h"
#include "engine/scene/ObjectModule.h"
#include "engine/media/GdiPaintModule.h"
#include "engine/media/MusicModule.h"
#include "engine/media/ResourceModule.h"
#include "platform/InputState.h"
#include "platform/MessageQueue.h"
#include "platform/MonotonicClock.h"
#include "platform/Timer.h"
#include "platform/TimerClock.h"

namespace {

// Shared by all windows of the process, so each Start gets a timer id of its own; atomic because
// windows may live on different threads.
std::atomic<uint32_t> nextTimerId{GLIMWELL_FIRST_TIMER_ID};

// True when the rectangles waiting for the window include the whole frame.
bool HoldsWholeFrame(const GdiPaintModule& paint) {
  // Only a single rectangle equal to the frame counts; smaller ones that together cover it do not.
  const EngineRect whole = MakeRect(0, 0, paint.GetWidth(), paint.GetHeight());
  return std::ranges::find(paint.GetPendingRects(), whole) != paint.GetPendingRects().end();
}

}  // namespace

CGlimwellWnd::CGlimwellWnd() = default;

CGlimwellWnd::CGlimwellWnd(std::unique_ptr<EngineTimer> clock) : core_(std::move(clock)) {}

CGlimwellWnd::~CGlimwellWnd() {
  // The window goes first, so that its WM_DESTROY unloads the modules while
  // this object is still whole.
  DestroyWindow();
}

platform::BOOL CGlimwellWnd::Create(const char* title, platform::LONG style, platform::DWORD exStyle,
                                    const platform::RECT& rect, platform::HWND parent) {
  platform::RegisterClass(platform::WNDCLASS{0, platform::DefWindowProc, nullptr, GLIMWELL_WINDOW_CLASS});
  // The rectangle's edges become a size here: left 10 and right 650 give a width of 640.
  return CreateEx(exStyle, GLIMWELL_WINDOW_CLASS, title, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent);
}

void CGlimwellWnd::Start(CEngineArea* root, std::unique_ptr<ResourceModule> resources) {
  if (!resources) resources = std::make_unique<ResourceModule>();
  // The core receives the window's handle, so Create has to come before Start.
  core_.Start(GetSafeHwnd());
  core_.LoadModule(std::move(resources), true, true);
  core_.LoadModule(std::make_unique<ObjectModule>(), true, false);
  core_.LoadModule(std::make_unique<GdiPaintModule>(), true, true);
  core_.LoadModule(std::make_unique<MusicModule>(), true, false);
  core_.LoadModule(std::make_unique<InputModule>(), true, true);

  auto* paint = dynamic_cast<PaintModule*>(core_.FindModule(MODULE_ID_PAINT));
  ObjectModule* objects = Objects();
  if (paint != nullptr && objects != nullptr) {
    // Visibility is asked of the window itself, since one created hidden may never have had a
    // WM_SHOWWINDOW to set hidden_. The object module must know it before the redraw below.
    hidden_ = !platform::IsWindowVisible(GetSafeHwnd());
    UpdateShowing();
    // The size comes from WM_SIZE messages already received; it is still 0 by 0 if there were
    // none.
    paint->Resize(width_, height_);
    objects->SetViewportCentre(width_ / 2, height_ / 2);
    objects->SetViewportSize(width_, height_);
    root_ = root;
    if (root != nullptr) {
      objects->AddObject(root, nullptr);
      root->Layout();
    }
    objects->RedrawAll();
  }
  timerId_ = nextTimerId++;
  // The handler captures this object, so OnDestroy has to remove it before the window object goes.
  idleHandler_ = platform::MessageQueue::Current()->AddIdleHandler([this] { ScheduleTick(); });
  ScheduleTick();
}

void CGlimwellWnd::ScheduleTick() {
  // No value means that the engine has nothing planned; the timer is then killed, and a later idle
  // pass sets it again once there is work.
  const std::optional<uint32_t> delay = core_.NextTickDelay();
  if (!delay) {
    if (tickTimerSet_) platform::KillTimer(GetSafeHwnd(), timerId_);
    tickTimerSet_ = false;
    return;
  }
  // A millisecond more: the engine's clock and the timers' are read apart.
  const uint32_t period = std::max(*delay + 1, GLIMWELL_TICK_MS);
  const uint64_t now = platform::TimerClock::Now();
  const uint64_t due = now + period;
  // A timer that fires no later than needed stays: setting it again for
  // each message of a steady stream would put the tick off for as long as
  // the stream lasts.
  if (tickTimerSet_ && tickDue_ <= due + 1) return;
  platform::SetTimer(GetSafeHwnd(), timerId_, period, &CGlimwellWnd::TimerProc);
  tickTimerSet_ = true;
  tickDue_ = due;
}

void CGlimwellWnd::Resize() {
  if (auto* paint = dynamic_cast<PaintModule*>(core_.FindModule(MODULE_ID_PAINT))) paint->Resize(width_, height_);
  if (ObjectModule* objects = Objects()) {
    objects->SetViewportCentre(width_ / 2, height_ / 2);
    objects->SetViewportSize(width_, height_);
    if (root_ != nullptr) root_->Layout();
    // The redraw comes last, so that it shows the scene as laid out for the new size.
    objects->RedrawAll();
  }
}

void CGlimwellWnd::TimerProc(platform::HWND hwnd, platform::UINT, platform::UINT_PTR, platform::DWORD) {
  // The callback receives only a handle; the cast gives null when no window of this class belongs
  // to it any more.
  auto* window = dynamic_cast<CGlimwellWnd*>(platform::Window::FromHandle(hwnd));
  if (window == nullptr) return;
  // Its period is only what the last piece of work needed: the next look at
  // the engine's work sets it again.
  window->tickDue_ = UINT64_MAX;
  window->Tick();
}

void CGlimwellWnd::OnSize(platform::WPARAM type, int32_t width, int32_t height) {
  // A minimised window keeps its size and draws nothing until it is restored.
  minimised_ = type == platform::SIZE_MINIMIZED;
  UpdateShowing();
  // Minimising reports a size of 0 by 0, which is dropped here so the stored size survives;
  // restoring to that same size then needs no new layout.
  if (width == 0 || height == 0 || (width == width_ && height == height_)) return;
  width_ = width;
  height_ = height;
  Resize();
}

void CGlimwellWnd::OnShowWindow(bool shown) {
  hidden_ = !shown;
  UpdateShowing();
  if (!shown) return;
  // The frame held back is drawn now, for the paint that follows the showing.
  if (ObjectModule* objects = Objects()) objects->Render();
}

void CGlimwellWnd::UpdateShowing() {
  // Both conditions must hold: a window shown while minimised still counts as not showing. Before
  // Start there is no module to tell, and the two flags simply wait.
  if (ObjectModule* objects = Objects()) objects->SetWindowShowing(!hidden_ && !minimised_);
}

ObjectModule* CGlimwellWnd::Objects() { return dynamic_cast<ObjectModule*>(core_.FindModule(MODULE_ID_OBJECT)); }

void CGlimwellWnd::OnDestroy() {
  core_.UnloadAllModules();
  // The root went with the object module that owned it; clearing the pointer keeps a late
  // WM_COPYDATA from reaching it.
  root_ = nullptr;
  // Zero means that Start never registered a handler, as when the window is destroyed before the
  // engine starts.
  if (idleHandler_ != 0) platform::MessageQueue::Current()->RemoveIdleHandler(idleHandler_);
  idleHandler_ = 0;
  platform::KillTimer(GetSafeHwnd(), timerId_);
  tickTimerSet_ = false;
}

void CGlimwellWnd::Present() {
  EngineModule* module = core_.FindModule(MODULE_ID_PAINT);
  if (module == nullptr) return;
  // Once the first frame has been noted, paint stays null and the checks around the present are
  // skipped.
  auto* paint = firstFramePresented_ ? nullptr : dynamic_cast<GdiPaintModule*>(module);
  // This must be read before the present, which may empty the pending list.
  const bool wholeFrameWaits = paint != nullptr && HoldsWholeFrame(*paint);
  core_.SendMessage(MODULE_ID_PAINT, PAINT_MSG_PRESENT, 0, 0);
  // Rectangles stay pending until the display has taken them.
  if (wholeFrameWaits && paint->GetPendingRects().empty()) {
    firstFramePresented_ = true;
    WriteRunLog("first frame %lld ms after start-up", static_cast<long long>(platform::ProcessAgeMs()));
  }
}

bool CGlimwellWnd::RouteInput(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  using namespace platform;
  auto* input = dynamic_cast<InputModule*>(core_.FindModule(MODULE_ID_INPUT));
  // The macros keep the sign: with the mouse captured, a point left of or above the client area
  // arrives as a negative coordinate.
  const int32_t x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  const auto keys = static_cast<uint32_t>(wParam);
  const auto code = static_cast<uint32_t>(wParam);
  const uint32_t repeat = LOWORD(static_cast<uintptr_t>(lParam)), flags = HIWORD(static_cast<uintptr_t>(lParam));
  switch (message) {
    case WM_MOUSEMOVE:
      if (input) input->OnMouseMove(x, y, keys);
      return true;
    case WM_MOUSEWHEEL: {
      // Wheel messages carry screen coordinates, unlike the other mouse messages, so the point is
      // converted first.
      POINT point{x, y};
      ScreenToClient(GetSafeHwnd(), &point);
      if (input) input->OnMouseWheel(point.x, point.y, GET_WHEEL_DELTA_WPARAM(wParam), GET_KEYSTATE_WPARAM(wParam));
      return true;
    }
    case WM_LBUTTONDOWN:
      if (!input) return true;
      SetFocus(GetSafeHwnd());
      // Capture brings the matching button release here even if the mouse has left the window by
      // then. The focus set just before sends the keyboard here as well.
      SetCapture(GetSafeHwnd());
      input->OnLButtonDown(x, y, keys);
      return true;
    case WM_LBUTTONUP:
      if (!input) return true;
      ReleaseCapture();
      input->OnLButtonUp(x, y, keys);
      return true;
    case WM_LBUTTONDBLCLK:
      if (input) input->OnLButtonDblClk(x, y, keys);
      return true;
    case WM_RBUTTONDOWN:
      if (!input) return true;
      // A right press takes the capture but leaves the keyboard focus where it is.
      SetCapture(GetSafeHwnd());
      input->OnRButtonDown(x, y, keys);
      return true;
    case WM_RBUTTONUP:
      if (!input) return true;
      ReleaseCapture();
      input->OnRButtonUp(x, y, keys);
      return true;
    case WM_MBUTTONDOWN:
      if (input) input->OnMButtonDown(x, y, keys);
      return true;
    case WM_MBUTTONUP:
      if (input) input->OnMButtonUp(x, y, keys);
      return true;
    case WM_KEYDOWN:
      if (input) input->OnKeyDown(code, repeat, flags);
      return true;
    case WM_KEYUP:
      if (input) input->OnKeyUp(code, repeat, flags);
      return true;
    case WM_CHAR:
      if (input) input->OnChar(code, repeat, flags);
      return true;
    default:
      // False sends the message on to the default handling; the cases above return true even
      // without an input module, so those messages never get there.
      return false;
  }
}

platform::LRESULT CGlimwellWnd::WindowProc(platform::UINT message, platform::WPARAM wParam,
                                           platform::LPARAM lParam) {
  using namespace platform;
  switch (message) {
    case WM_PAINT:
      Present();
      return Default();
    case WM_ERASEBKGND:
      // TRUE reports the background as erased, which avoids a flash of blank window before the
      // frame is painted.
      return TRUE;
    case WM_SHOWWINDOW:
      OnShowWindow(wParam != FALSE);
      return Default();
    case WM_SIZE: {
      // The default handling runs before the engine resizes, and its result is kept to be returned
      // afterwards.
      const LRESULT result = Default();
      OnSize(wParam, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
      return result;
    }
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_SETCURSOR:
      if (auto* input = dynamic_cast<InputModule*>(core_.FindModule(MODULE_ID_INPUT))) input->OnSetCursor();
      return FALSE;
    case WM_KILLFOCUS:
      if (auto* input = dynamic_cast<InputModule*>(core_.FindModule(MODULE_ID_INPUT))) input->OnKillFocus();
      return Default();
    case WM_COPYDATA:
      if (root_ != nullptr) root_->OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      return Default();
    default:
      if (RouteInput(message, wParam, lParam)) return 0;
      return Default();
  }
}
