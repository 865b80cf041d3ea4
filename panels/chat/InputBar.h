#pragma once
// The input bar at the bottom of the side panel ("InputBar"): the row of
// system buttons the panel hands it, the chat edit in its input box, the
// quick-chat button with its list of phrases and the send button. The chat
// events go to the side panel, which owns the send rules. The bar's other
// half, in rooms where silver moves between the table and the safe box, is
// the silver button's deposit menu (six quick-set amounts, the quick-set
// dialog and the safe box window); it works through InputBarSilver and does
// nothing for a bar made without the application's safe box.
// InputBar is the framework class; the side panel builds CMahjongInputBar,
// whose sizes, images and colours are the ones below.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>

#include "engine/scene/CEngineBlock.h"
#include "panels/side/SubSystem.h"

class CEditBox;
class CEngineSprite;
class CImageButton;
class CPopupMenu;

namespace panels {

class CSkinPopupMenu;
class InputBarSilver;
class SafeBoxApp;

constexpr size_t INPUT_BAR_BUTTON_PLACES = 20;
constexpr uint32_t INPUT_BAR_CHILD_LINK = 0x180A2;
constexpr const char* INPUT_BAR_IMAGE = "SystemInputBar";
constexpr const char* INPUT_BOX_IMAGE = "InputBarBoxBK";
constexpr const char* QUICK_CHAT_IMAGE = "btnQuickChat";
constexpr const char* SEND_CHAT_IMAGE = "btnSendChat";
constexpr int32_t CHAT_EDIT_WIDTH = 168;
constexpr int32_t CHAT_EDIT_HEIGHT = 20;
constexpr uint32_t CHAT_EDIT_FLAGS = 0x42000;
constexpr uint32_t CHAT_EDIT_TEXT_COLOUR = 0x414A28;
constexpr int32_t QUICK_CHAT_ROW_WIDTH = 208;
constexpr int32_t QUICK_CHAT_ROW_HEIGHT = 20;
constexpr int32_t QUICK_CHAT_TEXT_SIZE = 12;
constexpr uint32_t QUICK_CHAT_BACKGROUND = 0x2E7412;
constexpr uint32_t QUICK_CHAT_TEXT_COLOUR = 0xA40755;
constexpr double QUICK_CHAT_Z = 10000;

// The deposit menu of the family's bar.
constexpr int32_t DEPOSIT_MENU_TEXT_SIZE = 12;
constexpr uint32_t DEPOSIT_MENU_BACKGROUND = 0xE6EDD4;
constexpr uint32_t DEPOSIT_MENU_BORDER = 0x708359;
constexpr uint32_t DEPOSIT_MENU_HIGHLIGHT = 0xCBD6C0;
constexpr uint32_t DEPOSIT_MENU_SEPARATOR_DARK = 0xDAE3D0;
constexpr uint32_t DEPOSIT_MENU_SEPARATOR_LIGHT = 0xE9EFDD;
constexpr int32_t DEPOSIT_MENU_ROW_MARGIN = 1;
constexpr double DEPOSIT_MENU_Z_ABOVE = 100;
constexpr int32_t DEPOSIT_MENU_RIGHT_GAP = 50;
constexpr const char* QUICK_SET_ICON = "快速设银图标";
constexpr const char* SAFE_BOX_ICON = "保险箱图标";

class InputBar : public CEngineBlock, public SidePanelBar {
 public:
  // safeBox: null for a bar without the silver half. It outlives the bar.
  explicit InputBar(uint32_t panelId, SafeBoxApp* safeBox = nullptr);
  ~InputBar() override;

