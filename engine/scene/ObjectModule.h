#pragma once
// Engine module 1002: owns every registered engine object. It gives objects
// their ids, finds them by id, name and screen point, delivers engine events
// to them, destroys them, keeps the viewport, records dirty rectangles and
// the draw list, builds one frame record per update for the paint module,
// and runs timed tasks and task groups.
//
// An object removed while an event handler or a task step is running (its
// own, or any other further up the stack) leaves the registry, the draw list
// and the task list at once, but is deleted only when the outermost handler
// has returned, so no caller is left with a freed object.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/EngineEvent.h"
#include "engine/core/EngineModule.h"
#include "engine/core/EngineRect.h"
#include "engine/core/EngineTask.h"
#include "engine/core/ImagePlacement.h"
#include "engine/core/MemoryPool.h"
#include "engine/core/ObjectGeometry.h"
#include "engine/core/ObjectMessages.h"
#include "engine/core/RenderFrame.h"
#include "engine/scene/BoxGrid.h"
#include "platform/RecursiveLock.h"

class CEngineObject;
class CEngineImage;
class CEngineSprite;
class TextRenderer;

constexpr uint32_t OBJECT_QUEUE_LIMIT = 0x100000;
constexpr double HIT_TEST_FLOOR_Z = -9999999.99999;
// Notices the task-group code posts to MODULE_EVENT_TARGET with a text in p1.
constexpr uint32_t MODULE_EVENT_TEXT = 1002;

// The release callback of OBJECT_MSG_DELIVER_AND_RELEASE: called with
// (0, the event, 0) after delivery.
using EventReleaseFunction = void (*)(uintptr_t, EngineEvent*, uintptr_t);

class ObjectModule : public EngineModule {
 public:
  ObjectModule();
  ~ObjectModule() override;

  int Init() override;
  // Forgets the tasks and destroys every registered object, root first.
  void Release() override;
  // Messages, then tasks, then the render pass.
  void Update() override;
  // Work: messages, dirty rectangles of a showing window, and the next step
  // of a running task (at its interval, or when its kind says its step next
  // has something to do).
  std::optional<uint32_t> WorkDelay(uint32_t now) const override;
  uint32_t GetID() const override { return MODULE_ID_OBJECT; }
  const char* GetName() const override { return "ObjectModule"; }
  int OnMessage(uint32_t msg, uintptr_t p1, uintptr_t p2) override;
  uint32_t GetQueueLimit() const override { return OBJECT_QUEUE_LIMIT; }

  // Registry.
  virtual void AddObject(CEngineObject* object, CEngineObject* creator);
  virtual CEngineObject* CreateObject(CEngineObject* creator);
  virtual CEngineImage* CreateImage(const ImagePlacement* placement, CEngineObject* creator);
  // A sprite with a canvas of that size and colour, drawing text with the
  // module's shared text renderer.
  virtual CEngineSprite* CreateSprite(int32_t width, int32_t height, uint32_t background, CEngineObject* creator);
  // A sprite showing the canvas of `model` without a copy (ShareCanvas).
  virtual CEngineSprite* CreateSharingSprite(const CEngineSprite& model, CEngineObject* creator);
  virtual void RemoveObject(uint32_t id);
  // The object under a window point, or null.
  virtual CEngineObject* HitTest(int32_t x, int32_t y);
  // The id of the object or of its nearest focusable ancestor; 0 when none.
  virtual uint32_t FindFocusable(uint32_t id);
  // The first registered object of that name (the earliest registered).
  virtual CEngineObject* FindObjectByName(const char* name);
  virtual CEngineObject* FindObject(uint32_t id) const;
  virtual void SetViewportSize(int32_t width, int32_t height);
  virtual void SetViewportCentre(int32_t x, int32_t y);
  // Whole viewport dirty, rendered at once.
  virtual void RedrawAll();
  virtual double GetTopZ(uint32_t drawOrder) const;
  // Position of the object in the draw list, -1 when it is not in it.
  virtual int32_t GetDrawIndex(uint32_t id) const;
  virtual bool IsDrawListSorted() const;
  virtual void SetHitTestFloorZ(double z) { floorZ_ = z; }
  virtual void SetFullRedraw(uint32_t flag) { fullRedraw_ = flag; }
  virtual EngineTask* AllocTask();
  virtual TaskGroup* AllocTaskGroup();
  virtual void ObjectChanged(CEngineObject* object);
  // A registered object took a new name (`previous` is null when it had none).
  void ObjectRenamed(const CEngineObject* object, const char* previous);
  // The target's HandleEvent result; 0 for an unregistered target.
  virtual int32_t DeliverEvent(EngineEvent* event);
  // Copies the event and delivers it on a later update; 1.
  virtual int32_t PostEvent(const EngineEvent* event);
  virtual int32_t NotifyEventDone(EngineEvent* event);

