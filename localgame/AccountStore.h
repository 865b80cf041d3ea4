#pragma once
// The players' accounts of the local game, kept in one SQLite database that
// the game server writes and the hall reads: the silver a player carries,
// his safe box and its password, his points, level and record (wins,
// losses, draws, hands left by a lost connection), and the activities'
// daily counters. Every change is one transaction with its lines in the
// ledger, so that a server killed at any moment leaves the accounts as
// its last change left them. The schema's version is the database's
// user_version; a file that is not such a database (damaged, or another
// program's) is kept under a new name and a fresh database is made in its
// place. Every statement binds its values.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace localgame {

// The schema's version, as PRAGMA user_version holds it.
constexpr int ACCOUNT_SCHEMA_VERSION = 1;

struct PlayerAccount {
    int32_t silver = 0;  // carried to the table
    int32_t box = 0;     // in the safe box
    std::string boxPassword = {};  // digits; empty: none
    int32_t boxFactor = 0;
    int32_t points = 0;
    int32_t level = 0;
    int32_t wins = 0;
    int32_t losses = 0;
    int32_t draws = 0;
    int32_t dropped = 0;  // hands left by a lost connection
};

// The counters of a day: they start at 0 every day.
enum class DailyCounter { Rounds, LotteryDraws, ChestDraws };

enum class HandOutcome { Won, Lost, Drawn };

// What a hand changed in one player's account.
struct HandChange {
    uint32_t user = 0;
    int32_t silver = 0;
    int32_t points = 0;
    HandOutcome outcome = HandOutcome::Drawn;
    bool dropped = false;
};

class AccountStore {
public:
    // The database at path (made when missing; ":memory:" keeps it in memory).
    // A file that cannot be used as the accounts' database is renamed to
    // "<path>.unreadable-<time>" and a fresh one made; `message` then says so.
    // Null only when not even a fresh database can be made (message says why).
    static std::unique_ptr<AccountStore> Open(const std::string& path, std::string& message);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // The day a daily counter counts in ("YYYY-MM-DD"); the local date unless set.
    void SetToday(std::function<std::string()> today) { today_ = std::move(today); }

    // Makes the account when the user has none.
    bool EnsureAccount(uint32_t user, const PlayerAccount& fresh);
    // The user's account; an empty one when he has none.
    PlayerAccount Account(uint32_t user) const;
    // A hand's changes to every player it concerns, in one transaction.
    bool SettleHand(const std::vector<HandChange>& changes, const std::string& what);
    // Silver moved between the table and the box: positive saves, negative takes.
    bool MoveToBox(uint32_t user, int32_t amount);
    // A prize paid into the silver carried.
    bool PayPrize(uint32_t user, int32_t silver, const std::string& what);
    // The counter's value today, and one more of it.
    int32_t Daily(uint32_t user, DailyCounter counter) const;
    bool CountDaily(uint32_t user, DailyCounter counter);

private:
    explicit AccountStore(sqlite3* db) : db_(db) {}
    bool Execute(const std::string& sql) const;
    bool Transaction(const std::function<bool()>& body);
    bool AddLedger(uint32_t user, const std::string& what, int64_t silver, int64_t box, int64_t points);
    std::string Today() const;

    sqlite3* db_;
    std::function<std::string()> today_;
};

}  // namespace localgame
