// The actor's timed tasks: fades, pulses, rotations, moves, resizes, flips,
// frame animations, timers, event timers and queued actions. Each starter
// fills a parameter record and posts the task to the object module, whose
// scheduler calls the step function until it reports that it is done.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/scene/CEngineActor.h"
#include "engine/scene/CEngineImage.h"
#include "engine/core/GameCore.h"
#include "engine/scene/ObjectModule.h"
#include "engine/core/RotatedGeometry.h"
#include "engine/media/MusicModule.h"

namespace {

// Turns requests on the actor into tasks that advance an object a little at each step. A starter
// checks its arguments and copies a parameter record by value into the task's untyped block; the
// step casts the block back to the same record type, which is therefore the contract between the
// two. Steps keep their progress in that block, such as the current speed or the events delivered
// so far, so tasks do not share state. A step returns 0 to be called again and nonzero when
// finished. Two kinds also supply a due function, which tells the scheduler when the next step has
// something to do.
struct AlphaPulseParams {
  double step, high, low;
  int32_t count;
};
struct RotationParams {
  double step, target;
};
struct FadeParams {
  double step, target;
};
struct ShowHideParams {
  uint8_t show;
};
// The step raises speed as it goes, so this field holds the current speed, not the one asked for.
struct MoveToParams {
  double speed, acceleration, limit, targetX, targetY;
};
struct TimerParams {
  uint32_t duration;
};
// The start is the core's clock at the time of the request, so time spent waiting before the task
// runs counts against the limit.
struct TimeLimitParams {
  uint32_t start, limit;
};
struct EventTimerParams {
  uint32_t period;
  int32_t count;
  uint32_t delivered;
  EngineEvent event;
};
// The meaning of count and duration depends on the mode: duration is a time for the timed modes
// but the number of steps left for FRAME_ANIM_STEP, and count is a frame number for
// FRAME_ANIM_SELECT.
struct FrameAnimationParams {
  int32_t startFrame, mode, count;
  uint32_t duration;
  // Only the loop asked for without a count runs until cancelled: a pass whose frames take no
  // time at all (a one-frame strip played once) still ends.
  bool endless;
};
// The name is held by value, since the caller's string may be gone by the time the step runs.
struct SoundParams {
  char name[QUEUED_SOUND_NAME_BYTES];
  int32_t loops;
  EngineEvent callerEvent;
};
// Width and height are the size the animation has reached; ResizeStep moves them toward the
// target.
struct ResizeParams {
  int32_t width, height, targetWidth, targetHeight, widthStep, heightStep;
};
// Holds the picture not showing at the moment; FlipStep exchanges it with the visible one and
// toggles flipped each time the other side turns to the front.
struct FlipParams {
  int32_t step, end;
  uint32_t flipped;
  ImagePlacement other;
  int32_t fullWidth, angle;
};
struct CallParams {
  QueuedCallFunction function;
  unsigned char data[QUEUED_CALL_DATA_BYTES];
};

// Records travel by memcpy into a fixed block, so they must fit it, need no stricter alignment
// than 8 and be trivially copyable: no std::string or other owning member.
template <typename T>
constexpr bool FitsTaskBlock = sizeof(T) <= TASK_PARAM_BYTES && alignof(T) <= 8 && std::is_trivially_copyable_v<T>;
// StartTask does not check the size it copies, so a new large record belongs in this list.
static_assert(FitsTaskBlock<AlphaPulseParams> && FitsTaskBlock<MoveToParams> && FitsTaskBlock<EventTimerParams> &&
              FitsTaskBlock<SoundParams> && FitsTaskBlock<FlipParams> && FitsTaskBlock<CallParams>);

template <typename T>
T& Params(void* block) {
  return *static_cast<T*>(block);
}

template <typename T>
const T& Params(const void* block) {
  return *static_cast<const T*>(block);
}

uint32_t Clamped(uint32_t interval) { return interval < MIN_TASK_INTERVAL ? MIN_TASK_INTERVAL : interval; }

// The whole part of a double, sign dropped.
double WholeMagnitude(double v) { return std::fabs(std::trunc(v)); }

// Moves the alpha between low and high, turning at each end. The count drops at the upper turn, so
// the task ends at a peak, with the alpha at high. From 0.5 with step 0.25 and high 1.0 the values
// are 0.75, 1.0 and 1.0 again: the turn comes when the sum 1.25 exceeds high, not when it equals
// it.
int AlphaPulseStep(CEngineObject* object, void* block, GameCore*, uint32_t) {
  auto& p = Params<AlphaPulseParams>(block);
  double a = object->GetAlpha() + p.step;
  if (a <= p.low) {
    a = p.low;
    if (p.step < 0) p.step = -p.step;
  } else if (a > p.high) {
    a = p.high;
    // The sign is tested so that an alpha that starts above high while falling is pulled down to
    // high without using up a count.
    if (p.step > 0) {
      p.step = -p.step;
      --p.count;
    }
  }
  object->SetAlpha(a);
  object->Invalidate();
  return p.count == 0;
}

int RotationStep(CEngineObject* object, void* block, GameCore*, uint32_t) {
  auto& p = Params<RotationParams>(block);
  object->Rotate(p.step);
  object->Invalidate();
  // Compares whole degrees, so the task ends on the target instead of swinging past it. With step
  // 5 and target 90, an angle of 86 leaves 4, which is less than 5, and the angle is set to 90.
  if (WholeMagnitude(object->GetAngle() - p.target) < WholeMagnitude(p.step)) {
    // The last turn onto the target is drawn too, not left for whatever
    // redraws the object next.
    object->SetAngle(p.target);
    object->Invalidate();
    return 1;
  }
  return 0;
}

int FadeStep(CEngineObject* object, void* block, GameCore*, uint32_t) {
  auto& p = Params<FadeParams>(block);
  const double alpha = object->GetAlpha();
  // The target is tested before stepping, so arrival takes one more call. With target 0.5 and step
  // 0.2, an alpha of 0.4 first goes to 0.6, and the next call sets it to 0.5 and ends.
  if ((p.step < 0 && alpha <= p.target) || (p.step > 0 && alpha >= p.target)) {
    object->SetAlpha(p.target);
    object->Invalidate();
    return 1;
  }
  object->SetAlpha(std::clamp(alpha + p.step, 0.0, 1.0));
  object->Invalidate();
  return 0;
}

int ShowHideStep(CEngineObject* object, void* block, GameCore*, uint32_t) {
  if (Params<ShowHideParams>(block).show) {
    object->Show();
  } else {
    object->Hide();
  }
  object->Invalidate();
  return 1;
}

// One coordinate moved toward its target by speed, or onto it when closer.
double Approach(double value, double target, double speed) {
  // The distance loses its fraction first, so with speed 3 a gap of 3.9 is closed in one go
  // instead of leaving 0.9 for another step.
  if (WholeMagnitude(value - target) <= speed) return target;
  return value > target ? value - speed : value + speed;
}

int MoveToStep(CEngineObject* object, void* block, GameCore*, uint32_t) {
  auto& p = Params<MoveToParams>(block);
  // The acceleration is applied before the move, so speed 2 with acceleration 1 and limit 4 moves
  // by 3, 4, 4 and so on. With no acceleration the limit is not consulted.
  p.speed += p.acceleration;
  if ((p.acceleration > 0 && p.speed > p.limit) || (p.acceleration < 0 && p.speed < p.limit)) p.speed = p.limit;
  double x = object->GetX(), y = object->GetY();
  const double tx = p.targetX, ty = p.targetY;
  if (x == tx && y == ty) {
  } else if (x == tx) {
    y = Approach(y, ty, p.speed);
  } else if (y == ty) {
    x = Approach(x, tx, p.speed);
  } else {
    // Splits the speed over both axes in proportion to the distance left: from (0, 0) to (30, 40)
    // at speed 5 the distance is 50 and the step is (3, 4). The division happens only while dist
    // exceeds the speed, which is never negative here, so dist is not zero.
    const double dist = std::trunc(std::sqrt((x - tx) * (x - tx) + (y - ty) * (y - ty)));
    if (dist > p.speed) {
      const double nx = x + p.speed * (tx - x) / dist;
      y = y + p.speed * (ty - y) / dist;
      x = nx;
    } else {
      x = tx;
      y = ty;
    }
  }
  object->SetPosition(x, y);
  object->Invalidate();
  // Arrival is judged by the position the object reports, not by the values computed above.
  return object->GetX() == tx && object->GetY() == ty;
}

int TimerStep(CEngineObject*, void* block, GameCore*, uint32_t elapsed) {
  return Params<TimerParams>(block).duration <= elapsed;
}

int TimeLimitStep(CEngineObject*, void* block, GameCore* core, uint32_t) {
  const auto& p = Params<TimeLimitParams>(block);
  // Unsigned subtraction stays right when the 32-bit clock wraps: a start of 4294967290 and a time
  // of 10 give 16.
  return core->GetTime() - p.start > p.limit;
}

// The time limit is met once the core's clock is past it.
uint32_t TimeLimitDue(CEngineObject*, const void* block, uint32_t startTime, uint32_t) {
  const auto& p = Params<TimeLimitParams>(block);
  // The extra 1 matches the strict comparison in TimeLimitStep. With start 5000 and limit 1000 the
  // limit is met at 6001; a task that started at 5010 is due after 991.
  const uint64_t met = uint64_t{p.start} + p.limit + 1;
  // Returns 0, due at once, when the limit passed before the task started. The cap stays below
  // UINT32_MAX, which FrameAnimationDue uses for no change to come.
  return met > startTime ? static_cast<uint32_t>(std::min<uint64_t>(met - startTime, UINT32_MAX - 1)) : 0;
}

int EventTimerStep(CEngineObject* object, void* block, GameCore*, uint32_t elapsed) {
  auto& p = Params<EventTimerParams>(block);
  // Counts the events that should have gone out by now, so a late step catches up: with period
  // 100, 350 elapsed and 1 delivered, it delivers two more. A count of 0 or less has no end.
  // StartEventTimer refuses a period of 0, which would divide by zero here.
  const uint32_t due = elapsed / p.period;
  while (p.delivered < due && (p.count <= 0 || p.delivered < static_cast<uint32_t>(p.count))) {
    // The handler receives a fresh copy, so its changes to the event do not carry over to the next
    // delivery.
    EngineEvent event = p.event;
    object->HandleEvent(&event);
    ++p.delivered;
  }
  return p.count > 0 && p.delivered >= static_cast<uint32_t>(p.count);
}

int FrameAnimationStep(CEngineObject* object, void* block, GameCore*, uint32_t elapsed) {
  auto& p = Params<FrameAnimationParams>(block);
  auto* image = dynamic_cast<CEngineImage*>(object);
  if (image == nullptr || !image->GetGraphic()->IsImageCurrent()) return 1;
  // At least 1, because the frame numbers below are taken modulo this value.
  const uint32_t frames = std::max(image->GetFrameCount(), 1u);
  switch (p.mode) {
    case FRAME_ANIM_LOOP:
    case FRAME_ANIM_FRAMES:
    case FRAME_ANIM_FOR_TIME: {
      const int32_t before = image->GetFrame();
      image->FrameAtTime(elapsed, p.startFrame);
      // Redraws only when the frame really changed, as steps can come more often than frames.
      if (image->GetFrame() != before) image->Invalidate();
      if (p.endless || elapsed < p.duration) return 0;
      if (p.mode == FRAME_ANIM_LOOP) {
        // Rests on the frame before the starting one, the last of a full pass: with 4 frames, a
        // start at 0 ends on 3 and a start at 2 ends on 1.
        image->SelectFrame(static_cast<uint32_t>(p.startFrame + frames - 1) % frames);
      } else if (p.mode == FRAME_ANIM_FOR_TIME) {
        image->SelectFrame((p.duration & 0xFFFF) % frames);
      }
      image->Invalidate();
      return 1;
    }
    case FRAME_ANIM_SELECT:
      // The frame number wraps around the strip: 10 with 4 frames selects frame 2.
      image->SelectFrame((static_cast<uint32_t>(p.count) & 0xFFFF) % frames);
      image->Invalidate();
      return 1;
    case FRAME_ANIM_STEP:
      image->NextFrame();
      image->Invalidate();
      // Counts down the steps asked for; a count of 3 ends the task with the third step.
      return --p.duration == 0;
    default:
      return 0;
  }
}

// A timed frame animation has something to do when its frame changes and
// when its time is up; the other kinds at every step. A hidden picture's
// frame changes show nothing: only its end is due (showing it again redraws
// it, and that update's step picks the frame its time calls for).
uint32_t FrameAnimationDue(CEngineObject* object, const void* block, uint32_t, uint32_t elapsed) {
  const auto& p = Params<FrameAnimationParams>(block);
  auto* image = dynamic_cast<CEngineImage*>(object);
  const bool timed = p.mode == FRAME_ANIM_LOOP || p.mode == FRAME_ANIM_FRAMES || p.mode == FRAME_ANIM_FOR_TIME;
  // Due at once for an image that is no longer current, so that the step runs and ends the task.
  if (!timed || image == nullptr || !image->GetGraphic()->IsImageCurrent()) return 0;
  const uint32_t change = image->IsShown() ? image->NextFrameTime(elapsed, p.startFrame) : UINT32_MAX;
  // The earlier of the next frame change and the end, so a last frame that lasts beyond the
  // duration does not delay the finish.
  return p.endless ? change : std::min(change, p.duration);
}

int SoundStep(CEngineObject*, void* block, GameCore* core, uint32_t) {
  const auto& p = Params<SoundParams>(block);
  if (auto* music = dynamic_cast<MusicModule*>(core->FindModule(MODULE_ID_MUSIC))) {
    // An event id of 0 stands for no event, since the zeroed record cannot hold a null pointer.
    music->PlaySoundByName(p.name, static_cast<uint32_t>(p.loops), p.callerEvent.eventId != 0 ? &p.callerEvent : nullptr);
  }
  return 1;
}

int DestroyStep(CEngineObject* object, void*, GameCore* core, uint32_t) {
  // Asks for the release by message instead of removing the object in the middle of its own step.
  core->PostMessage(MODULE_ID_OBJECT, OBJECT_MSG_RELEASE_OBJECT, reinterpret_cast<uintptr_t>(object),
                    object->GetId());
  return 1;
}

// One axis of a resize: a step toward the target, never past it.
int32_t StepToward(int32_t current, int32_t target, int32_t step) {
  // The direction comes from comparing the two sizes, so steps are given as positive amounts: from
  // 100 to 40 by 30 the sizes are 70 and 40.
  if (current > target) return current - step > target ? current - step : target;
  return current + step < target ? current + step : target;
}

int ResizeStep(CEngineObject* object, void* block, GameCore*, uint32_t) {
  auto& p = Params<ResizeParams>(block);
  // Brings the object to the recorded size before advancing. This sets the start size on the first
  // call, and later undoes a resize made by other code in between. An object of width 50 animated
  // from 100 to 160 by 30 takes the widths 100, 130 and 160.
  if (object->GetWidth() != p.width || object->GetHeight() != p.height) {
    object->Resize(p.width, p.height);
    object->Invalidate();
    return p.width == p.targetWidth && p.height == p.targetHeight;
  }
  p.width = StepToward(p.width, p.targetWidth, p.widthStep);
  p.height = StepToward(p.height, p.targetHeight, p.heightStep);
  object->Resize(p.width, p.height);
  object->Invalidate();
  return p.width == p.targetWidth && p.height == p.targetHeight;
}

// Fakes a turn about the vertical axis by scaling the width with the cosine of the angle. With
// step 60 and end 180 the widths are full, half, half with the other picture, and full.
int FlipStep(CEngineObject* object, void* block, GameCore*, uint32_t) {
  auto& p = Params<FlipParams>(block);
  auto* image = dynamic_cast<CEngineImage*>(object);
  if (image == nullptr) return 1;
  if (p.angle == 0) {
    image->Resize(p.fullWidth, image->GetHeight());
  } else {
    // Keeps the last step from turning past the end, so the final width is the one that belongs to
    // the end angle.
    p.angle = std::min(p.angle, p.end);
    const double c = std::cos(p.angle * static_cast<double>(3.1415927f) / static_cast<double>(180.0f));
    // True when the visible picture does not match the side now facing front: not yet flipped with
    // a negative cosine, or flipped with a positive one. It therefore fires once per change of
    // side.
    if ((c >= 0) == (p.flipped != 0)) {
      ImagePlacement shown;
      // The current placement must be saved before SetImage replaces it. It then becomes the other
      // picture, so a turn that goes on to 360 brings the first one back.
      image->GetGraphic()->GetPlacement(&shown);
      image->SetImage(&p.other, true);
      p.other = shown;
      p.flipped ^= 1;
    }
    image->Resize(p.fullWidth * std::fabs(c), image->GetHeight());
  }
  image->Invalidate();
  if (p.angle >= p.end) return 1;
  p.angle += p.step;
  return 0;
}

int CallStep(CEngineObject*, void* block, GameCore*, uint32_t) {
  auto& p = Params<CallParams>(block);
  p.function(p.data);
  return 1;
}

}  // namespace

