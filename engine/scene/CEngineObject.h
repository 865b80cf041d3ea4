#pragma once
// The root class of everything the scene engine shows or routes input to.
// An object carries its geometry, an id given when the object module
// registers it, a parent, an owner, children linked with flags that say
// which of the parent's operations pass on to them, event bindings and a
// name. It knows nothing about drawing: the object module reads its geometry
// and graphic, and the paint module draws the graphic.
//
// Moving or changing an object does not redraw it: the caller invalidates.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/EngineEvent.h"
#include "engine/core/EngineRect.h"
#include "engine/core/ObjectGeometry.h"

class EngineModule;
class FrameView;
class GameCore;
class ObjectModule;

// Child-link flags: which of the parent's operations pass on to the child
// (each through the child's own operation, so further down its links).
constexpr uint32_t CHILD_LINK_OWNED = 0x1;   // the parent's destruction releases the child
constexpr uint32_t CHILD_LINK_ROTATE = 0x2;  // Rotate: the child turns about the parent's centre
constexpr uint32_t CHILD_LINK_ALPHA = 0x8;
constexpr uint32_t CHILD_LINK_INPUT = 0x10;
constexpr uint32_t CHILD_LINK_INVALIDATE = 0x20;
constexpr uint32_t CHILD_LINK_SCALE = 0x40;  // Scale; Resize passes on as a scale
constexpr uint32_t CHILD_LINK_SIZE = 0x80;
constexpr uint32_t CHILD_LINK_FOLLOW_SHOW = 0x1000;  // Hide hides a shown child, Show restores it
constexpr uint32_t CHILD_LINK_HIDDEN_BY_PARENT = 0x2000;
constexpr uint32_t CHILD_LINK_CLIP = 0x4000;
constexpr uint32_t CHILD_LINK_Z = 0x8000;
constexpr uint32_t CHILD_LINK_MOVE = 0x10000;
constexpr uint32_t CHILD_LINK_EVENTS = 0x20000;    // BroadcastEvent
constexpr uint32_t CHILD_LINK_BINDINGS = 0x40000;  // BindEvent of an input event
constexpr uint32_t CHILD_LINK_SHOW = 0x80000;
constexpr uint32_t CHILD_LINK_HIDE = 0x100000;
constexpr uint32_t CHILD_LINK_FOLLOW_ALL = 0x1BC0EB;
constexpr uint32_t CHILD_LINK_FOLLOW_NO_SCALE = 0x1BC0AB;
constexpr uint32_t CHILD_LINK_FOLLOW_BASIC = 0x1980A3;

// Type ids answered by GetType (5, 6 and 8 belong to controls).
constexpr uint32_t OBJECT_TYPE_PLAIN = 1;
constexpr uint32_t OBJECT_TYPE_IMAGE = 2;
constexpr uint32_t OBJECT_TYPE_SPRITE = 3;
constexpr uint32_t OBJECT_TYPE_BLOCK = 4;

class CEngineObject;

struct ChildLink {
  CEngineObject* child = nullptr;
  uint32_t linkFlags = 0;
};

class CEngineObject {
 public:
  CEngineObject() = default;
  // Leaves the parent, unlinks the children and releases those linked as
  // owned through the object module; gives back the cursor clip of a
  // confined drag still in progress.
  virtual ~CEngineObject();
  CEngineObject(const CEngineObject&) = delete;
  CEngineObject& operator=(const CEngineObject&) = delete;

  // Called by the object module when it registers the object.
  virtual uint32_t Attach(GameCore* core, uint32_t id);
  // Registers obj with this object's object module, this object being the
  // creator; nothing when this object has no module.
  virtual void AddObject(CEngineObject* obj);
  // Hook run last in registration: controls and panels build their parts here.
  virtual void OnCreate() {}
  virtual uint32_t GetType() const { return OBJECT_TYPE_PLAIN; }

