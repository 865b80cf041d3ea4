#pragma once
// The amounts a safe-box dialog remembers (oldest first, at most six after a
// move) and their form in the program ini: each amount "%d" followed by "|".
// Text from the ini or typed by the player is read bounded and without
// overflow.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace panels {

constexpr size_t DEPOSIT_REMEMBERED = 6;
constexpr size_t DEPOSIT_TEXT_LIMIT = 1023;
constexpr size_t DEPOSIT_FIELD_LIMIT = 100;

// The leading decimal number of the text (an optional sign, then digits), as
// the dialogs read amounts: "12ab" is 12; none, or one beyond 32 bits, is 0.
int32_t ReadAmount(std::string_view text);

class CDepositAmountList {
 public:
  // Appends every field of an ini value whose amount is above 0, in order:
  // at most the first 1023 characters and 100 fields are read.
  void Load(std::string_view text);
  // False, and nothing changes, when the amount is already remembered.
  bool Remember(int32_t amount);
  bool Contains(int32_t amount) const;
  std::string Format() const;
  const std::vector<int32_t>& Amounts() const { return amounts_; }

 private:
  std::vector<int32_t> amounts_;
};

}  // namespace panels