// Common path of the starters: fills a task and hands it to the object module by message, so the
// task joins the list when that message is handled, not during this call. Returns the handle for
// cancelling, or 0 when there is no module or no task to be had. The params must not be null, and
// size must not exceed the task's block.
uint64_t CEngineActor::StartTask(CEngineObject* object, uint32_t interval, const void* params, size_t size,
                                 int (*step)(CEngineObject*, void*, GameCore*, uint32_t), const EngineEvent* done,
                                 TaskDueFunction due) {
  ObjectModule* objects = GetObjectModule();
  EngineTask* task = objects != nullptr ? objects->AllocTask() : nullptr;
  if (task == nullptr) return 0;
  task->object = object;
  task->objectId = object != nullptr ? object->GetId() : 0;
  task->interval = interval;
  std::memcpy(task->params, params, size);
  task->step = step;
  task->due = due;
  if (done != nullptr) task->doneEvent = *done;
  PostToObjects(OBJECT_MSG_ADD_TASK, reinterpret_cast<uintptr_t>(task));
  return task->handle;
}

uint64_t CEngineActor::StartAlphaPulse(CEngineObject* object, double step, int32_t count, uint32_t interval,
                                       double high, double low, const EngineEvent* done) {
  if (object == nullptr) return 0;
  const AlphaPulseParams p{step, high, low, count};
  return StartTask(object, Clamped(interval), &p, sizeof p, AlphaPulseStep, done);
}

