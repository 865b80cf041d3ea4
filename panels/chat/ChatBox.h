#pragma once
// The chat area of the side panel ("ChatBox"): the chat text box over a
// skinned background, the face picker it opens above the input bar (or,
// where it reaches into the table, above the claim row), and the
// three ways lines come in (raw markup, notice lines with links forced on,
// clearing). ChatBox is the framework class; the side panel of this program
// builds CMahjongChatBox, whose background has a bottom image as well.

#include <optional>
#include <string>

#include "engine/scene/CEngineBlock.h"
#include "panels/side/SubSystem.h"

namespace panels {

class CChatTextBox;
class CFacePicker;
class SidePanelApp;

constexpr const char* FACE_LIST_NAME = "表情索引.text";
constexpr int32_t FACE_PICKER_COLUMNS = 10;
constexpr int32_t FACE_PICKER_ROWS = 8;
constexpr int32_t FACE_CELL_SIZE = 32;
constexpr int32_t FACE_CELL_MARGIN = 2;
constexpr int32_t FACE_PICKER_RIGHT_GAP = 50;
constexpr double FACE_PICKER_Z = 10000;

class ChatBox : public CEngineBlock, public SidePanelBar {
 public:
  // The panel answers the input bar's height for the picker's place.
  ChatBox(SidePanelApp& app, SubSystem& panel) : app_(app), panel_(panel) {}

  void OnCreate() override;
  int32_t HandleEvent(EngineEvent* ev) override;
  void Layout() override = 0;
  virtual void ToggleFacePicker();
  virtual void LoadFaces();
  virtual void PlaceFacePicker();
  virtual void ClearText();
  virtual void AppendRawText(const std::string& text);
  // With links on and the wide size bound while the text goes in.
  virtual void AppendLine(const std::string& text);
  // The markup as it is: no format reset, no scrolling (chat messages).
  virtual void AppendText(const std::string& text);

  CChatTextBox* GetTextBox() const { return textBox_; }
  CFacePicker* GetFacePicker() const { return facePicker_; }

 protected:
  void OnFacePickerFocusLost(const EngineEvent& ev);
  // The top of the table's own side between two columns of the screen (its claim row, and its own
  // wall where that stands between them); none without a table view.
  static std::optional<int32_t> TableOwnSideTop(int32_t left, int32_t right);

  CChatTextBox* textBox_ = nullptr;
  CFacePicker* facePicker_ = nullptr;

 private:
  SidePanelApp& app_;
  SubSystem& panel_;
};

class CMahjongChatBox : public ChatBox {
 public:
  using ChatBox::ChatBox;
  void Layout() override;

 private:
  void DrawBackground(int32_t width, int32_t height);
};

}  // namespace panels
