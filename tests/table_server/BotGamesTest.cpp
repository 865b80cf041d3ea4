// Whole games between two bots on the rules model: every request a bot sends
// is one the rules accept, the 72 tiles stay accounted for after every step,
// every notification has its documented size, and every game ends in a win or
// a drawn round.

#include <gtest/gtest.h>

#include <map>

#include "rules/MahjongTable.h"
#include "tests/support/table_server/DuoBot.h"
#include "tests/support/table_server/TableProtocol.h"
#include "tests/table_server/TableTestSupport.h"

namespace tableserver {
namespace {

struct Tally {
    std::map<uint32_t, int> requests;
    int wins = 0;
    int drawn = 0;
};

// One round from the seed.
void PlayOneRound(uint32_t seed, Tally& tally) {
    HandClock clock;
    GameOptions options;
    options.seed = seed;
    DuoGameHost game(options, clock);
    std::vector<DuoBot> bots{DuoBot(0, seed * 7 + 1), DuoBot(1, seed * 13 + 2)};
    bool failed = false;
    RunBots(game, bots, [&](const BotStep& step) {
        const std::string when = "seed " + std::to_string(seed) + " request " + std::to_string(step.id);
        EXPECT_EQ(step.code, RSP_OK) << when << " from chair " << step.chair << ": "
                                     << (game.Log().empty() ? "" : game.Log().back());
        ++tally.requests[step.id];
        if (game.GetPhase() != Phase::Ended && game.GetPhase() != Phase::Waiting) {
            ExpectTilesConserved(game.Table(), when);
        }
        for (const Notice& n : game.TakeNotices()) ExpectDocumentedSize(n);
        failed = ::testing::Test::HasFailure();
        return !failed && game.RoundsEnded() == 0;
    });
    ASSERT_FALSE(failed);
    ASSERT_EQ(game.RoundsEnded(), 1) << "seed " << seed << " stopped in phase " << int(game.GetPhase());
    const int32_t flags = game.LastHandEndFlags();
    if (flags == 0x2) {
        ++tally.drawn;
        EXPECT_EQ(game.LastWinner(), -1);
    } else {
        ++tally.wins;
        EXPECT_NE(flags & (rules::HANDEND_ON_DISCARD | rules::HANDEND_SELF_DRAWN), 0) << "seed " << seed;
        EXPECT_TRUE(game.LastWinner() == 0 || game.LastWinner() == 1) << "seed " << seed;
    }
}

TEST(BotGames, TwoHundredSeededGamesEndInAWinOrADrawnRound) {
    Tally tally;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        PlayOneRound(seed, tally);
        if (HasFatalFailure() || HasFailure()) return;
    }
    EXPECT_EQ(tally.wins + tally.drawn, 200);
    // The games went through what the bot does, not around it.
    EXPECT_GT(tally.wins, 0);
    EXPECT_GT(tally.drawn, 0);
    for (uint32_t id : {REQ_DOUBLE_CHOICE, REQ_EXCHANGE, REQ_DRAW, REQ_DISCARD, REQ_PASS, REQ_PUNG_FOLLOWUP,
                        REQ_KONG_ON_DISCARD, REQ_FLOWER, REQ_READY_HAND, REQ_READY_DISCARD, REQ_WIN}) {
        EXPECT_GT(tally.requests[id], 0) << "no request " << id << " in 200 games";
    }
}

// Rounds follow one another at one table: the next one starts when both
// chairs start again, with the hand number counting on.
TEST(BotGames, RoundsFollowOneAnother) {
    HandClock clock;
    GameOptions options;
    options.seed = 77;
    DuoGameHost game(options, clock);
    std::vector<DuoBot> bots{DuoBot(0, 5), DuoBot(1, 6)};
    RunBots(game, bots, [&](const BotStep& step) {
        EXPECT_EQ(step.code, RSP_OK);
        for (const Notice& n : game.TakeNotices()) {
            if (n.id != NTF_ROUND_START) continue;
            EXPECT_EQ(WordAt(n.data, 8), game.RoundsEnded() + 1);  // hand number
        }
        return !::testing::Test::HasFailure() && game.RoundsEnded() < 3;
    });
    EXPECT_EQ(game.RoundsEnded(), 3);
}

}  // namespace
}  // namespace tableserver
