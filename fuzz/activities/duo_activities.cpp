// A session of the activities over a stand-in view: the input is a run of
// steps, each a byte that picks a notification, an event or a tick of the
// clock, two bytes of length and that many bytes of payload (cut at the end
// of the input). Each payload is a block of its own exact size.
#include <cstring>
#include <memory>

#include "activities/CDuoActivities.h"
#include "tests/activities/StandInActivityHost.h"

namespace {

using activities::CDuoActivities;

int32_t FirstWord(net::Bytes data) {
  int32_t word = 0;
  std::memcpy(&word, data.data(), std::min<size_t>(data.size(), 4));
  return word;
}

void Step(CDuoActivities& a, activities::StandInActivityHost& host, uint8_t op, net::Bytes data) {
  switch (op % 20) {
    case 0: a.UpdateLotteryProgress(data); break;
    case 1: a.OnBigWinnerRowsDone(data); break;
    case 2: a.OnChestOpened(data); break;
    case 3: a.ShowRankingBoard(data); break;
    case 4: a.OnLevelUpdate(data); break;
    case 5: a.SetTicketCount(FirstWord(data)); break;
    case 6: a.OnTicketsGained(FirstWord(data)); break;
    case 7: a.OnTicketExchangeReply(FirstWord(data)); break;
    case 8: a.OnPrizeList(data); break;
    case 9: a.OnTicketsConverted(data); break;
    case 10: a.OnRecentExchanges(data); break;
    case 11: a.OnLotteryChances(FirstWord(data)); break;
    case 12: a.OnLotteryResult(data); break;
    case 13: a.OnLotteryAvailability(data); break;
    case 14: a.OnLotteryInfo(data); break;
    case 15: a.OnActivityEvent(uint32_t(FirstWord(data)), data.size()); break;
    case 16: a.OnActivityEvent(activities::EVENT_LOTTERY_BUTTON, 0); break;
    case 17: host.ticks += uint32_t(FirstWord(data)); break;
    case 18: host.gameRunning = !host.gameRunning; break;
    default: host.userId = uint32_t(FirstWord(data)); break;
  }
  // What a stand-in keeps would grow without end over a long input.
  host.messages.clear();
  host.chatLines.clear();
  host.levelRecords.clear();
  host.chestRecords.clear();
  host.conversions.clear();
  host.progressRecords.clear();
  host.listRecords.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  activities::StandInActivityHost host;
  CDuoActivities a(host);
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t op = data[at];
    const size_t length = std::min<size_t>(size_t(data[at + 1]) | size_t(data[at + 2]) << 8, size - at - 3);
    std::unique_ptr<uint8_t[]> payload(new uint8_t[length ? length : 1]);
    std::memcpy(payload.get(), data + at + 3, length);
    Step(a, host, op, net::Bytes(payload.get(), length));
    at += 3 + length;
  }
  return 0;
}
