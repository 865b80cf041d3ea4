#pragma once
// The engine object through which game code and controls reach the engine's
// services: the five modules, core values, resources and images, object
// creation and lookup, sounds, the cursor and input, task groups and the
// timed tasks. It adds no data: each service looks its module up through the
// object's core anew, so an actor works once it is registered. A service
// whose module (or core) is missing answers its failure value (0, null, a
// zero placement) and does nothing else.

#include <cstddef>
#include <cstdint>

#include "engine/scene/CEngineObject.h"
#include "engine/core/EngineEvent.h"
#include "engine/core/EngineTask.h"
#include "engine/core/ImagePlacement.h"
#include "engine/core/InputState.h"
#include "platform/WinTypes.h"

class CEngineImage;
class CEngineSprite;
class InputModule;
class MusicModule;
class ObjectModule;
class PaintModule;
class ResourceModule;
struct TaskGroup;

// Frame animation modes.
constexpr int32_t FRAME_ANIM_LOOP = 0;
constexpr int32_t FRAME_ANIM_FRAMES = 1;
constexpr int32_t FRAME_ANIM_FOR_TIME = 2;
constexpr int32_t FRAME_ANIM_SELECT = 3;
constexpr int32_t FRAME_ANIM_STEP = 4;

constexpr uint32_t MIN_TASK_INTERVAL = 30;
// The longest sound name a queued sound takes (its block holds 32 bytes).
constexpr size_t QUEUED_SOUND_NAME_BYTES = 32;
constexpr size_t QUEUED_CALL_DATA_BYTES = 60;

using QueuedCallFunction = void (*)(void* data);

class CEngineActor : public CEngineObject {
 public:
  // Modules of the actor's core, null when not loaded.
  virtual ObjectModule* GetObjectModule() const;
  virtual PaintModule* GetPaintModule() const;
  virtual ResourceModule* GetResourceModule() const;
  virtual MusicModule* GetMusicModule() const;
  virtual InputModule* GetInputModule() const;

  // The core notification: {core value 16, core value 17, p1, p2} sent at once.
  virtual void NotifyCoreHandler(uintptr_t param1, uintptr_t param2);
  virtual int32_t GetScreenWidth() const;
  virtual int32_t GetScreenHeight() const;
  virtual EngineRect* GetViewport(EngineRect* out) const;
  virtual uint32_t GetTime() const;
  virtual void SetCoreInt(uint32_t id, int32_t value);
  // -1 for an absent id, -2 without a core.
  virtual int32_t GetCoreInt(uint32_t id) const;
  virtual void SetCoreText(uint32_t id, const char* text);
  virtual const char* GetCoreText(uint32_t id) const;

  // Resources: the first word of the key, 0 when the file did not open.
  virtual uint32_t LoadResourceFile(const char* path, const char* name);
  // 1 when the resource module handled the request.
  virtual int32_t LoadResourceFolder(const char* folder);
  virtual int32_t LoadResourcePackage(const char* path);
  virtual int32_t LoadResourcePackageFromMemory(const uint8_t* block, size_t size);
  // Placement of image name (frame modulo its frame count); eleven zero
  // words and a run-log line when there is no such image.
  virtual ImagePlacement* GetImage(ImagePlacement* out, const char* name, int32_t frame);
  virtual void ReleaseImage(const char* name, bool freeData);
  // Writes the image as a .pps file; 1, or 0 when it is missing or not written.
  virtual int32_t SaveImage(const char* name, const char* path);
  virtual uint8_t* GetResourceData(const char* keyString);
  virtual void DrawImageToScreen(const ImagePlacement* placement, int32_t x, int32_t y, int32_t width,
                                 int32_t height, double angle);
  virtual void SetScreenColour(uint32_t colour);
  virtual void RedrawAll();

  // Input.
  virtual void BindListenerEvent(uint32_t sourceEventId, const EngineEvent* target);
  virtual void UnbindListenerEvent(uint32_t sourceEventId);
  virtual uint32_t SetInputListener(uint32_t id);
  virtual void SetModalObject(uint32_t id);
  virtual void RefreshHover();

  // Objects, created with this actor as their creator.
  virtual CEngineObject* CreateObject();
  virtual CEngineImage* CreateImage(const ImagePlacement* placement);
  virtual CEngineSprite* CreateSprite(int32_t width, int32_t height, uint32_t background);
  virtual CEngineSprite* CreateSharingSprite(const CEngineSprite& model);
  virtual CEngineObject* FindObjectByName(const char* name) const;
  virtual CEngineObject* FindObject(uint32_t id) const;
  // Deferred: hidden now, released at the next task run; else released now.
  virtual void DestroyObject(CEngineObject* object, bool deferred);

  // Sounds: the channel, 0 when nothing plays.
  virtual uint32_t PlaySound(const char* name, int32_t loops, const EngineEvent* event);
  virtual void StopSound(uint32_t channel);
  virtual void ResumeSound(uint32_t channel, bool restart);
  virtual void PauseSound(uint32_t channel);
  virtual void UnloadSound(const char* name);
  virtual void StopAllSounds();
  virtual void SetSoundMuted(bool muted);

