#include "table/boards/CResultFanList.h"

#include <algorithm>

#include "engine/controls/CScrollBar.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"

namespace table {

namespace {

constexpr uint32_t CARD_TEXT_COLOUR = 0x193407;
constexpr int32_t CARD_FONT_SIZE = 15;
constexpr int32_t CARD_TEXT_X = 12;
constexpr int32_t CARD_NAME_TOP = 15;
// The unit's and the value's middles above the card's foot: the unit ends above the card's frame
// (its rim and the line inside it, 4 pixels), the value one line above the unit.
constexpr int32_t CARD_UNIT_FROM_FOOT = 12;
constexpr int32_t CARD_VALUE_FROM_FOOT = 29;

}  // namespace

int FanTitleFrameOf(int pattern) {
  const auto* found = std::find(FanTitleFrames.begin(), FanTitleFrames.end(), pattern);
  return found == FanTitleFrames.end() ? -1 : int(found - FanTitleFrames.begin());
}

int32_t CResultFanList::HandleEvent(EngineEvent* ev) {
  // A pressed card stays as it is: the list shows, it does not choose.
  if (ev->eventId == CMD_ROW_CLICKED) return 1;
  return CRichTextBox::HandleEvent(ev);
}

void CResultFanList::CreateScrollBar() {
  if (GetBackground() == nullptr || IsSingleLine() || vBar_ != nullptr) return;
  ScrollBarSkin skin{};
  GetImage(&skin[1], "ScrollBar_VertBtn", 0);
  vBar_ = MakeScrollBar(SCROLL_BAR_VERTICAL, skin[1].width, 100);
  SkinScrollBar(vBar_, skin);
}

int32_t CResultFanList::PlaceCards(TextRun* first, TextRun* end, int32_t left, int32_t top, int32_t height,
                                   int32_t firstWidth) {
  int32_t cursor = left;
  for (TextRun* r = first; r != nullptr && r != end; r = NextShownRun(r)) {
    r->x = cursor + (firstWidth - r->width);
    cursor += r->width + r->advance;
    r->y = top + height - r->height;
    r->lineTop = top;
    contentWidth_ = std::max(contentWidth_, r->Right());
  }
  return cursor;
}

LayoutPoint CResultFanList::LayoutRuns(int32_t startX, int32_t startTop, TextRun* start, int32_t count) {
  if (IsSingleLine()) return CRichTextBox::LayoutRuns(startX, startTop, start, count);
  TextRun* r = (start != nullptr && start->IsHidden()) ? NextShownRun(start) : start;
  const int32_t firstWidth = r != nullptr ? r->width : 0;
  const int32_t openHeightAtStart = openLineHeight_;
  int32_t x = startX, left = startX, top = startTop, height = openLineHeight_;
  TextRun* firstUnplaced = r;
  auto placeLine = [&](TextRun* end) {
    // A line begun by an earlier call that grows taller is aligned again from its start.
    if (left != 0 && height > openHeightAtStart) {
      if (TextRun* lineStart = RunAtPoint(0, top)) firstUnplaced = lineStart;
      RedrawFrom(0, top - 1);
      left = 0;
    }
    return PlaceCards(firstUnplaced, end, left, top, height, firstWidth);
  };
  auto endLine = [&](TextRun* next) {
    ++lineCount_;
    top = NextLineTop(top, height);
    x = left = height = 0;
    firstUnplaced = next;
  };
  for (int32_t handled = 0; handled < count && r != nullptr; ++handled) {
    // A card that would pass the view's edge starts the next line, also when it
    // is the first of an append; a card wider than the view stays on its line.
    if (x != 0 && !Fits(x, r)) {
      if (firstUnplaced != r) placeLine(r);
      endLine(r);
    }
    x += r->width + r->advance;
    height = std::max<int32_t>(height, r->height);
    TextRun* next = NextShownRun(r);
    if ((r->flags & RUN_FLAG_LINE_BREAK) != 0) {
      placeLine(next);
      endLine(next);
    }
    r = next;
  }
  const int32_t end = firstUnplaced != nullptr ? placeLine(r) : x;
  openLineHeight_ = height;
  return {end, top};
}

void CResultFanRow::SetTexts(const std::string& name, const std::string& value, const std::string& unit) {
  m_strName = name;
  m_strValue = value;
  m_strUnit = unit;
}

void CResultFanRow::ShowHover() {
  if (IsSelected() || GetRowImage() == nullptr) return;
  GetRowImage()->SelectFrame(HOVER_FRAME);
  GetRowImage()->Invalidate();
}

void CResultFanRow::SetIndex(int32_t index) {
  CListRow::SetIndex(index);
  CEngineSprite* caption = GetCaptionSurface();
  if (caption == nullptr) return;
  caption->Clear();
  caption->SetFont(CARD_FONT_SIZE, 500, "宋体");
  caption->SetTextColour(CARD_TEXT_COLOUR, 1.0);
  // The name stands in a column, one double-byte character a line.
  for (size_t i = 0; i + 1 < m_strName.size(); i += 2) {
    const int32_t y = CARD_NAME_TOP + int32_t(i / 2) * (CARD_FONT_SIZE + 1);
    caption->DrawTextCentred(CARD_TEXT_X, y, m_strName.substr(i, 2).c_str());
  }
  const auto height = int32_t(caption->GetHeight());
  caption->DrawTextCentred(CARD_TEXT_X, height - CARD_UNIT_FROM_FOOT, m_strUnit.c_str());
  caption->SetFont(CARD_FONT_SIZE, 600, "宋体");
  caption->DrawTextCentred(CARD_TEXT_X, height - CARD_VALUE_FROM_FOOT, m_strValue.c_str());
  // Every card shows its picture's first frame, whichever picture it has.
  if (GetRowImage() != nullptr) {
    GetRowImage()->SelectFrame(0);
    GetRowImage()->Invalidate();
  }
}

}  // namespace table