  void OnCreate() override = 0;
  int32_t HandleEvent(EngineEvent* ev) override;
  void Layout() override = 0;
  // 0 when all 20 places are taken.
  virtual int32_t AddSystemButton(CEngineObject* button);
  // Appends within the edit's limit and gives the edit the focus.
  virtual void SetInputText(const std::string& text);
  virtual void ClearInput();
  // The Enter action: the edit's text to the side panel.
  virtual void SubmitInput();
  // The quick-chat list's phrases; the list itself is built when first opened.
  virtual void AddQuickChatPhrases(std::span<const char* const> texts) = 0;
  virtual void ToggleQuickChatList() = 0;
  int32_t GetInputRunCount() const;

  // --- the silver half
  // A new menu from the current amounts; the one built before is released.
  virtual void CreateDepositMenu(int32_t itemWidth, int32_t itemHeight) = 0;
  // show 0 hides the menu and leaves the silver button latched; 1 opens it,
  // or closes it and releases the button when the button is latched.
  virtual void ToggleDepositMenu(int32_t show);
  virtual void OpenSafeBox();
  virtual void OpenSetDepositDlg();
  // receiver: KEYPAD_RECEIVER_TAKE_DIALOG or KEYPAD_RECEIVER_INPUT_BAR.
  virtual void ShowKeyPad(int32_t show, int32_t factor, int32_t receiver);
  // The shortfall up to amount (0: the last chosen row's) taken with the answer.
  virtual void TakeToAmount(int32_t amount, int32_t answer);
  // Read once; 0 without a keypad.
  virtual int32_t GetKeyPadAnswer();
  virtual void LoadQuickSetAmounts();
  virtual void UpdateDepositMenu();
  virtual void SetCarriedSilver(int32_t target);

  CEditBox* GetEdit() const { return edit_; }
  CImageButton* GetQuickChatButton() const { return quickChatButton_; }
  CImageButton* GetSendButton() const { return sendButton_; }
  // Null until the list is first opened.
  CPopupMenu* GetQuickChatList() const { return quickChatList_; }
  CEngineObject* GetSystemButton(size_t place) const { return systemButtons_[place]; }
  CEngineSprite* GetInputBox() const { return inputBox_; }
  CSkinPopupMenu* GetDepositMenu() const { return depositMenu_; }
  InputBarSilver* GetSilver() const { return silver_.get(); }

 protected:
  uint32_t PanelId() const { return panelId_; }
  // A button of the bar: sounds, the click to the panel, shown, a child of the body.
  CImageButton* MakeButton(const char* image, uint32_t eventId);
  void PlaceSystemButtons();
  // The events of the silver half; false for others.
  bool HandleSilverEvent(const EngineEvent& ev);
  void OnDepositMenuClosed(const EngineEvent& ev);
  // The new menu replaces the one built before.
  void KeepDepositMenu(CSkinPopupMenu* menu);

  std::deque<std::string> phrases_;  // stable addresses: the list's rows point at them
  std::array<CEngineObject*, INPUT_BAR_BUTTON_PLACES> systemButtons_{};
  CEngineSprite* body_ = nullptr;
  CEditBox* edit_ = nullptr;
  CImageButton* quickChatButton_ = nullptr;
  CImageButton* sendButton_ = nullptr;
  CPopupMenu* quickChatList_ = nullptr;
  CEngineSprite* inputBox_ = nullptr;

 private:
  uint32_t panelId_;
  SafeBoxApp* safeBox_;
  std::unique_ptr<InputBarSilver> silver_;
  CSkinPopupMenu* depositMenu_ = nullptr;
};

class CMahjongInputBar : public InputBar {
 public:
  using InputBar::InputBar;
  void OnCreate() override;
  void Layout() override;
  void AddQuickChatPhrases(std::span<const char* const> texts) override;
  void ToggleQuickChatList() override;
  void CreateDepositMenu(int32_t itemWidth, int32_t itemHeight) override;

 private:
  void BuildQuickChatList();
  void AppendQuickChatRow(const std::string& phrase);
  void DrawBarBackground(int32_t width, int32_t height);
  // Answers the box's width.
  int32_t PlaceInputBox();
};

}  // namespace panels