  virtual void SetPosition(double x, double y);
  virtual void Move(double dx, double dy);
  virtual void SetSize(double w, double h);
  virtual void SetZ(double z);
  virtual void MoveZ(double dz);
  // Above every other registered object of the same draw order.
  virtual void BringToFront();
  virtual void Show();
  virtual void Hide();
  virtual void SetAlpha(double a);
  virtual void SetAngle(double a);
  virtual void Rotate(double d);
  virtual void RotateAround(double cx, double cy, double d);
  virtual void Scale(double fx, double fy);
  virtual void Resize(double w, double h);
  virtual void SetClipRect(EngineRect r);
  virtual void SetVisible(bool visible);
  virtual void SetGeometry(const ObjectGeometry* g);
  virtual void SetOwner(CEngineObject* owner);

  // Answers the number of children after appending, or 0 for a null child,
  // the object itself, or a child already linked (whose flags are replaced).
  virtual int32_t AddChild(CEngineObject* child, uint32_t linkFlags);
  virtual uint32_t GetChildLinkFlags(uint32_t id) const;
  virtual void SetChildLinkFlags(uint32_t id, uint32_t flags);
  // Unlinks the first child with that id; the child is not destroyed.
  virtual void RemoveChild(uint32_t id);
  virtual bool HasChild(uint32_t id) const;
  virtual bool IsSelfOrDescendant(uint32_t id) const;
  virtual void RemoveAllChildren();
  virtual void ClearParent() { parent_ = nullptr; }
  virtual void SetParent(CEngineObject* parent);
  virtual void BroadcastEvent(EngineEvent* ev);
  // Null or empty names are ignored.
  virtual void SetName(const char* name);

  virtual void SetInputEnabled(bool on);
  virtual void SetDraggable(bool on);
  virtual void SetFocusable(bool on);
  virtual void SetFlags(uint32_t f) { ChangeFlags(f); }
  virtual void AddFlags(uint32_t f) { ChangeFlags(geometry_.flags | f); }
  virtual void RemoveFlags(uint32_t f) { ChangeFlags(geometry_.flags & ~f); }
  virtual void SetDrawOrder(uint32_t n);
  // Into the topmost layer (an object of the dialogs' layer stays there),
  // with its children and the children added later.
  virtual void SetTopmost();
  // Into the layer of dialogs the player opens, with its children and the
  // children added later: drawn above every board whatever layer and depth
  // the board and the dialog's own parts were made with.
  void RaiseToDialogLayer();
  // Into the layer of an area lying over another, with its children and
  // what it (or what it made) creates later.
  void RaiseToOverlyingAreaLayer();
  // Tells the object module that the object changed (old and new screen
  // rectangles get redrawn); passes on to CHILD_LINK_INVALIDATE children.
  virtual void Invalidate();

  // Default event handling; derived classes call it for the ids they leave.
  // With OBJECT_FLAG_CLIP and OBJECT_FLAG_DRAG_CONFINED the cursor is kept
  // inside the clip rectangle from mouse down to mouse up.
  virtual int32_t HandleEvent(EngineEvent* ev);
  virtual int32_t OnTaskEventDone(EngineEvent*) { return 1; }

  virtual CEngineObject* GetOwner() const { return owner_; }
  virtual ObjectGeometry* GetGeometry(ObjectGeometry* out) const;
  virtual uint32_t GetId() const { return id_; }
  virtual CEngineObject* GetParent() const { return parent_; }
  virtual uint32_t ReservedQuery(uint32_t) const { return 0; }
  // Whether the scene point hits the object (clip, pixels or turned box).
  virtual bool HitTest(int32_t x, int32_t y);
  virtual int32_t IsShown() const { return geometry_.shown; }
  virtual bool IsVisible() const { return !(geometry_.flags & OBJECT_FLAG_HIDDEN); }
  virtual bool IsInputEnabled() const { return geometry_.flags & OBJECT_FLAG_INPUT; }
  virtual bool IsPassThrough() const { return geometry_.flags & OBJECT_FLAG_PASS_THROUGH; }
  virtual bool HasFocus() const;
  virtual bool IsFocusable() const { return geometry_.flags & OBJECT_FLAG_FOCUSABLE; }
  virtual double GetX() const { return geometry_.x; }
  virtual double GetY() const { return geometry_.y; }
  virtual double GetZ() const { return geometry_.z; }
  // A depth just above this object.
  virtual double GetZAbove() const { return geometry_.z + 1e-7; }
  virtual double GetWidth() const { return geometry_.width; }
  virtual double GetHeight() const { return geometry_.height; }
  virtual double GetAlpha() const { return geometry_.alpha; }
  virtual double GetAngle() const { return geometry_.angle; }
  virtual EngineRect* GetClipRect(EngineRect* out) const;
  virtual uint32_t GetFlags() const { return geometry_.flags; }
  virtual uint32_t GetDrawOrder() const { return geometry_.drawOrder; }
  virtual double GetLeft() const { return geometry_.x - geometry_.width / 2; }
  virtual double GetRight() const { return geometry_.x + geometry_.width / 2; }
  virtual double GetTop() const { return geometry_.y - geometry_.height / 2; }
  virtual double GetBottom() const { return geometry_.y + geometry_.height / 2; }
  // The drawable graphic, or null: only objects with one are drawn.
  virtual FrameView* GetGraphic() { return nullptr; }
  virtual void OnObjectOwned(CEngineObject*) {}

