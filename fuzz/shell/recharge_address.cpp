// The recharge page's address from texts of any bytes (the base address the
// game server names, the hall's sign, the recharge key) and any numbers: an
// address is never longer than the browser's buffer, and one that is built
// is whole, ending in the amount.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "shell/web/RechargeAddress.h"

namespace {

// The text up to the next zero byte (or the end), taken off the front of `rest`.
std::string TakeText(std::string_view& rest) {
  const size_t end = std::min(rest.find('\0'), rest.size());
  const std::string text(rest.substr(0, end));
  rest.remove_prefix(std::min(end + 1, rest.size()));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  shell::RechargeQuery query;
  constexpr size_t kNumbers = sizeof query.hallId + sizeof query.userId + sizeof query.unixTime + sizeof query.amount;
  if (size < kNumbers) return 0;
  std::memcpy(&query.hallId, data, 4);
  std::memcpy(&query.userId, data + 4, 4);
  std::memcpy(&query.unixTime, data + 8, 8);
  std::memcpy(&query.amount, data + 16, 4);
  std::string_view rest(reinterpret_cast<const char*>(data) + kNumbers, size - kNumbers);
  query.base = TakeText(rest);
  query.hallSign = TakeText(rest);
  const std::string key(rest);
  const std::optional<std::string> address = shell::BuildRechargeAddress(query, key);
  if (!address) return 0;
  const std::string end = "&init_money=" + std::to_string(query.amount);
  if (address->size() > shell::RECHARGE_ADDRESS_MAX_CHARS || address->size() < end.size() ||
      address->compare(address->size() - end.size(), end.size(), end) != 0) {
    std::abort();
  }
  return 0;
}
