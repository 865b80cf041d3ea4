// A table's hands reach the players' accounts as each one ends: over a walk
// of hands that bots play for both chairs, after every hand each account
// holds the silver and points its chair carries and one more win, loss or
// draw as the hand ended; a client whose connection is lost during a hand
// quits it by force, recorded as a lost connection.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "rules/TableRecords.h"
#include "localgame/AccountStore.h"
#include "localgame/DuoBot.h"
#include "localgame/TableProtocol.h"
#include "tests/table_server/TableServerFixture.h"

namespace localgame {
namespace {

constexpr int kClientChair = 1;
constexpr int32_t kStartSilver = 100000;

class AccountTableTest : public TableServerFixture {
protected:
    GameOptions Options() override {
        std::string said;
        accounts_ = AccountStore::Open(":memory:", said);
        users_ = {502, app_.myUserId};
        for (uint32_t user : users_) accounts_->EnsureAccount(user, {.silver = kStartSilver});
        std::printf("seed %u\n", seed_);
        GameOptions options;
        options.seed = seed_;
        options.userIds = {int32_t(users_[0]), int32_t(users_[1])};
        options.money = {kStartSilver, kStartSilver};
        return options;
    }
    void BeforeConnecting() override { table_->SetAccounts(accounts_.get()); }
    uint32_t Send(uint32_t id, int32_t size) {
        std::vector<uint8_t> payload = rules::EncodeRecord(
            rules::RequestHead{int32_t(app_.myUserId), int32_t(app_.roomId), int32_t(app_.tableNo), kClientChair});
        payload.resize(size_t(size), 0);
        std::string text;
        uint32_t code = 0;
        std::vector<uint8_t> reply;
        client_.SendAndWait(text, id, payload.data(), size, code, &reply, true);
        return code;
    }
    // Waits until the user's account has had this many hands.
    PlayerAccount AccountAfterHands(uint32_t user, int32_t hands) {
        PlayerAccount account;
        for (int waited = 0; waited < 20000; waited += 5) {
            account = accounts_->Account(user);
            if (account.wins + account.losses + account.draws >= hands) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return account;
    }

    const uint32_t seed_ = std::random_device{}();
    std::unique_ptr<AccountStore> accounts_;
    std::array<uint32_t, 2> users_{};
};

TEST_F(AccountTableTest, AfterEveryHandTheAccountsHoldWhatTheChairsCarryAndHowTheHandEnded) {
    SCOPED_TRACE("seed " + std::to_string(seed_));
    ASSERT_EQ(Send(REQ_START_CHECK, 32), RSP_OK);  // the client takes its seat
    std::vector<DuoBot> own{DuoBot(kClientChair, seed_ + 1)};
    std::array<PlayerAccount, 2> tally;
    constexpr int kHands = 3;
    for (int hands = 1; hands <= kHands; ++hands) {
        // The bots play the hand; the table's clock runs on for the claim windows.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (table_->WithGame([&](DuoGameHost& game) {
            RunBots(game, own);
            return game.RoundsEnded();
        }) < hands) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "hand " << hands << " did not end";
            clock_.Advance(500);
            table_->ClockMoved();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        struct Ended {
            std::array<int32_t, 2> silver, points;
            int winner;
        };
        const Ended ended = table_->WithGame([](DuoGameHost& game) {
            return Ended{{game.Money(0), game.Money(1)}, {game.Points(0), game.Points(1)}, game.LastWinner()};
        });
        std::printf("hand %d: winner %d, silver %d %d\n", hands, ended.winner, ended.silver[0], ended.silver[1]);
        for (int chair = 0; chair < 2; ++chair) {
            PlayerAccount& kept = tally[size_t(chair)];
            (ended.winner < 0 ? kept.draws : ended.winner == chair ? kept.wins : kept.losses)++;
            const PlayerAccount account = AccountAfterHands(users_[size_t(chair)], hands);
            SCOPED_TRACE("hand " + std::to_string(hands) + ", chair " + std::to_string(chair));
            EXPECT_EQ(account.silver, ended.silver[size_t(chair)]);
            EXPECT_EQ(account.points, ended.points[size_t(chair)]);
            EXPECT_EQ(account.wins, kept.wins);
            EXPECT_EQ(account.losses, kept.losses);
            EXPECT_EQ(account.draws, kept.draws);
        }
        // The settlement moves silver from one chair to the other, less the table's fees.
        EXPECT_LE(int64_t{ended.silver[0]} + ended.silver[1], 2 * kStartSilver);
    }
}

TEST_F(AccountTableTest, AConnectionLostDuringAHandQuitsItByForceAndIsRecorded) {
    ASSERT_EQ(Send(REQ_START_GAME, 32), RSP_OK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (table_->WithGame([](DuoGameHost& game) { return game.GetPhase(); }) == Phase::Waiting) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    client_.Disconnect();
    ASSERT_TRUE(server_->WaitClientGone(5000));
    table_->ClientGone();
    const PlayerAccount own = accounts_->Account(users_[kClientChair]);
    const PlayerAccount other = accounts_->Account(users_[1 - kClientChair]);
    EXPECT_EQ(own.losses, 1);
    EXPECT_EQ(own.dropped, 1);
    EXPECT_EQ(own.points, -FORCED_QUIT_SCORE);
    EXPECT_EQ(other.wins, 1);
    EXPECT_EQ(other.dropped, 0);
    // The leaver paid the other chair: the accounts hold what the chairs carry.
    EXPECT_LT(own.silver, kStartSilver);
    EXPECT_EQ(int64_t{own.silver} + other.silver, 2 * kStartSilver);
    EXPECT_EQ(own.silver, table_->WithGame([](DuoGameHost& game) { return game.Money(kClientChair); }));
    // Between hands a lost connection costs nothing more.
    table_->ClientGone();
    EXPECT_EQ(accounts_->Account(users_[kClientChair]).silver, own.silver);
}

}  // namespace
}  // namespace localgame
