/*
 * Keeps a scene object's geometry, its links to children and its event bindings, and passes
 * changes down the tree. A setter such as Move or SetAlpha updates geometry_ and repeats the
 * change on the children whose link flags ask for it, through ForChildren; Show and Hide walk the
 * links themselves because they also edit them. Redraws and events go as messages to the object
 * module, which Attach looks up, and an unregistered object sends none. Parent and child point at
 * each other, and AddChild, SetParent and UnlinkChild keep both ends in step.
 */
#include "engine/scene/CEngineObject.h"
#include "engine/scene/ObjectVisibility.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/EngineModule.h"
#include "engine/core/FrameView.h"
#include "engine/core/GameCore.h"
#include "engine/core/InputState.h"
#include "engine/core/ObjectMessages.h"
#include "engine/scene/ObjectModule.h"
#include "engine/core/RotatedGeometry.h"
#include "platform/Cursor.h"
#include "platform/WindowApi.h"

namespace {

platform::RECT ToRect(const EngineRect& r) { return platform::RECT{r.left, r.top, r.right, r.bottom}; }
EngineRect FromRect(const platform::RECT& r) { return MakeRect(r.left, r.top, r.right, r.bottom); }

}  // namespace

CEngineObject::~CEngineObject() {
  // Gives the cursor its earlier clip back if the object dies in the middle of a drag.
  ReleaseCursor();
  bindings_.clear();
  name_.reset();
  SetParent(nullptr);
  // The list is emptied before any child is released, so nothing that runs during a release finds
  // a half-dead list here. Children linked without CHILD_LINK_OWNED only lose their parent and
  // live on.
  const std::vector<ChildLink> links = std::move(children_);
  children_.clear();
  for (const ChildLink& link : links) {
    link.child->ClearParent();
    if ((link.linkFlags & CHILD_LINK_OWNED) && IsRegistered()) {
      SendToObjectModule(OBJECT_MSG_RELEASE_OBJECT, reinterpret_cast<uintptr_t>(link.child), link.child->GetId());
    }
  }
}

uint32_t CEngineObject::Attach(GameCore* core, uint32_t id) {
  core_ = core;
  module_ = core != nullptr ? core->FindModule(MODULE_ID_OBJECT) : nullptr;
  id_ = id;
  return id;
}

void CEngineObject::AddObject(CEngineObject* obj) {
  if (auto* registry = dynamic_cast<ObjectModule*>(module_)) registry->AddObject(obj, this);
}

// Answers 0 for an unregistered object, so callers need no test of their own.
int CEngineObject::SendToObjectModule(uint32_t msg, uintptr_t arg, uintptr_t arg2) {
  return IsRegistered() ? module_->OnMessage(msg, arg, arg2) : 0;
}

// The children are chosen before any is visited, as a visit may link or
// unlink children. An object has few children and this runs for every
// change of every object, so the first few are kept on the stack rather
// than in a fresh allocation each time.
template <typename Op>
void CEngineObject::ForChildren(uint32_t flags, Op op) {
  constexpr size_t kOnStack = 16;
  std::array<CEngineObject*, kOnStack> first;
  std::vector<CEngineObject*> rest;
  size_t count = 0;
  for (const ChildLink& link : children_) {
    // All bits of flags must be set on the link, so flags 0 takes every child, as JoinLayer does.
    if ((link.linkFlags & flags) != flags) continue;
    if (count < kOnStack) {
      first[count++] = link.child;
    } else {
      rest.push_back(link.child);
    }
  }
  // Visits in list order: of 20 chosen children, 16 come from the array and 4 from the vector.
  // These are bare pointers, so an op that may destroy a later child has to check that it is still
  // linked, as BroadcastEvent does.
  for (size_t i = 0; i < count; ++i) op(first[i]);
  for (CEngineObject* child : rest) op(child);
}

// The first match wins, which matters for unregistered children, as they share id 0. The pointer
// is good only until the child list changes.
ChildLink* CEngineObject::FindLink(uint32_t id) {
  const auto it = std::find_if(children_.begin(), children_.end(),
                               [id](const ChildLink& link) { return link.child->GetId() == id; });
  return it == children_.end() ? nullptr : &*it;
}

const ChildLink* CEngineObject::FindLink(uint32_t id) const {
  return const_cast<CEngineObject*>(this)->FindLink(id);
}

