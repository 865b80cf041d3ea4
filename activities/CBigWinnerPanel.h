#pragma once
// The day's big winners on the table: a ranking button in the area's top-left
// corner folds and unfolds a framed, scrollable list with a banner, the
// player's own rank and the top twenty. The view makes the panel with its
// other parts and keeps the panel block itself hidden; the frame, the list
// and the button show on their own.

#include <cstdint>

#include "activities/BigWinnerRanking.h"
#include "engine/scene/CEngineBlock.h"

class CEngineImage;
class CImageButton;

namespace table {
class IDuoActivityHost;
}

namespace activities {

class CBigWinnerList;
class CBigWinnerRow;

// The ranking button's click, sent to the view, which hands it on here.
constexpr uint32_t CMD_BIG_WINNER_TOGGLE = 80001198;

class CBigWinnerPanel : public CEngineBlock {
 public:
  static constexpr int32_t LIST_WIDTH = 208;
  // The banner, the own rank, then ranks 1 to 20.
  static constexpr int32_t ROWS = 2 + int32_t(BigWinnerRanking::RANKS);
  static constexpr int32_t OWN_ROW = 1;
  static constexpr int32_t FIRST_RANK_ROW = 2;
  // Unfolded, the button hangs this far below the frame.
  static constexpr double BUTTON_BELOW_FRAME = 16;

  explicit CBigWinnerPanel(table::IDuoActivityHost& host) : host_(host) {}

  // Makes the frame and the ranking button, both hidden.
  void OnCreate() override;
  // The ranking button folds or unfolds the list.
  int32_t HandleEvent(EngineEvent* ev) override;

  // The own row shows this rank; nothing before the first list.
  void AddRow(const BigWinnerOwnRank& own);
  // The list (made on first use) shows this ranking; a ranking that is
  // switched off hides the frame and the button. True when it was built.
  bool BuildList(const BigWinnerRanking& ranking);
  // The frame at the area's left edge, `clearTop` below its top, the button
  // at the area's top-left corner or under the unfolded frame (unless it would lie there over the
  // own player's level panel).
  void UpdateLayout();
  // The frame hangs this far below the area's top: clear of what stands in
  // the corner under the folded button (the lottery entry).
  void SetClearTop(double clearTop) { clearTop_ = clearTop; }

  bool IsUnfolded() const { return unfolded_; }
  CEngineImage* GetForeground() const { return foreground_; }
  CImageButton* GetRankingButton() const { return rankingButton_; }
  // Null until the first ranking that is switched on.
  CBigWinnerList* GetList() const { return list_; }

 private:
  // Whether the button's place under the unfolded frame meets the own player's level panel.
  bool ButtonBelowMeetsOwnLevelPanel() const;
  void CreateList();
  void AppendRow(const char* image, int32_t kind, int32_t first, int32_t second);
  void Toggle();

  table::IDuoActivityHost& host_;
  CBigWinnerList* list_ = nullptr;
  CEngineImage* foreground_ = nullptr;
  CImageButton* rankingButton_ = nullptr;
  bool unfolded_ = false;
  double clearTop_ = 0;
};

}  // namespace activities
