#pragma once
// An engine object embedded in rich text as one run: a still image, a
// looping animation or an image button that asks its box to open a link.
// Its text form stands for it when the text is copied.

#include <cstdint>
#include <string>

#include "engine/core/EngineRect.h"
#include "engine/core/ImagePlacement.h"
#include "engine/scene/CEngineBlock.h"

class CEngineImage;

// Posted to a rich text box with param1 pointing to the URL text, which the
// sender (param2, its id) holds: the box reads it only while the sender lives.
constexpr uint32_t CMD_OPEN_URL = 80000007;
// Sent to embedded objects when the view changes size: param1 width, param2 height.
constexpr uint32_t EVENT_FIT_VIEW = 1050;

class CInlineElement : public CEngineBlock {
 public:
  int32_t HandleEvent(EngineEvent* ev) override;

  using CEngineActor::CreateImage;
  // Register the element (AddObject) first. Width or height 0 keep the
  // image's own size. Each answers the element's id.
  virtual uint32_t CreateImage(ImagePlacement placement, int32_t width, int32_t height);
  virtual uint32_t CreateAnimation(const char* imageName, int32_t width, int32_t height);
  virtual uint32_t CreateButton(const char* imageName, uint32_t ownerId, int32_t width, int32_t height);
  virtual void FitToView(int32_t, int32_t) {}
  virtual void SetLink(const char* text) { link_ = text != nullptr ? text : ""; }
  virtual void ShowAndRedraw(uint32_t);
  virtual void HideAndRedraw();
  virtual void SetClipRectAndRedraw(const EngineRect& rect);
  virtual void SetText(const char* text) { text_ = text != nullptr ? text : ""; }
  virtual const char* GetText() const { return text_.c_str(); }
  virtual uint32_t GetInnerId() const;
  virtual int32_t GetWidthInt() const { return static_cast<int32_t>(GetWidth()); }
  virtual int32_t GetHeightInt() const { return static_cast<int32_t>(GetHeight()); }

  void SelectBodyFrame(uint32_t frame);
  const std::string& GetLink() const { return link_; }

 private:
  CEngineImage* MakeBody(const ImagePlacement& placement, int32_t width, int32_t height);

  std::string text_ = "[未知物体]";
  std::string link_;
  uint32_t ownerId_ = 0;
  CEngineImage* body_ = nullptr;
};
