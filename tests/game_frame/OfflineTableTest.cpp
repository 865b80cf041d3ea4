// The offline start's table: two generated players, a history of a hundred
// generated rounds, and the advert bar told once the history is complete.
#include <gtest/gtest.h>

#include <vector>

#include "shell/frame/GameFrameEvents.h"
#include "tests/game_frame/FrameFixture.h"

namespace gameframe {
namespace {

// The side panel's advert bar as the application reaches it: it keeps the
// events and what the history held when each came.
struct RecordingAdvertBar : CEngineActor {
  explicit RecordingAdvertBar(const shell::CGameApp& app) : app_(app) {}
  int32_t HandleEvent(EngineEvent* ev) override {
    events.push_back(ev->eventId);
    roundsWhenTold.push_back(app_.RoundCounter());
    return 1;
  }
  std::vector<uint32_t> events;
  std::vector<int32_t> roundsWhenTold;

 private:
  const shell::CGameApp& app_;
};

TEST(OfflineTable, TwoGeneratedPlayersAndAHundredRoundsReachTheAdvertBar) {
  FrameFixture f(MakeRect(0, 0, 1024, 768));
  TestFrame& frame = f.Start();
  auto* advert = new RecordingAdvertBar(f.app);
  advert->SetName("AdvertBar");
  frame.GetSubSystem()->AddObject(advert);
  // An empty seat has no name and no user.
  EXPECT_EQ(f.app.GetSeatName(1), "");
  EXPECT_EQ(f.app.GetSeatUserId(1), 0);
  f.app.SetReplayMode(true);
  f.app.FillOfflineTable();

  EXPECT_EQ(f.app.Table().playerCount, 2);
  for (int chair = 0; chair < 2; ++chair) {
    EXPECT_TRUE(f.app.IsSeatTaken(chair)) << chair;
    EXPECT_EQ(f.app.Seat(chair).chair, chair);
    EXPECT_FALSE(f.app.GetSeatName(chair).empty()) << chair;
  }
  EXPECT_NE(f.app.GetSeatUserId(0), f.app.GetSeatUserId(1));
  EXPECT_NE(f.app.GetSeatName(0), f.app.GetSeatName(1));

  // A hundred rounds in a ring of thirty: every slot holds a round, each a
  // two-player round (one chair wins what the other loses), and the totals
  // cover all hundred (they balance, as every round does).
  EXPECT_EQ(f.app.RoundCounter(), 100);
  bool anyScore = false;
  for (int slot = 0; slot < 30; ++slot) {
    EXPECT_EQ(f.app.RingScore(0, slot), -f.app.RingScore(1, slot)) << slot;
    anyScore = anyScore || f.app.RingScore(0, slot) != 0;
  }
  EXPECT_TRUE(anyScore);
  EXPECT_EQ(f.app.TotalScore(0), -f.app.TotalScore(1));

  EXPECT_EQ(advert->events, std::vector<uint32_t>{80000054});
  EXPECT_EQ(advert->roundsWhenTold, std::vector<int32_t>{100});
}

}  // namespace
}  // namespace gameframe
