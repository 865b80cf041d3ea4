// Arbitrary replies of the sign-in service through both readers: the first
// byte picks the calendar query's reader (even) or the claim's (odd), the
// rest is the reply text in a block of its own exact size. A readable reply
// is stored too, as the UI thread would.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

#include "activities/SignInRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto text = std::make_unique<char[]>(size - 1);
  std::copy(data + 1, data + size, text.get());
  const std::string_view reply(text.get(), size - 1);
  table::SignInRecord record;
  if (data[0] % 2 == 0) {
    if (const auto query = table::SignInRecord::ParseQueryReply(reply)) {
      record.StoreQueryReply(*query);
      record.NextDayIndex();
    }
  } else if (const auto claim = table::SignInRecord::ParseClaimReply(reply)) {
    record.StoreClaimReply(*claim);
  }
  return 0;
}
