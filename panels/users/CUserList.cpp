#include "panels/users/CUserList.h"

#include <algorithm>

#include "engine/core/EngineLog.h"
#include "engine/core/EngineText.h"
#include "engine/scene/CEngineArea.h"
#include "engine/scene/CEngineSprite.h"
#include "net/RequestRecord.h"
#include "panels/users/CSkinPopupMenu.h"
#include "panels/chat/InputBar.h"
#include "panels/side/SidePanelApp.h"
#include "panels/side/SubSystem.h"
#include "platform/Clipboard.h"
#include "shell/app/ClientUtils.h"
#include "shell/frame/GameFrame.h"

namespace panels {

namespace {

constexpr const char* ROW_IMAGE = "UserListBlock";
constexpr const char* LOOKER_ON_IMAGE = "bit_LookOn";
constexpr uint32_t SURFACE_KEY = 0xFF00FF;
constexpr int32_t MENU_ITEM_WIDTH = 162, MENU_ITEM_HEIGHT = 30, MENU_FONT = 12;
constexpr uint32_t MENU_BACKGROUND = 0xF0F0F0;
constexpr double MENU_Z_ABOVE = 100;
// Portraits are 32 x 32; the list and the menu show their top 30 rows.
constexpr int32_t PORTRAIT_WIDTH = 32, PORTRAIT_ROWS = 30;
constexpr int32_t TEXT_INSET = 4, TEXT_TOP = 12, NAME_LEFT = 34;
constexpr size_t SHORT_FIELD = 10, NICKNAME_FIELD = 12;
constexpr uint32_t WATCH_LINE_COLOUR = 2906200;

struct MenuRowSpec {
  const char* caption;
  uint32_t eventId;
  bool bold;
  bool separator;
};

constexpr MenuRowSpec kMenuRows[] = {
    {"", CMD_USER_MENU_INFO, false, true},        {"查看详细", CMD_USER_DETAIL, true, true},
    {"", CMD_USER_MENU_INFO, false, false},       {"", CMD_USER_MENU_INFO, false, false},
    {"", CMD_USER_MENU_INFO, false, true},        {"允许旁观看牌", CMD_USER_WATCH, true, false},
    {"呼叫玩家", CMD_USER_CALL, true, false},     {"复制玩家名", CMD_USER_COPY_NAME, true, false},
};

// The text cut to at most `bytes` bytes on whole characters, ending in "..".
std::string Shortened(const std::string& text, size_t bytes) {
  std::string out;
  TruncateWithDots(text, out, bytes + 1);
  return out;
}

}  // namespace

void CUserList::Create(int32_t width, int32_t height) {
  Resize(width, height);
  surface_ = CreateSprite(width, height, SURFACE_KEY);
  if (surface_ == nullptr) return;
  surface_->SetTextColour(0, 1.0);
  SetBody(surface_, CHILD_LINK_FOLLOW_ALL);
  surface_->SetInputEnabled(true);
  const uint32_t id = GetId();
  surface_->BindEventTo(EVENT_MOUSE_DOWN, id, CMD_USER_ROW_PRESS, 0, 0);
  surface_->BindEventTo(EVENT_RBUTTON_DOWN, id, CMD_USER_ROW_MENU, 0, 0);
  surface_->BindEventTo(EVENT_MOUSE_MOVE, id, CMD_USER_LIST_MOVE, 0, 0);
  surface_->BindEventTo(EVENT_MOUSE_LEAVE, id, CMD_USER_LIST_LEFT, 0, 0);
  SetFocusable(true);
}

void CUserList::CreatePopupMenu() {
  auto* menu = new CSkinPopupMenu;
  AddObject(menu);
  if (!menu->IsRegistered()) {
    delete menu;
    return;
  }
  menu_ = menu;
  menu_->Create(MENU_ITEM_WIDTH, MENU_ITEM_HEIGHT, MENU_FONT, MENU_BACKGROUND);
  menu_->SetFocusable(true);
  // Above the panel's pictures and the page's window, as the input bar's menus.
  menu_->RaiseToDialogLayer();
  menu_->SetZ(menuZ_.value_or(GetZ() + MENU_Z_ABOVE));
  for (const MenuRowSpec& row : kMenuRows) {
    const EngineEvent click{GetId(), row.eventId, 0, 0};
    menu_->AppendItem(row.caption, &click, 0, row.bold);
    if (row.separator) menu_->MarkLastSeparator();
  }
  menu_->Relayout();
  menu_->Hide();
}

void CUserList::CreatePopupMenuLater() {
  // Above the list as it stands now, as a menu made at once would be.
  menuZ_ = GetZ() + MENU_Z_ABOVE;
  EngineEvent make{GetId(), CMD_USER_MAKE_MENU, 0, 0};
  PostEvent(&make);
}

void CUserList::SelectRow(int32_t index) {
  selected_ = index;
  PlaySound("SndSelectBlock", 1, nullptr);
}

void CUserList::ShowPopupMenu(bool show, int32_t x, int32_t y) {
  if (show && menu_ == nullptr) CreatePopupMenu();
  if (menu_ == nullptr) return;
  if (!show) {
    menu_->Hide();
    menu_->Invalidate();
    return;
  }
  SetFocus(menu_->GetId());
  PlaceMenu(x, y);
  menu_->Show();
  menu_->Invalidate();
  FillMenu();
}

// Just right of and below the point, pulled back inside the side panel's
// right and bottom edges.
void CUserList::PlaceMenu(int32_t x, int32_t y) {
  const double w = menu_->GetWidth(), h = menu_->GetHeight();
  if (x < 0 || y < 0) {
    menu_->SetPosition(GetRight() - 10, GetTop() + h / 2);
    return;
  }
  EngineRect area{};
  if (auto* panel = dynamic_cast<CEngineArea*>(FindObjectByName(SUBSYSTEM_NAME))) panel->GetAreaRect(&area);
  auto cx = static_cast<int32_t>((w + 1) * 0.5 + 1 + x);
  auto cy = static_cast<int32_t>((h + 1) * 0.5 + 1 + y);
  if (area.right > 0 && area.right - w / 2 < cx) cx = static_cast<int32_t>(area.right - w / 2);
  if (area.bottom > 0 && area.bottom - h / 2 < cy) cy = static_cast<int32_t>(area.bottom - h / 2);
  menu_->SetPosition(cx, cy);
}

void CUserList::FillMenu() {
  const int32_t s = selected_;
  const int32_t user = GetRowUserId(s);
  if (CSkinPopupMenuItem* row = menu_->GetItem(USER_MENU_NAME_ROW)) {
    ImagePlacement icon;
    GetImage(&icon, shell::CGameFrame::GetCharacterImageName(GetRowCharacter(s), 1).c_str(), 0);
    if (icon.height > 1) {
      icon.sourceY += 1;
      icon.height = std::min(PORTRAIT_ROWS, icon.height - 1);
    } else {
      icon = ImagePlacement{};  // a missing portrait leaves its place empty
    }
    row->SetIcon(icon);
    row->SetCaption(GetRowName(s).c_str());
  }
  if (CSkinPopupMenuItem* row = menu_->GetItem(USER_MENU_SILVER_ROW))
    row->SetCaption(net::FormatText("银子：%d两", GetRowSilver(s)).c_str());
  if (CSkinPopupMenuItem* row = menu_->GetItem(USER_MENU_SCORE_ROW))
    row->SetCaption(net::FormatText("积分：%d分", GetRowScore(s)).c_str());
  if (CSkinPopupMenuItem* row = menu_->GetItem(USER_MENU_LEVEL_ROW))
    row->SetCaption(net::FormatText("级别：%s", GetRowLevelName(s).c_str()).c_str());

  const int chair = app_.GetUserChair(user);
  const bool meLooking = app_.IsLookerOn();
  const bool onlyLooking = app_.IsOnlyLookerOn(user);
  if (CSkinPopupMenuItem* row = menu_->GetItem(USER_MENU_CALL_ROW))
    row->Enable(!meLooking && chair != -1 && (chair != app_.GetMyChair() || onlyLooking));
  if (CSkinPopupMenuItem* row = menu_->GetItem(USER_MENU_WATCH_ROW)) {
    const bool mine = app_.IsGameRunning() && onlyLooking && !meLooking && chair == app_.GetMyChair();
    row->SetCaption(mine && IsWatchPermitted(user) ? "禁止旁观看牌" : "允许旁观看牌");
    row->Enable(mine);
  }
  if (CSkinPopupMenuItem* row = menu_->GetItem(USER_MENU_COPY_ROW)) row->DrawState(CAPTION_LOOK_NORMAL);
}

void CUserList::ClearRows() {
  rows_.clear();
  selected_ = -1;
}

int32_t CUserList::AddRow(const UserRow& row) {
  if (rows_.size() < USER_LIST_MAX_ROWS) rows_.push_back(row);
  return GetRowCount();
}

void CUserList::RedrawAll() {
  if (surface_ == nullptr) return;
  surface_->Clear();
  for (int32_t i = 0; i < GetRowCount(); ++i) DrawRow(i);
}

int32_t CUserList::GetRowHeight() {
  ImagePlacement image;
  GetImage(&image, ROW_IMAGE, 0);
  return image.height;
}

void CUserList::DrawRow(int32_t index) {
  if (surface_ == nullptr || !InRange(index)) return;
  const UserRow& row = rows_[size_t(index)];
  const int32_t height = GetRowHeight();
  const int32_t top = index * height;
  const auto width = static_cast<int32_t>(GetWidth());
  surface_->FillRect(0, top, width, top + height);
  surface_->SetTextColour(app_.GetPlayerViewTextColor(), 1.0);
  // Frame 0 highlights; the stripes alternate frames 2 and 1.
  ImagePlacement background;
  GetImage(&background, ROW_IMAGE, row.hover != 0 ? 0 : row.stripe % 2 + 1);
  surface_->DrawImage(&background, 0, top, width, height, 0.0, 1.0);
  if (row.player.userId > 0) {
    surface_->SetFont(12, row.player.userId == app_.GetMyUserId() ? 700 : 400, "宋体");
    int32_t x = 0;
    for (const UserListColumn& column : columns_ != nullptr ? *columns_ : std::vector<UserListColumn>{}) {
      DrawCell(column, row.player, x, top);
      x += column.width;
    }
  }
  surface_->Invalidate();
}

void CUserList::DrawPortrait(const shell::PlayerRecord& p, int32_t x, int32_t top) {
  ImagePlacement image;
  if (p.lookerOn == 0) {
    GetImage(&image, shell::CGameFrame::GetCharacterImageName(p.character, 1).c_str(), 0);
    if (image.height <= 0) return;
    image.height = std::min(PORTRAIT_ROWS, image.height);
    surface_->DrawImage(&image, x + 1, top + 1, PORTRAIT_WIDTH, PORTRAIT_ROWS, 0.0, 1.0);
    return;
  }
  GetImage(&image, LOOKER_ON_IMAGE, 0);
  if (image.height <= 0) return;
  surface_->DrawImage(&image, x + (PORTRAIT_WIDTH - image.width) / 2 + 1, top + (PORTRAIT_ROWS - image.height) / 2 + 3,
                      image.width, image.height, 0.0, 1.0);
}

void CUserList::DrawCell(const UserListColumn& column, const shell::PlayerRecord& p, int32_t x, int32_t top) {
  std::string text;
  switch (column.kind) {
    case USER_COLUMN_NAME:
      DrawPortrait(p, x, top);
      surface_->DrawText(x + NAME_LEFT, top + TEXT_TOP, RecordText(p.name).c_str());
      return;
    case USER_COLUMN_SCORE:
      text = std::to_string(p.score);
      break;
    case USER_COLUMN_SILVER:
      text = std::to_string(p.silver);
      break;
    case USER_COLUMN_LEVEL:
      text = Shortened(RecordText(p.levelName), SHORT_FIELD);
      break;
    case USER_COLUMN_WEALTH:
      text = Shortened(shell::GetWealthTitle(p.silver), SHORT_FIELD);
      break;
    case USER_COLUMN_WATCHED:
      if (p.lookerOn == 0 || p.chair < 0 || p.chair >= shell::SEAT_COUNT) return;
      if (const shell::PlayerRecord* seat = app_.GetSeatRecord(p.chair))
        text = Shortened(RecordText(seat->name), SHORT_FIELD);
      break;
    case USER_COLUMN_NICKNAME:
      text = Shortened(RecordText(p.nickname), NICKNAME_FIELD);
      break;
    default:
      return;
  }
  if (!text.empty()) surface_->DrawText(x + TEXT_INSET, top + TEXT_TOP, text.c_str());
}

void CUserList::SetSize(int32_t width, int32_t height) {
  Resize(width, height);
  if (surface_ != nullptr) {
    surface_->ResizeCanvas(width, height);
    surface_->Resize(width, height);
    surface_->Invalidate();
  }
  Invalidate();
}

int32_t CUserList::RowAt(int32_t x, int32_t y) {
  if (surface_ == nullptr) return -1;
  EngineRect clip{};
  GetClipRect(&clip);
  if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return -1;
  const auto lx = static_cast<int32_t>(x - surface_->GetLeft());
  const auto ly = static_cast<int32_t>(y - surface_->GetTop());
  if (lx < 0 || lx > surface_->GetWidth() || ly < 0 || ly > surface_->GetHeight()) return -1;
  const int32_t height = GetRowHeight();
  return height > 0 ? ly / height : -1;
}

std::string CUserList::GetRowName(int32_t index) const {
  return InRange(index) ? RecordText(rows_[size_t(index)].player.name) : std::string();
}
int32_t CUserList::GetRowUserId(int32_t index) const { return InRange(index) ? rows_[size_t(index)].player.userId : 0; }
int32_t CUserList::GetRowCharacter(int32_t index) const {
  return InRange(index) ? rows_[size_t(index)].player.character : 0;
}
int32_t CUserList::GetRowSilver(int32_t index) const { return InRange(index) ? rows_[size_t(index)].player.silver : 0; }
int32_t CUserList::GetRowScore(int32_t index) const { return InRange(index) ? rows_[size_t(index)].player.score : 0; }
std::string CUserList::GetRowLevelName(int32_t index) const {
  return InRange(index) ? RecordText(rows_[size_t(index)].player.levelName) : std::string();
}

void CUserList::SetHover(int32_t index, int32_t flag) {
  rows_[size_t(index)].hover = flag;
  DrawRow(index);
}

void CUserList::OnPress(const InputState& state) {
  const int32_t r = RowAt(state.x, state.y);
  if (!IsValidRow(r)) return;
  SelectRow(r);
  ShowPopupMenu(false, -1, -1);
  if (auto* input = dynamic_cast<InputBar*>(FindObjectByName(INPUT_BAR_NAME)))
    input->SetInputText(net::FormatText("%s，", GetRowName(r).c_str()));
}

void CUserList::OnMenuPress(const InputState& state) {
  const int32_t r = RowAt(state.x, state.y);
  if (!IsValidRow(r)) return;
  SelectRow(r);
  ShowPopupMenu(true, state.x, state.y);
}

void CUserList::OnMouseMove(const InputState& state) {
  const int32_t r = RowAt(state.x, state.y);
  if (!IsValidRow(r) || r == hover_) return;
  if (InRange(hover_)) SetHover(hover_, 0);
  hover_ = r;
  SetHover(r, 1);
}

void CUserList::OnMouseLeft() {
  if (InRange(hover_)) SetHover(hover_, 0);
  hover_ = -1;
}

void CUserList::CopyName() {
  if (!InRange(selected_)) return;
  if (!platform::SetClipboardText(GetRowName(selected_))) WriteRunLog("The clipboard did not take the player's name");
}

void CUserList::CallPlayer() {
  const int32_t user = GetRowUserId(selected_);
  if (user <= 0 || app_.GetUserChair(user) == -1 || app_.IsRoomOption8()) return;
  PlaySound("SndFa", 1, nullptr);
  app_.CallPlayer(user);
}

void CUserList::ToggleWatchPermission() {
  const int32_t user = GetRowUserId(selected_);
  if (user <= 0 || !app_.IsOnlyLookerOn(user)) return;
  const bool allow = !IsWatchPermitted(user);
  if (!app_.RequestWatchPermission(user, allow)) return;
  if (allow) {
    watchers_.insert(user);
  } else {
    watchers_.erase(user);
  }
  app_.AddChatLine(net::FormatText(" <c=%d>%s%s%s看牌 \r\n", WATCH_LINE_COLOUR,
                                   app_.GetUserName(app_.GetMyUserId()).c_str(), allow ? "允许" : "禁止",
                                   app_.GetUserName(user).c_str()));
}

int32_t CUserList::HandleEvent(EngineEvent* ev) {
  const auto* state = reinterpret_cast<const InputState*>(ev->param2);
  switch (ev->eventId) {
    case CMD_USER_ROW_PRESS:
      if (state != nullptr) OnPress(*state);
      return 1;
    case CMD_USER_ROW_MENU:
      if (state != nullptr) OnMenuPress(*state);
      return 1;
    case CMD_USER_COPY_NAME:
      CopyName();
      ShowPopupMenu(false, -1, -1);
      return 1;
    case CMD_USER_DETAIL:
      ShowPopupMenu(false, -1, -1);
      if (InRange(selected_)) app_.ShowUserDetail(GetRowUserId(selected_));
      return 1;
    case CMD_USER_CALL:
      ShowPopupMenu(false, -1, -1);
      CallPlayer();
      return 1;
    case CMD_USER_LIST_LEFT:
      OnMouseLeft();
      return 1;
    case CMD_USER_MENU_INFO:
      if (menu_ != nullptr && menu_->IsShown()) ShowPopupMenu(false, -1, -1);
      return 1;
    case CMD_USER_LIST_MOVE:
      if (state != nullptr) OnMouseMove(*state);
      return 1;
    case CMD_USER_MAKE_MENU:
      if (menu_ == nullptr) CreatePopupMenu();
      return 1;
    case CMD_USER_WATCH:
      ShowPopupMenu(false, -1, -1);
      ToggleWatchPermission();
      CEngineObject::HandleEvent(ev);
      return 1;
    default:
      return CEngineObject::HandleEvent(ev);
  }
}

}  // namespace panels
