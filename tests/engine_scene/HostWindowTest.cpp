// The host window on the headless display: engine start, timer ids, size
// changes, focus and capture on presses, WM_COPYDATA to the root, a scene
// driven by injected input down to the presented pixels, and the run log's
// note of the first whole frame shown.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineArea.h"
#include "engine/scene/CEngineImage.h"
#include "tests/engine_scene/SolidImage.h"
#include "engine/scene/CGlimwellWnd.h"
#include "engine/scene/InputModule.h"
#include "engine/core/ManualTimer.h"
#include "engine/scene/ObjectModule.h"
#include "engine/media/GdiPaintModule.h"
#include "engine/media/PaintModule.h"
#include "platform/InputRouter.h"
#include "platform/InputState.h"
#include "platform/MessageLoop.h"
#include "platform/ProgramFolder.h"
#include "platform/headless/HeadlessDisplay.h"
#include "tests/shell/ScratchFolder.h"

namespace {

using namespace platform;

// Stands in as the scene's root and writes down what reaches it, so tests can compare exact lists:
// layouts are only counted, copied data is kept by its dwData, and events by id in the order they
// arrive.
class Root : public CEngineArea {
 public:
  void Layout() override { ++layouts; }
  void OnCopyData(const COPYDATASTRUCT* data) override { copied.push_back(data->dwData); }
  // Notes the id first, then hands the event to the base class and returns its answer, so
  // recording leaves the area's own handling in place.
  int32_t HandleEvent(EngineEvent* ev) override {
    events.push_back(ev->eventId);
    return CEngineArea::HandleEvent(ev);
  }
  int layouts = 0;
  std::vector<ULONG_PTR> copied;
  std::vector<uint32_t> events;
};

class HostWindowTest : public ::testing::Test {
 protected:
  // The display is installed and the router reset before any window is created. The window takes
  // over the timer, so `clock` is a borrowed pointer that is good only as long as `window` lives.
  // The root is made here but not started: each test chooses when, and in which window, to start
  // it.
  HostWindowTest() {
    display = &HeadlessDisplay::Install();
    InputRouter::Reset();
    auto timer = std::make_unique<ManualTimer>(1000);
    clock = timer.get();
    window = std::make_unique<CGlimwellWnd>(std::move(timer));
    EXPECT_TRUE(window->Create("host", WS_VISIBLE, 0, RECT{0, 0, 800, 600}, nullptr));
    root = new Root;
  }
  // The window goes first, then the queue is emptied, so messages left over from this test are
  // taken off before the next one begins.
  ~HostWindowTest() override {
    window.reset();
    Pump();
  }
  HWND Handle() const { return window->GetSafeHwnd(); }
  // Finds the module through the core on each call; the result is null when the core has no such
  // module, so tests call this only after Start.
  ObjectModule* Objects() { return dynamic_cast<ObjectModule*>(window->GetCore()->FindModule(MODULE_ID_OBJECT)); }
  PaintModule* Paint() { return dynamic_cast<PaintModule*>(window->GetCore()->FindModule(MODULE_ID_PAINT)); }
  static void Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
  // Engine time moves on; then the window handles what is queued.
  void Run(int64_t ms) {
    // The clock has to move before the tick, or the tick would see no time gone by. Pumping last
    // lets messages queued by the tick be handled within the same call.
    clock->Advance(ms);
    window->Tick();
    Pump();
  }
  LRESULT CopyData(ULONG_PTR kind) {
    // Only the kind matters to these tests, so the data carries no bytes and a null pointer.
    COPYDATASTRUCT data{kind, 0, nullptr};
    return SendMessage(Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }

  HeadlessDisplay* display = nullptr;
  ManualTimer* clock = nullptr;
  std::unique_ptr<CGlimwellWnd> window;
  Root* root = nullptr;  // owned by the object module once started
};

TEST_F(HostWindowTest, StartLoadsTheEngineRegistersTheRootAndTakesTheNextTimerId) {
  window->Start(root);
  EXPECT_EQ(window->GetRootObject(), root);
  EXPECT_EQ(root->GetId(), 1u);
  EXPECT_EQ(root->layouts, 1);
  EXPECT_EQ(window->GetCore()->GetModuleCount(), 5u);
  EXPECT_EQ(Paint()->GetWidth(), 800);
  EXPECT_EQ(Objects()->GetViewport(), MakeRect(0, 0, 800, 600));
  EXPECT_GE(window->GetTimerId(), GLIMWELL_FIRST_TIMER_ID);

  // The first id is held only to a lower bound and the second to exactly one more, so the check
  // does not depend on how many windows were started earlier.
  CGlimwellWnd second;
  second.Create("second", 0, 0, RECT{0, 0, 10, 10}, nullptr);
  second.Start(new Root);
  EXPECT_EQ(second.GetTimerId(), window->GetTimerId() + 1);
}

TEST_F(HostWindowTest, SizeChangesReachThePaintModuleTheViewportAndTheRoot) {
  window->Start(root);
  // Start has already laid the root out once, so this one size change brings the count to 2. The
  // viewport's centre follows the new size: 1024 / 2 = 512.
  MoveWindow(Handle(), 0, 0, 1024, 768, TRUE);
  EXPECT_EQ(Paint()->GetWidth(), 1024);
  EXPECT_EQ(Paint()->GetHeight(), 768);
  EXPECT_EQ(Objects()->GetViewportCentreX(), 512);
  EXPECT_EQ(Objects()->GetViewport(), MakeRect(0, 0, 1024, 768));
  EXPECT_EQ(root->layouts, 2);

  // Neither a repeated size, nor minimising, nor coming back at the same size lays the root out
  // again. The zero size sent with minimising must not replace the stored 1024.
  SendMessage(Handle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(1024, 768));
  SendMessage(Handle(), WM_SIZE, SIZE_MINIMIZED, 0);
  SendMessage(Handle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(1024, 768));
  EXPECT_EQ(root->layouts, 2);
  EXPECT_EQ(window->GetWidth(), 1024);
}

TEST_F(HostWindowTest, LeftPressesFocusAndCaptureRightOnesOnlyCaptureMiddleOnesNeither) {
  window->Start(root);
  CGlimwellWnd other;
  other.Create("other", 0, 0, RECT{0, 0, 10, 10}, nullptr);
  // Focus starts in another window, so the checks can tell a press that takes it from one that
  // leaves it alone.
  SetFocus(other.GetSafeHwnd());
  SendMessage(Handle(), WM_MBUTTONDOWN, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(GetCapture(), nullptr);
  SendMessage(Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(GetCapture(), Handle());
  EXPECT_EQ(GetFocus(), other.GetSafeHwnd());
  // Capture is given up before the left press, so the capture seen after that press can only come
  // from it.
  SendMessage(Handle(), WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(GetCapture(), nullptr);
  SendMessage(Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(GetCapture(), Handle());
  EXPECT_EQ(GetFocus(), Handle());
  SendMessage(Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(HostWindowTest, CopyDataReachesTheRootOnlyWhileTheEngineRuns) {
  EXPECT_EQ(CopyData(1), FALSE);
  window->Start(root);
  CopyData(4);
  EXPECT_EQ(root->copied, (std::vector<ULONG_PTR>{4}));
  // Destroying the window unloads the modules, and the object module owns the root, so `root` is
  // not touched from here on.
  window->DestroyWindow();
  EXPECT_EQ(window->GetRootObject(), nullptr);
  EXPECT_EQ(window->GetCore()->GetModuleCount(), 0u);
}

TEST_F(HostWindowTest, TheListenerHearsThePointerEnterAndLeaveTheWindow) {
  window->Start(root);
  root->BindEventToSelf(EVENT_MOUSE_ENTER_WINDOW);
  root->BindEventToSelf(EVENT_MOUSE_LEAVE_WINDOW);
  root->SetInputListener(root->GetId());
  // The pointer starts outside the 800 x 600 window, so moving to 10,10 is a real entry. The last
  // point, 900,10, is outside by its x alone.
  InputRouter::SetMousePoint(POINT{900, 900});
  Run(101);
  InputRouter::SetMousePoint(POINT{10, 10});
  Run(101);
  Run(11);
  InputRouter::SetMousePoint(POINT{900, 10});
  Run(101);
  Run(11);
  EXPECT_EQ(root->events, (std::vector<uint32_t>{EVENT_MOUSE_ENTER_WINDOW, EVENT_MOUSE_LEAVE_WINDOW}));
}

TEST_F(HostWindowTest, InjectedClicksBecomeEngineEventsAndFramesReachTheScreen) {
  window->Start(root);
  root->SetScreenColour(0x00000000);
  root->RedrawAll();
  SolidImage green(40, 30, 0xFF00FF00);
  CEngineImage* button = root->CreateImage(&green.placement);
  button->SetPosition(200, 150);
  button->Show();
  // The two ids differ so that the recorded list shows the order: entering the button must be
  // heard before the click on it.
  button->BindEventTo(EVENT_CLICK, root->GetId(), 80000001, 0, 0);
  button->BindEventTo(EVENT_MOUSE_ENTER, root->GetId(), 80000002, 0, 0);
  Run(11);
  Run(101);
  // The picture is centred on its position: 40 x 30 at 200,150 covers x 180 to 219 and y 135 to
  // 164. So 180,135 is its first corner pixel and 179 is still background.
  EXPECT_EQ(display->Pixel(Handle(), 200, 150), 0xFF00FF00u);
  EXPECT_EQ(display->Pixel(Handle(), 179, 150), 0xFF000000u);
  EXPECT_EQ(display->Pixel(Handle(), 180, 135), 0xFF00FF00u);

  InputRouter::MouseMove(Handle(), 205, 155);
  InputRouter::MouseButton(Handle(), InputRouter::Button::Left, true, 205, 155);
  InputRouter::MouseButton(Handle(), InputRouter::Button::Left, false, 205, 155);
  Pump();
  Run(11);
  EXPECT_EQ(root->events, (std::vector<uint32_t>{80000002, 80000001}));

  // The button now covers x 280 to 319, so its old centre must show the background again.
  button->Move(100, 0);
  button->Invalidate();
  Run(11);
  EXPECT_EQ(display->Pixel(Handle(), 200, 150), 0xFF000000u);
  EXPECT_EQ(display->Pixel(Handle(), 300, 150), 0xFF00FF00u);
}

// The window ticks its engine only while it has work: once the first frame
// is shown and the hover sent, the thread may sleep; a change in the scene
// sets the timer again, and a destroyed window leaves none behind.
TEST_F(HostWindowTest, TheTickTimerIsSetOnlyWhileTheEngineHasWork) {
  window->Start(root);
  root->SetScreenColour(0x00000000);
  root->RedrawAll();
  Pump();
  EXPECT_TRUE(window->IsTickTimerSet());
  // Runs of several lengths give the first frame and the engine's delayed work time to finish
  // before the timer is expected to be gone.
  Run(11);
  Run(501);
  Run(101);
  EXPECT_FALSE(window->IsTickTimerSet());

  SolidImage green(40, 30, 0xFF00FF00);
  CEngineImage* button = root->CreateImage(&green.placement);
  button->SetPosition(200, 150);
  button->Show();
  button->Invalidate();
  Pump();
  EXPECT_TRUE(window->IsTickTimerSet());
  Run(11);
  EXPECT_EQ(display->Pixel(Handle(), 200, 150), 0xFF00FF00u);
  Run(201);
  EXPECT_FALSE(window->IsTickTimerSet());

  window->DestroyWindow();
  EXPECT_FALSE(window->IsTickTimerSet());
}

TEST_F(HostWindowTest, AHiddenOrMinimisedWindowDrawsNoFrameUntilItShows) {
  CGlimwellWnd hidden;
  ASSERT_TRUE(hidden.Create("hidden", 0, 0, RECT{0, 0, 300, 200}, nullptr));
  // The root goes to this window instead of the fixture's, which stays unstarted in this test.
  hidden.Start(root);
  const auto* paint = dynamic_cast<GdiPaintModule*>(hidden.GetCore()->FindModule(MODULE_ID_PAINT));
  ASSERT_NE(paint, nullptr);
  root->SetScreenColour(0x00996633);  // a COLORREF: blue, green, red
  root->RedrawAll();
  hidden.Tick();
  EXPECT_TRUE(paint->GetPendingRects().empty());

  ShowWindow(hidden.GetSafeHwnd(), SW_SHOW);
  // Showing the window is enough to draw the whole frame, with no tick in between; pumping then
  // presents it and empties the list.
  EXPECT_EQ(paint->GetPendingRects(), std::vector<EngineRect>{MakeRect(0, 0, 300, 200)});
  Pump();
  EXPECT_TRUE(paint->GetPendingRects().empty());
  // The colour's bytes change places: blue 0x99, green 0x66 and red 0x33 become 0xFF336699, with
  // red first after the opaque alpha.
  EXPECT_EQ(display->Pixel(hidden.GetSafeHwnd(), 150, 100), 0xFF336699u);

  // Hidden again, it draws nothing until it shows once more.
  ShowWindow(hidden.GetSafeHwnd(), SW_HIDE);
  root->SetScreenColour(0x00000000);
  root->RedrawAll();
  EXPECT_TRUE(paint->GetPendingRects().empty());
  ShowWindow(hidden.GetSafeHwnd(), SW_SHOW);
  Pump();
  EXPECT_EQ(display->Pixel(hidden.GetSafeHwnd(), 150, 100), 0xFF000000u);

  // Minimised, it draws nothing either, until it is restored.
  SendMessage(hidden.GetSafeHwnd(), WM_SIZE, SIZE_MINIMIZED, 0);
  root->RedrawAll();
  hidden.Tick();
  EXPECT_TRUE(paint->GetPendingRects().empty());
  SendMessage(hidden.GetSafeHwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
  root->RedrawAll();
  EXPECT_EQ(paint->GetPendingRects(), std::vector<EngineRect>{MakeRect(0, 0, 300, 200)});
}

TEST_F(HostWindowTest, TheFirstWholeFrameShownIsNotedInTheRunLogOnce) {
  ScratchFolder folder;
  // Set before the window starts, so the run log is written to the scratch folder where the test
  // reads it.
  SetProgramFolder(folder.Path());
  // A window without a size has no frame to show yet.
  CGlimwellWnd sizeless;
  sizeless.Create("sizeless", WS_VISIBLE, 0, RECT{0, 0, 0, 0}, nullptr);
  sizeless.Start(root);
  SendMessage(sizeless.GetSafeHwnd(), WM_PAINT, 0, 0);
  EXPECT_EQ(folder.Read(kRunLogName).find("first frame"), std::string::npos);

  MoveWindow(sizeless.GetSafeHwnd(), 0, 0, 300, 200, TRUE);
  SendMessage(sizeless.GetSafeHwnd(), WM_PAINT, 0, 0);
  // A second whole frame is drawn and painted to give the log a chance to be noted twice.
  sizeless.GetRootObject()->RedrawAll();
  SendMessage(sizeless.GetSafeHwnd(), WM_PAINT, 0, 0);
  SetProgramFolder("");
  const std::string log = folder.Read(kRunLogName);
  const size_t noted = log.find("first frame ");
  ASSERT_NE(noted, std::string::npos) << log;
  // The search begins one character past the first match, so it finds only a second note.
  EXPECT_EQ(log.find("first frame", noted + 1), std::string::npos) << log;
  // The time since the test program started.
  long long ms = -1;
  EXPECT_EQ(std::sscanf(log.c_str() + noted, "first frame %lld ms after start-up\r", &ms), 1) << log;
  // `ms` began at -1, so a number that was not read fails here too.
  EXPECT_GE(ms, 0);
}

}  // namespace