void CEngineObject::UnlinkChild(const CEngineObject* child) {
  const auto it = std::find_if(children_.begin(), children_.end(),
                               [child](const ChildLink& link) { return link.child == child; });
  if (it == children_.end()) return;
  it->child->ClearParent();
  children_.erase(it);
}

// Turned into a distance, so that children linked with CHILD_LINK_MOVE keep their offset instead
// of landing on the same point.
void CEngineObject::SetPosition(double x, double y) { Move(x - geometry_.x, y - geometry_.y); }

void CEngineObject::Move(double dx, double dy) {
  if (dx != 0 || dy != 0) MarkChanged();
  geometry_.x += dx;
  geometry_.y += dy;
  const uint32_t clipFollows = OBJECT_FLAG_CLIP_FOLLOWS | OBJECT_FLAG_CLIP;
  // The clip travels along only when it is both in use and set to follow. Its edges are whole
  // numbers, so a move by 2.7 takes an edge from 10 to 12.
  if ((geometry_.flags & clipFollows) == clipFollows) {
    EngineRect& clip = geometry_.clip;
    clip = MakeRect(TruncateToInt(clip.left + dx), TruncateToInt(clip.top + dy),
                    TruncateToInt(clip.right + dx), TruncateToInt(clip.bottom + dy));
  }
  ForChildren(CHILD_LINK_MOVE, [&](CEngineObject* child) { child->Move(dx, dy); });
}

void CEngineObject::SetSize(double w, double h) {
  if (w != geometry_.width || h != geometry_.height) MarkChanged();
  geometry_.width = w;
  geometry_.height = h;
  // Children get the same size, not a proportional one; Scale and Resize keep the proportions.
  ForChildren(CHILD_LINK_SIZE, [&](CEngineObject* child) { child->SetSize(w, h); });
}

// By the distance from GetZ, so that GetZ answers z afterwards: a block
// answers for its body, whose depth need not be the block's own.
void CEngineObject::SetZ(double z) { MoveZ(z - GetZ()); }

void CEngineObject::MoveZ(double dz) {
  // Every object caps its own depth at Z_MAX; the children get the full dz and cap theirs in turn.
  const double z = std::min(geometry_.z + dz, Z_MAX);
  if (z != geometry_.z) MarkChanged();
  geometry_.z = z;
  ForChildren(CHILD_LINK_Z, [&](CEngineObject* child) { child->MoveZ(dz); });
}

void CEngineObject::BringToFront() {
  auto* registry = dynamic_cast<ObjectModule*>(module_);
  // One above the highest depth in the same draw order; objects of other draw orders are not
  // considered.
  if (registry != nullptr && IsRegistered()) SetZ(registry->GetTopZ(GetDrawOrder()) + 1.0);
}

void CEngineObject::Show() {
  if (geometry_.shown != 1) MarkChanged();
  geometry_.shown = 1;
  for (ChildLink& link : children_) {
    // A link with CHILD_LINK_SHOW always shows its child. One with only CHILD_LINK_FOLLOW_SHOW
    // does so just for a child that Hide marked, so a child that was hidden on its own stays
    // hidden.
    const bool restore =
        (link.linkFlags & CHILD_LINK_FOLLOW_SHOW) && (link.linkFlags & CHILD_LINK_HIDDEN_BY_PARENT);
    if (!(link.linkFlags & CHILD_LINK_SHOW) && restore) link.linkFlags &= ~CHILD_LINK_HIDDEN_BY_PARENT;
    if ((link.linkFlags & CHILD_LINK_SHOW) || restore) link.child->Show();
  }
}

void CEngineObject::Hide() {
  if (geometry_.shown != 0) MarkChanged();
  geometry_.shown = 0;
  for (ChildLink& link : children_) {
    const bool follow = (link.linkFlags & CHILD_LINK_FOLLOW_SHOW) && link.child->IsShown() != 0;
    // The mark is set only while the child is still shown, hence before its Hide. A second Hide of
    // the parent finds the child hidden and leaves the earlier mark in place.
    if (!(link.linkFlags & CHILD_LINK_HIDE) && follow) link.linkFlags |= CHILD_LINK_HIDDEN_BY_PARENT;
    if ((link.linkFlags & CHILD_LINK_HIDE) || follow) link.child->Hide();
  }
}

void CEngineObject::SetAlpha(double a) {
  if (a != geometry_.alpha) MarkChanged();
  geometry_.alpha = a;
  ForChildren(CHILD_LINK_ALPHA, [&](CEngineObject* child) { child->SetAlpha(a); });
}

