#pragma once
// One selectable row of a rich-text list: an inline element whose body is a
// frame strip image (0 and 1 by row parity, 3 hovered, 4 selected) with a
// caption surface above it, and an optional detail object shown under the
// row while it is selected.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/controls/CInlineElement.h"

class CEngineSprite;

// Sent to the list when a row is pressed: param1 is the row.
constexpr uint32_t CMD_ROW_CLICKED = 80000101;

class CListRow : public CInlineElement {
 public:
  void SetPosition(double x, double y) override;
  int32_t HandleEvent(EngineEvent* ev) override;
  void FitToView(int32_t width, int32_t height) override;
  void ShowAndRedraw(uint32_t time) override;
  int32_t GetHeightInt() const override;

  // Register the row (AddObject) first.
  virtual void Create(uint32_t ownerId, const ImagePlacement* placement, int32_t width, int32_t height);
  virtual void SetData(const void* data, size_t size);
  virtual void ShowHover();
  virtual void ShowNormal();
  virtual void ShowSelected();
  virtual void SetIndex(int32_t index);
  virtual void SetCaption(const char* text, uint32_t colour, int32_t fontSize);
  virtual void SetSelected(bool selected);
  virtual CEngineObject* GetDetail() const { return detail_; }
  virtual int32_t GetIndex() const { return index_; }
  // Derived rows make the object shown under a selected row here.
  virtual CEngineObject* CreateDetail() { return nullptr; }
  virtual void OnRowRefresh() {}

  bool IsSelected() const { return selected_; }
  CEngineImage* GetRowImage() const { return image_; }
  CEngineSprite* GetCaptionSurface() const { return caption_; }

 private:
  void ShowFrame(uint32_t frame);

  std::unique_ptr<uint8_t[]> data_;
  size_t dataSize_ = 0;
  CEngineImage* image_ = nullptr;
  CEngineSprite* caption_ = nullptr;
  CEngineObject* detail_ = nullptr;
  int32_t index_ = 0;
  bool selected_ = false;
  uint32_t ownerId_ = 0;
};
