#pragma once
// The side panel's popup menu: rows of text on a light background with a
// thin black border, each row drawing its own face (caption in "宋体",
// optionally bold, an optional icon in a left column, hover and pressed
// colours, an optional double separator line under it). A click on a row
// sends that row's event; the owner acts on it. The menu hides itself when it
// loses the keyboard focus.

#include <cstdint>

#include "engine/controls/CPopupMenu.h"
#include "engine/core/ImagePlacement.h"

namespace panels {

constexpr uint32_t SKIN_MENU_NORMAL_BACKGROUND = 0xF0F0F0;
constexpr uint32_t SKIN_MENU_HOVER_BACKGROUND = 0xCBDADC;
constexpr uint32_t SKIN_MENU_SEPARATOR_DARK = 0xA0A0A0;
constexpr uint32_t SKIN_MENU_SEPARATOR_LIGHT = 0xFFFFFF;
constexpr int32_t SKIN_MENU_TEXT_LEFT = 40;
// Icons higher than this, or of no known height, are drawn this size.
constexpr int32_t SKIN_MENU_ICON_SIZE = 24;

class CSkinPopupMenuItem : public CPopupMenuItem {
 public:
  void DrawState(int32_t state) override;
  void SetTextColour(uint32_t colour) override;

  // No redraw for the setters that say so: the owner redraws once after styling.
  virtual void SetIcon(const ImagePlacement& icon) { icon_ = icon; }
  virtual void SetSeparator(bool on);
  // Kept only when above 0; answers the text left in force.
  virtual int32_t SetTextLeft(int32_t x);
  virtual void SetBold(bool on) { bold_ = on; }
  virtual void SetColours(uint32_t normal, uint32_t hover, uint32_t pressed);
  virtual void SetSeparatorColours(uint32_t dark, uint32_t light);
  virtual void SetMargin(int32_t margin) { margin_ = margin; }
  virtual int32_t GetIconSize() const;

  int32_t GetTextLeft() const { return textLeft_; }
  bool IsBold() const { return bold_; }

 private:
  void DrawCaption(CEngineSprite& s);
  void DrawSeparator(CEngineSprite& s);
  void DrawIcon(CEngineSprite& s);

  int32_t margin_ = 4;
  uint32_t textColour_ = 0;
  uint32_t normal_ = SKIN_MENU_NORMAL_BACKGROUND;
  uint32_t hover_ = SKIN_MENU_HOVER_BACKGROUND;
  uint32_t pressed_ = 0;  // 0: the pressed look inverts the row instead
  uint32_t separatorDark_ = SKIN_MENU_SEPARATOR_DARK;
  uint32_t separatorLight_ = SKIN_MENU_SEPARATOR_LIGHT;
  bool separator_ = false;
  ImagePlacement icon_;
  int32_t textLeft_ = SKIN_MENU_TEXT_LEFT;
  bool bold_ = false;
};

class CSkinPopupMenu : public CPopupMenu {
 public:
  using CPopupMenu::AddItem;
  using CPopupMenu::AppendItem;
  // The fourth word is unused (callers pass 0).
  virtual CSkinPopupMenuItem* AddItem(const char* caption, const EngineEvent* click, uint32_t textColour,
                                      int32_t unused, bool bold);
  // As AddItem without the layout (see CPopupMenu::AppendItem).
  CSkinPopupMenuItem* AppendItem(const char* caption, const EngineEvent* click, uint32_t textColour, bool bold);
  // 0 when the menu has no rows.
  virtual int32_t MarkLastSeparator();
  virtual void SetItemColours(uint32_t normal, uint32_t hover, uint32_t pressed);
  // Lost again at the next relayout, which draws the border black.
  virtual void SetBorderColour(uint32_t colour);
  virtual void SetSeparatorColours(uint32_t dark, uint32_t light);
  virtual void SetItemMargin(int32_t margin);
  // Each caption centred by an estimate of its width from the font size.
  virtual void CentreCaptions();

  CSkinPopupMenuItem* GetItem(int32_t index) const override;
  CSkinPopupMenuItem* FindItem(const char* caption) const override;

 protected:
  CPopupMenuItem* NewItem() override { return new CSkinPopupMenuItem; }

 private:
  template <typename F>
  void Restyle(F style);
};

}  // namespace panels