void CEngineObject::SetAngle(double a) { Rotate(a - geometry_.angle); }

void CEngineObject::Rotate(double d) {
  if (d != 0) MarkChanged();
  geometry_.angle += d;
  // Linked children circle around this object's position, besides turning by the same angle
  // themselves.
  const double cx = geometry_.x, cy = geometry_.y;
  ForChildren(CHILD_LINK_ROTATE, [&](CEngineObject* child) { child->RotateAround(cx, cy, d); });
}

void CEngineObject::RotateAround(double cx, double cy, double d) {
  if (d != 0) {
    const double u = geometry_.x - cx;
    // Screen y grows downwards, so it is flipped for the rotation and flipped back below. With the
    // centre at (0, 0), an object at (10, 0) turned by 90 goes to (0, -10), which is up: positive
    // angles turn counter-clockwise.
    const double v = cy - geometry_.y;
    const double c = std::cos(d * ENGINE_PI / 180);
    const double s = std::sin(d * ENGINE_PI / 180);
    SetPosition(u * c - v * s + cx, cy - (v * c + u * s));
  }
  // Comes after the move, because Rotate takes the object's new position as the centre for its own
  // children.
  Rotate(d);
}

void CEngineObject::Scale(double fx, double fy) {
  if (fx != 1 || fy != 1) MarkChanged();
  geometry_.width *= fx;
  geometry_.height *= fy;
  ForChildren(CHILD_LINK_SCALE, [&](CEngineObject* child) { child->Scale(fx, fy); });
}

void CEngineObject::Resize(double w, double h) {
  w = std::max(w, 0.0);
  h = std::max(h, 0.0);
  const double oldW = geometry_.width, oldH = geometry_.height;
  ForChildren(CHILD_LINK_SCALE, [&](CEngineObject* child) {
    // Children are scaled by the ratio of new to old size: going from 100x50 to 200x100 makes a
    // 20x10 child 40x20. From a zero width or height there is no ratio, so they take the new size
    // itself.
    if (oldW != 0 && oldH != 0) {
      child->Scale(w / oldW, h / oldH);
    } else {
      child->Resize(w, h);
    }
  });
  if (w != geometry_.width || h != geometry_.height) MarkChanged();
  geometry_.width = w;
  geometry_.height = h;
}

void CEngineObject::SetClipRect(EngineRect r) {
  geometry_.clip = r;
  MarkChanged();
  // Setting a rectangle also switches clipping on.
  AddFlags(OBJECT_FLAG_CLIP);
  ForChildren(CHILD_LINK_CLIP, [&](CEngineObject* child) { child->SetClipRect(r); });
}

// Works on a flag apart from the shown state that Show and Hide keep, and does not hide or show
// the children.
void CEngineObject::SetVisible(bool visible) {
  if (visible) {
    RemoveFlags(OBJECT_FLAG_HIDDEN);
  } else {
    AddFlags(OBJECT_FLAG_HIDDEN);
  }
  Invalidate();
}

void CEngineObject::SetGeometry(const ObjectGeometry* g) {
  // Replaces everything at once without passing anything to the children; g must not be null.
  geometry_ = *g;
  MarkChanged();
}

void CEngineObject::SetOwner(CEngineObject* owner) {
  owner_ = owner;
  if (owner != nullptr && owner != this) owner->OnObjectOwned(this);
}

int32_t CEngineObject::AddChild(CEngineObject* child, uint32_t linkFlags) {
  if (child == nullptr || child == this) return 0;
  // Children are told apart by object, not by id: objects not yet
  // registered all have id 0.
  for (ChildLink& link : children_) {
    if (link.child == child) {
      // Linking a child again only replaces its link flags; the answer 0 means that nothing was
      // added.
      link.linkFlags = linkFlags;
      return 0;
    }
  }
  // Takes the child out of its former parent's list first, so an object never sits in two lists.
  child->SetParent(this);
  // A child of a topmost object joins its layer together with its own descendants, or it would be
  // drawn in a lower order than its parent.
  if ((geometry_.flags & OBJECT_FLAG_TOPMOST) && geometry_.drawOrder >= DRAW_ORDER_TOPMOST)
    child->JoinLayer(geometry_.drawOrder);
  children_.push_back({child, linkFlags});
  return static_cast<int32_t>(children_.size());
}

uint32_t CEngineObject::GetChildLinkFlags(uint32_t id) const {
  const ChildLink* link = FindLink(id);
  return link != nullptr ? link->linkFlags : 0;
}

