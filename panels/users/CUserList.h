#pragma once
// The rows of the user list: one per seated player and per looker-on,
// filled up with empty rows, drawn once onto one surface as large as all of
// them (the bar clips and moves it). The row under the mouse is highlighted;
// a left press addresses the player in the chat input, a right press opens
// the player menu (details, see-my-tiles permission, call, copy the name).
// The list also keeps the lookers-on allowed to see my tiles.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/scene/CEngineBlock.h"
#include "shell/app/AppStateRecords.h"

class CEngineSprite;

namespace panels {

class CSkinPopupMenu;
class SidePanelApp;

enum UserListColumnKind : int32_t {
  USER_COLUMN_NAME = 0,
  USER_COLUMN_SCORE = 1,
  USER_COLUMN_SILVER = 2,
  USER_COLUMN_LEVEL = 3,
  USER_COLUMN_WEALTH = 4,
  USER_COLUMN_WATCHED = 5,
  USER_COLUMN_NICKNAME = 7,
};

struct UserListColumn {
  int32_t kind = USER_COLUMN_NAME;
  int32_t width = 0;
  std::string title;
};

// A row: the player record, its stripe style (1 or 2) and the hover flag.
struct UserRow {
  shell::PlayerRecord player{};
  int32_t stripe = 1;
  int32_t hover = 0;
};

// Every seat and every looker-on record of the application.
constexpr size_t USER_LIST_MAX_ROWS = shell::SEAT_COUNT + shell::LOOKER_ON_COUNT;

// The list's own events.
constexpr uint32_t CMD_USER_ROW_PRESS = 1052;
constexpr uint32_t CMD_USER_ROW_MENU = 1053;
constexpr uint32_t CMD_USER_COPY_NAME = 1054;
constexpr uint32_t CMD_USER_DETAIL = 1056;
constexpr uint32_t CMD_USER_CALL = 1057;
constexpr uint32_t CMD_USER_LIST_LEFT = 1059;
constexpr uint32_t CMD_USER_MENU_INFO = 1060;
constexpr uint32_t CMD_USER_LIST_MOVE = 1061;
constexpr uint32_t CMD_USER_WATCH = 1062;
constexpr uint32_t CMD_USER_MAKE_MENU = 1063;

// Menu rows by position.
constexpr int32_t USER_MENU_NAME_ROW = 0;
constexpr int32_t USER_MENU_SILVER_ROW = 2;
constexpr int32_t USER_MENU_SCORE_ROW = 3;
constexpr int32_t USER_MENU_LEVEL_ROW = 4;
constexpr int32_t USER_MENU_WATCH_ROW = 5;
constexpr int32_t USER_MENU_CALL_ROW = 6;
constexpr int32_t USER_MENU_COPY_ROW = 7;

class CUserList : public CEngineBlock {
 public:
  explicit CUserList(SidePanelApp& app) : app_(app) {}

  int32_t HandleEvent(EngineEvent* ev) override;

  // Register the list (AddObject) first.
  virtual void Create(int32_t width, int32_t height);
  virtual void CreatePopupMenu();
  // The menu made by the engine's next turn, after the window's first
  // frame: it only shows on a right press. A press before then makes it.
  virtual void CreatePopupMenuLater();
  virtual void SelectRow(int32_t index);
  // (x, y) the point it opens at; negative: beside the list.
  virtual void ShowPopupMenu(bool show, int32_t x, int32_t y);
  virtual void ClearRows();
  // The bar's columns; they outlive the list.
  virtual void SetColumns(const std::vector<UserListColumn>* columns) { columns_ = columns; }
  // Answers the row count; rows past the application's records are refused.
  virtual int32_t AddRow(const UserRow& row);
  virtual void RedrawAll();
  virtual void DrawRow(int32_t index);
  virtual void SetSize(int32_t width, int32_t height);
  // Window coordinates; -1 outside. Equals the row count on the lower edge.
  virtual int32_t RowAt(int32_t x, int32_t y);
  virtual std::string GetRowName(int32_t index) const;
  virtual int32_t GetRowUserId(int32_t index) const;
  virtual int32_t GetRowCharacter(int32_t index) const;
  virtual int32_t GetRowSilver(int32_t index) const;
  virtual int32_t GetRowScore(int32_t index) const;
  virtual std::string GetRowLevelName(int32_t index) const;

  bool IsWatchPermitted(int32_t userId) const { return watchers_.count(userId) != 0; }
  void RemoveWatchPermission(const shell::PlayerRecord& player) { watchers_.erase(player.userId); }
  void ClearWatchPermissions() { watchers_.clear(); }

  int32_t GetRowCount() const { return static_cast<int32_t>(rows_.size()); }
  int32_t GetRowHeight();
  int32_t GetHoverRow() const { return hover_; }
  int32_t GetSelectedRow() const { return selected_; }
  CSkinPopupMenu* GetPopupMenu() const { return menu_; }
  CEngineSprite* GetSurface() const { return surface_; }

 private:
  bool InRange(int32_t index) const { return index >= 0 && index < GetRowCount(); }
  bool IsValidRow(int32_t index) const { return InRange(index) && rows_[size_t(index)].player.userId > 0; }
  void DrawCell(const UserListColumn& column, const shell::PlayerRecord& p, int32_t x, int32_t top);
  void DrawPortrait(const shell::PlayerRecord& p, int32_t x, int32_t top);
  void PlaceMenu(int32_t x, int32_t y);
  void FillMenu();
  void OnPress(const InputState& state);
  void OnMenuPress(const InputState& state);
  void OnMouseMove(const InputState& state);
  void OnMouseLeft();
  void CopyName();
  void CallPlayer();
  void ToggleWatchPermission();
  void SetHover(int32_t index, int32_t flag);

  SidePanelApp& app_;
  CEngineSprite* surface_ = nullptr;
  CSkinPopupMenu* menu_ = nullptr;
  // The menu's depth when it is made later than asked for.
  std::optional<double> menuZ_;
  const std::vector<UserListColumn>* columns_ = nullptr;
  std::vector<UserRow> rows_;
  int32_t hover_ = -1;
  int32_t selected_ = -1;
  std::unordered_set<int32_t> watchers_;
};

// A text field of a record up to its terminator or its end.
template <size_t N>
std::string RecordText(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string(field, n);
}

}  // namespace panels