  EngineRect GetViewport() const { return viewport_; }
  int32_t GetViewportCentreX() const { return centreX_; }
  int32_t GetViewportCentreY() const { return centreY_; }
  size_t GetObjectCount() const { return records_.size() - removedRecords_; }
  // The id the last object added got: ids are never given twice, so while
  // it stands still no object came, and none went unless the count fell.
  uint32_t GetLastObjectId() const { return counter_; }
  size_t GetTaskCount() const;
  // While the host window shows nothing (hidden or minimised) no frame is
  // drawn: dirty rectangles keep collecting and are drawn once it shows.
  void SetWindowShowing(bool showing) { showing_ = showing; }

  // Dirty rectangles and the draw list (callers hold the draw lock).
  static EngineRect GetScreenRect(const ObjectGeometry& geometry);
  void AddDirtyRect(EngineRect r);
  // The dirty rectangles so far: the place a hidden or removed object had
  // at the last frame is among them; the places a changed object had then
  // and has now join them when the next frame is made.
  const std::vector<EngineRect>& GetDirtyRects() const { return dirty_; }
  void RebuildDrawList();
  void Render();
  // How many frames the render pass has made: the scene changed when it moves on.
  uint64_t GetFramesRendered() const { return framesRendered_; }
  // The point (window coordinates) the mouse rests on, and how many frames
  // have drawn over it: what lies under a resting mouse changed only when
  // one did, so the input module looks again only then, not after every
  // frame an animation elsewhere draws.
  void WatchPoint(int32_t x, int32_t y) { watchedX_ = x, watchedY_ = y; }
  uint64_t GetFramesDrawnAtWatchedPoint() const { return framesAtWatched_; }

  // Native windows laid over the scene (a web page's view) and what covers
  // them: anything drawn in a layer above a watch's `layer` that meets its
  // place. The listener is told after each frame that changed the answer,
  // so that the window gets out
  // of the way of what the player opened for as long as they meet. Nothing
  // covers a window at first.
  using CoveredListener = std::function<void(bool covered)>;
  uint32_t WatchNativeWindow(uint32_t layer, CoveredListener listener);
  // The window's place (scene coordinates); an empty one meets nothing.
  void PlaceNativeWindow(uint32_t watch, const EngineRect& place);
  void EndNativeWindowWatch(uint32_t watch);
  // The answer the listener was last given.
  bool IsNativeWindowCovered(uint32_t watch) const;

  // Tasks.
  void AddTask(EngineTask* task);
  void BeginTaskGroup(TaskGroup* node);
  void NextTaskGroup(TaskGroup* node);
  void EndTaskGroup();
  void CancelTask(uint64_t handle);
  void CancelTaskGroup(TaskGroup* node);
  void CancelObjectTasks(uint32_t id);
  void RunTasks();

 private:
  struct NativeWindowWatch {
    uint32_t id = 0;
    uint32_t layer = 0;
    EngineRect place{};
    bool covered = false;
    bool placed = false;  // placed anew since the last frame
    CoveredListener listener;
  };

  struct ObjectRecord {
    std::unique_ptr<CEngineObject> object;
    uint32_t id = 0;          // the object's, kept here for the draw list's halving
    ObjectGeometry geometry;  // as of the last change seen
    EngineRect bounds;        // and the rectangle it bounds, worked out once (while shown)
    ImagePlacement picture;   // what its graphic showed then
    uint64_t pictureStamp = 0;  // and the change stamp of that picture's record
    bool inDrawList = false;
    // While in the draw list: the box it is kept under in the grid (none
    // for a turned object), and a number that grows along the list.
    std::optional<EngineRect> box;
    uint64_t drawRank = 0;
    // The frame that last took it to be drawn.
    uint64_t takenInFrame = 0;
    // Changed since the last frame: where it is now becomes dirty when the
    // next frame is made.
    bool changed = false;
    // Changed since the last frame drew it, and still drawn: whether the
    // place it was drawn in needs drawing again is decided when the next
    // frame is made, by comparing what it shows then with what was drawn.
    bool drawnPending = false;
    ObjectGeometry drawnGeometry;
    EngineRect drawnBounds;
    ImagePlacement drawnPicture;
    uint64_t drawnStamp = 0;
    // The tasks in the task list made for this object: only an object with
    // some has the list searched when it goes.
    uint32_t tasks = 0;
  };

  // Counts handlers and task steps on the stack; the outermost one deletes
  // the objects removed meanwhile.
  class DeliveryScope {
   public:
    explicit DeliveryScope(ObjectModule& module) : module_(module) { ++module_.deliveryDepth_; }
    ~DeliveryScope();

   private:
    ObjectModule& module_;
  };