uint64_t CEngineActor::StartRotation(CEngineObject* object, double step, double targetAngle, uint32_t interval,
                                     const EngineEvent* done) {
  if (object == nullptr) return 0;
  const RotationParams p{step, targetAngle};
  return StartTask(object, Clamped(interval), &p, sizeof p, RotationStep, done);
}

uint64_t CEngineActor::StartFade(CEngineObject* object, double step, double targetAlpha, uint32_t interval,
                                 const EngineEvent* done) {
  // A step of 0 is refused because FadeStep would neither move the alpha nor see it arrive, and
  // the task would never end.
  if (object == nullptr || step == 0) return 0;
  const double alpha = object->GetAlpha();
  // Refuses a step that leads away from the target; FadeStep would take it as already arrived and
  // jump there. An alpha already equal to the target is accepted and ends on the first step.
  if ((alpha < targetAlpha && step < 0) || (alpha > targetAlpha && step > 0)) return 0;
  const FadeParams p{step, targetAlpha};
  return StartTask(object, Clamped(interval), &p, sizeof p, FadeStep, done);
}

uint64_t CEngineActor::QueueShowHide(CEngineObject* object, bool show, const EngineEvent* done) {
  if (object == nullptr) return 0;
  const ShowHideParams p{static_cast<uint8_t>(show ? 1 : 0)};
  return StartTask(object, MIN_TASK_INTERVAL, &p, sizeof p, ShowHideStep, done);
}

