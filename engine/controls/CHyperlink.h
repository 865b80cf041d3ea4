#pragma once
// The invisible object behind a run of link characters in a rich text box:
// it keeps the URL, shows an optional image over the box while the mouse is
// on the link, and asks the box to open the URL when the link is clicked.

#include <cstdint>
#include <string>

#include "engine/scene/CEngineBlock.h"

class CEngineImage;

class CHyperlink : public CEngineBlock {
 public:
  ~CHyperlink() override;

  // Register the link (AddObject) first; an empty image name shows nothing.
  virtual void Create(const char* url, const char* imageName, uint32_t ownerId);
  // The point arguments are not used: the link acts the same wherever it is hit.
  virtual void FireClick(int32_t x, int32_t y);
  virtual void ShowImage(int32_t x, int32_t y);
  virtual void HideImage(int32_t x, int32_t y);
  virtual void ShowHandCursor(int32_t x, int32_t y);

  const std::string& GetUrl() const { return url_; }
  CEngineImage* GetLinkImage() const { return image_; }

 private:
  std::string url_;
  CEngineImage* image_ = nullptr;
  uint32_t ownerId_ = 0;
};
