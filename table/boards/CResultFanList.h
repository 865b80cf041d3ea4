#pragma once
// The fan list of the settlement panel: a strip of small cards under the
// winner's board, one for each pattern of the winning hand.

#include <array>
#include <string>

#include "engine/controls/CListRow.h"
#include "engine/controls/CRichTextList.h"

namespace table {

// Pattern numbers by frame of the settlement's fan title picture: the
// position of a pattern here is the frame that shows its title.
inline constexpr std::array<int32_t, 36> FanTitleFrames = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                           14, 15, 16, 13, 17, 18, 19, 20, 21, 22, 23, 24,
                                                           25, 26, 27, 28, 29, 30, 31, 32, 42, 37, 38, 56};

// The title frame of a pattern, -1 for a pattern without a title.
int FanTitleFrameOf(int pattern);

// Cards cannot be selected; they are laid out side by side, bottom-aligned,
// wrapping at the view's width.
class CResultFanList : public CRichTextList {
 public:
  int32_t HandleEvent(EngineEvent* ev) override;
  LayoutPoint LayoutRuns(int32_t startX, int32_t startTop, TextRun* start, int32_t count) override;
  // Only the thumb is drawn: no track, pattern or end buttons.
  void CreateScrollBar() override;

 private:
  // Places the shown runs from `first` up to `end` on the line at `top`;
  // answers the cursor after the last one.
  int32_t PlaceCards(TextRun* first, TextRun* end, int32_t left, int32_t top, int32_t height, int32_t firstWidth);
};

class CResultFanRow : public CListRow {
 public:
  // The hovered card shows this frame of its picture.
  static constexpr uint32_t HOVER_FRAME = 2;

  void ShowHover() override;
  // Stores the index and draws the card: the name in a column, the value
  // and the unit at the foot.
  void SetIndex(int32_t index) override;
  void SetTexts(const std::string& name, const std::string& value, const std::string& unit);

  std::string m_strName;
  std::string m_strValue;
  std::string m_strUnit;
};

}  // namespace table
