#pragma once
// The base of every control and panel: an invisible handle that may carry
// one body, the child object that is drawn and hit. Once a block has a body,
// its flag and input setters, its child list and most geometry queries act
// on the body (the queries as far as the body's link flags say), so game
// code treats the control as one object while the body does the work.

#include <cstdint>

#include "engine/scene/CEngineActor.h"

constexpr uint32_t EVENT_BLOCK_ENABLED = 19840355;
constexpr uint32_t EVENT_BLOCK_DISABLED = 19840356;

class CEngineBlock : public CEngineActor {
 public:
  uint32_t GetType() const override { return OBJECT_TYPE_BLOCK; }

  // Replaces the body (the old one is unlinked, not destroyed), links the new
  // one with linkFlags plus CHILD_LINK_BINDINGS and lets hit tests pass
  // through the block to it.
  virtual void SetBody(CEngineObject* object, uint32_t linkFlags);
  // Input on or off, then EVENT_BLOCK_ENABLED or _DISABLED to the block itself.
  virtual void Enable(bool enable);
  // The body, or the block itself without one.
  virtual CEngineObject* GetBody() const;
  virtual void ReservedHookA(uint32_t) {}
  virtual void ReservedHookB() {}

  void SetInputEnabled(bool on) override;
  void SetDraggable(bool on) override;
  // The block itself takes the keyboard focus, not its body: focus given to
  // any part of the control (the nearest focusable ancestor) stays with it.
  void SetFocusable(bool on) override;
  void SetFlags(uint32_t f) override;
  void AddFlags(uint32_t f) override;
  void RemoveFlags(uint32_t f) override;
  void SetDrawOrder(uint32_t n) override;
  void SetTopmost() override;
  int32_t AddChild(CEngineObject* child, uint32_t linkFlags) override;
  void SetChildLinkFlags(uint32_t id, uint32_t flags) override;
  // Falls back to the block's own list for children linked before the body.
  void RemoveChild(uint32_t id) override;
  void RemoveAllChildren() override;
  uint32_t GetChildLinkFlags(uint32_t id) const override;
  bool IsInputEnabled() const override;
  bool HasFocus() const override;
  uint32_t GetFlags() const override;
  uint32_t GetDrawOrder() const override;
  int32_t IsShown() const override;
  double GetX() const override;
  double GetY() const override;
  double GetZ() const override;
  double GetZAbove() const override;
  double GetWidth() const override;
  double GetHeight() const override;
  double GetAlpha() const override;
  double GetAngle() const override;
  EngineRect* GetClipRect(EngineRect* out) const override;
  double GetLeft() const override;
  double GetTop() const override;
  double GetRight() const override;
  double GetBottom() const override;
  bool HitTest(int32_t x, int32_t y) override;

 private:
  // The body when its link in the block's own list has all of flags.
  CEngineObject* LinkedBody(uint32_t flags) const;

  CEngineObject* body_ = nullptr;
};
