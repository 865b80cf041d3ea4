#pragma once
// One row of the match list: rank, name and score (or "出局") of a player
// of the match on a frame of the skin image "MatchListBlock", chosen by the
// row's style and its highlight. The row's presses and the mouse entering
// and leaving it go to the list that owns it, with the row's object id.

#include <cstdint>
#include <string>

#include "engine/controls/CInlineElement.h"

class CEngineSprite;

namespace panels {

// An entry of the application's match list (64 bytes, as the server sends it).
struct MatchEntry {
  int32_t userId;
  int32_t score;
  int32_t word2;
  int32_t rank;
  int32_t state;
  int32_t knockedOut;
  int32_t words6to7[2];
  char name[32];
};
static_assert(sizeof(MatchEntry) == 64);

// The list's own events; param1 the row's object id where it names a row.
constexpr uint32_t CMD_MATCH_ROW_CLICK = 1052;
constexpr uint32_t CMD_MATCH_ROW_RCLICK = 1053;
constexpr uint32_t CMD_MATCH_COPY_NAME = 1054;
constexpr uint32_t CMD_MATCH_VIEW_DETAILS = 1056;
constexpr uint32_t CMD_MATCH_CALL_PLAYER = 1057;
constexpr uint32_t CMD_MATCH_ROW_ENTER = 1058;
constexpr uint32_t CMD_MATCH_ROW_LEAVE = 1059;

constexpr const char* MATCH_ROW_IMAGE = "MatchListBlock";

// Row styles: the two stripes of the leading group, the two of the others,
// and my own row.
constexpr int32_t MATCH_ROW_LEADING_EVEN = 1;
constexpr int32_t MATCH_ROW_LEADING_ODD = 2;
constexpr int32_t MATCH_ROW_EVEN = 3;
constexpr int32_t MATCH_ROW_ODD = 4;
constexpr int32_t MATCH_ROW_OWN = 5;

// The style of the row at `index` in list order; the leading group is the
// first `leadingCount` rows when `leadingValid`.
int32_t MatchRowStyle(int32_t index, int32_t leadingCount, bool leadingValid);

// States whose players show their score even when knocked out, and whose
// own rank stands alone.
bool IsSpecialMatchState(int32_t state);

class MatchListBlock : public CInlineElement {
 public:
  // Register the row (AddObject) first.
  virtual void Create(uint32_t ownerId, int32_t width, int32_t height, const MatchEntry& entry, int32_t style);
  virtual void Redraw();
  // The highlighted look on or off.
  virtual void SetSelected(bool on);
  virtual std::string GetPlayerName() const;
  virtual int32_t GetUserId() const { return entry_.userId; }

  // The list's view changed width: the row follows it.
  void FitToView(int32_t width, int32_t height) override;

  int32_t GetStyle() const { return style_; }
  bool IsHighlighted() const { return highlighted_; }
  CEngineSprite* GetSurface() const { return surface_; }

 private:
  MatchEntry entry_{};
  int32_t style_ = 0;
  bool highlighted_ = false;
  CEngineSprite* surface_ = nullptr;
};

}  // namespace panels
