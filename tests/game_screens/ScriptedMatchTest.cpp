// A whole tournament as the server scripts it: the notifications go through
// the notification sink to the scene root on the manual clock, and the
// screens come and go in their order.

#include "net/GameNotifySink.h"
#include "platform/LittleEndian.h"
#include "shell/app/AppStateRecords.h"
#include "shell/app/GameAppServices.h"
#include "shell/frame/GameFrameEvents.h"
#include "tests/game_screens/FrameScreensFixture.h"

namespace screens_test {
namespace {

// The application's services with the scene root in place.
struct FrameServices : shell::GameAppServices {
  using GameAppServices::GameAppServices;
  net::IGameFrame* GetGameFrame() override { return frame; }
  // Null until a test assigns it, which it can do only after Start has built the scene root; a
  // notification sent earlier would look up a null frame.
  net::IGameFrame* frame = nullptr;
};

class ScriptedMatchTest : public FrameScreensTest {
 protected:
  ScriptedMatchTest() {
    for (const char* name : {"animation_WaitArrangeTable", "animation_MatchBegin", "animation_MatchEnd",
                             "MatchResultDlg"}) {
      AddFlat(name, 120, 40, 0xFF405060, 2, 100);
    }
    sink.SetApp(&services);
  }
  // ASSERT_TRUE returns from this helper only, so after a refused notification the test itself
  // runs on and its later checks fail as well.
  void Notify(uint32_t id, std::vector<uint8_t> data) {
    ASSERT_TRUE(sink.Dispatch(id, data.data(), uint32_t(data.size()))) << id;
  }
  // Positions count 32-bit words, not bytes: {5, 2} stores 2 in bytes 20 to 23. Nothing checks the
  // bounds, so the size must cover the highest word.
  static std::vector<uint8_t> Record(size_t bytes, std::initializer_list<std::pair<size_t, int32_t>> words) {
    std::vector<uint8_t> record(bytes, 0);
    for (const auto& [word, value] : words) platform::WriteLe32(record.data() + word * 4, uint32_t(value));
    return record;
  }

  // Declared before services, which is built with its address. The pointer back is set in the
  // constructor body, when both exist.
  net::CGameNotifySink sink;
  FrameServices services{app, &requests, &sink};
};

TEST_F(ScriptedMatchTest, SignUpCountdownBeginRoundTablesLeftEndAndResult) {
  app.SetMatchStateWord(8, 90);
  Start(true);
  services.frame = frame;
  frame->OnMatchEntered();  // the enter-match reply
  RunFor(10500);
  // Eleven steps fall within 10.5 seconds, so 90 becomes 79.
  EXPECT_EQ(app.MatchStateWord(8), 79);
  EXPECT_TRUE(Shown(frame->countdownText_));

  Notify(net::NTF_MATCH_STARTED, Record(40, {}));
  EXPECT_TRUE(app.IsMatchStarted());
  EXPECT_FALSE(Shown(frame->countdownText_));
  EXPECT_TRUE(Shown(frame->matchAnimation_));
  RunSeconds(3);
  // Exactly one request by now also means that the sign-up countdown sent none.
  ASSERT_EQ(requests.sent.size(), 1u);
  EXPECT_EQ(requests.sent[0].id, 201221u);
  EXPECT_TRUE(Shown(frame->waitingAnimation_));

  Notify(net::NTF_ROUND_INFO, Record(sizeof(shell::MatchTableBlock), {{56, 1}}));
  EXPECT_FALSE(Shown(frame->waitingAnimation_));
  EXPECT_TRUE(Shown(frame->eliminationText_));
  RunSeconds(3);
  // The elimination text goes by itself within three seconds, with no further notification.
  EXPECT_FALSE(Shown(frame->eliminationText_));

  Notify(net::NTF_TABLES_LEFT, Record(40, {{5, 2}, {6, 4}}));
  EXPECT_TRUE(Shown(frame->tablesLeftText_));

  Notify(net::NTF_MATCH_ENDED, Record(40, {}));
  Notify(net::NTF_MATCH_211191, Record(224, {{5, 1}, {9, 0}}));
  Notify(net::NTF_TABLES_LEFT, Record(40, {{4, 0}, {5, 9}}));  // too late: nothing changes
  RunFor(200);
  EXPECT_TRUE(Shown(frame->matchAnimation_));
  EXPECT_TRUE(Shown(frame->resultDialog_));
  EXPECT_FALSE(Shown(frame->tablesLeftText_));
  // The whole list is compared, so the order counts and an extra event fails it. Neither
  // tables-left notification adds an entry.
  EXPECT_EQ(IdsOf(mainGameGot),
            (std::vector<uint32_t>{shell::EVENT_MATCH_ENTERED, shell::EVENT_SIGNED_UP_COUNT,
                                   shell::EVENT_MATCH_ROUND_BEGAN, shell::EVENT_MATCH_RESULT_ARRIVED,
                                   shell::EVENT_RESULT_DIALOG_UP}));
  EXPECT_EQ(app.FinalRank(), 1);
}

TEST_F(ScriptedMatchTest, TheSystemCancellingTheMatchClosesTheWindowAfterFifteenSeconds) {
  Image("bit_SystemCancel", 90, 40);
  app.SetMatchStateWord(8, 500);
  Start(true);
  services.frame = frame;
  frame->OnMatchEntered();
  Notify(net::NTF_MATCH_CANCELLED, Record(40, {}));
  EXPECT_FALSE(Shown(frame->countdownText_));
  // The cancel picture is 90 wide and the flat animations are 120, so the width tells which one is
  // shown.
  EXPECT_EQ(frame->waitingAnimation_->GetWidth(), 90);
  // Stops half a second short of the fifteen; the next second crosses the limit and must give
  // exactly one close.
  RunFor(14500);
  EXPECT_EQ(Closes(), 0u);
  RunSeconds(1);
  EXPECT_EQ(Closes(), 1u);
}

}  // namespace
}  // namespace screens_test
