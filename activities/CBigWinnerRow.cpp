#include "activities/CBigWinnerRow.h"

#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"

namespace activities {

namespace {

// How each kind draws its two texts: font, colour (COLORREF) and places.
struct RowLook {
  int32_t fontSize;
  int32_t weight;
  uint32_t colour;
  int32_t rankX, rankY;
  int32_t amountX, amountY;
};
constexpr RowLook RANK_LOOK{12, 400, 0xC5D25C, 10, 3, 80, 3};
constexpr RowLook OWN_LOOK{14, 600, 0x12C7F3, 85, 30, 120, 10};

}  // namespace

void CBigWinnerRow::SetValues(int32_t first, int32_t second) {
  first_ = first;
  second_ = second;
}

std::string CBigWinnerRow::GetRankText() const {
  if (kind_ != KIND_RANK && kind_ != KIND_OWN) return {};
  // Counted in 64 bits: the server's index may be the largest word.
  return "第" + std::to_string(int64_t(RankIndex()) + 1) + "名";
}

std::string CBigWinnerRow::GetAmountText() const {
  if (kind_ != KIND_RANK && kind_ != KIND_OWN) return {};
  return std::to_string(Amount()) + "两";
}

void CBigWinnerRow::SetIndex(int32_t index) {
  CListRow::SetIndex(index);
  // Not striped like a plain list: every line keeps its own picture.
  if (GetRowImage() != nullptr) {
    GetRowImage()->SelectFrame(0);
    GetRowImage()->Invalidate();
  }
  CEngineSprite* caption = GetCaptionSurface();
  if (caption == nullptr) return;
  caption->Clear();
  if (kind_ == KIND_RANK || kind_ == KIND_OWN) {
    const RowLook& look = kind_ == KIND_RANK ? RANK_LOOK : OWN_LOOK;
    caption->SetFont(look.fontSize, look.weight, "宋体");
    caption->SetTextColour(look.colour, 1.0);
    caption->DrawText(look.rankX, look.rankY, GetRankText().c_str());
    caption->DrawText(look.amountX, look.amountY, GetAmountText().c_str());
  }
  caption->Invalidate();
}

}  // namespace activities
