// The request client's safe-box requests against the test server's safe-box
// model: balances move only when the server agrees, the protection password's
// answer is checked and locks after repeated errors, and every move is
// followed by the player's new silver.

#include <string>
#include <vector>

#include "tests/support/RequestClientFixture.h"
#include "localgame/SafeBoxModel.h"

namespace {

using testsupport::PostedNotification;
using localgame::SafeBoxAccount;
using localgame::SafeBoxModel;

constexpr uint32_t kOwner = 501;

uint32_t WordAt(const std::vector<uint8_t>& data, size_t offset) {
    return data.size() < offset + 4 ? 0
                                    : uint32_t(data[offset]) | uint32_t(data[offset + 1]) << 8 |
                                          uint32_t(data[offset + 2]) << 16 | uint32_t(data[offset + 3]) << 24;
}

class SafeBoxModelTest : public testsupport::RequestClientFixture {
protected:
    void Open(const SafeBoxAccount& account) {
        model_.SetAccount(kOwner, account);
        model_.ServeOn(*server_);
        ConnectDirect();
    }
    // The silver notification that follows a move: {user, chair, kind, amount, silver now}.
    std::vector<uint32_t> NextSilver() {
        PostedNotification n;
        while (NextNotification(n, 3000)) {
            if (n.id == localgame::SILVER_CHANGED) {
                return {WordAt(n.data, 0), WordAt(n.data, 4), WordAt(n.data, 8), WordAt(n.data, 12), WordAt(n.data, 16)};
            }
        }
        return {};
    }

    SafeBoxModel model_{3};
};

TEST_F(SafeBoxModelTest, SavesAndTakesMoveSilverBothWays) {
    Open({.balance = 1000, .carried = 800, .factor = 4321, .chair = 1});
    std::string text;
    uint32_t balance[8] = {};
    ASSERT_EQ(client_.RequestSafeBoxQuery(text, balance), 1);
    EXPECT_EQ(balance[1], 1000u);
    EXPECT_EQ(balance[2], 4321u);

    int32_t amount = 500;
    uint32_t code = 0;
    ASSERT_EQ(client_.RequestSafeBoxSave(text, &amount, &code), 1);
    // Kind 2: saved into the box; kind 1: taken from it.
    EXPECT_EQ(NextSilver(), (std::vector<uint32_t>{kOwner, 1, 2, 500, 300}));
    amount = 301;
    EXPECT_EQ(client_.RequestSafeBoxSave(text, &amount, &code), 0);
    EXPECT_EQ(text, "您的划帐数额超过现在拥有的金额。");

    // No protection password: the query says so and the take needs no answer.
    uint32_t record[6] = {};
    EXPECT_EQ(client_.RequestSafeBoxPasswordQuery(text, record, &code), 0);
    EXPECT_EQ(code, 60000u);
    ASSERT_EQ(client_.RequestSafeBoxTake(text, 1200, 0), 1);
    EXPECT_EQ(NextSilver(), (std::vector<uint32_t>{kOwner, 1, 1, 1200, 1500}));
    EXPECT_EQ(client_.RequestSafeBoxTake(text, 301, 0), 0);
    EXPECT_EQ(text, "您的保险箱里的银子不够。");

    EXPECT_EQ(model_.Account(kOwner).balance, 300);
    EXPECT_EQ(model_.Account(kOwner).carried, 1500);
    const std::vector<localgame::SafeBoxMove> moves = model_.Moves();
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(moves[0].requestId, localgame::SAFE_BOX_SAVE);
    EXPECT_EQ(moves[0].amount, 500);
    EXPECT_EQ(moves[0].kind, 1u);
    EXPECT_EQ(moves[2].kind, 2u);
}

TEST_F(SafeBoxModelTest, TheProtectionPasswordsAnswerIsCheckedAndLocksAfterThreeErrors) {
    Open({.balance = 1000, .carried = 0, .password = "123456789", .factor = 123456789});
    std::string text;
    uint32_t record[6] = {}, code = 0;
    ASSERT_EQ(client_.RequestSafeBoxPasswordQuery(text, record, &code), 1);
    EXPECT_EQ(record[1], 123456789u);
    // 1234 + 5678 + 9, and 12345 + 6789 from the factor.
    const int32_t right = 1234 + 5678 + 9 + 19134;
    ASSERT_EQ(client_.RequestSafeBoxTake(text, 100, right), 1);
    struct Step {
        int32_t answer;
        int result;
        const char* text;
    } steps[] = {
        {right + 1, 0, "保护密码计算结果错误。"},
        {0, 0, "保护密码计算结果错误。"},
        {right, 1, "银子已经成功划入您指定的游戏。"},  // a right answer starts the count again
        {1, 0, "保护密码计算结果错误。"},
        {2, 0, "保护密码计算结果错误。"},
        {3, 0, "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。"},
        {right, 0, "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.answer);
        EXPECT_EQ(client_.RequestSafeBoxTake(text, 100, s.answer), s.result);
        EXPECT_EQ(text, s.text);
    }
    EXPECT_EQ(model_.Account(kOwner).balance, 800);
    // Neither the password nor its answer is ever written to the log.
    const std::string log = LogText();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.find("123456789"), std::string::npos);
    EXPECT_EQ(log.find(std::to_string(right)), std::string::npos);
}

TEST_F(SafeBoxModelTest, ScriptedRefusalsComeOnceAndMoveNothing) {
    Open({.balance = 1000, .carried = 800});
    model_.ScriptNext(localgame::SAFE_BOX_SAVE, 60092, {500, 200});
    std::string text;
    int32_t amount = 700;
    uint32_t code = 0;
    EXPECT_EQ(client_.RequestSafeBoxSave(text, &amount, &code), 0);
    EXPECT_EQ(code, 60092u);
    EXPECT_EQ(amount, 300);
    EXPECT_EQ(client_.RequestSafeBoxSave(text, &amount, &code), 1);
    EXPECT_EQ(model_.Account(kOwner).balance, 1300);
    EXPECT_EQ(model_.Account(kOwner).carried, 500);
}

} // namespace
