/*
 * Builds and runs a scrollable table of seated players and lookers-on: a header, a list of rows,
 * two scroll bars and two pieces that fill the right-hand corners. Create makes the parts from the
 * columns added before it, and Layout places them and fills the rows. A change of the user list
 * goes through RebuildRows, which posts one event that ends in LayOutRows. Scroll commands go
 * through Step to a scroll bar, and EVENT_SCROLL_CHANGED brings the position to ScrollContent,
 * which moves the list and, sideways, the header with it.
 */
#include "panels/users/UserListBar.h"

#include <algorithm>

#include "engine/controls/CScrollBar.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/users/CUserListScrollBar.h"
#include "panels/side/SidePanelApp.h"
#include "shell/frame/GameFrameEvents.h"

namespace panels {

namespace {

constexpr const char* HEADER_IMAGE = "SystemUserListBar";
constexpr const char* ROW_IMAGE = "UserListBlock";
constexpr const char* DIVIDE_IMAGE = "SystemDivide";
constexpr const char* CORNER_IMAGE = "滚动角";
constexpr double CHILD_Z = 0.005, PIECE_Z = 0.001;
constexpr int32_t HORIZONTAL_STEP = 10;
// The engine's scroll-bar skins by core text: vertical 22-26, horizontal 27-31
// (track, thumb, grip, then the two end buttons).
constexpr uint32_t VERTICAL_SKINS = 22, HORIZONTAL_SKINS = 27;
// CHILD_LINK_MOVE is absent, so the bars stay where Layout put them when ScrollContent moves the
// list.
constexpr uint32_t SCROLL_BAR_LINKS = CHILD_LINK_OWNED | CHILD_LINK_INVALIDATE | CHILD_LINK_SHOW | CHILD_LINK_HIDE;

}  // namespace

void UserListBar::OnCreate() { SetName(USER_LIST_BAR_NAME); }

// Returns the number of columns so far, so the first column gives 1. Widths of 60 and 100 make
// totalWidth_ 160, from which Create sizes the list and the header; columns therefore belong
// before Create.
int32_t UserListBar::AddColumnRecord(const UserListColumn& column) {
  columns_.push_back(column);
  totalWidth_ += column.width;
  return static_cast<int32_t>(columns_.size());
}

int32_t UserListBar::AddColumn(int32_t kind, int32_t width, const char* title) {
  // A null title becomes an empty one, since a std::string must not be built from a null pointer.
  return AddColumnRecord(UserListColumn{kind, width, title != nullptr ? title : ""});
}

int32_t UserListBar::HeaderHeight() {
  ImagePlacement image;
  return GetImage(&image, HEADER_IMAGE, 0)->height;
}

int32_t UserListBar::RowHeight() {
  ImagePlacement image;
  return GetImage(&image, ROW_IMAGE, 0)->height;
}

// Makes a bar whose thickness comes from its track image; the length of 100 holds only until
// Layout resizes it. Returns null when registration fails, and Layout and RebuildRows then do
// nothing.
CUserListScrollBar* UserListBar::MakeScrollBar(int32_t orientation) {
  auto* bar = new CUserListScrollBar;
  AddObject(bar);
  if (!bar->IsRegistered()) {
    delete bar;
    return nullptr;
  }
  const uint32_t first = orientation == SCROLL_BAR_VERTICAL ? VERTICAL_SKINS : HORIZONTAL_SKINS;
  ImagePlacement skin[5];
  // Five consecutive core texts name the skins, so the order of this array must match the setters
  // below: 22 to 26 for a vertical bar, 27 to 31 for a horizontal one.
  for (uint32_t i = 0; i < 5; ++i) GetImage(&skin[i], GetCoreText(first + i), 0);
  if (orientation == SCROLL_BAR_VERTICAL) {
    bar->Create(GetId(), skin[0].width, 100, SCROLL_BAR_VERTICAL, 0);
  } else {
    bar->Create(GetId(), 100, skin[0].height, SCROLL_BAR_HORIZONTAL, 0);
  }
  bar->SetTrackImage(&skin[0]);
  bar->SetThumbImage(&skin[1]);
  bar->SetThumbPattern(&skin[2]);
  if (orientation == SCROLL_BAR_VERTICAL) {
    bar->CreateUpButton(&skin[3]);
    bar->CreateDownButton(&skin[4]);
  } else {
    bar->CreateLeftButton(&skin[3]);
    bar->CreateRightButton(&skin[4]);
  }
  return bar;
}

void UserListBar::Create() {
  const int32_t headerHeight = HeaderHeight();
  // Without a header image no part is created, and the null checks in the other methods keep the
  // bar idle.
  if (headerHeight <= 0) return;
  auto* list = new CUserList(app_);
  AddObject(list);
  if (!list->IsRegistered()) {
    delete list;
    return;
  }
  list_ = list;
  // A first height only; LayOutRows later sizes the list by the rows it really holds.
  list_->Create(totalWidth_, RowHeight() * GetRowCount());
  list_->SetColumns(&columns_);
  list_->CreatePopupMenuLater();
  list_->SetZ(GetZ() + CHILD_Z);
  list_->Show();
  list_->Invalidate();

  header_ = CreateSprite(totalWidth_, headerHeight, SPRITE_DEFAULT_COLOUR_KEY);
  if (header_ != nullptr) {
    header_->SetZ(GetZ() + CHILD_Z);
    header_->Show();
    header_->Invalidate();
    header_->SetFocusable(true);
    header_->SetInputEnabled(true);
    header_->BindEventTo(EVENT_WHEEL_UP, GetId(), EVENT_SCROLL_LINE_UP, 0, 0);
    header_->BindEventTo(EVENT_WHEEL_DOWN, GetId(), EVENT_SCROLL_LINE_DOWN, 0, 0);
  }
  horizontal_ = MakeScrollBar(SCROLL_BAR_HORIZONTAL);
  vertical_ = MakeScrollBar(SCROLL_BAR_VERTICAL);
  for (CUserListScrollBar* bar : {horizontal_, vertical_}) {
    if (bar != nullptr) list_->AddChild(bar, SCROLL_BAR_LINKS);
  }
  list_->Show();
  list_->Invalidate();

  ImagePlacement verticalTrack;
  GetImage(&verticalTrack, GetCoreText(VERTICAL_SKINS), 0);
  const int32_t side = vertical_ != nullptr ? static_cast<int32_t>(vertical_->GetWidth()) : 0;
  const int32_t bottom = horizontal_ != nullptr ? static_cast<int32_t>(horizontal_->GetHeight()) : 0;
  topRight_ = CreateSprite(side, verticalTrack.height, SPRITE_DEFAULT_COLOUR_KEY);
  corner_ = CreateSprite(side, bottom, SPRITE_DEFAULT_COLOUR_KEY);
  for (CEngineSprite* piece : {topRight_, corner_}) {
    if (piece == nullptr) continue;
    piece->SetZ(GetZ() + PIECE_Z);
    piece->Show();
    piece->Invalidate();
  }
  // The wheel goes to the focus, which a press on the rows gives the list.
  list_->BindEventTo(EVENT_WHEEL_UP, GetId(), EVENT_SCROLL_LINE_UP, 0, 0);
  list_->BindEventTo(EVENT_WHEEL_DOWN, GetId(), EVENT_SCROLL_LINE_DOWN, 0, 0);
  // Laid out, its rows drawn, by the side panel once it places the bar.
}

// Limits the list to the area below the header and inside the scroll bars, then puts it at its
// unscrolled place. Positions are centres, hence the half sizes. Any scroll offset is lost here,
// so FeedScrollBars has to follow. The caller makes sure that the list and both scroll bars exist.
void UserListBar::ClipRows() {
  const double left = GetLeft(), top = GetTop() + HeaderHeight();
  list_->SetClipRect(EngineRect{static_cast<int32_t>(left), static_cast<int32_t>(top),
                                static_cast<int32_t>(GetRight() - vertical_->GetWidth()),
                                static_cast<int32_t>(GetBottom() - horizontal_->GetHeight())});
  list_->SetPosition(left + list_->GetWidth() / 2, top + list_->GetHeight() / 2);
  list_->Invalidate();
}

// The positions survive a rebuild; one past the new end is brought back, so
// rows that became fewer than the view stay at its top.
void UserListBar::FeedScrollBars() {
  const double visibleHeight = GetHeight() - HeaderHeight() - horizontal_->GetHeight();
  const double visibleWidth = GetWidth() - vertical_->GetWidth();
  const auto feed = [](CUserListScrollBar* bar, double visible, double content) {
    // For content 300 and a view of 200, position 150 becomes 100. For content 120 the inner max
    // lifts the upper bound from -80 to 0, because std::clamp needs a bound not below the lower
    // one.
    const double position = std::clamp<double>(bar->GetPosition(), 0.0, std::max(0.0, content - visible));
    bar->SetScrollInfo(position, visible, content, -1.0);
    // Fired even when the position is unchanged, since ClipRows has just moved the list back to
    // its unscrolled place.
    bar->FireChanged();
  };
  feed(vertical_, visibleHeight, list_->GetHeight());
  feed(horizontal_, visibleWidth, list_->GetWidth());
}

void UserListBar::Layout() {
  if (header_ == nullptr || list_ == nullptr || vertical_ == nullptr || horizontal_ == nullptr) return;
  if (GetWidth() < 0) return;
  const double left = GetLeft(), top = GetTop(), right = GetRight(), bottom = GetBottom();
  const int32_t headerHeight = HeaderHeight();
  if (topRight_ != nullptr) {
    // Widened to fill the bar, never narrowed again.
    const double room = GetWidth() - topRight_->GetWidth();
    if (room > totalWidth_) {
      totalWidth_ = static_cast<int32_t>(room);
      header_->ResizeCanvas(totalWidth_, headerHeight);
      header_->Resize(totalWidth_, headerHeight);
      header_->Invalidate();
    }
    header_->SetClipRect(EngineRect{static_cast<int32_t>(left), static_cast<int32_t>(top),
                                    static_cast<int32_t>(right), static_cast<int32_t>(top) + headerHeight});
    header_->SetPosition(left + header_->GetWidth() / 2, top + headerHeight / 2.0);
    header_->Invalidate();
    topRight_->SetPosition(right - topRight_->GetWidth() / 2, top + topRight_->GetHeight() / 2);
    topRight_->Invalidate();
  }
  ClipRows();
  const double side = vertical_->GetWidth(), foot = horizontal_->GetHeight();
  const auto width = static_cast<int32_t>(GetWidth() - side);
  horizontal_->Resize(width, foot);
  horizontal_->SetPosition(left + width / 2, bottom - foot / 2);
  horizontal_->Invalidate();
  const auto height = static_cast<int32_t>(GetHeight() - headerHeight - foot);
  vertical_->Resize(side, height);
  vertical_->SetPosition(right - side / 2, top + height / 2 + headerHeight);
  vertical_->Invalidate();
  // The list still has its former size here; LayOutRows feeds the scroll bars again once it has
  // resized the list.
  FeedScrollBars();
  if (corner_ != nullptr) {
    corner_->SetPosition(right - corner_->GetWidth() / 2, bottom - corner_->GetHeight() / 2);
    corner_->Invalidate();
  }
  DrawHeader();
  // This may post a layout event, but the direct LayOutRows call below clears layoutPending_, so
  // the event finds nothing left to do unless another rebuild came in between.
  RebuildRows();
  // Placed now, the rows are drawn in the same frame as the bar.
  LayOutRows();
}

// Counts the taken seats and the lookers-on, but gives at least three rows more than there are
// chairs: with 4 chairs, 2 seated players and 1 looker-on the count is 3 and the result 7.
int32_t UserListBar::GetRowCount() const {
  int32_t count = 0;
  for (int chair = 0; chair < shell::SEAT_COUNT; ++chair) count += app_.GetSeatRecord(chair) != nullptr ? 1 : 0;
  for (int i = 0; i < shell::LOOKER_ON_COUNT; ++i) {
    const shell::PlayerRecord* looker = app_.GetLookerOnRecord(i);
    count += looker != nullptr && looker->userId != 0 ? 1 : 0;
  }
  return std::max(count, app_.GetChairCount() + 3);
}

// Refills the list with seats first, then lookers-on, then blank rows up to the chair count plus
// three. Sizes and positions are left to the posted layout.
void UserListBar::RebuildRows() {
  if (header_ == nullptr || list_ == nullptr || vertical_ == nullptr || horizontal_ == nullptr) return;
  list_->ClearRows();
  int32_t k = 0;
  // A null player leaves the row's record at its default, which makes a blank row. Stripes run 1,
  // 2, 1, 2 from the top and continue through the blanks.
  const auto add = [&](const shell::PlayerRecord* player) {
    UserRow row;
    if (player != nullptr) row.player = *player;
    row.stripe = k % 2 + 1;
    list_->AddRow(row);
    ++k;
  };
  // Under this option a seated user sees only their own seat, though lookers-on are still listed.
  // With 4 chairs and no lookers-on that makes one player row and six blank ones.
  const bool ownOnly = app_.IsRoomOption8() && !app_.IsLookerOn();
  for (int chair = 0; chair < shell::SEAT_COUNT; ++chair) {
    const shell::PlayerRecord* seat = app_.GetSeatRecord(chair);
    if (seat == nullptr || (ownOnly && seat->userId != app_.GetMyUserId())) continue;
    add(seat);
  }
  for (int i = 0; i < shell::LOOKER_ON_COUNT; ++i) {
    const shell::PlayerRecord* looker = app_.GetLookerOnRecord(i);
    if (looker != nullptr && looker->userId != 0) add(looker);
  }
  while (k < app_.GetChairCount() + 3) add(nullptr);
  LayOutRowsLater();
}

bool UserListBar::OnScreen() const {
  // Any overlap with the screen counts, but a bar whose edge merely touches the border is off it.
  return GetRight() > 0 && GetLeft() < GetScreenWidth() && GetBottom() > 0 && GetTop() < GetScreenHeight();
}

void UserListBar::LayOutRowsLater() {
  // One event serves all the rebuilds that happen before it is handled, so a burst of changes
  // costs a single layout.
  if (layoutPending_) return;
  layoutPending_ = true;
  EngineEvent layOut{GetId(), CMD_USER_ROWS_LAY_OUT, 0, 0};
  PostEvent(&layOut);
}

// The order matters: ClipRows centres the list by its new size, FeedScrollBars then restores the
// scroll position within the new content, and the rows are drawn last. The list and both scroll
// bars must exist.
void UserListBar::LayOutRows() {
  layoutPending_ = false;
  list_->SetSize(totalWidth_, RowHeight() * list_->GetRowCount());
  ClipRows();
  FeedScrollBars();
  list_->RedrawAll();
}

void UserListBar::ScrollContent(double position, double content, int32_t orientation) {
  if (list_ == nullptr || header_ == nullptr) return;
  if (orientation == SCROLL_BAR_HORIZONTAL) {
    // Puts the content's left edge `position` pixels left of the bar's: with the bar at 100,
    // position 30 and content 400, the centre is 270 and the edge 70. The header gets the same x,
    // so the titles stay above their columns.
    const double x = GetLeft() - position + content / 2;
    list_->SetPosition(x, list_->GetY());
    header_->SetPosition(x, header_->GetY());
    header_->Invalidate();
  } else {
    // The header keeps its place here, as only the rows scroll vertically.
    list_->SetPosition(list_->GetX(), GetTop() + HeaderHeight() - position + content / 2);
  }
  list_->Invalidate();
}

void UserListBar::Step(CUserListScrollBar* bar, int32_t delta, double content) {
  if (bar == nullptr || list_ == nullptr) return;
  const int32_t from = bar->GetPosition();
  // Steps stop at the ends: from 5 a step of -10 gives 0, and from 95 a step of 20 with a maximum
  // of 100 gives 100.
  const int32_t to = std::clamp(from + delta, 0, bar->GetMaxPosition());
  // A backward step at the start ends here, without a change event.
  if (delta < 0 && to == from) return;
  bar->SetScrollInfo(to, bar->GetBarLength(), content, -1.0);
  bar->FireChanged();
}

void UserListBar::ScrollLeft() {
  if (list_ != nullptr) Step(horizontal_, -HORIZONTAL_STEP, list_->GetWidth());
}
void UserListBar::ScrollRight() {
  if (list_ != nullptr) Step(horizontal_, HORIZONTAL_STEP, list_->GetWidth());
}
void UserListBar::ScrollUp() {
  // One vertical step is one row, so its size follows the row image.
  if (list_ != nullptr) Step(vertical_, -RowHeight(), list_->GetHeight());
}
void UserListBar::ScrollDown() {
  if (list_ != nullptr) Step(vertical_, RowHeight(), list_->GetHeight());
}

void UserListBar::DrawHeader() {
  if (header_ == nullptr) return;
  header_->Clear();
  header_->SetTextColour(app_.GetPlayerViewHeaderColor(), 1.0);
  header_->SetFont(12, HeaderFontWeight(), "宋体");
  ImagePlacement image, divide;
  GetImage(&image, HEADER_IMAGE, 0);
  GetImage(&divide, DIVIDE_IMAGE, 0);
  header_->DrawImage(&image, 0, 0, 0, 0, 0.0, 1.0);
  int32_t x = 0;
  for (const UserListColumn& column : columns_) {
    // Only a title at x 0 goes without a divider. With widths 60 and 100 the second column has its
    // divider at 60 and its title at 64.
    if (x > 0) {
      if (divide.height > 0) header_->DrawImage(&divide, x, 2, divide.width, divide.height, 0.0, 1.0);
      header_->DrawText(x + 4, 3, column.title.c_str());
    } else {
      header_->DrawText(3, 3, column.title.c_str());
    }
    x += column.width;
  }
  header_->Invalidate();
  if (topRight_ != nullptr) {
    topRight_->Clear();
    // Only this copy is narrowed to the piece's canvas; the header image's full height is still
    // used below.
    ImagePlacement piece = image;
    piece.width = std::min(piece.width, topRight_->GetCanvasWidth());
    topRight_->DrawImage(&piece, 0, 0, topRight_->GetCanvasWidth(), image.height, 0.0, 1.0);
    topRight_->Invalidate();
  }
  ImagePlacement corner;
  GetImage(&corner, CORNER_IMAGE, 0);
  // Without a corner image the piece is left as it is.
  if (corner_ != nullptr && corner.height > 0) {
    corner_->Clear();
    corner_->DrawImage(&corner, 0, 0, 0, 0, 0.0, 1.0);
    corner_->Invalidate();
  }
}

int32_t UserListBar::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case shell::EVENT_USER_LIST_CHANGED:
      // Only the rows are rebuilt; the header depends on the columns and is redrawn by Layout.
      RebuildRows();
      return 1;
    case CMD_USER_ROWS_LAY_OUT:
      // Off the screen (the side panel folded away) the rows wait: placing the bar lays them out.
      if (layoutPending_ && list_ != nullptr && OnScreen()) LayOutRows();
      // Cleared even when the layout was skipped; otherwise LayOutRowsLater would return early and
      // no later rebuild could post its event.
      layoutPending_ = false;
      return 1;
    case shell::EVENT_USER_LIST_RESET:
      if (list_ != nullptr) list_->ClearWatchPermissions();
      // The reset is passed on to the base class as well, unlike the events that return 1.
      return CEngineObject::HandleEvent(ev);
    case EVENT_SCROLL_CHANGED:
      // param1 carries a pointer to the scroll state and param2 the orientation. A null pointer
      // scrolls nothing, yet the event counts as handled.
      if (const auto* state = reinterpret_cast<const ScrollState*>(ev->param1)) {
        ScrollContent(state->position, state->total, static_cast<int32_t>(ev->param2));
      }
      return 1;
    case EVENT_SCROLL_LINE_RIGHT:
      ScrollRight();
      return 1;
    case EVENT_SCROLL_LINE_LEFT:
      ScrollLeft();
      return 1;
    case EVENT_SCROLL_LINE_UP:
      ScrollUp();
      return 1;
    case EVENT_SCROLL_LINE_DOWN:
      ScrollDown();
      return 1;
    default:
      return CEngineObject::HandleEvent(ev);
  }
}

}  // namespace panels
