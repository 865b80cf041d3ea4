#pragma once
// The safe box as the local game server keeps it: per user a balance in
// the box, the silver carried at the table and an optional protection
// password with the factor sent with the password query. It answers the
// balance query (200040), the password query (200043), save (200042) and take
// (200041) from the records the client sends, checks the password answer with
// its own arithmetic, locks takes after a set number of wrong answers, and
// after every move pushes the player's silver (211600, kind 1 take, 2 save).
// Refusals the model cannot reach by itself are scripted, one reply each.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "localgame/GameServer.h"

namespace localgame {

constexpr uint32_t SAFE_BOX_QUERY = 200040, SAFE_BOX_TAKE = 200041, SAFE_BOX_SAVE = 200042,
                   SAFE_BOX_PASSWORD_QUERY = 200043;
constexpr uint32_t SILVER_CHANGED = 211600;

struct SafeBoxAccount {
    int32_t balance = 0;
    int32_t carried = 0;
    std::string password = {};  // digits; empty: none
    int32_t factor = 0;
    int32_t chair = 0;
    int32_t baseSilver = 100;
};

// One move as the server received it.
struct SafeBoxMove {
    uint32_t requestId = 0;
    uint32_t user = 0;
    int32_t amount = 0;
    int32_t answer = 0;
    uint32_t kind = 0;
    uint32_t code = 0;  // what the server answered
};

// The local session's player, as the hall seats him (user 777 at chair
// 0), and his account: 100000 silver carried (what the hall's record says),
// 50000 in the box, protection password 12345678.
constexpr uint32_t LOCAL_SESSION_USER = 777;
inline SafeBoxAccount LocalSessionAccount() {
    return {.balance = 50000, .carried = 100000, .password = "12345678", .factor = 123456789};
}

class SafeBoxModel {
public:
    // Wrong answers in a row after which takes answer 60029.
    explicit SafeBoxModel(int lockAfter = 3) : lockAfter_(lockAfter) {}

    void SetAccount(uint32_t user, const SafeBoxAccount& account);
    SafeBoxAccount Account(uint32_t user) const;
    // The user's chair, the silver he carries at the table and the table's
    // base silver, as the game server keeps them; false (nothing kept) for a
    // user without an account.
    bool SetCarried(uint32_t user, int32_t chair, int32_t carried, int32_t baseSilver);
    // The next request with this id gets this code and data words instead of the model's answer.
    void ScriptNext(uint32_t requestId, uint32_t code, std::vector<uint32_t> words = {});
    std::vector<SafeBoxMove> Moves() const;

    // The answer the client must send for these digits and factor.
    static int32_t ExpectedAnswer(const std::string& digits, int32_t factor);
    // Answers the safe-box requests; nothing for others.
    std::optional<ScriptedReply> Answer(const WireMessage& request);
    // The model answers the server's safe-box requests from now on.
    void ServeOn(GameServer& server);
    // The silver change (211600) of a move of the kind: the account's chair,
    // carried silver and base silver.
    static std::vector<uint8_t> SilverRecord(uint32_t user, const SafeBoxAccount& account, uint32_t kind,
                                             int32_t amount);

private:
    ScriptedReply Save(SafeBoxAccount& account, uint32_t user, int32_t amount);
    ScriptedReply Take(SafeBoxAccount& account, uint32_t user, int32_t amount, int32_t answer);

    mutable std::mutex lock_;
    int lockAfter_;
    std::map<uint32_t, SafeBoxAccount> accounts_;
    std::map<uint32_t, int> wrongAnswers_;
    std::map<uint32_t, std::deque<ScriptedReply>> scripted_;
    std::vector<SafeBoxMove> moves_;
};

} // namespace localgame
