#pragma once
// A text button that draws its own face: the body is a sprite on which the
// caption and a 1-pixel border are redrawn in one of four looks (normal,
// hover, pressed, disabled). A click sends the caller's event at once.

#include <cstdint>
#include <string>

#include "engine/core/EngineEvent.h"
#include "engine/scene/CEngineBlock.h"

class CEngineSprite;

constexpr int32_t CAPTION_LOOK_NORMAL = 0;
constexpr int32_t CAPTION_LOOK_HOVER = 1;
constexpr int32_t CAPTION_LOOK_PRESSED = 2;
constexpr int32_t CAPTION_LOOK_DISABLED = 3;

class CCaptionButton : public CEngineBlock {
 public:
  int32_t HandleEvent(EngineEvent* ev) override;

  // Register the button (AddObject) first. A font size of 0 fits the caption
  // to the surface.
  virtual CEngineSprite* Create(const char* caption, int32_t width, int32_t height, int32_t fontSize,
                                uint32_t background, uint32_t border, const EngineEvent* click);
  virtual CEngineSprite* GetTextSurface() const { return surface_; }
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();
  virtual void OnMouseDown();
  virtual void OnClick();
  // A state outside 0-3 draws nothing but still invalidates.
  virtual void DrawState(int32_t state);
  virtual void SetClickEvent(const EngineEvent& click) { click_ = click; }
  virtual bool HitTestText(int32_t x, int32_t y);
  virtual void SetTextColour(uint32_t colour);
  virtual std::string GetCaption() const { return caption_; }
  virtual void SetCaption(const char* text);
  virtual bool GetHandCursor() const { return handCursor_; }
  virtual void SetHandCursor(bool on) { handCursor_ = on; }
  virtual void ShowHandCursor();
  virtual void ShowArrowCursor();

  const EngineEvent& GetClickEvent() const { return click_; }
  // Other names callers use for the hand cursor field.
  bool GetUserValue() const { return GetHandCursor(); }
  void SetUserValue(bool on) { SetHandCursor(on); }

 protected:
  int32_t GetFontSize() const { return fontSize_; }

 private:
  CEngineSprite* surface_ = nullptr;
  EngineEvent click_;
  uint32_t background_ = 0;
  uint32_t border_ = 0;
  std::string caption_;
  int32_t fontSize_ = 0;
  bool handCursor_ = false;
};
