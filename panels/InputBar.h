#pragma once
// The input bar at the bottom of the side panel ("InputBar"): the row of
// system buttons the panel hands it, the chat edit in its input box, the
// quick-chat button with its list of phrases and the send button. The chat
// events go to the side panel, which owns the send rules. The bar's other
// half (the silver menu and the safe-box dialogs) comes with the safe box;
// its operations are declared here and log their name once until then.
// InputBar is the framework class; the side panel builds CMahjongInputBar,
// whose sizes and images are the ones below.

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "engine/scene/CEngineBlock.h"
#include "panels/SubSystem.h"

class CEditBox;
class CEngineSprite;
class CImageButton;
class CPopupMenu;

namespace panels {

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

class InputBar : public CEngineBlock, public SidePanelBar {
 public:
  explicit InputBar(uint32_t panelId) : panelId_(panelId) {}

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
  virtual void AddQuickChatPhrase(const std::string& text) = 0;
  virtual void ToggleQuickChatList() = 0;
  int32_t GetInputRunCount() const;

  // --- the silver half (comes with the safe box)
  virtual void CreateDepositMenu(int32_t itemWidth, int32_t itemHeight);
  virtual void ToggleDepositMenu(int32_t open);
  virtual void OpenSafeBox();
  virtual void OpenSetDepositDlg();
  virtual void ShowKeyPad();
  virtual void TakeToAmount();
  virtual void GetKeyPadAnswer();
  virtual void LoadQuickSetAmounts();
  virtual void UpdateDepositMenu();
  virtual void SetCarriedSilver();

  CEditBox* GetEdit() const { return edit_; }
  CImageButton* GetQuickChatButton() const { return quickChatButton_; }
  CImageButton* GetSendButton() const { return sendButton_; }
  CPopupMenu* GetQuickChatList() const { return quickChatList_; }
  CEngineObject* GetSystemButton(size_t place) const { return systemButtons_[place]; }
  CEngineSprite* GetInputBox() const { return inputBox_; }

 protected:
  uint32_t PanelId() const { return panelId_; }
  // A button of the bar: sounds, the click to the panel, shown, a child of the body.
  CImageButton* MakeButton(const char* image, uint32_t eventId);
  void PlaceSystemButtons();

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
};

class CMahjongInputBar : public InputBar {
 public:
  using InputBar::InputBar;
  void OnCreate() override;
  void Layout() override;
  void AddQuickChatPhrase(const std::string& text) override;
  void ToggleQuickChatList() override;

 private:
  void DrawBarBackground(int32_t width, int32_t height);
  // Answers the box's width.
  int32_t PlaceInputBox();
};

}  // namespace panels
