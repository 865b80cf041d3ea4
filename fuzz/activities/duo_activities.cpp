// A session of the activities over a stand-in view in a headless scene, so
// that their widgets exist and draw: the input is a run of steps, each a byte
// that picks a notification, an event or a tick of the clock, two bytes of
// length and that many bytes of payload (cut at the end of the input). Each
// payload is a block of its own exact size.
#include <cstring>
#include <memory>
#include <vector>

#include "activities/CBigWinnerList.h"
#include "activities/CDuoActivities.h"
#include "tests/activities/StandInActivityHost.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/StripImage.h"

namespace {

using activities::CDuoActivities;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The big-winner panel's pictures, so that its list has room for its rows.
void AddBigWinnerImages(HeadlessEngine& engine, std::vector<std::unique_ptr<testsupport::StripImage>>& images) {
  const struct {
    const char* name;
    int width, height, frames;
  } pictures[] = {{"大赢家面板前景", 224, 300, 1}, {"btn_大赢家排行榜", 96, 32, 4}, {"活动说明2_01", 196, 48, 1},
                  {"活动说明2_02", 196, 52, 1},   {"活动说明2_03", 196, 20, 1},     {"大赢家滚动条", 12, 40, 3}};
  for (const auto& picture : pictures) {
    images.push_back(std::make_unique<testsupport::StripImage>(
        picture.width, picture.height, std::vector<uint32_t>(size_t(picture.frames), 0xFF405060)));
    engine.paint->AddImageCopy(&images.back()->placement, picture.name);
  }
}

int32_t FirstWord(net::Bytes data) {
  int32_t word = 0;
  std::memcpy(&word, data.data(), std::min<size_t>(data.size(), 4));
  return word;
}

void Step(CDuoActivities& a, activities::StandInActivityHost& host, HeadlessEngine& engine, uint8_t op,
          net::Bytes data) {
  switch (op % 21) {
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
    case 17:
      host.ticks += uint32_t(FirstWord(data));
      engine.Tick(uint16_t(FirstWord(data)));
      break;
    case 18: host.gameRunning = !host.gameRunning; break;
    case 19: host.userId = uint32_t(FirstWord(data)); break;
    default:
      a.OnActivityEvent(activities::CMD_BIG_WINNER_TOGGLE, 0);
      host.area = {FirstWord(data) % 800, FirstWord(data) % 600, 800, 600};
      a.LayoutActivityWidgets();
      break;
  }
  // The list, once made, always holds its banner, own row and twenty ranks.
  if (const activities::CBigWinnerPanel* panel = a.GetBigWinnerPanel(); panel && panel->GetList()) {
    Check(panel->GetList()->GetRowCount() == activities::CBigWinnerPanel::ROWS);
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
  HeadlessEngine engine(800, 600);
  std::vector<std::unique_ptr<testsupport::StripImage>> images;
  AddBigWinnerImages(engine, images);
  auto* view = new CEngineActor;
  engine.root->AddObject(view);
  activities::StandInActivityHost host;
  host.creator = view;
  CDuoActivities a(host);
  a.CreateActivityWidgets();
  a.LayoutActivityWidgets();
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t op = data[at];
    const size_t length = std::min<size_t>(size_t(data[at + 1]) | size_t(data[at + 2]) << 8, size - at - 3);
    std::unique_ptr<uint8_t[]> payload(new uint8_t[length ? length : 1]);
    std::memcpy(payload.get(), data + at + 3, length);
    Step(a, host, engine, op, net::Bytes(payload.get(), length));
    at += 3 + length;
  }
  return 0;
}

// The font library keeps its configuration for the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