void CEngineObject::SetChildLinkFlags(uint32_t id, uint32_t flags) {
  if (ChildLink* link = FindLink(id)) link->linkFlags = flags;
}

// Unlinks without destroying, even when the link has CHILD_LINK_OWNED.
void CEngineObject::RemoveChild(uint32_t id) {
  if (const ChildLink* link = FindLink(id)) UnlinkChild(link->child);
}

bool CEngineObject::HasChild(uint32_t id) const { return FindLink(id) != nullptr; }

bool CEngineObject::IsSelfOrDescendant(uint32_t id) const {
  if (id_ == id) return true;
  return std::any_of(children_.begin(), children_.end(),
                     [id](const ChildLink& link) { return link.child->IsSelfOrDescendant(id); });
}

void CEngineObject::RemoveAllChildren() {
  for (const ChildLink& link : children_) link.child->ClearParent();
  children_.clear();
}

void CEngineObject::SetParent(CEngineObject* parent) {
  // The old parent goes first, as its UnlinkChild clears this object's parent. The new parent's
  // list is not touched here; AddChild adds the link after this call.
  if (parent_ != nullptr) parent_->UnlinkChild(this);
  parent_ = parent;
}

void CEngineObject::BroadcastEvent(EngineEvent* ev) {
  // All children get the same event object, so what one handler changes in it the next one sees.
  ForChildren(CHILD_LINK_EVENTS, [&](CEngineObject* child) {
    // A handler may unlink (and so release) a later child.
    if (std::any_of(children_.begin(), children_.end(),
                    [child](const ChildLink& l) { return l.child == child; })) {
      child->HandleEvent(ev);
    }
  });
}

void CEngineObject::SetName(const char* name) {
  // A null or empty name is ignored, so a name once given can be replaced but not removed.
  if (name == nullptr || *name == '\0') return;
  std::optional<std::string> previous(name);
  // The swap leaves the old name in previous, which keeps its text alive for ObjectRenamed; a
  // first name reports null.
  name_.swap(previous);
  MarkChanged();
  auto* registry = IsRegistered() ? dynamic_cast<ObjectModule*>(module_) : nullptr;
  if (registry != nullptr) registry->ObjectRenamed(this, previous ? previous->c_str() : nullptr);
}

void CEngineObject::SetInputEnabled(bool on) {
  if (on) {
    AddFlags(OBJECT_FLAG_INPUT);
  } else {
    RemoveFlags(OBJECT_FLAG_INPUT);
  }
  ForChildren(CHILD_LINK_INPUT, [&](CEngineObject* child) { child->SetInputEnabled(on); });
}

void CEngineObject::SetDraggable(bool on) {
  if (!on) {
    // Only the drag binding goes; press and release stay bound.
    UnbindEvent(EVENT_MOUSE_DRAG);
    return;
  }
  // The bindings name this object's id as target, so it must be registered by now. Children that
  // inherit them report here too, and a drag that starts on a child moves this object.
  BindEventTo(EVENT_MOUSE_DOWN, id_, EVENT_MOUSE_DOWN, 0, 0);
  BindEventTo(EVENT_MOUSE_UP, id_, EVENT_MOUSE_UP, 0, 0);
  BindEventTo(EVENT_MOUSE_DRAG, id_, EVENT_DRAG_MOVE, 0, 0);
}

void CEngineObject::SetFocusable(bool on) {
  if (on) {
    AddFlags(OBJECT_FLAG_FOCUSABLE);
  } else {
    RemoveFlags(OBJECT_FLAG_FOCUSABLE);
  }
}

void CEngineObject::SetDrawOrder(uint32_t n) {
  if (std::min(n, DRAW_ORDER_MAX) != geometry_.drawOrder) MarkChanged();
  geometry_.drawOrder = std::min(n, DRAW_ORDER_MAX);
}

// An order already above DRAW_ORDER_TOPMOST is kept, so this never lowers an object.
void CEngineObject::SetTopmost() { JoinLayer(std::max(geometry_.drawOrder, DRAW_ORDER_TOPMOST)); }

void CEngineObject::RaiseToDialogLayer() { JoinLayer(DRAW_ORDER_DIALOG); }

void CEngineObject::RaiseToOverlyingAreaLayer() { JoinLayer(DRAW_ORDER_OVERLYING_AREA); }

