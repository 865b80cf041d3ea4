// The view reaches the activities the program installed, hands them itself
// as their host and its activity events, and takes them with it when it goes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/EngineEvent.h"
#include "table/CDuoGameData.h"
#include "table/CDuoTableView.h"
#include "table/DuoActivitiesLink.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {
namespace {

struct Seen {
  table::IDuoActivityHost* host = nullptr;
  std::vector<uint32_t> events;
  bool gone = false;
};

class RecordingActivities : public table::IDuoActivities {
 public:
  RecordingActivities(table::IDuoActivityHost& host, Seen& seen) : seen_(seen) { seen_.host = &host; }
  ~RecordingActivities() override { seen_.gone = true; }
  void UpdateLotteryProgress(net::Bytes) override {}
  void OnBigWinnerRowsDone(net::Bytes) override {}
  void OnChestOpened(net::Bytes) override {}
  void ShowRankingBoard(net::Bytes) override {}
  void OnLevelUpdate(net::Bytes) override {}
  void SetTicketCount(int32_t) override {}
  void OnTicketsGained(int32_t) override {}
  void OnTicketExchangeReply(int32_t) override {}
  void OnPrizeList(net::Bytes) override {}
  void OnTicketsConverted(net::Bytes) override {}
  void OnRecentExchanges(net::Bytes) override {}
  void OnLotteryChances(int32_t) override {}
  void OnLotteryResult(net::Bytes) override {}
  void OnLotteryAvailability(net::Bytes) override {}
  void OnLotteryInfo(net::Bytes) override {}
  bool OnActivityEvent(uint32_t eventId, uintptr_t) override {
    seen_.events.push_back(eventId);
    return eventId == 80001201;
  }

 private:
  Seen& seen_;
};

TEST(DuoActivitiesLink, TheViewReachesTheInstalledActivities) {
  TableApp app;
  table::CDuoGameData store(app);
  Seen seen;
  table::InstallDuoActivitiesMaker([&seen](table::IDuoActivityHost& host) {
    return std::make_unique<RecordingActivities>(host, seen);
  });
  {
    table::CDuoTableView view(table::DuoTableLinks{&app, nullptr, nullptr, &store});
    EXPECT_EQ(seen.host, static_cast<table::IDuoActivityHost*>(&view));
    ASSERT_NE(dynamic_cast<RecordingActivities*>(view.GetActivities()), nullptr);
    EngineEvent lottery{view.GetId(), 80001201, 0, 0};
    EXPECT_EQ(view.HandleEvent(&lottery), 1);
    EXPECT_EQ(seen.events, std::vector<uint32_t>{80001201});
    EXPECT_FALSE(seen.gone);
  }
  EXPECT_TRUE(seen.gone);
  table::InstallDuoActivitiesMaker(nullptr);
  table::CDuoTableView bare(table::DuoTableLinks{&app, nullptr, nullptr, &store});
  EXPECT_EQ(bare.GetActivities(), static_cast<table::IDuoActivities*>(&bare));
}

}  // namespace
}  // namespace tabletest
