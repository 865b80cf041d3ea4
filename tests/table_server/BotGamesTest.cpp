// Whole games between two bots on the rules model: every request a bot sends
// is one the rules accept, the 72 tiles stay accounted for after every step,
// every notification has its documented size, and every game ends in a win or
// a drawn round.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "rules/MahjongTable.h"
#include "rules/WordRecord.h"
#include "localgame/DuoBot.h"
#include "localgame/TableProtocol.h"
#include "tests/table_server/TableTestSupport.h"

namespace localgame {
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

// Chair 1 sends requests of every kind with words that are mostly nonsense
// (small numbers, tiles, chairs, -1) and lengths from none to too many;
// chair 0's bot plays on, and the table's clock acts for chair 1 now and
// then. Nothing breaks: the bot is never refused, the tiles stay accounted
// for and every notification keeps its size.
TEST(BotGames, TheBotPlaysOnThroughNonsenseFromTheOtherChair) {
    HandClock clock;
    GameOptions options;
    options.seed = 9;
    DuoGameHost game(options, clock);
    std::vector<DuoBot> bots{DuoBot(0, 3)};
    std::mt19937 random(4);
    const uint32_t ids[] = {REQ_START_CHECK, REQ_START_GAME, REQ_DISCARD, REQ_DRAW, REQ_PASS, REQ_PUNG, REQ_KONG,
                            REQ_CHOW, REQ_PUNG_FOLLOWUP, REQ_CHOW_TILES, REQ_KONG_ON_DISCARD, REQ_KONG_CONCEALED,
                            REQ_KONG_ADDED, REQ_FLOWER, REQ_WIN, REQ_TABLE_MESSAGE, REQ_READY_HAND,
                            REQ_READY_DISCARD, REQ_DOUBLE_CHOICE, REQ_EXCHANGE, REQ_DOUBLE_INSTEAD, REQ_LEVEL_INFO};
    auto word = [&]() -> int32_t {
        switch (random() % 5) {
            case 0: return -1;
            case 1: return int32_t(random() % 2);
            case 2: return int32_t(random() % 152);
            case 3: return int32_t(random());
            default: return int32_t(random() % 10);
        }
    };
    auto afterEach = [&](const BotStep& step) {
        EXPECT_EQ(step.code, RSP_OK) << "bot request " << step.id << ": " << game.Log().back();
        return !::testing::Test::HasFailure();
    };
    for (int i = 0; i < 3000 && !HasFailure(); ++i) {
        std::vector<int32_t> words(random() % 40);
        for (int32_t& w : words) w = word();
        if (words.size() > 3 && random() % 2) words[3] = 1;  // mostly the sender's own chair
        std::vector<uint8_t> payload = rules::WordsToBytes(words);
        payload.resize(payload.size() - random() % 4 * (payload.empty() ? 0 : 1));
        game.Handle(1, ids[random() % std::size(ids)], payload);
        RunBots(game, bots, afterEach);
        if (i % 8 == 7) {
            clock.Advance(20000);
            game.Tick();
            RunBots(game, bots, afterEach);
        }
        if (game.GetPhase() != Phase::Ended && game.GetPhase() != Phase::Waiting) {
            ExpectTilesConserved(game.Table(), "step " + std::to_string(i));
        }
        for (const Notice& n : game.TakeNotices()) ExpectDocumentedSize(n);
    }
    EXPECT_GT(game.RoundsEnded(), 0);
}

}  // namespace
}  // namespace localgame