  using RecordEntry = std::pair<uint32_t, std::unique_ptr<ObjectRecord>>;
  // The entry of a registered object; end() for an id never given or gone.
  std::vector<RecordEntry>::iterator FindEntry(uint32_t id);
  // The ids of the registered objects, in registration order.
  std::vector<uint32_t> RegisteredIds() const;
  // Drops the entries of removed objects once they are as many as the rest.
  void CompactRecords();
  // Drops the changed records of removed objects once they are half the list.
  void CompactChanged();
  ObjectRecord* FindRecord(uint32_t id) const;
  void ForgetName(const char* name, uint32_t id);
  // `bounds` is the geometry's bounding rectangle (asked for only when shown).
  bool IsDrawable(const ObjectGeometry& geometry, const EngineRect& bounds, EngineRect* onScreen) const;
  // Whether something drawn in a layer above `layer` meets the place.
  bool IsCoveredAbove(const EngineRect& place, uint32_t layer) const;
  // The watches the frame's dirty rectangles or a new place changed: their
  // new answers, with the listeners to tell once the frame is made.
  std::vector<std::pair<CoveredListener, bool>> UpdateNativeWindowWatches();
  // The places the changed objects now take become dirty, and the places
  // they were drawn in unless they show just what was drawn there.
  void AddChangedPlaces();
  // The place the last frame drew a changed object in becomes dirty now.
  void AddDrawnPlace(ObjectRecord* record);
  void DestroyRecord(std::unique_ptr<ObjectRecord> record);
  void InsertIntoDrawList(ObjectRecord* record);
  void RemoveFromDrawList(ObjectRecord* record);
  // A record's place in the draw list, found by the key it was placed with.
  std::vector<ObjectRecord*>::iterator FindInDrawList(const ObjectRecord* record);
  // Moves the record at `at`, whose key changed, to where its new key goes.
  void Reorder(std::vector<ObjectRecord*>::iterator at);
  // Numbers the record at `at` in the draw list between its neighbours,
  // or the whole list again when they leave no room.
  void RankAt(size_t at);
  // Whether the object meets the dirty rectangles, whose box is `around`.
  bool MeetsDirty(const ObjectRecord& record, const EngineRect& around) const;
  // The drawn objects that meet the dirty rectangles, in the draw list's
  // order, into candidates_: found through the grid.
  void TakeMeetingDirty(const EngineRect& around);
  DrawItem* NewDrawItem(CEngineObject* object, FrameView* graphic) const;
  void SendFrame(RenderFrame* frame);

  bool IsGroupActive(const TaskGroup* group) const;
  void FinishTask(EngineTask* task, bool completed);
  void FinishGroup(TaskGroup* group);
  void ActivateGroup(TaskGroup* group);
  void CancelGroupTasks(TaskGroup* group);
  void FreeGroup(TaskGroup* group);
  void PostNotice(const char* text);
  void ForgetTasks();
  // The record of the registered object a task was made for; null for a
  // task of no object or of one gone.
  ObjectRecord* TaskRecord(const EngineTask& task) const;
  // How long from now until the task's next step has something to do; none
  // for a task that waits for its group or for something done to it.
  static std::optional<uint32_t> TaskDelay(const EngineTask& task, uint32_t now);

  // By id, which is registration order: ids only grow, so a record is
  // appended and found by halving a list that fits the processor's cache.
  // A removed object leaves its entry empty (its id stays, so the halving
  // holds) until the empty entries are as many as the others: removing k of
  // n objects moves the list's tail once, not k times.
  std::vector<RecordEntry> records_;
  size_t removedRecords_ = 0;
  // The ids of the registered objects that have a name, by name: views and
  // tiles look their table up by name on every layout, among a thousand
  // objects: hashed, each look costs one hash of the name and a compare.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, std::set<uint32_t>, NameHash, std::equal_to<>> names_;
  uint32_t counter_ = 0;
  int32_t centreX_ = 0;
  int32_t centreY_ = 0;
  EngineRect viewport_;
  double floorZ_ = HIT_TEST_FLOOR_Z;

  // The drawn objects, in drawing order. Beside it, the grid finds those
  // whose box meets a frame's few small dirty rectangles without walking
  // the whole list.
  std::vector<ObjectRecord*> drawList_;
  std::vector<NativeWindowWatch> watches_;
  uint32_t lastWatch_ = 0;
  BoxGrid<ObjectRecord*> grid_;
  std::vector<std::pair<uint64_t, ObjectRecord*>> candidates_;  // by rank
  std::vector<EngineRect> dirty_;
  // The records marked changed. A removed object's record stays here, with
  // no object, until the next frame or until such records are half the
  // list (they are kept in retired_), rather than being searched for.
  std::vector<ObjectRecord*> changed_;
  std::vector<std::unique_ptr<ObjectRecord>> retired_;
  platform::RecursiveLock drawLock_;
  uint32_t fullRedraw_ = 0;
  bool showing_ = true;
  uint64_t framesRendered_ = 0;
  int32_t watchedX_ = 0;
  int32_t watchedY_ = 0;
  uint64_t framesAtWatched_ = 0;

  EngineTask* firstTask_ = nullptr;
  EngineTask* lastTask_ = nullptr;
  TaskGroup* currentGroup_ = nullptr;
  uint64_t serial_ = 0;

  std::unique_ptr<MemoryPool> eventPool_;
  std::unique_ptr<MemoryPool> itemPool_;
  std::unique_ptr<MemoryPool> groupPool_;
  std::unique_ptr<MemoryPool> taskPool_;

  std::unique_ptr<TextRenderer> textRenderer_;  // shared by the sprites made here
  bool textReady_ = false;

  int deliveryDepth_ = 0;
  std::vector<std::unique_ptr<CEngineObject>> doomed_;
};
