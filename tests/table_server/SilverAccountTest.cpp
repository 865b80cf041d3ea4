// One account of silver a chair: the exchange fee is paid when the chair
// exchanges (in the exchange phase alone, the doubling one over), and the round's settlement is carried into the next round, with
// the score; what the server's records say before and after adds up. Chair 0
// (banker) throws a 6 at once, on which chair 1 wins.

#include <gtest/gtest.h>

#include "rules/TableRecords.h"
#include "localgame/DuoGameHost.h"
#include "localgame/ScriptedWall.h"
#include "localgame/TableProtocol.h"
#include "tests/table_server/TableRequests.h"
#include "tests/table_server/TableTestSupport.h"

namespace localgame {
namespace {

TEST(SilverAccount, TheFeeIsPaidAtTheExchangeAndTheSettlementIsCarriedIntoTheNextRound) {
    HandClock clock;
    GameOptions options = ScriptedWinOptions();
    options.money = {100000, 100000};
    ASSERT_FALSE(options.wall.empty());
    DuoGameHost game(options, clock);
    game.Handle(0, REQ_START_GAME, Head(0, 32));
    game.Handle(1, REQ_START_GAME, Head(1, 32));
    // The base silver: the poorer chair's silver over the settings' divisor of 400.
    EXPECT_EQ(game.BaseSilver(), 250);
    game.Handle(0, REQ_DOUBLE_CHOICE, OneWord(0, 0));
    game.Handle(1, REQ_DOUBLE_CHOICE, OneWord(1, 0));

    // Two tiles cost the base silver once.
    game.TakeNotices();
    ASSERT_EQ(game.Handle(0, REQ_EXCHANGE, ExchangeOf(0, {108, 113})).code, RSP_OK);
    EXPECT_EQ(game.Money(0), 100000 - 250);
    EXPECT_EQ(game.Money(1), 100000);
    // The exchange deal ended the doubling phase: the exchange's record
    // (word 25) carries the exchange bit and the hand in play, not the
    // doubling bit.
    int exchangeRecords = 0;
    for (const Notice& n : game.TakeNotices()) {
        if (n.id != NTF_EXCHANGED) continue;
        ++exchangeRecords;
        EXPECT_EQ(WordAt(n.data, 25), 0x4001) << "to chair " << n.chair;
    }
    EXPECT_EQ(exchangeRecords, 2);
    ASSERT_EQ(game.Handle(1, REQ_EXCHANGE, ExchangeOf(1, {})).code, RSP_OK);
    game.TakeNotices();

    ASSERT_EQ(game.Handle(0, REQ_DISCARD, Discard(0, 14)).code, RSP_OK);
    ASSERT_EQ(game.Handle(1, REQ_WIN, WinOn(1, 0, 14, 1)).code, RSP_OK) << game.Log().back();
    ASSERT_EQ(game.GetPhase(), Phase::Ended);
    std::vector<int32_t> before, change, scores;
    for (const Notice& n : game.TakeNotices()) {
        if (n.id != NTF_ROUND_RESULT || n.chair != 0) continue;
        for (int c = 0; c < 2; ++c) {
            before.push_back(WordAt(n.data, 32 + size_t(c)));
            change.push_back(WordAt(n.data, 48 + size_t(c)));
            scores.push_back(WordAt(n.data, 40 + size_t(c)));
        }
    }
    ASSERT_EQ(before.size(), 2u);
    // The record starts from the silver after the fee; the winner gains what the loser pays.
    EXPECT_EQ(before, (std::vector<int32_t>{100000 - 250, 100000}));
    EXPECT_GT(change[1], 0);
    EXPECT_EQ(change[0], -change[1]);
    EXPECT_EQ(game.Money(0), 100000 - 250 + change[0]);
    EXPECT_EQ(game.Money(1), 100000 + change[1]);
    EXPECT_EQ(game.Table().ChairPlayer(1)->score, scores[1]);
    EXPECT_EQ(game.Table().ChairPlayer(0)->score, scores[0]);

    // The next round starts from those figures: its table record shows them.
    game.Handle(0, REQ_START_GAME, Head(0, 32));
    game.Handle(1, REQ_START_GAME, Head(1, 32));
    EXPECT_EQ(game.Money(0), 100000 - 250 + change[0]);
    EXPECT_EQ(game.BaseSilver(), (100000 - 250 + change[0]) / 400);
}

// A player who leaves during the hand quits by force: the hand ends drawn and
// he pays the other chair eight times the base silver (8 x 250) and eight
// points; the other chair's client is told with the record it reads into
// "%s 已经强行退出，游戏结束。(扣除%d两,%d分)": his chair, the force flag,
// the score and silver changes.
TEST(SilverAccount, ALeaveDuringTheHandCostsTheLeaverWhatTheBoxWarnedOf) {
    HandClock clock;
    GameOptions options = ScriptedWinOptions();
    options.money = {100000, 100000};
    DuoGameHost game(options, clock);
    game.Handle(0, REQ_START_GAME, Head(0, 32));
    game.Handle(1, REQ_START_GAME, Head(1, 32));
    ASSERT_EQ(game.BaseSilver(), 250);
    const int32_t score0 = game.Table().ChairPlayer(0)->score, score1 = game.Table().ChairPlayer(1)->score;
    game.TakeNotices();
    game.Leave(1);
    EXPECT_EQ(game.GetPhase(), Phase::Ended);
    EXPECT_EQ(game.Money(1), 100000 - 2000);
    EXPECT_EQ(game.Money(0), 100000 + 2000);
    EXPECT_EQ(game.Table().ChairPlayer(1)->score, score1 - 8);
    EXPECT_EQ(game.Table().ChairPlayer(0)->score, score0 + 8);
    std::vector<Notice> quits;
    for (Notice& n : game.TakeNotices()) {
        if (n.id == NTF_QUIT_GAME) quits.push_back(n);
    }
    ASSERT_EQ(quits.size(), 1u);
    EXPECT_EQ(quits[0].chair, 0);
    ASSERT_EQ(quits[0].data.size(), 28u);
    EXPECT_EQ(WordAt(quits[0].data, 1), 1);
    EXPECT_EQ(WordAt(quits[0].data, 2), 1);
    EXPECT_EQ(WordAt(quits[0].data, 5), -8);
    EXPECT_EQ(WordAt(quits[0].data, 6), -2000);
    // Between hands a player leaves without paying.
    game.Leave(0);
    EXPECT_EQ(game.Money(0), 100000 + 2000);
}

}  // namespace
}  // namespace localgame
