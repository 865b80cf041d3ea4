#pragma once
// The window that hosts one engine: it owns the GameCore, builds and loads
// the five modules, ticks the engine from a window timer set for the
// engine's next piece of work (at least 5 ms ahead, and not at all while the
// engine rests: the thread then sleeps until a message or an event comes),
// and turns window messages into module calls: paint requests to the paint module,
// mouse and keyboard to the input module, size changes to the paint module
// and the object module, WM_COPYDATA to the scene root. The first whole frame
// it brings to the screen is noted in the run log ("first frame <n> ms after
// start-up"), so that a slow start can be told from the log. The main game
// window derives from it.

#include <cstdint>
#include <memory>

#include "engine/core/EngineTimer.h"
#include "engine/core/GameCore.h"
#include "engine/media/ResourceModule.h"
#include "platform/Window.h"

class CEngineArea;
class ObjectModule;

constexpr uint32_t GLIMWELL_FIRST_TIMER_ID = 19840323;
constexpr uint32_t GLIMWELL_TICK_MS = 5;
constexpr const char* GLIMWELL_WINDOW_CLASS = "GlimwellWnd";

class CGlimwellWnd : public platform::Window {
 public:
  CGlimwellWnd();
  // The engine runs on the given clock (a manual one in tests).
  explicit CGlimwellWnd(std::unique_ptr<EngineTimer> clock);
  ~CGlimwellWnd() override;

  // Registers the window class (no class style, cursor or background) and
  // creates the window with rect's position and size.
  virtual platform::BOOL Create(const char* title, platform::LONG style, platform::DWORD exStyle,
                                const platform::RECT& rect, platform::HWND parent);
  // Loads the modules (a new ResourceModule when none is given), registers
  // the root, lays it out, redraws and starts ticking.
  virtual void Start(CEngineArea* root, std::unique_ptr<ResourceModule> resources = nullptr);
  // Passes the stored size to the paint module, the viewport and the root.
  virtual void Resize();
  virtual void Tick() { core_.Tick(); }
  virtual int32_t GetWidth() const { return width_; }
  virtual int32_t GetHeight() const { return height_; }

  CEngineArea* GetRootObject() const { return root_; }
  GameCore* GetCore() { return &core_; }
  uint32_t GetTimerId() const { return timerId_; }

  static void TimerProc(platform::HWND hwnd, platform::UINT message, platform::UINT_PTR id, platform::DWORD time);
  // Whether the tick timer is set: false while the engine rests.
  bool IsTickTimerSet() const { return tickTimerSet_; }

 protected:
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

 private:
  void OnSize(platform::WPARAM type, int32_t width, int32_t height);
  // A window that shows nothing draws no frames: a hidden window's scene can
  // be laid out and redrawn any number of times before it first shows, and
  // only the frame it shows with is drawn.
  void OnShowWindow(bool shown);
  void UpdateShowing();
  // The loaded object module; null before Start and after the window goes.
  ObjectModule* Objects();
  void OnDestroy();
  // The paint module's present, noting the first whole frame shown.
  void Present();
  // Sets the tick timer for the engine's next work, or kills it while there
  // is none; runs whenever the thread is about to wait.
  void ScheduleTick();
  // Mouse and keyboard messages for the input module; false for others.
  bool RouteInput(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);

  GameCore core_;
  CEngineArea* root_ = nullptr;  // registered with the object module, which owns it
  uint32_t timerId_ = 0;
  std::uint64_t idleHandler_ = 0;  // ScheduleTick's, on the window's thread
  bool tickTimerSet_ = false;
  uint64_t tickDue_ = 0;  // when the set timer fires next (timer clock); UINT64_MAX once it fired
  bool firstFramePresented_ = false;
  bool hidden_ = false;
  bool minimised_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
};
