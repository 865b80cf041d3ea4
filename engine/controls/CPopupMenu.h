#pragma once
// A vertical list of caption-button rows on a bordered surface. Its owner
// positions it, shows it and gives it the keyboard focus; the menu hides
// itself as soon as the focus goes elsewhere.

#include <cstdint>

#include "engine/controls/CCaptionButton.h"
#include "engine/scene/CEngineBlock.h"

class CEngineSprite;

// One row: a caption button with its own looks, chained to the next row.
class CPopupMenuItem : public CCaptionButton {
 public:
  void DrawState(int32_t state) override;

  CPopupMenuItem* next = nullptr;
};

constexpr int32_t POPUP_MENU_MARGIN = 2;

class CPopupMenu : public CEngineBlock {
 public:
  // Register the menu (AddObject) first.
  virtual void Create(int32_t rowWidth, int32_t rowHeight, int32_t fontSize, uint32_t background);
  // Adds a row at the bottom and lays the menu out again.
  virtual CPopupMenuItem* AddItem(const char* caption, const EngineEvent* click, uint32_t textColour);
  // Adds a row at the bottom and leaves the layout as it was: a menu built
  // from many rows calls Relayout once after the last, where a layout per
  // row resized and redrew the whole body again for each.
  CPopupMenuItem* AppendItem(const char* caption, const EngineEvent* click, uint32_t textColour);
  // Rows whose own EVENT_CLICK binding targets (targetId, eventId).
  virtual void EnableItemByEvent(uint32_t targetId, uint32_t eventId, bool enable);
  virtual void Relayout();
  virtual CPopupMenuItem* GetItem(int32_t index) const;
  // Exact, case-sensitive comparison of whole captions.
  virtual CPopupMenuItem* FindItem(const char* caption) const;

 protected:
  // The row AddItem makes; menus with rows of their own look replace it.
  virtual CPopupMenuItem* NewItem() { return new CPopupMenuItem; }
  CPopupMenuItem* FirstItem() const { return first_; }
  CEngineSprite* Surface() const { return surface_; }
  int32_t GetFontSize() const { return fontSize_; }
  // Takes the row out of the chain (it stays a child and alive).
  void UnlinkItem(const CPopupMenuItem* row);

 private:
  CEngineSprite* surface_ = nullptr;  // the body
  int32_t rowWidth_ = 0;
  int32_t rowHeight_ = 0;
  int32_t fontSize_ = 12;
  CPopupMenuItem* first_ = nullptr;
};
