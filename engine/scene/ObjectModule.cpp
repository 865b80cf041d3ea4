#include "engine/scene/ObjectModule.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <tuple>

#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineObject.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/core/GameCore.h"
#include "engine/core/RotatedGeometry.h"
#include "engine/scene/InputModule.h"
#include "engine/core/RotatedGeometry.h"
#include "engine/media/PaintModule.h"
#include "engine/media/TextRenderer.h"

namespace {

constexpr size_t kObjectPoolBlocks = 64;
// The waiting mark of tasks whose step became active during a task run: they
// start at the next run.
constexpr uint32_t kActivatedThisRun = 2;
// A frame whose dirty rectangles cover at most this share of the viewport
// finds what it draws through the grid; a larger one walks the whole list.
constexpr int64_t kIndexedWalkShare = 4;

EngineRect Offset(const EngineRect& r, int32_t dx, int32_t dy) {
  return MakeRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

// Every word of the geometry that decides how the object is drawn.
bool LooksAlike(const ObjectGeometry& a, const ObjectGeometry& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.angle == b.angle && a.alpha == b.alpha && a.width == b.width &&
         a.height == b.height && a.flags == b.flags && a.drawOrder == b.drawOrder && a.shown == b.shown &&
         a.clip == b.clip;
}

// The same part of the same picture, whose pixels nobody has drawn on since
// `a` was seen with change stamp `aStamp`.
bool ShowsAlike(const ImagePlacement& a, uint64_t aStamp, const ImagePlacement& b) {
  return b.image != nullptr && b.image->changeStamp == aStamp && a.image == b.image && a.imageId == b.imageId &&
         b.image->id == b.imageId && a.sourceX == b.sourceX && a.sourceY == b.sourceY && a.width == b.width &&
         a.height == b.height && a.frame == b.frame && a.colourKeyWord == b.colourKeyWord;
}

// Whether the object keeps its place in the draw list (ordered by draw order,
// then z, then id).
bool KeepsDrawPlace(const ObjectGeometry& a, const ObjectGeometry& b) {
  return a.drawOrder == b.drawOrder && a.z == b.z;
}

int64_t RectArea(const EngineRect& r) { return int64_t{RectWidth(r)} * RectHeight(r); }

// Whether two dirty rectangles are drawn as their box: when they share two
// sides, or when the box holds no more pixels than the two apart (one inside
// the other, a tile and the shadow under it). Each area of a frame costs a
// pass over its items, and where two areas overlap, the frame would cut
// them into slivers that each draw the same items again.
bool DrawnAsOne(const EngineRect& a, const EngineRect& b) {
  if ((a.left == b.left && a.right == b.right) || (a.top == b.top && a.bottom == b.bottom)) return true;
  return RectArea(UnionRects(a, b)) <= RectArea(a) + RectArea(b);
}

// The draw list's order: draw order, then z, then id.
using DrawKey = std::tuple<uint32_t, double, uint32_t>;

bool DrawsBefore(const CEngineObject* a, const CEngineObject* b) {
  return DrawKey{a->GetDrawOrder(), a->GetZ(), a->GetId()} < DrawKey{b->GetDrawOrder(), b->GetZ(), b->GetId()};
}

// The key a record was placed in the draw list with: the geometry it was last seen with.
template <typename Record>
DrawKey PlacedKey(const Record* r) {
  return DrawKey{r->geometry.drawOrder, r->geometry.z, r->id};
}

EngineRect BoundsOf(const ObjectGeometry& g) {
  EngineRect bounds;
  return *GetBoundingRect(&bounds, &g);
}

bool IsShown(const ObjectGeometry& g) { return g.shown != 0 && !(g.flags & OBJECT_FLAG_HIDDEN); }

// The bounding rectangle of a geometry that may be drawn. A hidden one's is
// never asked for: a chat record's thousand hidden parts are not measured.
EngineRect BoundsIfShown(const ObjectGeometry& g) { return IsShown(g) ? BoundsOf(g) : EngineRect{}; }

// What of its bounding rectangle an object's clip leaves: its screen rectangle.
EngineRect ClipBounds(const EngineRect& bounds, const ObjectGeometry& g) {
  if (!(g.flags & OBJECT_FLAG_CLIP)) return bounds;
  EngineRect cut;
  return IntersectRects(bounds, g.clip, &cut) ? cut : EngineRect{};
}

// An unturned object's box; none for a turned one, which only its geometry tells.
std::optional<EngineRect> UnturnedBox(const ObjectGeometry& g, const EngineRect& bounds) {
  if (g.angle != 0) return std::nullopt;
  return bounds;
}

}  // namespace

ObjectModule::DeliveryScope::~DeliveryScope() {
  if (--module_.deliveryDepth_ > 0) return;
  // Deleting may remove (and so doom) owned children: repeat until none is left.
  while (!module_.doomed_.empty()) {
    std::vector<std::unique_ptr<CEngineObject>> doomed = std::move(module_.doomed_);
    module_.doomed_.clear();
    ++module_.deliveryDepth_;
    doomed.clear();
    --module_.deliveryDepth_;
  }
}

ObjectModule::ObjectModule() : textRenderer_(std::make_unique<TextRenderer>()) {}

ObjectModule::~ObjectModule() {
  // Unloading has released everything; a module that was never loaded still
  // owns what was added to it.
  if (GetObjectCount() != 0 || !doomed_.empty()) ObjectModule::Release();
}

int ObjectModule::Init() {
  eventPool_ = std::make_unique<MemoryPool>(sizeof(EngineEvent), kObjectPoolBlocks);
  itemPool_ = std::make_unique<MemoryPool>(sizeof(DrawItem), kObjectPoolBlocks);
  groupPool_ = std::make_unique<MemoryPool>(sizeof(TaskGroup), kObjectPoolBlocks);
  taskPool_ = std::make_unique<MemoryPool>(sizeof(EngineTask), kObjectPoolBlocks);
  return 1;
}

void ObjectModule::Release() {
  ForgetTasks();
  // Each object's own list: a control forwards RemoveAllChildren to its body.
  for (auto& [id, record] : records_) {
    if (record) record->object->CEngineObject::RemoveAllChildren();
  }
  {
    DeliveryScope scope(*this);
    // An object's destructor may make objects: remove until none is left.
    for (std::vector<uint32_t> ids = RegisteredIds(); !ids.empty(); ids = RegisteredIds()) {
      for (const uint32_t id : ids) RemoveObject(id);
    }
  }
  changed_.clear();
  retired_.clear();
  eventPool_.reset();
  itemPool_.reset();
  groupPool_.reset();
  taskPool_.reset();
}

void ObjectModule::Update() {
  DispatchQueue();
  RunTasks();
  Render();
}

std::optional<uint32_t> ObjectModule::WorkDelay(uint32_t now) const {
  if (EngineModule::WorkDelay(now) || (showing_ && (!dirty_.empty() || !changed_.empty()))) return 0;
  std::optional<uint32_t> next;
  for (const EngineTask* task = firstTask_; task != nullptr; task = task->next) {
    const std::optional<uint32_t> delay = TaskDelay(*task, now);
    if (delay && (!next || *delay < *next)) next = delay;
  }
  return next;
}

std::optional<uint32_t> ObjectModule::TaskDelay(const EngineTask& task, uint32_t now) {
  if (task.waiting == kActivatedThisRun) return 0;
  if (task.waiting != 0) return std::nullopt;
  if (task.cancelled != 0 || task.startTime == 0) return 0;
  // As RunTasks compares: a step runs once now reaches the last run plus the interval.
  uint64_t due = uint64_t{task.lastRun} + task.interval;
  if (task.due != nullptr) {
    const uint32_t needed = task.due(task.object, task.params, task.startTime, task.lastRun - task.startTime);
    if (needed == UINT32_MAX) return std::nullopt;
    due = std::max(due, uint64_t{task.startTime} + needed);
  }
  return due > now ? static_cast<uint32_t>(std::min<uint64_t>(due - now, UINT32_MAX)) : 0;
}

int ObjectModule::OnMessage(uint32_t msg, uintptr_t p1, uintptr_t p2) {
  switch (msg) {
    case OBJECT_MSG_RELEASE_OBJECT: {
      // The pointer may have been posted long ago: the object is looked up
      // by the id it had then rather than asked for it.
      const uint32_t id = static_cast<uint32_t>(p2);
      if (FindObject(id) == reinterpret_cast<CEngineObject*>(p1)) RemoveObject(id);
      return 0;
    }
    case OBJECT_MSG_DELIVER_POOLED: {
      auto* copy = reinterpret_cast<EngineEvent*>(p1);
      DeliverEvent(copy);
      if (eventPool_) eventPool_->Free(copy);
      return 1;
    }
    case OBJECT_MSG_SEND_EVENT:
      return DeliverEvent(reinterpret_cast<EngineEvent*>(p1));
    case OBJECT_MSG_POST_EVENT:
      PostEvent(reinterpret_cast<const EngineEvent*>(p1));
      return 1;
    case OBJECT_MSG_DELIVER_AND_RELEASE: {
      auto* event = reinterpret_cast<EngineEvent*>(p1);
      DeliverEvent(event);
      if (p2 == 0) {
        delete event;
      } else {
        reinterpret_cast<EventReleaseFunction>(p2)(0, event, 0);
      }
      return 0;
    }
    case OBJECT_MSG_INPUT_EVENT:
      DeliverEvent(reinterpret_cast<EngineEvent*>(p1));
      PostMessage(MODULE_ID_INPUT, INPUT_MSG_FREE_EVENT, p1, 0);
      return 0;
    case OBJECT_MSG_OBJECT_CHANGED:
      ObjectChanged(reinterpret_cast<CEngineObject*>(p1));
      return 0;
    case OBJECT_MSG_ADD_TASK:
      AddTask(reinterpret_cast<EngineTask*>(p1));
      return 0;
    case OBJECT_MSG_BEGIN_GROUP:
      BeginTaskGroup(reinterpret_cast<TaskGroup*>(p1));
      return 0;
    case OBJECT_MSG_NEXT_GROUP:
      NextTaskGroup(reinterpret_cast<TaskGroup*>(p1));
      return 0;
    case OBJECT_MSG_END_GROUP:
      EndTaskGroup();
      return 0;
    case OBJECT_MSG_CANCEL_TASK:
      // Handles travel whole: a pointer-sized parameter holds every 64-bit handle.
      CancelTask(static_cast<uint64_t>(p1));
      return 0;
    case OBJECT_MSG_CANCEL_GROUP:
      CancelTaskGroup(reinterpret_cast<TaskGroup*>(p1));
      return 0;
    case OBJECT_MSG_CANCEL_OBJECT_TASKS:
      CancelObjectTasks(static_cast<uint32_t>(p1));
      return 0;
    case OBJECT_MSG_REDRAW_ALL:
      RedrawAll();
      return 0;
    default:
      return 0;
  }
}

// ---- Registry ----

std::vector<ObjectModule::RecordEntry>::iterator ObjectModule::FindEntry(uint32_t id) {
  const auto at = std::lower_bound(records_.begin(), records_.end(), id,
                                   [](const RecordEntry& entry, uint32_t wanted) { return entry.first < wanted; });
  return at != records_.end() && at->first == id && at->second ? at : records_.end();
}

std::vector<uint32_t> ObjectModule::RegisteredIds() const {
  std::vector<uint32_t> ids;
  ids.reserve(GetObjectCount());
  for (const auto& [id, record] : records_) {
    if (record) ids.push_back(id);
  }
  return ids;
}

void ObjectModule::CompactRecords() {
  if (removedRecords_ * 2 < records_.size()) return;
  std::erase_if(records_, [](const RecordEntry& entry) { return !entry.second; });
  removedRecords_ = 0;
}

ObjectModule::ObjectRecord* ObjectModule::FindRecord(uint32_t id) const {
  const auto found = const_cast<ObjectModule*>(this)->FindEntry(id);
  return found == records_.end() ? nullptr : found->second.get();
}

CEngineObject* ObjectModule::FindObject(uint32_t id) const {
  const ObjectRecord* record = FindRecord(id);
  return record != nullptr ? record->object.get() : nullptr;
}

bool ObjectModule::IsDrawable(const ObjectGeometry& geometry, const EngineRect& bounds, EngineRect* onScreen) const {
  return IsShown(geometry) && IntersectRects(ClipBounds(bounds, geometry), viewport_, onScreen);
}

void ObjectModule::AddObject(CEngineObject* object, CEngineObject* creator) {
  // A second registration would give the object two owners.
  if (object == nullptr || (object->GetId() != 0 && FindObject(object->GetId()) == object)) return;
  auto owned = std::make_unique<ObjectRecord>();
  const uint32_t id = ++counter_;
  object->Attach(GetCore(), id);
  object->SetZ(id - 10000.0);
  // An overlying area's parts are made over time by the area and its parts.
  if (creator != nullptr && creator->GetDrawOrder() == DRAW_ORDER_OVERLYING_AREA) object->RaiseToOverlyingAreaLayer();
  owned->object.reset(object);
  owned->id = id;
  object->GetGeometry(&owned->geometry);
  owned->bounds = BoundsIfShown(owned->geometry);
  ObjectRecord* record = owned.get();
  object->moduleRecord_ = record;
  records_.emplace_back(id, std::move(owned));
  if (const char* name = object->GetName()) names_[name].insert(id);

  EngineRect onScreen;
  if (IsDrawable(record->geometry, record->bounds, &onScreen)) {
    platform::RecursiveLockGuard lock(drawLock_);
    AddDirtyRect(onScreen);
    InsertIntoDrawList(record);
  }
  if (creator != nullptr && creator->GetOwner() != nullptr) object->SetOwner(creator->GetOwner());
  object->OnCreate();
}

CEngineObject* ObjectModule::CreateObject(CEngineObject* creator) {
  auto* object = new CEngineObject;
  AddObject(object, creator);
  return object;
}

CEngineImage* ObjectModule::CreateImage(const ImagePlacement* placement, CEngineObject* creator) {
  auto* image = new CEngineImage;
  if (placement != nullptr) image->SetImage(placement, true);
  AddObject(image, creator);
  return image;
}

CEngineSprite* ObjectModule::CreateSprite(int32_t width, int32_t height, uint32_t background,
                                          CEngineObject* creator) {
  if (!textReady_) {
    // Opened on first need: fonts are looked up only by scenes that draw text.
    textRenderer_->Init();
    textReady_ = true;
  }
  auto* sprite = new CEngineSprite;
  sprite->CreateCanvas(width, height, background, textRenderer_.get());
  AddObject(sprite, creator);
  return sprite;
}

CEngineSprite* ObjectModule::CreateSharingSprite(const CEngineSprite& model, CEngineObject* creator) {
  auto* sprite = new CEngineSprite;
  sprite->ShareCanvas(model);
  AddObject(sprite, creator);
  return sprite;
}

void ObjectModule::RemoveObject(uint32_t id) {
  const auto found = FindEntry(id);
  if (found == records_.end()) return;
  if (found->second->tasks != 0) CancelObjectTasks(id);
  std::unique_ptr<ObjectRecord> record = std::move(found->second);
  ++removedRecords_;
  CompactRecords();
  if (const char* name = record->object->GetName()) ForgetName(name, id);
  DestroyRecord(std::move(record));
}

void ObjectModule::CompactChanged() {
  if (retired_.size() * 2 < changed_.size()) return;
  std::erase_if(changed_, [](const ObjectRecord* record) { return !record->object; });
  retired_.clear();
}

void ObjectModule::DestroyRecord(std::unique_ptr<ObjectRecord> record) {
  record->object->moduleRecord_ = nullptr;
  {
    platform::RecursiveLockGuard lock(drawLock_);
    ObjectGeometry geometry;
    record->object->GetGeometry(&geometry);
    if (IsShown(geometry) && record->object->IsVisible()) {
      AddDirtyRect(GetScreenRect(geometry));
    }
    AddDrawnPlace(record.get());
    RemoveFromDrawList(record.get());
  }
  if (deliveryDepth_ > 0) {
    doomed_.push_back(std::move(record->object));
  } else {
    DeliveryScope scope(*this);  // owned children removed by the destructor wait for it to finish
    record->object.reset();
  }
  if (record->changed) {
    retired_.push_back(std::move(record));
    CompactChanged();
  }
}

CEngineObject* ObjectModule::HitTest(int32_t x, int32_t y) {
  platform::RecursiveLockGuard lock(drawLock_);
  const int32_t sx = x + viewport_.left, sy = y + viewport_.top;
  uint32_t bestOrder = 0;
  double bestZ = floorZ_;
  CEngineObject* result = nullptr;
  for (const ObjectRecord* record : drawList_) {
    CEngineObject* object = record->object.get();
    if (!object->IsInputEnabled() || object->IsPassThrough() || !object->HitTest(sx, sy)) continue;
    const uint32_t order = object->GetDrawOrder();
    const double z = object->GetZ();
    if (order > bestOrder) {
      result = object;
      bestOrder = order;
      bestZ = z;
    } else if (order == bestOrder && z > bestZ) {
      result = object;
      bestZ = z;
    }
  }
  return result;
}

uint32_t ObjectModule::FindFocusable(uint32_t id) {
  for (CEngineObject* object = FindObject(id); object != nullptr; object = object->GetParent()) {
    if (object->IsFocusable()) return object->GetId();
  }
  return 0;
}

CEngineObject* ObjectModule::FindObjectByName(const char* name) {
  if (name == nullptr) return nullptr;
  const auto found = names_.find(std::string_view(name));
  return found == names_.end() ? nullptr : FindObject(*found->second.begin());
}

void ObjectModule::ObjectRenamed(const CEngineObject* object, const char* previous) {
  const uint32_t id = object->GetId();
  if (FindObject(id) != object) return;
  if (previous != nullptr) ForgetName(previous, id);
  if (const char* name = object->GetName()) names_[name].insert(id);
}

void ObjectModule::ForgetName(const char* name, uint32_t id) {
  const auto found = names_.find(std::string_view(name));
  if (found == names_.end()) return;
  found->second.erase(id);
  if (found->second.empty()) names_.erase(found);
}

double ObjectModule::GetTopZ(uint32_t drawOrder) const {
  double top = 0.0;
  for (const auto& [id, record] : records_) {
    if (record && record->object->GetDrawOrder() == drawOrder) top = std::max(top, record->object->GetZ());
  }
  return top;
}

int32_t ObjectModule::GetDrawIndex(uint32_t id) const {
  for (size_t i = 0; i < drawList_.size(); ++i) {
    if (drawList_[i]->object->GetId() == id) return static_cast<int32_t>(i);
  }
  return -1;
}

bool ObjectModule::IsDrawListSorted() const {
  return std::is_sorted(drawList_.begin(), drawList_.end(), [](const ObjectRecord* a, const ObjectRecord* b) {
    return DrawsBefore(a->object.get(), b->object.get());
  });
}

void ObjectModule::SetViewportCentre(int32_t x, int32_t y) {
  viewport_ = Offset(viewport_, x - centreX_, y - centreY_);
  centreX_ = x;
  centreY_ = y;
  RebuildDrawList();
}

void ObjectModule::SetViewportSize(int32_t width, int32_t height) {
  viewport_.left = centreX_ - (width + 1) / 2;
  viewport_.right = viewport_.left + width;
  viewport_.top = centreY_ - (height + 1) / 2;
  viewport_.bottom = viewport_.top + height;
  RebuildDrawList();
}

// ---- Events ----

int32_t ObjectModule::DeliverEvent(EngineEvent* event) {
  CEngineObject* target = FindObject(event->targetId);
  if (target == nullptr) return 0;
  DeliveryScope scope(*this);
  return target->HandleEvent(event);
}

int32_t ObjectModule::PostEvent(const EngineEvent* event) {
  void* block = eventPool_ ? eventPool_->Alloc(sizeof(EngineEvent)) : nullptr;
  if (block == nullptr) return 1;
  auto* copy = new (block) EngineEvent(*event);
  PostMessage(MODULE_ID_OBJECT, OBJECT_MSG_DELIVER_POOLED, reinterpret_cast<uintptr_t>(copy), 0);
  return 1;
}

int32_t ObjectModule::NotifyEventDone(EngineEvent* event) {
  CEngineObject* target = FindObject(event->targetId);
  if (target == nullptr) return 0;
  DeliveryScope scope(*this);
  return target->OnTaskEventDone(event);
}

// ---- Dirty rectangles, draw list, render pass ----

EngineRect ObjectModule::GetScreenRect(const ObjectGeometry& geometry) {
  return ClipBounds(BoundsOf(geometry), geometry);
}

void ObjectModule::AddDirtyRect(EngineRect r) {
  if (!IntersectRects(r, viewport_, &r)) return;
  // The joined box may join another in turn.
  auto joins = [&r](const EngineRect& d) { return DrawnAsOne(r, d); };
  for (auto d = std::find_if(dirty_.begin(), dirty_.end(), joins); d != dirty_.end();
       d = std::find_if(dirty_.begin(), dirty_.end(), joins)) {
    r = UnionRects(r, *d);
    dirty_.erase(d);
  }
  dirty_.push_back(r);
}

void ObjectModule::InsertIntoDrawList(ObjectRecord* record) {
  record->inDrawList = true;
  // The list is kept in order, so the place is found by halving, by the
  // geometry each entry was placed with: an object whose depth or layer
  // changed (a dialog's parts raised with it, one by one) keeps its place
  // until its own change is seen, and the halving stays sound meanwhile.
  const auto at = std::upper_bound(drawList_.begin(), drawList_.end(), PlacedKey(record),
                                   [](const DrawKey& key, const ObjectRecord* e) { return key < PlacedKey(e); });
  const auto placed = drawList_.insert(at, record);
  RankAt(static_cast<size_t>(placed - drawList_.begin()));
  record->box = UnturnedBox(record->geometry, record->bounds);
  grid_.Add(record, record->box);
}

void ObjectModule::RankAt(size_t at) {
  // Ranks a step apart leave room for many objects put in between, or after the last.
  constexpr uint64_t kStep = uint64_t{1} << 32;
  ObjectRecord* record = drawList_[at];
  const uint64_t before = at > 0 ? drawList_[at - 1]->drawRank : 0;
  if (at + 1 == drawList_.size()) {
    if (before <= UINT64_MAX - kStep) {
      record->drawRank = before + kStep;
      return;
    }
  } else if (const uint64_t after = drawList_[at + 1]->drawRank; after - before > 1) {
    record->drawRank = before + (after - before) / 2;
    return;
  }
  uint64_t rank = 0;
  for (ObjectRecord* each : drawList_) each->drawRank = rank += kStep;
}

void ObjectModule::RemoveFromDrawList(ObjectRecord* record) {
  if (!record->inDrawList) return;
  record->inDrawList = false;
  grid_.Remove(record, record->box);
  drawList_.erase(FindInDrawList(record));
}

std::vector<ObjectModule::ObjectRecord*>::iterator ObjectModule::FindInDrawList(const ObjectRecord* record) {
  const auto at = std::lower_bound(drawList_.begin(), drawList_.end(), PlacedKey(record),
                                   [](const ObjectRecord* e, const DrawKey& key) { return PlacedKey(e) < key; });
  if (at != drawList_.end() && *at == record) return at;
  // A depth that is not a number orders nothing, so halving may miss it.
  return std::find(drawList_.begin(), drawList_.end(), record);
}

void ObjectModule::Reorder(std::vector<ObjectRecord*>::iterator at) {
  const DrawKey key = PlacedKey(*at);
  auto before = [](const DrawKey& k, const ObjectRecord* e) { return k < PlacedKey(e); };
  // Where inserting it into the list without it would put it; only the
  // entries between there and here shift.
  if (at != drawList_.begin() && key < PlacedKey(at[-1])) {
    const auto to = std::upper_bound(drawList_.begin(), at, key, before);
    std::rotate(to, at, at + 1);
    RankAt(static_cast<size_t>(to - drawList_.begin()));
  } else if (at + 1 != drawList_.end() && !(key < PlacedKey(at[1]))) {
    const auto to = std::upper_bound(at + 1, drawList_.end(), key, before);
    std::rotate(at, at + 1, to);
    RankAt(static_cast<size_t>(to - 1 - drawList_.begin()));
  }
}

bool ObjectModule::MeetsDirty(const ObjectRecord& record, const EngineRect& around) const {
  if (!record.box) {
    const ObjectGeometry& g = record.geometry;
    return GeometryMayMeet(g, around) && std::any_of(dirty_.begin(), dirty_.end(), [&g](const EngineRect& r) {
             return GeometryMayMeet(g, r) && GeometryIntersectsRect(&r, &g);
           });
  }
  const EngineRect& box = *record.box;
  return RectsOverlap(box, around) &&
         std::any_of(dirty_.begin(), dirty_.end(), [&box](const EngineRect& r) { return RectsOverlap(box, r); });
}

void ObjectModule::TakeMeetingDirty(const EngineRect& around) {
  const uint64_t frame = framesRendered_ + 1;
  candidates_.clear();
  auto take = [&](ObjectRecord* record) {
    if (record->takenInFrame == frame) return;  // met an earlier rectangle
    record->takenInFrame = frame;
    candidates_.emplace_back(record->drawRank, record);
  };
  for (ObjectRecord* record : grid_.Wide()) {
    if (MeetsDirty(*record, around)) take(record);
  }
  for (const EngineRect& r : dirty_) grid_.ForEachMeeting(r, take);
  std::sort(candidates_.begin(), candidates_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
}

void ObjectModule::ObjectChanged(CEngineObject* object) {
  if (object == nullptr) return;
  auto* record = static_cast<ObjectRecord*>(object->moduleRecord_);
  if (record == nullptr || record->object.get() != object) return;
  ObjectGeometry now;
  object->GetGeometry(&now);
  // Hidden, and in no frame's draw list, it cannot change the screen (a
  // panel's hidden parts made and laid out at start-up): nothing is noted.
  // Out of the list, what its record keeps of it is read by no one until a
  // change that shows it, which is seen whole then.
  if (!record->inDrawList && !IsShown(now)) return;
  platform::RecursiveLockGuard lock(drawLock_);
  // Only what was drawn or will be drawn changes the screen: an object that
  // changes while hidden (a pool tile laid out, a closed board's text) does
  // not, nor one drawn again as it was (a hand laid out where it lies).
  const bool wasDrawn = record->inDrawList;
  ImagePlacement picture;
  if (const FrameView* graphic = object->GetGraphic()) graphic->GetPlacement(&picture);
  // Drawn with the same geometry, it is still drawable: that is not worked
  // out again for an object told changed once more as it was.
  if (wasDrawn && LooksAlike(record->geometry, now) && ShowsAlike(record->picture, record->pictureStamp, picture)) {
    return;
  }
  const EngineRect bounds = BoundsIfShown(now);
  EngineRect onScreen;
  const bool drawable = IsDrawable(now, bounds, &onScreen);
  const uint64_t stamp = picture.image != nullptr ? picture.image->changeStamp : 0;
  // Places it takes between frames are never drawn, only the last one is.
  // What the last frame drew is kept from its first change on: a button
  // that a handler sets to one picture and back again draws nothing.
  if (!record->changed) {
    record->changed = true;
    changed_.push_back(record);
    if (wasDrawn) {
      record->drawnPending = true;
      record->drawnGeometry = record->geometry;
      record->drawnBounds = record->bounds;
      record->drawnPicture = record->picture;
      record->drawnStamp = record->pictureStamp;
    }
  }
  // Out of sight, it cannot look as it did.
  if (!drawable) AddDrawnPlace(record);
  record->picture = picture;
  record->pictureStamp = stamp;
  // A move or a new picture leaves the order alone: the list is not
  // searched. A new depth or layer moves the object only as far as its new
  // place: found by the geometry it was placed with, before that is replaced.
  if (wasDrawn && drawable) {
    const bool keepsPlace = KeepsDrawPlace(record->geometry, now);
    const auto at = keepsPlace ? drawList_.end() : FindInDrawList(record);
    record->geometry = now;
    record->bounds = bounds;
    if (!keepsPlace) Reorder(at);
    const std::optional<EngineRect> box = UnturnedBox(now, bounds);
    grid_.Move(record, record->box, box);
    record->box = box;
    return;
  }
  if (wasDrawn) RemoveFromDrawList(record);
  record->geometry = now;
  record->bounds = bounds;
  if (drawable) InsertIntoDrawList(record);
}

void ObjectModule::RebuildDrawList() {
  platform::RecursiveLockGuard lock(drawLock_);
  for (ObjectRecord* record : drawList_) {
    AddDrawnPlace(record);
    record->inDrawList = false;
  }
  drawList_.clear();
  grid_.Reset(viewport_);
  for (auto& [id, record] : records_) {
    if (!record) continue;
    record->object->GetGeometry(&record->geometry);
    record->bounds = BoundsIfShown(record->geometry);
    EngineRect onScreen;
    if (!IsDrawable(record->geometry, record->bounds, &onScreen)) continue;
    InsertIntoDrawList(record.get());
    AddDirtyRect(onScreen);
  }
}

DrawItem* ObjectModule::NewDrawItem(CEngineObject* object, FrameView* graphic) const {
  void* block = itemPool_ ? itemPool_->Alloc(sizeof(DrawItem)) : nullptr;
  if (block == nullptr) return nullptr;
  // Made whole from the geometry: zeroing the item first (a string store
  // of its hundred bytes) and writing it again cost a twelfth of the walk
  // over a full frame's items.
  ObjectGeometry geometry;
  object->GetGeometry(&geometry);
  geometry.x -= viewport_.left;
  geometry.y -= viewport_.top;
  return new (block) DrawItem{geometry, graphic, nullptr};
}

void ObjectModule::AddChangedPlaces() {
  for (ObjectRecord* record : changed_) {
    if (!record->object) continue;  // removed: its places were made dirty then
    record->changed = false;
    if (record->drawnPending && record->inDrawList && LooksAlike(record->drawnGeometry, record->geometry)) {
      ImagePlacement picture;
      if (const FrameView* graphic = record->object->GetGraphic()) graphic->GetPlacement(&picture);
      if (ShowsAlike(record->drawnPicture, record->drawnStamp, picture)) {
        record->drawnPending = false;
        continue;
      }
    }
    AddDrawnPlace(record);
    if (record->inDrawList) AddDirtyRect(ClipBounds(record->bounds, record->geometry));
  }
  changed_.clear();
  retired_.clear();
}

void ObjectModule::AddDrawnPlace(ObjectRecord* record) {
  if (!record->drawnPending) return;
  record->drawnPending = false;
  AddDirtyRect(ClipBounds(record->drawnBounds, record->drawnGeometry));
}

void ObjectModule::Render() {
  if (!showing_) return;
  {
    platform::RecursiveLockGuard lock(drawLock_);
    AddChangedPlaces();
  }
  if (dirty_.empty()) return;
  auto* frame = new RenderFrame;
  std::vector<std::pair<CoveredListener, bool>> changedWatches;
  {
    platform::RecursiveLockGuard lock(drawLock_);
    frame->centreX = centreX_;
    frame->centreY = centreY_;
    frame->itemPool = itemPool_.get();
    DrawItem** tail = &frame->firstItem;
    auto append = [&](ObjectRecord* record, FrameView* graphic) {
      if (DrawItem* item = NewDrawItem(record->object.get(), graphic)) {
        *tail = item;
        tail = &item->next;
      }
    };
    const int32_t watchedX = watchedX_ + viewport_.left, watchedY = watchedY_ + viewport_.top;
    if (fullRedraw_ != 0 || std::ranges::any_of(dirty_, [&](const EngineRect& r) {
          return PointInRect(r, watchedX, watchedY);
        })) {
      ++framesAtWatched_;
    }
    if (fullRedraw_ == 0) {
      frame->rectCount = static_cast<int32_t>(dirty_.size());
      frame->rects = new EngineRect[dirty_.size()];
      for (size_t i = 0; i < dirty_.size(); ++i) frame->rects[i] = Offset(dirty_[i], -viewport_.left, -viewport_.top);
      EngineRect around = dirty_.front();
      for (const EngineRect& d : dirty_) around = UnionRects(around, d);
      // A drawn object's geometry is the one its last change left in its
      // record (every change is seen before the pass): the objects are not
      // asked again, only those drawn are. Small dirty rectangles look in
      // the grid's few cells they cover; large ones walk the list.
      int64_t dirtyArea = 0;
      for (const EngineRect& d : dirty_) dirtyArea += RectArea(d);
      if (dirtyArea * kIndexedWalkShare <= RectArea(viewport_)) {
        TakeMeetingDirty(around);
        for (const auto& [rank, record] : candidates_) {
          if (FrameView* graphic = record->object->GetGraphic()) append(record, graphic);
        }
      } else {
        for (ObjectRecord* record : drawList_) {
          if (!MeetsDirty(*record, around)) continue;
          if (FrameView* graphic = record->object->GetGraphic()) append(record, graphic);
        }
      }
    } else {
      frame->rectCount = 1;
      frame->rects = new EngineRect[1]{
          MakeRect(0, 0, viewport_.right - viewport_.left, viewport_.bottom - viewport_.top)};
      for (ObjectRecord* record : drawList_) {
        if (FrameView* graphic = record->object->GetGraphic()) append(record, graphic);
      }
    }
    changedWatches = UpdateNativeWindowWatches();
    dirty_.clear();
  }
  ++framesRendered_;
  SendFrame(frame);
  for (const auto& [listener, covered] : changedWatches) {
    if (listener) listener(covered);
  }
}

bool ObjectModule::IsCoveredAbove(const EngineRect& place, uint32_t layer) const {
  bool covered = false;
  const auto look = [&](const ObjectRecord* record) {
    if (covered || record->geometry.drawOrder <= layer) return;
    covered = record->box ? RectsOverlap(*record->box, place) : RectsOverlap(record->bounds, place);
  };
  for (const ObjectRecord* record : grid_.Wide()) look(record);
  grid_.ForEachMeeting(place, look);
  return covered;
}

std::vector<std::pair<ObjectModule::CoveredListener, bool>> ObjectModule::UpdateNativeWindowWatches() {
  std::vector<std::pair<CoveredListener, bool>> changed;
  for (NativeWindowWatch& watch : watches_) {
    // Nothing that meets the place changed unless a dirty rectangle meets it.
    const bool touched = watch.placed || std::ranges::any_of(dirty_, [&](const EngineRect& r) {
                           return RectsOverlap(r, watch.place);
                         });
    if (!touched) continue;
    const bool covered = IsCoveredAbove(watch.place, watch.layer);
    if (covered != watch.covered) changed.emplace_back(watch.listener, covered);
    watch.covered = covered;
    watch.placed = false;
  }
  return changed;
}

uint32_t ObjectModule::WatchNativeWindow(uint32_t layer, CoveredListener listener) {
  watches_.push_back({++lastWatch_, layer, EngineRect{}, false, false, std::move(listener)});
  return lastWatch_;
}

void ObjectModule::PlaceNativeWindow(uint32_t watch, const EngineRect& place) {
  for (NativeWindowWatch& w : watches_) {
    if (w.id != watch || w.place == place) continue;
    w.place = place;
    w.placed = true;
    // The next frame looks again.
    platform::RecursiveLockGuard lock(drawLock_);
    AddDirtyRect(place);
  }
}

void ObjectModule::EndNativeWindowWatch(uint32_t watch) {
  std::erase_if(watches_, [watch](const NativeWindowWatch& w) { return w.id == watch; });
}

bool ObjectModule::IsNativeWindowCovered(uint32_t watch) const {
  const auto found = std::ranges::find_if(watches_, [watch](const NativeWindowWatch& w) { return w.id == watch; });
  return found != watches_.end() && found->covered;
}

void ObjectModule::SendFrame(RenderFrame* frame) {
  if (FindModule(MODULE_ID_PAINT) == nullptr) {
    FreeRenderFrame(frame);
    return;
  }
  SendMessage(MODULE_ID_PAINT, PAINT_MSG_DRAW_FRAME, reinterpret_cast<uintptr_t>(frame), 0);
}

void ObjectModule::RedrawAll() {
  {
    platform::RecursiveLockGuard lock(drawLock_);
    AddDirtyRect(viewport_);
  }
  Render();
}

// ---- Tasks ----

EngineTask* ObjectModule::AllocTask() {
  void* block = taskPool_ ? taskPool_->Alloc(sizeof(EngineTask)) : nullptr;
  if (block == nullptr) return nullptr;
  auto* task = new (block) EngineTask{};
  task->handle = ++serial_;
  return task;
}

TaskGroup* ObjectModule::AllocTaskGroup() {
  void* block = groupPool_ ? groupPool_->Alloc(sizeof(TaskGroup)) : nullptr;
  if (block == nullptr) return nullptr;
  auto* group = new (block) TaskGroup{};
  group->handle = ++serial_;
  return group;
}

size_t ObjectModule::GetTaskCount() const {
  size_t count = 0;
  for (const EngineTask* task = firstTask_; task != nullptr; task = task->next) count += task->cancelled == 0;
  return count;
}

bool ObjectModule::IsGroupActive(const TaskGroup* group) const {
  for (; group != nullptr; group = group->parent) {
    if (group->previousStep != nullptr) return false;
  }
  return true;
}

void ObjectModule::AddTask(EngineTask* task) {
  if (task == nullptr) return;
  task->next = nullptr;
  task->group = currentGroup_;
  if (currentGroup_ != nullptr) {
    ++currentGroup_->pending;
    task->waiting = IsGroupActive(currentGroup_) ? 0 : 1;
  }
  if (lastTask_ != nullptr) {
    lastTask_->next = task;
  } else {
    firstTask_ = task;
  }
  lastTask_ = task;
  // The object may have gone while the task was on its way: it never runs then.
  if (ObjectRecord* record = TaskRecord(*task)) {
    ++record->tasks;
  } else if (task->object != nullptr) {
    task->cancelled = 1;
  }
}

ObjectModule::ObjectRecord* ObjectModule::TaskRecord(const EngineTask& task) const {
  if (task.object == nullptr) return nullptr;
  ObjectRecord* record = FindRecord(task.objectId);
  return record != nullptr && record->object.get() == task.object ? record : nullptr;
}

namespace {

// Replaces child in its parent's list of nested sequences (removes it when
// replacement is null).
void ReplaceChild(TaskGroup* parent, TaskGroup* child, TaskGroup* replacement) {
  if (parent == nullptr) return;
  for (TaskGroup** link = &parent->firstChild; *link != nullptr; link = &(*link)->nextSibling) {
    if (*link != child) continue;
    if (replacement != nullptr) {
      replacement->nextSibling = child->nextSibling;
      *link = replacement;
    } else {
      *link = child->nextSibling;
    }
    child->nextSibling = nullptr;
    return;
  }
}

bool IsOpen(const TaskGroup* group, const TaskGroup* current) {
  for (; current != nullptr; current = current->parent) {
    if (current == group) return true;
  }
  return false;
}

}  // namespace

void ObjectModule::FreeGroup(TaskGroup* group) {
  if (groupPool_) groupPool_->Free(group);
}

void ObjectModule::BeginTaskGroup(TaskGroup* node) {
  if (node == nullptr) return;
  node->parent = currentGroup_;
  node->previousStep = nullptr;
  node->nextStep = nullptr;
  node->firstChild = nullptr;
  node->nextSibling = nullptr;
  node->pending = 0;
  if (currentGroup_ != nullptr) {
    ++currentGroup_->pending;
    TaskGroup** link = &currentGroup_->firstChild;
    while (*link != nullptr) link = &(*link)->nextSibling;
    *link = node;
  }
  currentGroup_ = node;
}

void ObjectModule::NextTaskGroup(TaskGroup* node) {
  if (node == nullptr) return;
  if (currentGroup_ == nullptr) {
    PostNotice("can't NextGroup without BeginGroup!");
    FreeGroup(node);
    return;
  }
  TaskGroup* current = currentGroup_;
  if (current->pending > 0) {
    current->nextStep = node;
    node->previousStep = current;
    node->parent = current->parent;
    node->nextStep = nullptr;
    node->firstChild = nullptr;
    node->nextSibling = nullptr;
  } else {
    // An empty step is not worth waiting for: the new node takes its place.
    const uint64_t handle = node->handle;
    *node = *current;
    node->handle = handle;
    node->nextSibling = nullptr;
    if (node->previousStep != nullptr) node->previousStep->nextStep = node;
    ReplaceChild(node->parent, current, node);
    FreeGroup(current);
  }
  node->pending = 0;
  currentGroup_ = node;
}

void ObjectModule::EndTaskGroup() {
  TaskGroup* current = currentGroup_;
  if (current == nullptr) {
    PostNotice("can't EndGroup without BeginGroup!");
    return;
  }
  currentGroup_ = current->parent;
  if (current->pending > 0) return;
  if (current->previousStep != nullptr) {
    current->previousStep->nextStep = nullptr;
  } else if (current->parent != nullptr) {
    TaskGroup* parent = current->parent;
    if (parent->pending > 0) --parent->pending;
    ReplaceChild(parent, current, nullptr);
  }
  FreeGroup(current);
}

void ObjectModule::CancelTask(uint64_t handle) {
  for (EngineTask* task = firstTask_; task != nullptr; task = task->next) {
    if (task->handle == handle) {
      task->cancelled = 1;
      return;
    }
  }
}

void ObjectModule::CancelObjectTasks(uint32_t id) {
  for (EngineTask* task = firstTask_; task != nullptr; task = task->next) {
    if (task->cancelled == 0 && task->object != nullptr && task->objectId == id) task->cancelled = 1;
  }
}

void ObjectModule::CancelGroupTasks(TaskGroup* group) {
  for (TaskGroup* child = group->firstChild; child != nullptr; child = child->nextSibling) CancelGroupTasks(child);
  if (group->nextStep != nullptr) CancelGroupTasks(group->nextStep);
  for (EngineTask* task = firstTask_; task != nullptr; task = task->next) {
    if (task->group == group) task->cancelled = 1;
  }
}

void ObjectModule::CancelTaskGroup(TaskGroup* node) {
  if (node != nullptr) CancelGroupTasks(node);
}

void ObjectModule::ActivateGroup(TaskGroup* group) {
  for (EngineTask* task = firstTask_; task != nullptr; task = task->next) {
    if (task->group == group) task->waiting = kActivatedThisRun;
  }
  for (TaskGroup* child = group->firstChild; child != nullptr; child = child->nextSibling) ActivateGroup(child);
}

void ObjectModule::FinishGroup(TaskGroup* group) {
  TaskGroup* parent = group->parent;
  if (TaskGroup* next = group->nextStep) {
    next->previousStep = nullptr;
    ReplaceChild(parent, group, next);
    ActivateGroup(next);
  } else {
    ReplaceChild(parent, group, nullptr);
    if (parent != nullptr && parent->pending > 0 && --parent->pending == 0 && !IsOpen(parent, currentGroup_)) {
      FinishGroup(parent);
    }
  }
  FreeGroup(group);
}

void ObjectModule::FinishTask(EngineTask* task, bool completed) {
  EngineEvent done = task->doneEvent;
  if (done.eventId != 0) {
    if (completed) DeliverEvent(&done);
    NotifyEventDone(&done);
  }
  if (TaskGroup* group = task->group) {
    if (group->pending > 0 && --group->pending == 0 && !IsOpen(group, currentGroup_)) FinishGroup(group);
  }
  if (taskPool_) taskPool_->Free(task);
}

void ObjectModule::RunTasks() {
  const uint32_t now = GetLastUpdateTime();
  DeliveryScope scope(*this);
  for (EngineTask* task = firstTask_; task != nullptr; task = task->next) {
    if (task->waiting == kActivatedThisRun) task->waiting = 0;
  }
  EngineTask* previous = nullptr;
  EngineTask* task = firstTask_;
  while (task != nullptr) {
    if (task->waiting != 0) {
      previous = task;
      task = task->next;
      continue;
    }
    bool finished = task->cancelled != 0;
    bool completed = false;
    if (!finished) {
      bool run = false;
      if (task->startTime == 0) {
        task->startTime = task->lastRun = now;
        run = true;
      } else if (uint64_t{now} >= uint64_t{task->lastRun} + task->interval) {
        task->lastRun = now;
        run = true;
      }
      if (run && task->step != nullptr &&
          task->step(task->object, task->params, GetCore(), task->lastRun - task->startTime) != 0) {
        finished = completed = true;
      }
    }
    if (!finished) {
      previous = task;
      task = task->next;
      continue;
    }
    EngineTask* next = task->next;
    if (previous != nullptr) {
      previous->next = next;
    } else {
      firstTask_ = next;
    }
    if (lastTask_ == task) lastTask_ = previous;
    if (ObjectRecord* record = TaskRecord(*task)) --record->tasks;
    FinishTask(task, completed);
    // Finishing may have appended tasks after the old tail.
    task = previous != nullptr ? previous->next : firstTask_;
  }
}

void ObjectModule::ForgetTasks() {
  firstTask_ = lastTask_ = nullptr;
  currentGroup_ = nullptr;
}

void ObjectModule::PostNotice(const char* text) {
  PostMessage(MODULE_EVENT_TARGET, MODULE_EVENT_TEXT, reinterpret_cast<uintptr_t>(text), 0);
}
