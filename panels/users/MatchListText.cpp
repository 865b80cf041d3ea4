/*
 * Turns presses on the match rows into a selection, a popup menu and requests about the selected
 * player. Row events arrive in HandleEvent with an object id, which RowOf resolves, and
 * SelectBlock records the row in selected_. The popup's commands name no row and work on
 * selected_, so a row must be selected before the menu can show or act.
 */
#include "panels/users/MatchListText.h"

#include "engine/controls/CPopupMenu.h"
#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/users/MatchListBlock.h"
#include "panels/side/SidePanelApp.h"
#include "platform/Clipboard.h"

namespace panels {

namespace {

constexpr int32_t POPUP_WIDTH = 102, POPUP_HEIGHT = 92;
constexpr uint32_t POPUP_BACKGROUND = 0xFFFFFF, POPUP_BORDER = 0xE7BFC8;
constexpr int32_t POPUP_RIGHT_GAP = 20;
constexpr double POPUP_Z_ABOVE = 100, POPUP_ROW_Z = 0.001;
constexpr int32_t ROW_WIDTH = 100, ROW_HEIGHT = 30, ROW_FONT = 12;
// Positions are centres: rows of height 30 centred 16, 46 and 76 below the popup's top cover 1 to
// 91 of its 92 pixels, which leaves the border visible.
constexpr int32_t FIRST_ROW_Y = 16, ROW_STEP = 30;
constexpr uint32_t ROW_KEY = 0xFFFFFF, ROW_BORDER = 0;
constexpr uint32_t POPUP_ROW_LINKS = CHILD_LINK_INVALIDATE | CHILD_LINK_Z | CHILD_LINK_MOVE | CHILD_LINK_SHOW |
                                     CHILD_LINK_HIDE;

struct PopupRowSpec {
  const char* caption;
  uint32_t eventId;
};

constexpr PopupRowSpec kPopupRows[] = {
    {"查看详细", CMD_MATCH_VIEW_DETAILS},
    {"呼叫玩家", CMD_MATCH_CALL_PLAYER},
    {"复制玩家名", CMD_MATCH_COPY_NAME},
};

}  // namespace

void CMatchListText::BuildPopup() {
  popup_ = CreateSprite(POPUP_WIDTH, POPUP_HEIGHT, POPUP_BACKGROUND);
  if (popup_ == nullptr) return;
  popup_->Clear();
  popup_->DrawBorder(POPUP_BORDER, 1);
  popup_->SetZ(GetZ() + POPUP_Z_ABOVE);
  // The popup keeps its height above the list wherever the bar puts the list.
  AddChild(popup_, CHILD_LINK_Z);
  int32_t y = static_cast<int32_t>(popup_->GetTop()) + FIRST_ROW_Y;
  for (const PopupRowSpec& spec : kPopupRows) {
    auto* row = new CPopupMenuItem;
    AddObject(row);
    // A row that failed to register is deleted here, and y does not advance, so the next row takes
    // its place without a gap.
    if (!row->IsRegistered()) {
      delete row;
      continue;
    }
    const EngineEvent click{GetId(), spec.eventId, 0, 0};
    row->Create(spec.caption, ROW_WIDTH, ROW_HEIGHT, ROW_FONT, ROW_KEY, ROW_BORDER, &click);
    if (spec.eventId == CMD_MATCH_CALL_PLAYER) {
      row->SetName(MATCH_CALL_ROW_NAME);
      callRow_ = row;
    }
    row->SetPosition(popup_->GetX(), y);
    row->SetZ(popup_->GetZ() + POPUP_ROW_Z);
    popup_->AddChild(row, POPUP_ROW_LINKS);
    y += ROW_STEP;
  }
  popup_->Hide();
}

void CMatchListText::ClearText() {
  // Dropped before the base call, because selected_ points at one of the rows being cleared.
  selected_ = nullptr;
  CRichTextBox::ClearText();
}

void CMatchListText::AddRow(const MatchEntry& entry, int32_t height, int32_t style) {
  auto* row = new MatchListBlock;
  AddObject(row);
  // Registration has to succeed before Create, which binds the row's mouse events to its object
  // id.
  if (!row->IsRegistered()) {
    delete row;
    return;
  }
  row->Create(GetId(), GetViewWidth(), height, entry, style);
  AppendObject(row);
}

void CMatchListText::SelectBlock(MatchListBlock* row) {
  // Selecting the same row again neither repaints it nor repeats the sound.
  if (row == selected_) return;
  if (selected_ != nullptr) selected_->SetSelected(false);
  selected_ = row;
  if (row != nullptr) row->SetSelected(true);
  PlaySound("SndSelectBlock", 1, nullptr);
}

void CMatchListText::ShowPopup(bool show) {
  if (popup_ == nullptr) return;
  if (!show || selected_ == nullptr) {
    popup_->Hide();
    popup_->Invalidate();
    return;
  }
  // With a width of 102 the centre lies 71 left of the list's right edge, so the popup ends 20
  // pixels short of that edge, level with the selected row.
  popup_->SetPosition(GetRight() - popup_->GetWidth() / 2 - POPUP_RIGHT_GAP, selected_->GetY());
  popup_->Show();
  popup_->Invalidate();
  if (callRow_ != nullptr) callRow_->Enable(app_.GetUserChair(selected_->GetUserId()) != -1);
}

MatchListBlock* CMatchListText::RowOf(uintptr_t id) const {
  // The cast also gives null when the id belongs to an object that is not a match row.
  return dynamic_cast<MatchListBlock*>(FindObject(static_cast<uint32_t>(id)));
}

void CMatchListText::RequestDetails() {
  if (selected_ != nullptr) app_.RequestUserQuery(selected_->GetUserId());
}

void CMatchListText::CopyName() {
  if (selected_ == nullptr) return;
  if (!platform::SetClipboardText(selected_->GetPlayerName())) {
    WriteRunLog("The clipboard did not take the match player's name");
  }
}

void CMatchListText::CallPlayer() {
  if (selected_ == nullptr) return;
  const int32_t user = selected_->GetUserId();
  // The chair is looked up again because the player may have left it since the popup opened. A
  // refused call leaves the popup open.
  if (app_.GetUserChair(user) == -1 || app_.IsRoomOption8()) return;
  app_.CallPlayer(user);
  ShowPopup(false);
}

int32_t CMatchListText::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case CMD_MATCH_ROW_CLICK:
      if (MatchListBlock* row = RowOf(ev->param1)) {
        // Selection comes first, since RequestDetails reads selected_; a press on the row already
        // selected still asks for its details again.
        SelectBlock(row);
        ShowPopup(false);
        RequestDetails();
      }
      return 1;
    case CMD_MATCH_ROW_RCLICK:
      if (MatchListBlock* row = RowOf(ev->param1)) {
        SelectBlock(row);
        ShowPopup(true);
      }
      return 1;
    case CMD_MATCH_COPY_NAME:
      CopyName();
      ShowPopup(false);
      return 1;
    case CMD_MATCH_VIEW_DETAILS:
      ShowPopup(false);
      RequestDetails();
      return 1;
    case CMD_MATCH_CALL_PLAYER:
      CallPlayer();
      return 1;
    case CMD_MATCH_ROW_ENTER:
      // Entering and leaving change only the row's look; the popup commands keep acting on
      // selected_.
      if (MatchListBlock* row = RowOf(ev->param1)) row->SetSelected(true);
      return 1;
    case CMD_MATCH_ROW_LEAVE:
      if (MatchListBlock* row = RowOf(ev->param1)) row->SetSelected(false);
      return 1;
    default:
      return CRichTextBox::HandleEvent(ev);
  }
}

}  // namespace panels
