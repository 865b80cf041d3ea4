#pragma once
// The match list's rows in a rich text box, one embedded row per player,
// and the small menu a right press on a row opens: view the details, call
// the player, copy the name. A left press asks for the player's details.
// The selected row is remembered until the rows are rebuilt.

#include <cstdint>

#include "engine/controls/CRichTextBox.h"

class CEngineSprite;
class CPopupMenuItem;

namespace panels {

class MatchListBlock;
class SidePanelApp;
struct MatchEntry;

constexpr const char* MATCH_CALL_ROW_NAME = "BTN_MATCH_LIST_POPMENU_CALLPLAYER";

class CMatchListText : public CRichTextBox {
 public:
  explicit CMatchListText(SidePanelApp& app) : app_(app) {}

  int32_t HandleEvent(EngineEvent* ev) override;
  // Also forgets the selected row.
  void ClearText() override;

  // Once, after Create.
  virtual void BuildPopup();
  virtual void SelectBlock(MatchListBlock* row);
  virtual void ShowPopup(bool show);
  // A row of the view's width for the entry, appended under the others.
  virtual void AddRow(const MatchEntry& entry, int32_t height, int32_t style);

  MatchListBlock* GetSelected() const { return selected_; }
  CEngineSprite* GetPopup() const { return popup_; }
  CPopupMenuItem* GetCallRow() const { return callRow_; }

 private:
  // The row an event names by its object id; null when a rebuild destroyed it.
  MatchListBlock* RowOf(uintptr_t id) const;
  void RequestDetails();
  void CopyName();
  void CallPlayer();

  SidePanelApp& app_;
  MatchListBlock* selected_ = nullptr;
  CEngineSprite* popup_ = nullptr;
  CPopupMenuItem* callRow_ = nullptr;
};

}  // namespace panels