uint64_t CEngineActor::StartMoveTo(CEngineObject* object, int32_t x, int32_t y, double speed, double acceleration,
                                   double speedLimit, const EngineEvent* done) {
  if (object == nullptr) return 0;
  // Speed, acceleration and limit lose their sign and fraction: -2.7 becomes 2 and 0.5 becomes 0.
  // A limit of 0 means none and is replaced by a very large one.
  const double limit = WholeMagnitude(speedLimit);
  const MoveToParams p{WholeMagnitude(speed), WholeMagnitude(acceleration), limit == 0 ? 99999999.0 : limit,
                       static_cast<double>(x), static_cast<double>(y)};
  return StartTask(object, MIN_TASK_INTERVAL, &p, sizeof p, MoveToStep, done);
}

uint64_t CEngineActor::StartTimer(uint32_t ms, const EngineEvent* done) {
  const TimerParams p{ms};
  // The interval equals the duration, so the first step normally comes when the time is up. The
  // task belongs to no object, so cancelling an object's tasks does not stop it.
  return StartTask(nullptr, ms, &p, sizeof p, TimerStep, done);
}

uint64_t CEngineActor::StartTimeLimit(uint32_t ms, const EngineEvent* done) {
  const TimeLimitParams p{GetTime(), ms};
  // An interval of 0 leaves the timing to TimeLimitDue.
  return StartTask(nullptr, 0, &p, sizeof p, TimeLimitStep, done, TimeLimitDue);
}

