// The actor's timed tasks: each kind's values step by step, its end, and the
// starters that refuse.

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/scene/CEngineActor.h"
#include "engine/scene/CEngineImage.h"
#include "engine/media/MusicModule.h"
#include "tests/engine_scene/SceneFixture.h"

namespace scene_test {
namespace {

class TimedAnimationsTest : public SceneFixture {
 protected:
  TimedAnimationsTest() {
    actor = new CEngineActor;
    objects->AddObject(actor, nullptr);
    target = Add(0, 0, 10, 10);
    Tick();
  }
  // One task run: long enough for the object module's update and a 30 ms interval.
  void Run(int times = 1) {
    for (int i = 0; i < times; ++i) Tick(31);
  }
  EngineEvent Done(uint32_t id = 80000100) const { return EngineEvent{target->GetId(), id, 0, 0}; }
  size_t Delivered(uint32_t id = 80000100) const {
    return std::count_if(target->got.begin(), target->got.end(), [id](const EngineEvent& e) { return e.eventId == id; });
  }

  CEngineActor* actor = nullptr;
  Probe* target = nullptr;
};

TEST_F(TimedAnimationsTest, AFadeStepsByItsAmountIsLimitedAndEndsOneStepAfterReachingItsTarget) {
  target->SetAlpha(0.0);
  const EngineEvent done = Done();
  ASSERT_NE(actor->StartFade(target, 0.1, 1.0, 10, &done), 0u);
  std::vector<double> alphas;
  for (int i = 0; i < 12 && Delivered() == 0; ++i) {
    Run();
    alphas.push_back(target->GetAlpha());
  }
  ASSERT_EQ(alphas.size(), 12u);
  EXPECT_EQ(alphas[9], 0.9999999999999999);
  EXPECT_EQ(alphas[10], 1.0);
  EXPECT_EQ(Delivered(), 1u);
}

TEST_F(TimedAnimationsTest, FadesThatCannotReachTheirTargetAreRefused) {
  target->SetAlpha(0.5);
  EXPECT_EQ(actor->StartFade(target, -0.1, 0.8, 30, nullptr), 0u);
  EXPECT_EQ(actor->StartFade(target, 0.1, 0.2, 30, nullptr), 0u);
  EXPECT_EQ(actor->StartFade(target, 0.0, 0.5, 30, nullptr), 0u);
  EXPECT_EQ(actor->StartFade(nullptr, 0.1, 0.8, 30, nullptr), 0u);
  const EngineEvent done = Done();
  actor->StartFade(target, 0.1, 0.5, 30, &done);
  Run();
  EXPECT_EQ(Delivered(), 1u);
}

TEST_F(TimedAnimationsTest, AnAlphaPulseCountsTheTurnsAtItsHighBound) {
  target->SetAlpha(0.5);
  const EngineEvent done = Done();
  actor->StartAlphaPulse(target, 0.25, 1, 30, 1.0, 0.3, &done);
  std::vector<double> alphas;
  for (int i = 0; i < 3; ++i) {
    Run();
    alphas.push_back(target->GetAlpha());
  }
  EXPECT_EQ(alphas, (std::vector<double>{0.75, 1.0, 1.0}));
  EXPECT_EQ(Delivered(), 1u);
}

TEST_F(TimedAnimationsTest, RotationsEndOnlyWithAWholeDegreeStepTowardTheTarget) {
  const EngineEvent done = Done();
  actor->StartRotation(target, 10, 25, 30, &done);
  Run(3);
  EXPECT_EQ(target->GetAngle(), 25.0);  // 10, 20, then 30 lands on 25
  EXPECT_EQ(Delivered(), 1u);
  actor->StartRotation(target, 0.5, 30, 30, &done);
  Run(30);
  EXPECT_EQ(Delivered(), 1u);  // a step below one degree never ends
}

TEST_F(TimedAnimationsTest, MovesGoBySpeedAndLandExactlyOnTheTarget) {
  target->SetPosition(0, 0);
  const EngineEvent done = Done();
  actor->StartMoveTo(target, 10, 0, 3, 0, 0, &done);
  std::vector<double> xs;
  for (int i = 0; i < 4; ++i) {
    Run();
    xs.push_back(target->GetX());
  }
  EXPECT_EQ(xs, (std::vector<double>{3, 6, 9, 10}));
  EXPECT_EQ(Delivered(), 1u);

  target->SetPosition(0, 50);
  actor->StartMoveTo(target, 100, 50, 2.7, -1.5, 0, nullptr);  // speed 2, acceleration 1
  xs.clear();
  for (int i = 0; i < 3; ++i) {
    Run();
    xs.push_back(target->GetX());
  }
  EXPECT_EQ(xs, (std::vector<double>{3, 7, 12}));
}

TEST_F(TimedAnimationsTest, TimersAndEventTimersDeliverOnTime) {
  const EngineEvent done = Done();
  actor->StartTimer(0, &done);
  Run();
  EXPECT_EQ(Delivered(), 1u);

  const EngineEvent tick = Done(80000101);
  ASSERT_NE(actor->StartEventTimer(100, 3, &tick), 0u);
  Tick(11);  // first step: elapsed 0
  EXPECT_EQ(Delivered(80000101), 0u);
  Tick(250);  // elapsed 250: two periods at once
  EXPECT_EQ(Delivered(80000101), 2u);
  Tick(100);
  EXPECT_EQ(Delivered(80000101), 3u);
  Tick(500);
  EXPECT_EQ(Delivered(80000101), 3u);
  EXPECT_EQ(objects->GetTaskCount(), 0u);
  EngineEvent nobody{999, 1, 0, 0};
  EXPECT_EQ(actor->StartEventTimer(100, 3, &nobody), 0u);
  EXPECT_EQ(actor->StartEventTimer(0, 3, &tick), 0u);
}

TEST_F(TimedAnimationsTest, ResizesSetTheStartSizeThenStepWithoutPassingTheTarget) {
  const EngineEvent done = Done();
  actor->StartResize(target, 100, 40, 160, 40, 25, 0, &done);
  std::vector<double> widths;
  for (int i = 0; i < 4; ++i) {
    Run();
    widths.push_back(target->GetWidth());
  }
  EXPECT_EQ(widths, (std::vector<double>{100, 125, 150, 160}));
  EXPECT_EQ(target->GetHeight(), 40.0);
  EXPECT_EQ(Delivered(), 1u);
}

TEST_F(TimedAnimationsTest, QueuedActionsHappenAtTheNextTaskRunAndCallsKeepTheirData) {
  target->Hide();
  actor->QueueShowHide(target, true, nullptr);
  EXPECT_EQ(target->IsShown(), 0);
  Run();
  EXPECT_EQ(target->IsShown(), 1);

  static int seen = 0;
  const int value = 41;
  ASSERT_NE(actor->QueueCall([](void* data) { std::memcpy(&seen, data, sizeof seen); }, &value, sizeof value), 0u);
  const unsigned char big[61] = {};
  EXPECT_EQ(actor->QueueCall([](void*) {}, big, sizeof big), 0u);
  Run();
  EXPECT_EQ(seen, 41);

  EXPECT_NE(actor->QueueSound(std::string(31, 'a').c_str(), 1, nullptr), 0u);
  EXPECT_EQ(actor->QueueSound(std::string(32, 'a').c_str(), 1, nullptr), 0u);
}

TEST_F(TimedAnimationsTest, AShowAfterAFadeInAGroupWaitsForTheFade) {
  target->SetAlpha(1.0);
  Probe* other = Add(50, 50, 5, 5);
  other->Hide();
  actor->BeginTaskGroup();
  actor->StartFade(target, -0.5, 0.0, 30, nullptr);
  actor->NextTaskGroup();
  actor->QueueShowHide(other, true, nullptr);
  actor->EndTaskGroup();
  Run(3);
  EXPECT_EQ(target->GetAlpha(), 0.0);
  EXPECT_EQ(other->IsShown(), 0);
  Run(2);
  EXPECT_EQ(other->IsShown(), 1);
}

TEST_F(TimedAnimationsTest, DestroyingNowOrDeferred) {
  Probe* later = Add(10, 10, 5, 5);
  const uint32_t id = later->GetId();
  actor->DestroyObject(later, true);
  EXPECT_EQ(objects->FindObject(id), later);
  EXPECT_EQ(later->IsShown(), 0);
  Run();  // the task posts the release
  EXPECT_NE(objects->FindObject(id), nullptr);
  Run();
  EXPECT_EQ(objects->FindObject(id), nullptr);

  Probe* now = Add(10, 10, 5, 5);
  const uint32_t nowId = now->GetId();
  actor->DestroyObject(now, false);
  EXPECT_EQ(objects->FindObject(nowId), nullptr);
}

// A 3-frame image whose frames last 100 ms each; the test owns the pixels.
struct FramesImage {
  FramesImage() : pixels(4 * 4 * 3, 0xFF00FF00u), delays{100, 100, 100} {
    record.width = 4;
    record.height = 4;
    record.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    record.pixelBytes = static_cast<uint32_t>(pixels.size() * 4);
    record.frameCount = 3;
    record.delays = delays;
    placement.image = &record;
    placement.width = 4;
    placement.height = 4;
  }
  std::vector<uint32_t> pixels;
  uint32_t delays[3];
  ImageRecord record;
  ImagePlacement placement;
};

TEST_F(TimedAnimationsTest, FrameAnimationsSelectStepAndLoopUntilCancelled) {
  FramesImage frames;
  CEngineImage* image = actor->CreateImage(&frames.placement);
  const EngineEvent done = Done();
  actor->StartFrameAnimation(image, FRAME_ANIM_SELECT, 5, 0, 30, &done);
  Run();
  EXPECT_EQ(image->GetFrame(), 2);
  EXPECT_EQ(Delivered(), 1u);

  actor->StartFrameAnimation(image, FRAME_ANIM_STEP, 0, 0, 30, nullptr);  // endless
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    Run();
    seen.push_back(image->GetFrame());
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0}));
  actor->CancelObjectTasks(image->GetId());
  Run(2);
  EXPECT_EQ(objects->GetTaskCount(), 0u);

  actor->StartFrameAnimation(image, FRAME_ANIM_LOOP, -1, 0, 30, nullptr);
  Run(20);
  EXPECT_EQ(objects->GetTaskCount(), 1u);
  objects->RemoveObject(image->GetId());  // releasing the image ends it
  Run();
  EXPECT_EQ(objects->GetTaskCount(), 0u);
}