  // Delivered at once through the object module; 0 for an unregistered
  // object or an event without target or id.
  int32_t SendEvent(EngineEvent* ev);
  // Copied by the object module and delivered on its next update.
  void PostEvent(EngineEvent* ev);
  // Delivers target instead whenever the object gets source. A second
  // binding of the same source to the same target id and event id is
  // ignored. Binding an input event enables input, invalidates, and repeats
  // the binding on CHILD_LINK_BINDINGS children.
  void BindEvent(uint32_t source, const EngineEvent* target);
  void BindEventToSelf(uint32_t source);
  void BindEventTo(uint32_t source, uint32_t targetId, uint32_t eventId, uintptr_t p1, uintptr_t p2);
  void UnbindEvent(uint32_t source);
  EngineEvent* FindBinding(uint32_t source);
  // The next binding of source at a position >= *pos; sets *pos past it.
  EngineEvent* FindNextBinding(uint32_t source, int32_t* pos);
  const char* GetName() const { return name_ ? name_->c_str() : nullptr; }
  // Set by every change of the object's geometry or name (its graphic keeps
  // a mark of its own; a setter that leaves a value as it was may leave the
  // mark alone) and cleared only by ClearChangedMark: what keeps a copy of
  // the object to compare with (a reset putting a scene back as it was)
  // need look only at marked objects.
  bool IsMarkedChanged() const { return changedMark_; }
  void ClearChangedMark() { changedMark_ = false; }
  GameCore* GetCore() const { return core_; }
  bool IsRegistered() const { return module_ != nullptr && id_ != 0; }

 protected:
  // The object module's OnMessage with p1 = arg; 0 when not registered.
  int SendToObjectModule(uint32_t msg, uintptr_t arg, uintptr_t arg2 = 0);
  void MarkChanged() { changedMark_ = true; }
  void ChangeFlags(uint32_t flags) {
    if (flags != geometry_.flags) MarkChanged();
    geometry_.flags = flags;
  }

 private:
  // Applies op to every child whose link has all of flags; the children are
  // taken first, so op may change the links.
  template <typename Op>
  void ForChildren(uint32_t flags, Op op);
  ChildLink* FindLink(uint32_t id);
  const ChildLink* FindLink(uint32_t id) const;
  void UnlinkChild(const CEngineObject* child);
  // Puts the object and its children in a layer above the scene.
  void JoinLayer(uint32_t drawOrder);
  void ConfineCursor();
  void ReleaseCursor();

  // The object module keeps its record of the object here while the object
  // is registered: a change finds it at once, where a search among a
  // thousand records mispredicted on every step.
  friend class ObjectModule;
  void* moduleRecord_ = nullptr;

  GameCore* core_ = nullptr;
  EngineModule* module_ = nullptr;  // the object module of core_
  ObjectGeometry geometry_;
  uint32_t id_ = 0;
  CEngineObject* parent_ = nullptr;
  CEngineObject* owner_ = nullptr;
  std::vector<ChildLink> children_;
  std::vector<EventBinding> bindings_;
  std::optional<std::string> name_;
  bool changedMark_ = true;
  // The cursor clip in force before a confined drag; set only during one.
  std::optional<EngineRect> savedCursorClip_;
};
