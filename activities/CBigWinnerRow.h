#pragma once
// One line of the big-winner list: the banner, the player's own rank, or one
// of the top twenty. The row draws its texts over its picture; it keeps its
// picture's first frame whatever its place in the list.

#include <cstdint>
#include <string>

#include "engine/controls/CListRow.h"

namespace activities {

class CBigWinnerRow : public CListRow {
 public:
  // What a row shows. A ranking row holds (rank index, amount), the own row
  // (amount, rank index).
  static constexpr int32_t KIND_RANK = 0;
  static constexpr int32_t KIND_BANNER = 1;
  static constexpr int32_t KIND_OWN = 2;

  void SetKind(int32_t kind) { kind_ = kind; }
  void SetValues(int32_t first, int32_t second);
  // Keeps the index and draws the row's texts.
  void SetIndex(int32_t index) override;

  int32_t GetKind() const { return kind_; }
  int32_t GetFirst() const { return first_; }
  int32_t GetSecond() const { return second_; }
  // The rank and the amount as the row reads them; empty for the banner.
  std::string GetRankText() const;
  std::string GetAmountText() const;

 private:
  int32_t RankIndex() const { return kind_ == KIND_OWN ? second_ : first_; }
  int32_t Amount() const { return kind_ == KIND_OWN ? first_ : second_; }

  int32_t first_ = 0;
  int32_t second_ = 0;
  int32_t kind_ = KIND_RANK;
};

}  // namespace activities
