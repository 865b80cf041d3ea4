/*
 * Turns the remembered amounts into ini text and back. Load splits the text at the bars and passes
 * each field to ReadAmount, Remember adds a new amount at the end, and Format writes the result in
 * the same order, so the oldest stays in front.
 */
#include "panels/safebox/CDepositAmountList.h"

#include <algorithm>
#include <limits>

namespace panels {

int32_t ReadAmount(std::string_view text) {
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    // Checked after every digit, so the 64-bit value cannot overflow: "2147483647" is read,
    // "2147483648" gives 0.
    if (value > std::numeric_limits<int32_t>::max()) return 0;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// "500||abc|2000|" adds 500 and 2000; the empty field and "abc" read as 0 and are skipped.
void CDepositAmountList::Load(std::string_view text) {
  text = text.substr(0, DEPOSIT_TEXT_LIMIT);
  for (size_t field = 0; field < DEPOSIT_FIELD_LIMIT && !text.empty(); ++field) {
    const size_t bar = text.find('|');
    // A file may hold what no move allows: only amounts a move could use are remembered.
    if (const int32_t amount = ReadAmount(text.substr(0, bar)); amount > 0) amounts_.push_back(amount);
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
}

bool CDepositAmountList::Contains(int32_t amount) const {
  return std::find(amounts_.begin(), amounts_.end(), amount) != amounts_.end();
}

bool CDepositAmountList::Remember(int32_t amount) {
  if (Contains(amount)) return false;
  // The front is the oldest amount, so it makes room for the new one.
  if (amounts_.size() >= DEPOSIT_REMEMBERED) amounts_.erase(amounts_.begin());
  amounts_.push_back(amount);
  return true;
}

std::string CDepositAmountList::Format() const {
  std::string text;
  for (int32_t amount : amounts_) text += std::to_string(amount) + "|";
  return text;
}

}  // namespace panels