uint64_t CEngineActor::StartEventTimer(uint32_t period, int32_t count, const EngineEvent* event) {
  if (event == nullptr || period == 0) return 0;
  // The target must be registered now. The task is made for it, so cancelling that object's tasks
  // ends the events too.
  CEngineObject* target = FindObject(event->targetId);
  if (target == nullptr) return 0;
  const EventTimerParams p{period, count, 0, *event};
  return StartTask(target, period, &p, sizeof p, EventTimerStep, nullptr);
}

uint64_t CEngineActor::StartFrameAnimation(CEngineImage* image, int32_t mode, int32_t count, int32_t startFrame,
                                           uint32_t interval, const EngineEvent* done) {
  if (image == nullptr) return 0;
  const bool endless = mode == FRAME_ANIM_LOOP && count == -1;
  uint32_t duration = static_cast<uint32_t>(count);
  if (mode == FRAME_ANIM_LOOP) {
    // Total time of the passes: a strip of 400 ms played 3 times lasts 1200 ms. The endless case
    // keeps 0 here and relies on its flag.
    duration = endless ? 0 : image->GetTotalDuration() * static_cast<uint32_t>(count);
  } else if (mode == FRAME_ANIM_FRAMES) {
    duration = image->GetDurationBetween(image->GetFrame(), image->GetFrame() + count);
  }
  const bool timed = mode >= FRAME_ANIM_LOOP && mode <= FRAME_ANIM_FOR_TIME;
  const FrameAnimationParams p{startFrame, mode, count, duration, endless};
  // The caller's interval counts only for the untimed modes; the timed ones follow the frame times
  // through FrameAnimationDue.
  return StartTask(image, timed ? MIN_TASK_INTERVAL : interval, &p, sizeof p, FrameAnimationStep, done,
                   FrameAnimationDue);
}

