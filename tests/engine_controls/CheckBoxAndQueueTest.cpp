// The check box (presses flip it; its records arrive on the next update) and
// the event queue (one record out at a time, each with its own copy).

#include <cstring>

#include "engine/controls/CCheckBox.h"
#include "engine/controls/CEventQueue.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace controls_test {
namespace {

// Both controls post records to an owner instead of calling it directly, so the tests look at the
// control's state first and at the owner's list after a further tick. The check box chooses
// between two records by the state it enters. The queue lets one record go and keeps the rest
// until DispatchNext is called, so its user sets the pace.
constexpr uint32_t kChecked = 72001, kUnchecked = 72002;

class CheckBoxTest : public ControlsFixture {
 protected:
  CCheckBox* Box(int32_t state) {
    auto* box = Make<CCheckBox>();
    EXPECT_EQ(box->Create(&skin.placement, state), state);
    box->SetCheckedEvent({owner->GetId(), kChecked, 0, 0});
    box->SetUncheckedEvent({owner->GetId(), kUnchecked, 0, 0});
    box->SetPosition(100, 100);
    box->Show();
    box->Invalidate();
    Tick();
    return box;
  }
  // The first frame is shown for state 0 and the second for any other state, so one screen pixel
  // tells which is drawn.
  StripImage skin{16, 16, {0xFF0000FF, 0xFF00FF00}};
};

TEST_F(CheckBoxTest, APressFlipsAtOnceAndTheRecordArrivesOnTheNextUpdate) {
  CCheckBox* box = Box(0);
  EXPECT_EQ(Shown(100, 100), 0xFF0000FFu);
  input->OnMouseMove(100, 100, 0);
  input->OnLButtonDown(100, 100, 0);
  // The clock and a single core tick are driven by hand here, to look between the flip and the
  // arrival of its record.
  clock->Advance(11);
  core->Tick();  // the press is handled: flipped, the record posted
  EXPECT_EQ(box->GetState(), 1);
  EXPECT_TRUE(owner->got.empty());
  Tick();
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{kChecked}));
  EXPECT_EQ(Shown(100, 100), 0xFF00FF00u);
  Release(100, 100);
  // Only the press of this click flips the box back; had the releases flipped it too, more ids
  // would follow.
  ClickAt(100, 100);
  Tick();
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{kChecked, kUnchecked}));
  EXPECT_EQ(Shown(100, 100), 0xFF0000FFu);
}

TEST_F(CheckBoxTest, CreatingCheckedPostsNothing) {
  CCheckBox* box = Box(1);
  Tick();
  EXPECT_TRUE(owner->got.empty());
  EXPECT_EQ(Shown(100, 100), 0xFF00FF00u);
  EXPECT_EQ(box->GetType(), OBJECT_TYPE_CHECK_BOX);
}

TEST_F(CheckBoxTest, SetStateAlwaysPostsAndAStrangeStateStopsToggling) {
  CCheckBox* box = Box(1);
  box->SetState(1);
  Tick();
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{kChecked}));
  // State 2 posts nothing, and Toggle leaves it as it is, so the list below still holds two ids.
  // Going back to 0 posts again and lets Toggle work.
  box->SetState(2);
  box->Toggle();
  Tick();
  EXPECT_EQ(box->GetState(), 2);
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{kChecked, kChecked}));
  box->SetState(0);
  box->Toggle();
  Tick();
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{kChecked, kChecked, kUnchecked, kChecked}));
  box->SetState(0);
  box->SetState(2);  // from unchecked: any state but 0 shows the checked frame
  Tick();
  EXPECT_EQ(Shown(100, 100), 0xFF00FF00u);
}

TEST_F(CheckBoxTest, ARecordWithoutTargetOrEventIsNeverPosted) {
  CCheckBox* box = Box(0);
  box->SetCheckedEvent({0, kChecked, 0, 0});
  box->SetUncheckedEvent({owner->GetId(), 0, 0, 0});
  // The first toggle reaches the record without a target, the second the one without an event id,
  // so each half is tested alone.
  box->Toggle();
  box->Toggle();
  Tick();
  EXPECT_TRUE(owner->got.empty());
}

class EventQueueTest : public ControlsFixture {
 protected:
  EventQueueTest() {
    queue = Make<CEventQueue>();
    // The record carries the address of its data in param1 and the byte count in param2; "one"
    // counts 4 with its terminator. The receiver has to free the block, so the text is copied out
    // first.
    owner->onEvent = [this](EngineEvent* ev) {
      if (ev->param1 != 0) {
        const auto* text = reinterpret_cast<const char*>(ev->param1);
        EXPECT_EQ(ev->param2, std::strlen(text) + 1);
        received.emplace_back(text);
      }
      FreeEventBlock(ev->param1);
    };
  }
  CEventQueue* queue = nullptr;
  std::vector<std::string> received;
};

TEST_F(EventQueueTest, OneRecordIsOutAtATimeAndEachDispatchReleasesTheNext) {
  char data[4] = "one";
  queue->Enqueue(owner->GetId(), 1, data, 4);
  std::strcpy(data, "two");  // the caller may reuse its block at once
  queue->Enqueue(owner->GetId(), 2, data, 4);
  queue->Enqueue(owner->GetId(), 3, "six", 4);
  Tick();
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(queue->GetWaitingCount(), 2u);
  // The queue does not wait for delivery: both calls post before the next tick, which brings "two"
  // and "six" together. A call that finds nothing waiting returns 0 and leaves the queue idle, so
  // record 4 goes out without a further dispatch.
  EXPECT_EQ(queue->DispatchNext(), 1);
  EXPECT_EQ(queue->DispatchNext(), 1);
  Tick();
  EXPECT_EQ(received, (std::vector<std::string>{"one", "two", "six"}));
  EXPECT_EQ(queue->DispatchNext(), 0);
  EXPECT_FALSE(queue->IsBusy());
  queue->Enqueue(owner->GetId(), 4, nullptr, 0);
  Tick();
  EXPECT_EQ(owner->got.back(), (EngineEvent{owner->GetId(), 4, 0, 0}));
}

TEST_F(EventQueueTest, AHeldQueueWaitsForTheFirstDispatch) {
  // An idle queue would post the first record at once; marking it busy makes even that one wait.
  queue->SetBusy();
  queue->Enqueue(owner->GetId(), 1, "a", 2);
  Tick();
  EXPECT_TRUE(owner->got.empty());
  queue->DispatchNext();
  Tick();
  EXPECT_EQ(received, (std::vector<std::string>{"a"}));
}

TEST_F(EventQueueTest, RecordsNobodyCanReceiveAreFreedNotLost) {
  // The lost record still counts as the one that is out, so the two behind it wait for a
  // DispatchNext that never comes here.
  queue->Enqueue(0, 1, "lost", 5);  // no target: freed, the queue stays busy
  queue->Enqueue(owner->GetId(), 2, "a", 2);
  queue->Enqueue(owner->GetId(), 3, "b", 2);
  Tick();
  EXPECT_TRUE(owner->got.empty());
  objects->RemoveObject(queue->GetId());  // the two waiting copies go with it
  Tick();
  EXPECT_TRUE(owner->got.empty());
}

}  // namespace
}  // namespace controls_test
