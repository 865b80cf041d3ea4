#pragma once
// The side panel's list of the people at the table: a header with the
// column titles, the rows (CUserList) under it behind a clip, a vertical
// scroll bar on the right, a horizontal one at the bottom, and the pieces
// beside the header and between the bars. A rebuild takes the rows at once;
// they are sized, fed to the scroll bars and drawn on the engine's next turn,
// once for any number of rebuilds before it, and not at all while the bar is
// off the screen (until it is placed again), so that a burst of arrivals
// costs one drawing of the list, not one each, and the UI keeps up with the
// server. Scrolling only moves the row surface (and, across, the header).
// Without the header image the bar builds nothing and does nothing.

#include <cstdint>
#include <vector>

#include "engine/scene/CEngineBlock.h"
#include "panels/users/CUserList.h"
#include "panels/side/SubSystem.h"

class CEngineSprite;

namespace panels {

class CUserListScrollBar;

// The bar's own event: the rows of the rebuilds since the last turn laid out and drawn.
constexpr uint32_t CMD_USER_ROWS_LAY_OUT = 1064;

class UserListBar : public CEngineBlock, public SidePanelBar {
 public:
  explicit UserListBar(SidePanelApp& app) : app_(app) {}

  void OnCreate() override;
  int32_t HandleEvent(EngineEvent* ev) override;

  // Call once, after the columns were added.
  virtual void Create();
  void Layout() override;
  virtual int32_t AddColumnRecord(const UserListColumn& column);
  virtual int32_t AddColumn(int32_t kind, int32_t width, const char* title);
  virtual void RebuildRows();
  // A rebuild whose rows are not yet laid out and drawn.
  bool IsLayoutPending() const { return layoutPending_; }
  virtual void DrawHeader();
  virtual CUserList* GetUserList() const { return list_; }
  // Taken seats and lookers-on, at least the chair count + 3.
  virtual int32_t GetRowCount() const;
  virtual void ScrollLeft();
  virtual void ScrollRight();
  virtual void ScrollUp();
  virtual void ScrollDown();
  virtual void ScrollContent(double position, double content, int32_t orientation);

  int32_t GetTotalWidth() const { return totalWidth_; }
  CEngineSprite* GetHeader() const { return header_; }
  CUserListScrollBar* GetVerticalBar() const { return vertical_; }
  CUserListScrollBar* GetHorizontalBar() const { return horizontal_; }

 protected:
  virtual int32_t HeaderFontWeight() const { return 400; }

 private:
  int32_t HeaderHeight();
  int32_t RowHeight();
  CUserListScrollBar* MakeScrollBar(int32_t orientation);
  void ClipRows();
  void LayOutRowsLater();
  void LayOutRows();
  bool OnScreen() const;
  // Hands the bar its view and content along its axis and lets it move the rows.
  void FeedScrollBars();
  void Step(CUserListScrollBar* bar, int32_t delta, double content);

  SidePanelApp& app_;
  CEngineSprite* header_ = nullptr;
  CEngineSprite* topRight_ = nullptr;
  CEngineSprite* corner_ = nullptr;
  CUserListScrollBar* horizontal_ = nullptr;
  CUserListScrollBar* vertical_ = nullptr;
  CUserList* list_ = nullptr;
  std::vector<UserListColumn> columns_;
  int32_t totalWidth_ = 0;
  bool layoutPending_ = false;
};

// The mahjong games' bar: the header titles in weight 600.
class CMahjongUserListBar : public UserListBar {
 public:
  using UserListBar::UserListBar;

 protected:
  int32_t HeaderFontWeight() const override { return 600; }
};

}  // namespace panels
