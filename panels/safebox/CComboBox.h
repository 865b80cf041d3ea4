#pragma once
// The amount field of the safe-box dialogs: an input edit on "InputBoxBkg"
// with a drop-down button; the button opens a list of the six newest entries
// the owner added, and choosing one replaces the edit's text with it.

#include <cstdint>
#include <deque>
#include <string>

#include "engine/controls/CPopupMenu.h"
#include "engine/scene/CEngineBlock.h"

class CEngineSprite;
class CImageButton;

namespace panels {

class CInputEdit;

constexpr uint32_t CMD_COMBO_DROP = 80000031;
constexpr uint32_t CMD_COMBO_CHOSEN = 80000032;  // param1: the entry's text, param2: the drop list
constexpr size_t COMBO_MAX_ITEMS = 6;
constexpr const char* COMBO_BUTTON_IMAGE = "btnQuickChat";

class CComboDropList : public CPopupMenu {
 public:
  // The first row captioned with the text is destroyed; the list is laid out again.
  virtual void RemoveItem(const char* text);
};

class CComboBox : public CEngineBlock {
 public:
  void OnCreate() override;
  int32_t HandleEvent(EngineEvent* ev) override;
  virtual void Relayout();
  virtual void SetComboWidth(int32_t width);
  virtual void AppendText(const char* text);
  virtual void ClearText();
  // The seventh entry drops the oldest.
  virtual void AddItem(const char* text);
  virtual void ToggleDropList();
  virtual void TakeFocus();
  // A new block the caller frees with delete[]; null without an edit.
  virtual char* GetText() const;

  void SetMaxLength(int32_t bytes);
  CInputEdit* GetEdit() const { return edit_; }
  CImageButton* GetButton() const { return button_; }
  CComboDropList* GetDropList() const { return dropList_; }
  const std::deque<std::string>& GetItems() const { return items_; }

 private:
  void CreateDropList();

  int32_t width_ = 0;
  CInputEdit* edit_ = nullptr;
  CImageButton* button_ = nullptr;
  CComboDropList* dropList_ = nullptr;
  CEngineSprite* background_ = nullptr;
  // Stable addresses: each row's click carries its entry's text.
  std::deque<std::string> items_;
};

}  // namespace panels
