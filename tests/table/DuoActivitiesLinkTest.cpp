// The view reaches the activities the program installed, hands them itself
// as their host and its activity events, and takes them with it when it goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineEvent.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/duo/DuoActivitiesLink.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/RecordingGameApp.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {
namespace {

// Kept outside the recorder, because the view destroys its activities with itself and the test
// must still be able to read afterwards what they saw and that they went.
struct Seen {
  table::IDuoActivityHost* host = nullptr;
  std::vector<uint32_t> events;
  std::vector<std::string> refills;
  bool gone = false;
};

class RecordingActivities : public table::IDuoActivities {
 public:
  // Only the host's address is noted and nothing is called on it: the maker runs while the view is
  // still being constructed.
  RecordingActivities(table::IDuoActivityHost& host, Seen& seen) : seen_(seen) { seen_.host = &host; }
  ~RecordingActivities() override { seen_.gone = true; }
  void UpdateLotteryProgress(net::Bytes) override {}
  void OnBigWinnerRowsDone(net::Bytes) override {}
  void OnChestOpened(net::Bytes) override {}
  void ShowRankingBoard(net::Bytes) override {}
  void OnLevelUpdate(net::Bytes) override {}
  void OnTicketsConverted(net::Bytes) override {}
  bool OnActivityEvent(uint32_t eventId, uintptr_t) override {
    seen_.events.push_back(eventId);
    // Claims this one event id; another id would be recorded too, but answered as not handled.
    return eventId == 80001201;
  }
  void SetAutoRefill(int64_t threshold, bool on) override {
    // The flag is promoted to int, so switching the refill on at 5000 reads "settings 5000 1".
    seen_.refills.push_back("settings " + std::to_string(threshold) + " " + std::to_string(on));
  }
  void CheckAutoRefill() override { seen_.refills.push_back("check"); }
  void AutoRefillFromSafeBox(int64_t target) override { seen_.refills.push_back("refill " + std::to_string(target)); }
  void TakeSilverForAutoRefill(int64_t amount, int32_t answer) override {
    seen_.refills.push_back("take " + std::to_string(amount) + " " + std::to_string(answer));
  }

 private:
  Seen& seen_;
};

TEST(DuoActivitiesLink, TheViewReachesTheInstalledActivities) {
  TableApp app;
  table::CDuoGameData store(app);
  Seen seen;
  // The maker must be in place before a view is constructed. It is shared by the views built after
  // it and holds a reference to this test's local record, so each test puts nullptr back at its
  // end.
  table::InstallDuoActivitiesMaker([&seen](table::IDuoActivityHost& host) {
    return std::make_unique<RecordingActivities>(host, seen);
  });
  {
    table::CDuoTableView view(table::DuoTableLinks{&app, nullptr, nullptr, &store});
    EXPECT_EQ(seen.host, static_cast<table::IDuoActivityHost*>(&view));
    ASSERT_NE(dynamic_cast<RecordingActivities*>(view.GetActivities()), nullptr);
    EngineEvent lottery{view.GetId(), 80001201, 0, 0};
    // The 1 depends on the recorder's true for this id, so it shows that the activities' answer
    // comes back through the view.
    EXPECT_EQ(view.HandleEvent(&lottery), 1);
    EXPECT_EQ(seen.events, std::vector<uint32_t>{80001201});
    EXPECT_FALSE(seen.gone);
  }
  EXPECT_TRUE(seen.gone);
  table::InstallDuoActivitiesMaker(nullptr);
  table::CDuoTableView bare(table::DuoTableLinks{&app, nullptr, nullptr, &store});
  // With no maker installed the view serves as its own activities, so callers still get a non-null
  // pointer.
  EXPECT_EQ(bare.GetActivities(), static_cast<table::IDuoActivities*>(&bare));
}

TEST(DuoActivitiesLink, TheViewHandsTheRefillToTheActivitiesAndChecksAWhileAfterAHand) {
  Seen seen;
  table::InstallDuoActivitiesMaker([&seen](table::IDuoActivityHost& host) {
    return std::make_unique<RecordingActivities>(host, seen);
  });
  HeadlessEngine engine{1024, 768};
  TableApp app;
  testsupport::RecordingGameApp services;
  table::CDuoGameData store(app);
  auto* view = new table::CDuoTableView(table::DuoTableLinks{&app, &services, nullptr, &store});
  engine.objects->AddObject(view, engine.root);
  const table::AutoRefillLinks links = view->GetAutoRefillLinks();
  EXPECT_EQ(links.view, static_cast<table::IAutoRefillHost*>(view));
  EXPECT_EQ(links.scene, view);
  EXPECT_EQ(links.app, &app);
  EXPECT_EQ(links.services, &services);

  table::IAutoRefillHost& box = *view;
  box.SetAutoRefill(5000, true);
  box.AutoRefillFromSafeBox(5000);
  // The last word carries a signed answer as unsigned bits: 0xFFFFFFFE arrives as -2, beside the
  // amount 2000.
  EngineEvent answer{view->GetId(), table::CDuoTableView::CMD_AUTO_REFILL_ANSWER, 2000, 0xFFFFFFFEu};
  EXPECT_EQ(view->HandleEvent(&answer), 1);
  EXPECT_EQ(seen.refills, (std::vector<std::string>{"settings 5000 1", "refill 5000", "take 2000 -2"}));

  seen.refills.clear();
  const auto runFor = [&engine](int ms) {
    // Time advances in steps of 10 ms, so 1950 ms is 195 ticks.
    for (int t = 0; t < ms; t += 10) engine.Tick(10);
  };
  view->ScheduleAutoRefillCheck();
  runFor(1950);
  EXPECT_TRUE(seen.refills.empty());
  // Brings the total to 2050 ms: the check must fall after 1950 ms and come exactly once by then.
  runFor(100);
  EXPECT_EQ(seen.refills, (std::vector<std::string>{"check"}));
  // A looker-on has nothing to refill.
  seen.refills.clear();
  services.lookerOn = true;
  view->ScheduleAutoRefillCheck();
  // Runs past the 2050 ms by which a player's check had come, so an empty list means none was
  // made, not that it is still pending.
  runFor(2100);
  EXPECT_TRUE(seen.refills.empty());
  table::InstallDuoActivitiesMaker(nullptr);
}

}  // namespace
}  // namespace tabletest
