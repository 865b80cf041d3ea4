/*
 * Runs the chat area: a text box that lines are appended to, its drawn background and the face
 * picker. OnCreate builds the text box and ends in Layout, which the derived class supplies. The
 * picker is made on its first opening and from then on only shown and hidden. The latch of the
 * face button records whether it is open; ToggleFacePicker and OnFacePickerFocusLost both change
 * that latch and have to agree on which of them closes the picker.
 */
#include "panels/chat/ChatBox.h"

#include <algorithm>

#include "engine/controls/CImageButton.h"
#include "engine/controls/DialogKeys.h"
#include "engine/core/FrameView.h"
#include "engine/core/InputState.h"
#include "panels/chat/CChatTextBox.h"
#include "panels/chat/CFacePicker.h"
#include "panels/side/SidePanelApp.h"
#include "panels/side/SidePanelEvents.h"
#include "shell/frame/GameFrame.h"
#include "table/view/CMahjongTableView.h"

namespace panels {

namespace {

constexpr int32_t TEXT_BOX_WIDTH = 100;
constexpr int32_t TEXT_BOX_HEIGHT = 50;
constexpr uint32_t TEXT_BOX_FLAGS = 0x40F;
constexpr int32_t TEXT_BOX_WORD = 512;
constexpr uint32_t TEXT_BOX_BACKGROUND = 0xFF00FF;
constexpr int32_t CHAT_LINE_SPACING = 5;
constexpr int32_t TEXT_OFFSET_Y = 3;
constexpr int32_t VIEW_WIDTH_MARGIN = 12;
constexpr int32_t VIEW_HEIGHT_MARGIN = 7;

// Looked up by name at each use, with no pointer kept. The callers accept null and go on without a
// latch.
CImageButton* FindFaceButton(const CEngineActor& from) {
  return dynamic_cast<CImageButton*>(from.FindObjectByName(FACE_BUTTON_NAME));
}

}  // namespace

void ChatBox::OnCreate() {
  SetName(CHAT_BOX_NAME);
  textBox_ = new CChatTextBox(app_);
  AddObject(textBox_);
  textBox_->Create(TEXT_BOX_WIDTH, TEXT_BOX_HEIGHT, TEXT_BOX_FLAGS, TEXT_BOX_WORD);
  // The text box shows and hides with the bar (a chat box without room is hidden).
  AddChild(textBox_, CHILD_LINK_SHOW | CHILD_LINK_HIDE);
  textBox_->SetBackgroundColour(TEXT_BOX_BACKGROUND);
  textBox_->Show();
  textBox_->SetMaxFontSize(CHAT_MAX_FONT_SIZE);
  textBox_->SetFontSize(CHAT_FONT_HEIGHT);
  textBox_->SetTextColour(0);
  textBox_->SetLineSpacing(CHAT_LINE_SPACING);
  Layout();
}

int32_t ChatBox::HandleEvent(EngineEvent* ev) {
  if (ev != nullptr && ev->eventId == EVENT_FACE_PICKER_FOCUS_LOST) {
    OnFacePickerFocusLost(*ev);
    return 1;
  }
  return CEngineBlock::HandleEvent(ev);
}

void ChatBox::ClearText() {
  if (textBox_ != nullptr) textBox_->ClearText();
}

void ChatBox::AppendRawText(const std::string& text) {
  if (textBox_ == nullptr) return;
  textBox_->ResetDefaultFont();
  textBox_->AppendText(text.c_str());
  textBox_->ScrollToEnd();
}

void ChatBox::AppendText(const std::string& text) {
  if (textBox_ != nullptr) textBox_->AppendText(text.c_str());
}

void ChatBox::AppendLine(const std::string& text) {
  if (textBox_ == nullptr) return;
  textBox_->ResetDefaultFont();
  // The flag is read before it is changed, so a box that had links on keeps them after the line.
  const bool linksWereOff = (textBox_->GetBoxFlags() & RTB_FLAG_LINKS) == 0;
  if (linksWereOff) textBox_->SetLinkStyle(true);
  textBox_->SetMaxFontSize(NOTICE_MAX_FONT_SIZE);
  textBox_->AppendText(text.c_str());
  textBox_->ScrollToEnd();
  if (linksWereOff) textBox_->SetLinkStyle(false);
  textBox_->SetMaxFontSize(CHAT_MAX_FONT_SIZE_AFTER_NOTICE);
}

// --- the face picker

void ChatBox::ToggleFacePicker() {
  // A missing picker is built and opened, a latched button means it is open and closes it, and
  // otherwise the hidden one is shown again. Without a face button an existing picker is never
  // closed here.
  CImageButton* button = FindFaceButton(*this);
  if (facePicker_ == nullptr) {
    facePicker_ = new CFacePicker;
    AddObject(facePicker_);
    facePicker_->Create(FACE_PICKER_COLUMNS, FACE_PICKER_ROWS, FACE_CELL_SIZE, FACE_CELL_MARGIN);
    facePicker_->Show();
    facePicker_->SetFocusable(true);
    facePicker_->Invalidate();
    const EngineEvent lost{GetId(), EVENT_FACE_PICKER_FOCUS_LOST, 0, 0};
    facePicker_->BindEvent(EVENT_FOCUS_LOST, &lost);
    DialogKeys::AnswerEscapeByLosingFocus(*facePicker_);
    PlaceFacePicker();
    LoadFaces();
    SetFocus(facePicker_->GetId());
    if (button != nullptr) button->SetLatched(true);
  } else if (button != nullptr && button->IsLatched()) {
    // Hiding comes before the focus change: if that raises the focus-lost event, the handler finds
    // no shown picker and only releases the latch.
    facePicker_->Hide();
    SetFocus(0);
    button->SetLatched(false);
  } else {
    facePicker_->Show();
    PlaceFacePicker();
    SetFocus(facePicker_->GetId());
    if (button != nullptr) button->SetLatched(true);
  }
  facePicker_->Invalidate();
}

void ChatBox::LoadFaces() {
  if (facePicker_ == nullptr) return;
  // The resource module keeps the bytes, ended by a zero byte.
  if (const uint8_t* data = GetResourceData(FACE_LIST_NAME)) {
    // The view is built from a plain char pointer, so its length runs up to that zero byte.
    for (const FaceEntry& face : ParseFaceList(reinterpret_cast<const char*>(data))) {
      facePicker_->AddFace(face.name, face.code, face.number);
    }
  }
  facePicker_->Rebuild();
}

void ChatBox::PlaceFacePicker() {
  if (facePicker_ == nullptr) return;
  const EngineRect panel = shell::CGameFrame::GetSubSystemRect();
  const double width = facePicker_->GetWidth(), height = facePicker_->GetHeight();
  // Positions are centres. With the panel's right edge at 1000 and a width of 360 the centre is
  // 1000 - 180 - 50 = 770, which puts the picker's left edge at 590.
  const auto x = static_cast<int32_t>(panel.right - width / 2 - FACE_PICKER_RIGHT_GAP);
  const int32_t bottom = static_cast<int32_t>(panel.bottom) - panel_.GetInputBarHeight();
  // The picker is wider than the panel: the part that reaches into the table
  // would hide the claim row, or the end of the own wall above it, so there
  // it stands on the higher of the two instead.
  const auto left = static_cast<int32_t>(x - width / 2);
  const bool reachesIntoTable = left < panel.left;
  // Only the strip from the picker's left edge to the panel's is asked about. The smaller y is the
  // higher place: a bar top of 700 and a claim row at 640 give 640. No answer counts as the bar's
  // top.
  const int32_t limit =
      reachesIntoTable ? std::min(bottom, TableOwnSideTop(left, panel.left).value_or(bottom)) : bottom;
  facePicker_->SetPosition(x, static_cast<int32_t>(limit - height / 2));
  facePicker_->SetZ(FACE_PICKER_Z);
}

std::optional<int32_t> ChatBox::TableOwnSideTop(int32_t left, int32_t right) {
  const shell::CGameFrame* frame = shell::CGameFrame::Current();
  const auto* view = frame != nullptr ? dynamic_cast<const table::CMahjongTableView*>(frame->GetMainGame()) : nullptr;
  return view != nullptr ? view->OwnSideTop(left, right) : std::nullopt;
}

// param2 is read as the input state of the press that took the focus; null counts as no press. A
// press on the face button leaves picker and latch alone, so that ToggleFacePicker, run by the
// click, still finds the latch set and closes. Releasing it here would make the same click open
// the picker again.
void ChatBox::OnFacePickerFocusLost(const EngineEvent& ev) {
  CImageButton* button = FindFaceButton(*this);
  const auto* input = reinterpret_cast<const InputState*>(ev.param2);
  const bool pickerShown = facePicker_ != nullptr && facePicker_->IsShown();
  // A press on the face button toggles by its own click.
  if (pickerShown && button != nullptr && input != nullptr && button->HitTest(input->x, input->y)) return;
  if (button != nullptr) button->SetLatched(false);
  if (pickerShown) {
    facePicker_->Hide();
    facePicker_->Invalidate();
  }
}

// --- the family's background

void CMahjongChatBox::Layout() {
  PlaceFacePicker();
  if (textBox_ == nullptr) return;
  const auto width = static_cast<int32_t>(GetWidth()), height = static_cast<int32_t>(GetHeight());
  textBox_->SetPosition(GetX(), GetY());
  // Sized before drawing, because the images go onto this background.
  textBox_->ResizeBackground(width, height);
  DrawBackground(width, height);
  textBox_->SetTextOffset(0, TEXT_OFFSET_Y);
  textBox_->ResizeView(width - VIEW_WIDTH_MARGIN, height - VIEW_HEIGHT_MARGIN);
  Invalidate();
}

// The bottom image is drawn last, over any excess of the last middle tile. With image heights 10,
// 30 and 20 in a box of 200, tiles start at 10, 40, 70, 100, 130 and 160; the last one reaches 190
// and the bottom image covers it from 180.
void CMahjongChatBox::DrawBackground(int32_t width, int32_t height) {
  ImagePlacement top, middle, bottom;
  GetImage(&top, "SystemChatBox1", 0);
  GetImage(&middle, "SystemChatBox2", 0);
  GetImage(&bottom, "SystemChatBox3", 0);
  FrameView view;
  view.SetPlacement(&top);
  textBox_->DrawOnBackground(&view, 0, 0, width, top.height);
  view.SetPlacement(&middle);
  // A middle image without height would never fill the space.
  for (int32_t y = top.height; middle.height > 0 && y < height - bottom.height; y += middle.height) {
    textBox_->DrawOnBackground(&view, 0, y, width, middle.height);
  }
  view.SetPlacement(&bottom);
  textBox_->DrawOnBackground(&view, 0, height - bottom.height, width, bottom.height);
}

}  // namespace panels