void CEngineObject::JoinLayer(uint32_t drawOrder) {
  if (drawOrder != geometry_.drawOrder) MarkChanged();
  geometry_.drawOrder = drawOrder;
  AddFlags(OBJECT_FLAG_TOPMOST);
  // Link flags do not matter here: the whole subtree moves into the layer.
  ForChildren(0, [drawOrder](CEngineObject* child) { child->JoinLayer(drawOrder); });
}

void CEngineObject::Invalidate() {
  SendToObjectModule(OBJECT_MSG_OBJECT_CHANGED, reinterpret_cast<uintptr_t>(this));
  ForChildren(CHILD_LINK_INVALIDATE, [](CEngineObject* child) { child->Invalidate(); });
}

void CEngineObject::ConfineCursor() {
  // A second press before the release keeps the clip saved by the first,
  // which is the one to give back.
  if (!savedCursorClip_) {
    platform::RECT current;
    platform::GetClipCursor(&current);
    savedCursorClip_ = FromRect(current);
  }
  platform::POINT origin;
  // The clip is in window client coordinates while ClipCursor wants screen ones. With the client
  // origin at (100, 50), a clip corner at (10, 20) becomes (110, 70).
  if (core_ != nullptr) platform::ClientToScreen(static_cast<platform::HWND>(core_->GetWindow()), &origin);
  EngineRect clip;
  GetClipRect(&clip);
  const platform::RECT screen{clip.left + origin.x, clip.top + origin.y, clip.right + origin.x,
                              clip.bottom + origin.y};
  platform::ClipCursor(&screen);
}

// Only a drag that confined the cursor gives a clip back, so a release
// without its press cannot trap the cursor in an empty rectangle; one whose
// flags changed meanwhile still frees it.
void CEngineObject::ReleaseCursor() {
  if (!savedCursorClip_) return;
  const platform::RECT saved = ToRect(*savedCursorClip_);
  savedCursorClip_.reset();
  platform::ClipCursor(&saved);
}

int32_t CEngineObject::HandleEvent(EngineEvent* ev) {
  const uint32_t confined = OBJECT_FLAG_CLIP | OBJECT_FLAG_DRAG_CONFINED;
  switch (ev->eventId) {
    case EVENT_MOUSE_DOWN:
      // GetFlags and GetClipRect are virtual, so a block can answer with its body's flags and
      // clip.
      if ((GetFlags() & confined) == confined) ConfineCursor();
      break;
    case EVENT_MOUSE_UP:
      ReleaseCursor();
      break;
    case EVENT_MOUSE_DRAG:
    case EVENT_DRAG_MOVE:
      // param2 carries the address of the input state, whose dx and dy are the distance to move;
      // without one the drag is ignored.
      if (const auto* state = reinterpret_cast<const InputState*>(ev->param2)) {
        Move(state->dx, state->dy);
        Invalidate();
      }
      break;
    case EVENT_SHOW_OBJECT:
      Show();
      Invalidate();
      break;
    case EVENT_HIDE_OBJECT:
      Hide();
      Invalidate();
      break;
    case EVENT_CORE_NOTIFY:
    case EVENT_FREE_PARAM1:
      FreeEventBlock(ev->param1);
      // Cleared so that the next handler of the same event does not meet a freed block.
      ev->param1 = 0;
      break;
    default:
      break;
  }
  return 1;
}

ObjectGeometry* CEngineObject::GetGeometry(ObjectGeometry* out) const {
  *out = geometry_;
  return out;
}

EngineRect* CEngineObject::GetClipRect(EngineRect* out) const {
  *out = geometry_.clip;
  return out;
}

// True also when the focus is on any descendant.
bool CEngineObject::HasFocus() const {
  if (geometry_.flags & OBJECT_FLAG_FOCUSED) return true;
  return std::any_of(children_.begin(), children_.end(),
                     [](const ChildLink& link) { return link.child->HasFocus(); });
}