  // Task groups: tasks started after BeginTaskGroup join the group; after
  // NextTaskGroup they wait for every task of the step before.
  virtual TaskGroup* BeginTaskGroup();
  virtual TaskGroup* NextTaskGroup();
  virtual void EndTaskGroup();
  virtual void CancelTaskGroup(TaskGroup* group);
  virtual void CancelObjectTasks(uint32_t id);
  // Every 64-bit handle reaches its task.
  virtual void CancelTask(uint64_t handle);

  virtual void SetCursor(platform::HCURSOR cursor);
  virtual void SetCursorFile(const char* path);
  virtual void ShowCursor(bool show);
  virtual uint32_t SetFocus(uint32_t id);
  virtual uint32_t SetInputListener2(uint32_t id) { return SetInputListener(id); }
  virtual InputState* GetInputState(InputState* out) const;
  virtual uint32_t GetMinTaskInterval() const { return MIN_TASK_INTERVAL; }

  // Timed tasks: each answers the task handle, or 0 when it starts nothing.
  virtual uint64_t StartAlphaPulse(CEngineObject* object, double step, int32_t count, uint32_t interval, double high,
                                   double low, const EngineEvent* done);
  virtual uint64_t StartRotation(CEngineObject* object, double step, double targetAngle, uint32_t interval,
                                 const EngineEvent* done);
  virtual uint64_t StartFade(CEngineObject* object, double step, double targetAlpha, uint32_t interval,
                             const EngineEvent* done);
  virtual uint64_t QueueShowHide(CEngineObject* object, bool show, const EngineEvent* done);
  virtual uint64_t StartMoveTo(CEngineObject* object, int32_t x, int32_t y, double speed, double acceleration,
                               double speedLimit, const EngineEvent* done);
  virtual uint64_t StartTimer(uint32_t ms, const EngineEvent* done);
  virtual uint64_t StartTimeLimit(uint32_t ms, const EngineEvent* done);
  virtual uint64_t StartEventTimer(uint32_t period, int32_t count, const EngineEvent* event);
  virtual uint64_t StartFrameAnimation(CEngineImage* image, int32_t mode, int32_t count, int32_t startFrame,
                                       uint32_t interval, const EngineEvent* done);
  virtual uint64_t QueueSound(const char* name, int32_t loops, const EngineEvent* callerEvent);
  virtual uint64_t QueueDestroy(CEngineObject* object, const EngineEvent* done);
  virtual uint64_t StartResize(CEngineObject* object, int32_t startWidth, int32_t startHeight, int32_t targetWidth,
                               int32_t targetHeight, int32_t widthStep, int32_t heightStep, const EngineEvent* done);
  virtual uint64_t StartFlip(CEngineImage* image, int32_t stepDegrees, int32_t endAngle, const ImagePlacement* other,
                             uint32_t interval, const EngineEvent* done);
  // Copies size bytes of data (at most 60; more is refused) for function.
  virtual uint64_t QueueCall(QueuedCallFunction function, const void* data, uint32_t size);

  // System boards. The message box and the details box need the message
  // box control installed (CInfoBoxBase.h); without it they show nothing.
  virtual void ShowMessageBox(const char* text, const EngineEvent* ok, const EngineEvent* cancel, int32_t seconds);
  virtual void ShowSystemDetails();
  virtual void ShowStatsOverlay(bool show);
  // A null text shows the board with its previous content.
  virtual void ShowSystemBoard(const char* text, int32_t seconds);
  virtual void CloseSystemBoard();
  virtual CEngineObject* FindSystemBoard() const;
  // A blurred black copy of the object's outline just under it, as its
  // owned child; null for an object that shows no graphic.
  virtual CEngineSprite* CreateShadow(CEngineObject* object);
  static int StatsOverlayStep(CEngineObject* overlay, void* params, GameCore* core, uint32_t elapsed);

  // Other names of operations used by callers.
  void BindObjectEvent(uint32_t sourceEventId, const EngineEvent* target) { BindListenerEvent(sourceEventId, target); }
  void UnbindObjectEvent(uint32_t sourceEventId) { UnbindListenerEvent(sourceEventId); }
  void EnableSound(bool muted) { SetSoundMuted(muted); }

 protected:
  // Fills and posts a task of a kind of the caller's own; 0 when there is no
  // task block. due, if given, tells when a step next has something to do.
  uint64_t StartTask(CEngineObject* object, uint32_t interval, const void* params, size_t size,
                     int (*step)(CEngineObject*, void*, GameCore*, uint32_t), const EngineEvent* done,
                     TaskDueFunction due = nullptr);

 private:
  // The module of that id as a T, null when absent or of another type.
  template <class T>
  T* ModuleAs(uint32_t id) const;
  void PostToObjects(uint32_t msg, uintptr_t p1) const;
};