TEST_F(TimedAnimationsTest, TimedFrameAnimationsEndByTheirDurationOnTheirModesLastFrame) {
  // The image has three frames of 100 ms each. Runs come at elapsed 0, 31, 62 ...
  struct Case {
    int32_t mode, count, startFrame;
    int runs;          // the first run whose elapsed time reaches the duration
    int32_t endFrame;  // the frame shown at the end
  };
  const Case cases[] = {
      // one whole cycle from frame 1 (300 ms): ends on the cycle's last frame, 0, not on frame 1 where 310 ms falls
      {FRAME_ANIM_LOOP, 1, 1, 11, 0},
      // one frame's delay from the current frame (100 ms): nothing selected, frame 1 where 124 ms falls
      {FRAME_ANIM_FRAMES, 1, 0, 5, 1},
      // 250 ms: frame 250 mod 3 = 1 is selected, not frame 2 where 279 ms falls
      {FRAME_ANIM_FOR_TIME, 250, 0, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    FramesImage frames;
    CEngineImage* image = actor->CreateImage(&frames.placement);
    image->SelectFrame(0);
    const EngineEvent done = Done();
    target->got.clear();
    ASSERT_NE(actor->StartFrameAnimation(image, c.mode, c.count, c.startFrame, 999, &done), 0u);
    int runs = 0;
    while (Delivered() == 0 && runs < 40) {
      Run();
      ++runs;
    }
    EXPECT_EQ(runs, c.runs);
    EXPECT_EQ(image->GetFrame(), c.endFrame);
    actor->DestroyObject(image, false);
  }
}

TEST_F(TimedAnimationsTest, OnePassAnimationsWhoseFramesTakeNoTimeStillEndAndLetTheQueuedHideFollow) {
  // A claim word played once and hidden after it, as the table does, with strips whose pass takes no time.
  struct Case {
    const char* what;
    int32_t mode, count;
    uint32_t frames, delay;
  };
  const Case cases[] = {
      {"a one-frame strip, one pass from its current frame", FRAME_ANIM_FRAMES, -1, 1, 100},
      {"a one-frame strip without a delay", FRAME_ANIM_FRAMES, -1, 1, 0},
      {"one cycle of a strip without delays", FRAME_ANIM_LOOP, 1, 3, 0},
      {"no time at all", FRAME_ANIM_FOR_TIME, 0, 3, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FramesImage frames;
    frames.record.frameCount = c.frames;
    std::fill(std::begin(frames.delays), std::end(frames.delays), c.delay);
    CEngineImage* image = actor->CreateImage(&frames.placement);
    image->Show();
    const EngineEvent done = Done();
    target->got.clear();
    actor->BeginTaskGroup();
    ASSERT_NE(actor->StartFrameAnimation(image, c.mode, c.count, 0, 0, &done), 0u);
    actor->NextTaskGroup();
    actor->QueueShowHide(image, false, nullptr);
    actor->EndTaskGroup();
    Run(3);
    EXPECT_EQ(Delivered(), 1u);
    EXPECT_EQ(image->IsShown(), 0);
    EXPECT_EQ(objects->GetTaskCount(), 0u);
    actor->DestroyObject(image, false);
  }
}

TEST_F(TimedAnimationsTest, AFrameAnimationEndsWhenItsImageWasReplaced) {
  FramesImage frames;
  CEngineImage* image = actor->CreateImage(&frames.placement);
  actor->StartFrameAnimation(image, FRAME_ANIM_LOOP, -1, 0, 30, nullptr);
  Run(3);
  EXPECT_EQ(objects->GetTaskCount(), 1u);
  frames.record.id = frames.placement.imageId + 1;  // the record now holds another image
  Run();
  EXPECT_EQ(objects->GetTaskCount(), 0u);
}

TEST_F(TimedAnimationsTest, ATimeLimitEndsOnlyOnceMoreThanItsTimeHasPassed) {
  const EngineEvent done = Done();
  actor->StartTimeLimit(100, &done);
  Tick(50);
  Tick(50);  // exactly 100 ms: not yet
  EXPECT_EQ(Delivered(), 0u);
  Tick(50);
  EXPECT_EQ(Delivered(), 1u);
}

// Between its steps' work the engine rests: an endless frame loop wants the
// object module when its frame changes (then to draw it), a time limit when
// it is met, and nothing is wanted once no task runs.
TEST_F(TimedAnimationsTest, TasksWantTheObjectModuleOnlyWhenTheirStepHasSomethingToDo) {
  FramesImage frames;  // three frames of 100 ms
  CEngineImage* image = actor->CreateImage(&frames.placement);
  image->Show();
  Tick(501);  // drawn; the input module's hover sent
  Tick(101);
  ASSERT_EQ(core->NextTickDelay(), std::nullopt);

  actor->StartFrameAnimation(image, FRAME_ANIM_LOOP, -1, 0, 30, nullptr);
  EXPECT_NE(core->NextTickDelay(), std::nullopt);
  Tick();  // the first step, at elapsed 0: frame 0 stays
  EXPECT_EQ(objects->WorkDelay(core->GetTime()), 100u);
  Tick(60);
  EXPECT_EQ(objects->WorkDelay(core->GetTime()), 40u);
  Tick(40);  // frame 1, drawn in the same update
  EXPECT_EQ(image->GetFrame(), 1);
  EXPECT_EQ(objects->WorkDelay(core->GetTime()), 100u);
  Tick();
  EXPECT_EQ(objects->WorkDelay(core->GetTime()), 89u);
  actor->CancelObjectTasks(image->GetId());
  Tick();
  Tick();
  EXPECT_EQ(objects->WorkDelay(core->GetTime()), std::nullopt);

  const uint32_t limitStart = core->GetTime();
  actor->StartTimeLimit(100, nullptr);
  Tick();  // first step at 11 ms
  EXPECT_EQ(objects->WorkDelay(core->GetTime()), limitStart + 101 - core->GetTime());
  Tick(90);
  EXPECT_EQ(objects->GetTaskCount(), 0u);
}

// A loop on a hidden picture wants nothing until the picture shows again,
// then the frame its time calls for; a counted loop still wants its end.
TEST_F(TimedAnimationsTest, AHiddenFrameLoopWantsTheObjectModuleOnlyForItsEnd) {
  FramesImage frames;  // three frames of 100 ms
  CEngineImage* image = actor->CreateImage(&frames.placement);
  image->Show();
  Tick(501);
  Tick(101);
  actor->StartFrameAnimation(image, FRAME_ANIM_LOOP, -1, 0, 30, nullptr);
  Tick();
  image->Hide();
  image->Invalidate();
  Tick();
  EXPECT_EQ(objects->WorkDelay(core->GetTime()), std::nullopt);
  Tick(150);  // into frame 1's time
  image->Show();
  image->Invalidate();
  EXPECT_EQ(objects->WorkDelay(core->GetTime()), 0u);
  Tick();
  EXPECT_EQ(image->GetFrame(), 1);
  EXPECT_NE(objects->WorkDelay(core->GetTime()), std::nullopt);
  actor->CancelObjectTasks(image->GetId());
  Tick();

  const EngineEvent done = Done();
  actor->StartFrameAnimation(image, FRAME_ANIM_LOOP, 1, 0, 30, &done);
  Tick();
  image->Hide();
  image->Invalidate();
  Tick();
  const std::optional<uint32_t> end = objects->WorkDelay(core->GetTime());
  ASSERT_NE(end, std::nullopt);
  EXPECT_GT(*end, 100u);  // not frame 1's change at 100 ms: the cycle's end at 300 ms
  Tick(*end);
  EXPECT_EQ(Delivered(), 1u);
}

TEST_F(TimedAnimationsTest, AFlipTurnsThroughZeroWidthAndShowsTheOtherPictureAfterTheHalfTurn) {
  FramesImage front, back;
  back.placement.width = 6;
  back.placement.imageId = 0;
  CEngineImage* image = actor->CreateImage(&front.placement);
  image->Resize(40, 20);
  const EngineEvent done = Done();
  actor->StartFlip(image, 60, 180, &back.placement, 30, &done);
  std::vector<double> widths;
  std::vector<int32_t> shown;
  for (int i = 0; i < 4; ++i) {
    Run();
    widths.push_back(image->GetWidth());
    shown.push_back(image->GetGraphic()->GetWidth());
  }
  ASSERT_EQ(widths.size(), 4u);
  EXPECT_EQ(widths[0], 40.0);
  EXPECT_NEAR(widths[1], 20.0, 1e-5);  // cos 60
  EXPECT_NEAR(widths[2], 20.0, 1e-5);  // |cos 120|, the other picture
  EXPECT_NEAR(widths[3], 40.0, 1e-5);
  EXPECT_EQ(shown, (std::vector<int32_t>{4, 4, 6, 6}));
  EXPECT_EQ(Delivered(), 1u);
}

// Stands in for the music module: records what it is asked to play.
class RecordingMusic : public MusicModule {
 public:
  struct Play {
    std::string name;
    uint32_t loops;
    bool withEvent;
    EngineEvent event;
  };
  int Init() override { return 1; }
  void Release() override {}
  void Update() override {}
  uint32_t PlaySoundByName(std::string_view name, uint32_t loops, const EngineEvent* callerData) override {
    plays.push_back({std::string(name), loops, callerData != nullptr, callerData ? *callerData : EngineEvent{}});
    return 1;
  }
  std::vector<Play> plays;
};

TEST_F(TimedAnimationsTest, AQueuedSoundHandsItsCallersEventToTheMusicModule) {
  auto module = std::make_unique<RecordingMusic>();
  RecordingMusic* music = module.get();
  ASSERT_EQ(core->LoadModule(std::move(module), true, false), GLIMWELL_RETURN_OK);
  const EngineEvent finished{target->GetId(), 80000200, 3, 4};
  ASSERT_NE(actor->QueueSound("SndHitButton", 2, &finished), 0u);
  ASSERT_NE(actor->QueueSound("SndTouchButton", 1, nullptr), 0u);
  EXPECT_TRUE(music->plays.empty());  // queued: played at the next task run
  Run();
  ASSERT_EQ(music->plays.size(), 2u);
  EXPECT_EQ(music->plays[0].name, "SndHitButton");
  EXPECT_EQ(music->plays[0].loops, 2u);
  ASSERT_TRUE(music->plays[0].withEvent);
  EXPECT_EQ(music->plays[0].event.targetId, finished.targetId);
  EXPECT_EQ(music->plays[0].event.eventId, finished.eventId);
  EXPECT_EQ(music->plays[0].event.param1, 3u);
  EXPECT_EQ(music->plays[0].event.param2, 4u);
  EXPECT_FALSE(music->plays[1].withEvent);
  EXPECT_EQ(Delivered(80000200), 0u);  // the music module posts it when the sound ends, not the task
}

TEST_F(TimedAnimationsTest, CancellingATaskOrAGroupEndsItWithoutItsEvent) {
  const EngineEvent first = Done(80000301), second = Done(80000302), grouped = Done(80000303);
  const uint64_t handle = actor->StartTimer(1000, &first);
  actor->StartTimer(60, &second);
  TaskGroup* group = actor->BeginTaskGroup();
  ASSERT_NE(group, nullptr);
  actor->StartTimer(60, &grouped);
  actor->EndTaskGroup();
  Run();
  actor->CancelTask(handle);
  actor->CancelTaskGroup(group);
  Run(4);
  EXPECT_EQ(Delivered(80000301), 0u);
  EXPECT_EQ(Delivered(80000303), 0u);
  EXPECT_EQ(Delivered(80000302), 1u);  // the task nobody cancelled
  EXPECT_EQ(objects->GetTaskCount(), 0u);
}

TEST_F(TimedAnimationsTest, ServicesWithoutTheirModuleAnswerFailure) {
  CEngineActor loose;  // never registered: no core at all
  EXPECT_EQ(loose.GetCoreInt(5), -2);
  EXPECT_EQ(loose.GetCoreText(22), nullptr);
  EXPECT_EQ(loose.StartTimer(10, nullptr), 0u);
  EXPECT_EQ(loose.GetScreenWidth(), 0);
  // Registered, but this engine has no paint, resource or music module.
  ImagePlacement placement;
  placement.width = 9;
  actor->GetImage(&placement, "missing", 0);
  EXPECT_EQ(placement.image, nullptr);
  EXPECT_EQ(placement.width, 0);
  EXPECT_EQ(actor->PlaySound("SndThrow", 1, nullptr), 0u);
  EXPECT_EQ(actor->LoadResourceFile("nothing.png", nullptr), 0u);
  EXPECT_EQ(actor->GetResourceData("表情索引.text"), nullptr);
  EXPECT_EQ(actor->SaveImage("missing", "/nonexistent/x.pps"), 0);
  actor->SetScreenColour(0);
  actor->SetSoundMuted(true);
  EXPECT_EQ(actor->GetCoreInt(99), -1);
}

}  // namespace
}  // namespace scene_test
