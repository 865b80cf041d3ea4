#pragma once
// A small bubble of text that shows above its target while the mouse is on
// the target: white surface, thin border, clamped to the screen, fading in.
// One tip serves one target; it is not the target's child, so whoever made
// the tip releases it.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/EngineEvent.h"
#include "engine/scene/CEngineBlock.h"

class CEngineSprite;

constexpr uint32_t TOOLTIP_BORDER_COLOUR = 0xE7BFC8;
constexpr int32_t TOOLTIP_MARGIN = 3;
constexpr int32_t TOOLTIP_FONT_SIZE = 12;
// The tip's own event: its attached text is drawn.
constexpr uint32_t EVENT_TOOLTIP_DRAW_TEXT = 19840405;

class CToolTip : public CEngineBlock {
 public:
  void OnCreate() override;
  int32_t HandleEvent(EngineEvent* ev) override;

  virtual void SetText(const char* text, int32_t maxWidth);
  // Sets the text and binds the target's mouse enter and leave to the tip.
  // The tip takes its size at once; its text is drawn by the engine's next
  // turn, or by the tip's first showing if that comes first: a tip shows
  // only under the pointer, never in the window's first frame.
  virtual void AttachTo(CEngineObject* target, const char* text, int32_t maxWidth);
  virtual void ShowTip(double fadeStep, bool hideAfter);
  virtual void HideTip();
  virtual void ClearBackground();
  virtual void PlaceNear(const CEngineObject* target);
  // Sizes the surface for the text; answers the inner margin.
  virtual int32_t LayoutText(const char* text, int32_t maxWidth);
  virtual CEngineSprite* GetTextSurface() const { return surface_; }

 private:
  void DrawText(int32_t margin, const char* text);
  void DrawAttachedText();

  CEngineSprite* surface_ = nullptr;
  // The text attached and not drawn yet, with its margin.
  struct AttachedText {
    int32_t margin;
    std::string text;
  };
  std::optional<AttachedText> attached_;
};
