/*
 * Reads and writes the records through virtual getters, so the bytes come from whichever derived
 * class holds them, and builds the display texts and layout sizes on top. The texts turn on the
 * silver flag, the sizes on the screen, the chair total and the layout mode.
 */
#include "table/data/CMahjongGameData.h"

#include <cstring>

#include "net/RequestRecord.h"
#include "platform/LittleEndian.h"
#include "platform/DisplayBackend.h"
#include "shell/app/GameApp.h"

namespace table {

namespace {

using platform::RecordWord;

}  // namespace

std::string GetChineseNumeral(int n) {
  static const char* const kNumerals[] = {"零", "一", "二", "三", "四", "五", "六",
                                          "七", "八", "九", "十", "十一", "十二", "十三",
                                          "十四", "十五", "十六", "十七", "十八", "十九", "二十"};
  // The bounds must match the table, whose 21 entries run from 0 to 20.
  if (n < 0 || n > 20) return "N";
  return kNumerals[n];
}

int32_t CMahjongGameData::InfoWord(size_t offset) const { return RecordWord(GetTableInfo(), offset); }

void CMahjongGameData::SetInfoWord(size_t offset, int32_t value) {
  std::span<uint8_t> record = GetTableInfo();
  // A word that does not fit whole is dropped silently: the flags at 0x38 need a record of at
  // least 60 bytes.
  if (offset + 4 <= record.size()) platform::WriteLe32(record.data() + offset, uint32_t(value));
}

int32_t CMahjongGameData::ResultWord(size_t offset) const { return RecordWord(GetHandResult(), offset); }

void CMahjongGameData::GetDiceBlock(uint8_t out[16]) const {
  std::span<const uint8_t> record = GetTableInfo();
  // All or nothing: with fewer than 108 bytes (0x5C + 16) the caller gets 16 zeros, never part of
  // a block.
  if (info::DICE + info::DICE_BYTES <= record.size()) {
    std::memcpy(out, record.data() + info::DICE, info::DICE_BYTES);
  } else {
    std::memset(out, 0, info::DICE_BYTES);
  }
}

std::string CMahjongGameData::GetBaseUnitText() const { return IsSilverGame() ? "基础银" : "基础分"; }

std::string CMahjongGameData::GetKongText() const { return "杠"; }

std::string CMahjongGameData::FormatRoundBankerLine() const {
  const std::string banker = App().GetSeatName(GetBankerChair());
  if (IsSilverGame()) {
    // The temporary unit text lives until the full expression ends, so its c_str() is valid during
    // the call.
    return net::FormatText("【第%d局】庄：<c=255>%s <>\r\n         %s：<c=255>%d<> 两\r\n", GetHandNumber(),
                           banker.c_str(), GetBaseUnitText().c_str(), GetBaseSilver());
  }
  return net::FormatText("【第%d局】庄：<c=255>%s <>\r\n         %s：<c=255>%d<> 分\r\n", GetHandNumber(),
                         banker.c_str(), GetBaseUnitText().c_str(), GetBaseScore());
}

bool CMahjongGameData::IsSmallScreen() const { return App().IsSmallScreen(); }

int CMahjongGameData::GetLayoutSize2() const {
  const platform::RECT screen = platform::GetScreenRect();
  // Multiplied before dividing, as 14 / 18 alone is 0 in integers: a width of 1024 gives 796, or
  // 786 on a small screen.
  const int size = (screen.right - screen.left) * 14 / 18;
  return IsSmallScreen() ? size - 10 : size;
}

int CMahjongGameData::GetLayoutSize3() const {
  const platform::RECT screen = platform::GetScreenRect();
  return (screen.bottom - screen.top) / 6;
}

int CMahjongGameData::GetLayoutSize4() const { return IsSmallScreen() && m_nLayoutMode == 2 ? 72 : 36; }

int CMahjongGameData::GetLayoutSize5() const {
  // Four chairs give 120 on a small screen and 200 otherwise.
  return IsSmallScreen() ? m_nChairTotal * 16 + 56 : m_nChairTotal * 32 + 72;
}

int CMahjongGameData::GetLayoutSize6() const {
  return IsSmallScreen() ? m_nChairTotal * 16 + 68 : m_nChairTotal * 24 + 68;
}

}  // namespace table
