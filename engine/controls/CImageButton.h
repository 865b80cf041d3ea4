#pragma once
// The skinned push button: a block whose body is an image showing one frame
// of a skin image per look (0 normal, 1 hover, 2 pressed, 3 disabled). A
// click sends the caller's event at once, from inside the input event that
// caused it. It may carry a text caption, be latched in its pressed look,
// fire on the press, answer the Enter key, play sounds and show a hand
// cursor while hovered.

#include <cstdint>
#include <string>

#include "engine/core/EngineEvent.h"
#include "engine/core/ImagePlacement.h"
#include "engine/scene/CEngineBlock.h"

class CEngineImage;
class CEngineSprite;

constexpr uint32_t OBJECT_TYPE_IMAGE_BUTTON = 8;

constexpr int32_t BUTTON_SOUND_LEAVE = 0;
constexpr int32_t BUTTON_SOUND_ENTER = 1;
constexpr int32_t BUTTON_SOUND_PRESS = 2;
constexpr int32_t BUTTON_SOUND_COUNT = 4;

constexpr uint32_t IMAGE_BUTTON_LATCHED = 0x1;
constexpr uint32_t IMAGE_BUTTON_CLICK_ON_PRESS = 0x2;
constexpr uint32_t IMAGE_BUTTON_ENTER_KEY = 0x4;

constexpr uint16_t BUTTON_FRAME_NORMAL = 0;
constexpr uint16_t BUTTON_FRAME_HOVER = 1;
constexpr uint16_t BUTTON_FRAME_PRESSED = 2;
constexpr uint16_t BUTTON_FRAME_DISABLED = 3;

constexpr uint32_t VK_ENTER = 13;

class CImageButton : public CEngineBlock {
 public:
  uint32_t GetType() const override { return OBJECT_TYPE_IMAGE_BUTTON; }
  int32_t HandleEvent(EngineEvent* ev) override;

  // Register the button (AddObject) first: the image is made through it.
  virtual void Create(const ImagePlacement* placement, const EngineEvent* click, uint32_t flags,
                      uint32_t imageObjectFlags);
  virtual void SetClickEvent(const EngineEvent& click) { click_ = click; }
  virtual void SetImage(const ImagePlacement* placement, bool resize);
  // A transparent surface over the image, made on first use.
  virtual CEngineSprite* GetCaption();
  // Indexes outside 0-3 are ignored; an empty name plays nothing.
  virtual void SetSound(int32_t index, const char* name);
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();
  virtual void OnMouseDown();
  virtual void OnClick();
  virtual void ShowPressed() { SetFrame(BUTTON_FRAME_PRESSED); }
  virtual void ShowNormal() { SetFrame(BUTTON_FRAME_NORMAL); }
  virtual bool HitTestImage(int32_t x, int32_t y);
  virtual void SetFrame(uint16_t frame);
  virtual int32_t GetFrame() const;
  virtual void FireClick() { SendEvent(&click_); }
  // Draws over what the caption surface holds; clear it first to replace.
  virtual void SetCaptionText(const char* text, uint32_t colour, int32_t size);
  virtual void SetClickOnPress() { flags_ |= IMAGE_BUTTON_CLICK_ON_PRESS; }
  virtual void ClearClickOnPress() { flags_ &= ~IMAGE_BUTTON_CLICK_ON_PRESS; }
  virtual void SetLatched(bool on);
  virtual bool IsLatched() const { return flags_ & IMAGE_BUTTON_LATCHED; }
  virtual bool GetHandCursor() const { return handCursor_; }
  virtual void SetHandCursor(bool on) { handCursor_ = on; }
  virtual void ShowHandCursor();
  virtual void ShowArrowCursor();

  CEngineImage* GetImageObject() const { return image_; }
  const EngineEvent& GetClickEvent() const { return click_; }

 private:
  void PlayButtonSound(int32_t index);
  // The click event, unless it has no event id.
  void SendClick();
  bool PointerOnImage();

  CEngineSprite* caption_ = nullptr;
  CEngineImage* image_ = nullptr;
  EngineEvent click_;
  std::string sounds_[BUTTON_SOUND_COUNT];
  uint32_t flags_ = 0;
  bool handCursor_ = false;
};