uint64_t CEngineActor::QueueSound(const char* name, int32_t loops, const EngineEvent* callerEvent) {
  // A name must leave room for its terminator; a longer one is refused, not cut, since a cut name
  // could match another sound.
  if (name == nullptr || std::strlen(name) >= QUEUED_SOUND_NAME_BYTES) return 0;
  SoundParams p{};
  std::strcpy(p.name, name);
  p.loops = loops;
  if (callerEvent != nullptr) p.callerEvent = *callerEvent;
  return StartTask(nullptr, 0, &p, sizeof p, SoundStep, nullptr);
}

uint64_t CEngineActor::QueueDestroy(CEngineObject* object, const EngineEvent* done) {
  if (object == nullptr) return 0;
  const char none = 0;
  return StartTask(object, MIN_TASK_INTERVAL, &none, 0, DestroyStep, done);
}

uint64_t CEngineActor::StartResize(CEngineObject* object, int32_t startWidth, int32_t startHeight,
                                   int32_t targetWidth, int32_t targetHeight, int32_t widthStep, int32_t heightStep,
                                   const EngineEvent* done) {
  if (object == nullptr) return 0;
  const ResizeParams p{startWidth, startHeight, targetWidth, targetHeight, widthStep, heightStep};
  return StartTask(object, MIN_TASK_INTERVAL, &p, sizeof p, ResizeStep, done);
}

uint64_t CEngineActor::StartFlip(CEngineImage* image, int32_t stepDegrees, int32_t endAngle,
                                 const ImagePlacement* other, uint32_t interval, const EngineEvent* done) {
  if (image == nullptr || other == nullptr) return 0;
  // The width at the time of the call becomes the full width that the steps scale, so a flip
  // started while another is under way would take the narrowed width as full.
  const FlipParams p{stepDegrees, endAngle, 0, *other, TruncateToInt(image->GetWidth()), 0};
  return StartTask(image, Clamped(interval), &p, sizeof p, FlipStep, done);
}

uint64_t CEngineActor::QueueCall(QueuedCallFunction function, const void* data, uint32_t size) {
  // Null data is accepted only with size 0, and the copy below is then skipped.
  if (function == nullptr || size > QUEUED_CALL_DATA_BYTES || (data == nullptr && size != 0)) return 0;
  CallParams p{};
  p.function = function;
  // The bytes are copied, so the caller's buffer may go at once, but whatever pointers inside it
  // refer to must live until the call runs.
  if (size != 0) std::memcpy(p.data, data, size);
  return StartTask(nullptr, MIN_TASK_INTERVAL, &p, sizeof p, CallStep, nullptr);
}