bool CEngineObject::HitTest(int32_t x, int32_t y) {
  const ObjectGeometry& g = geometry_;
  if ((g.flags & OBJECT_FLAG_CLIP) && !PointInRect(g.clip, x, y)) return false;
  FrameView* graphic = nullptr;
  if (g.flags & OBJECT_FLAG_PIXEL_HIT) {
    graphic = GetGraphic();
    // Pixel testing needs an image, so an object without one is never hit.
    if (graphic == nullptr) return false;
  }
  if (g.angle == 0) {
    // Without rotation the bounding box settles a miss, and also a hit unless pixels count.
    EngineRect box;
    if (!PointInRect(*GetBoundingRect(&box, &g), x, y)) return false;
    if (graphic == nullptr) return true;
  }
  // The point in the object's unturned frame, from the box's top-left.
  EnginePoint p{x, y};
  // The point is turned back around the object's position, so the rest can work as if the object
  // were upright.
  if (g.angle != 0) p = RotatePoint(x, y, TruncateToInt(g.x), TruncateToInt(g.y), g.angle, false);
  // The position is the object's centre, so half the size, rounded up, is added. With x 50 and
  // width 21 the half is 11, and a point at 39 gets lx 0.
  const double lx = p.x - g.x + (int64_t{TruncateToInt(g.width)} + 1) / 2;
  const double ly = p.y - g.y + (int64_t{TruncateToInt(g.height)} + 1) / 2;
  if (graphic == nullptr) return 0 <= lx && lx < g.width && 0 <= ly && ly <= g.height;

  // The point maps back into the image through the object's scale.
  const int32_t gw = graphic->GetWidth(), gh = graphic->GetHeight();
  if (gw == 0 || gh == 0) return false;
  // An image 50 wide shown 100 wide has scale 2, so lx 60 reads image column 30. The zero tests
  // around this line keep the divisions defined.
  const double sx = g.width / gw, sy = g.height / gh;
  if (sx == 0 || sy == 0) return false;
  return graphic->IsOpaqueAt(TruncateToInt(lx / sx), TruncateToInt(ly / sy));
}

int32_t CEngineObject::SendEvent(EngineEvent* ev) {
  // Id 0 stands for no target and no event here, so neither is sent.
  if (ev->targetId == 0 || ev->eventId == 0) return 0;
  return SendToObjectModule(OBJECT_MSG_SEND_EVENT, reinterpret_cast<uintptr_t>(ev));
}

void CEngineObject::PostEvent(EngineEvent* ev) {
  if (ev->targetId == 0 || ev->eventId == 0) return;
  SendToObjectModule(OBJECT_MSG_POST_EVENT, reinterpret_cast<uintptr_t>(ev));
}

void CEngineObject::BindEvent(uint32_t source, const EngineEvent* target) {
  for (const EventBinding& binding : bindings_) {
    // The parameters are not compared: binding the same source, target and event again keeps the
    // first binding's parameters and stops before the children are reached.
    if (binding.sourceEventId == source && binding.target.targetId == target->targetId &&
        binding.target.eventId == target->eventId) {
      return;
    }
  }
  bindings_.push_back({source, *target});
  // Other events are only recorded here. An input event also switches input on, or it could not
  // arrive, and goes to the children linked at this moment; AddChild hands no earlier bindings to
  // later ones.
  if (!IsInputEvent(source)) return;
  SetInputEnabled(true);
  Invalidate();
  ForChildren(CHILD_LINK_BINDINGS, [&](CEngineObject* child) { child->BindEvent(source, target); });
}

void CEngineObject::BindEventToSelf(uint32_t source) { BindEventTo(source, id_, source, 0, 0); }

void CEngineObject::BindEventTo(uint32_t source, uint32_t targetId, uint32_t eventId, uintptr_t p1,
                                uintptr_t p2) {
  const EngineEvent target{targetId, eventId, p1, p2};
  BindEvent(source, &target);
}

void CEngineObject::UnbindEvent(uint32_t source) {
  // Removes every binding of the source event, whatever its target, from this object's list only.
  std::erase_if(bindings_, [source](const EventBinding& b) { return b.sourceEventId == source; });
}

EngineEvent* CEngineObject::FindBinding(uint32_t source) {
  int32_t pos = 0;
  return FindNextBinding(source, &pos);
}

// Called in a loop, pos carries the place to go on from. With matches at 0 and 2, the calls set it
// to 1, then 3, then answer null and leave it. The returned pointer is good until the bindings
// change.
EngineEvent* CEngineObject::FindNextBinding(uint32_t source, int32_t* pos) {
  for (size_t i = std::max(*pos, 0); i < bindings_.size(); ++i) {
    if (bindings_[i].sourceEventId == source) {
      *pos = static_cast<int32_t>(i) + 1;
      return &bindings_[i].target;
    }
  }
  return nullptr;
}

void ShowOrHide(CEngineObject* object, bool show) {
  if (object == nullptr) return;
  if (show) {
    object->Show();
  } else {
    object->Hide();
  }
  // Show and Hide only change state, so the redraw is asked for here.
  object->Invalidate();
}
