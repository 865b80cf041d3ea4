/*
 * Keeps player balances, results, per-day counters and a ledger of changes in one SQLite database.
 * Opening either accepts a database whose schema checks out, fills an empty one, or moves an
 * unusable file aside and starts another. Each change runs inside a transaction that covers its
 * ledger line too, where it writes one, so both are stored or neither is. Reads go straight to a
 * prepared statement, and the current day comes from one place that can be replaced.
 */
#include "localgame/AccountStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace localgame {

namespace {

// Runs in a database that has no tables yet. A daily row is keyed by user and counter without the
// day, so a counter has one row that is overwritten, not one per day. The version set last is what
// a later opening reads back, so it has to agree with ACCOUNT_SCHEMA_VERSION.
constexpr const char* kSchema = R"(
CREATE TABLE account (
    user INTEGER PRIMARY KEY,
    silver INTEGER NOT NULL,
    box INTEGER NOT NULL,
    box_password TEXT NOT NULL,
    box_factor INTEGER NOT NULL,
    points INTEGER NOT NULL,
    level INTEGER NOT NULL,
    wins INTEGER NOT NULL,
    losses INTEGER NOT NULL,
    draws INTEGER NOT NULL,
    dropped INTEGER NOT NULL
);
CREATE TABLE daily (
    user INTEGER NOT NULL,
    counter TEXT NOT NULL,
    day TEXT NOT NULL,
    value INTEGER NOT NULL,
    PRIMARY KEY (user, counter)
);
CREATE TABLE ledger (
    entry INTEGER PRIMARY KEY,
    at TEXT NOT NULL DEFAULT (datetime('now')),
    user INTEGER NOT NULL,
    what TEXT NOT NULL,
    silver INTEGER NOT NULL,
    box INTEGER NOT NULL,
    points INTEGER NOT NULL
);
PRAGMA user_version = 1;
)";

// These strings are stored as keys in the daily table: changing one would leave the counts already
// saved under the old text unread.
const char* CounterName(DailyCounter counter) {
    switch (counter) {
        case DailyCounter::Rounds: return "rounds";
        case DailyCounter::LotteryDraws: return "lottery draws";
        case DailyCounter::ChestDraws: return "chest draws";
    }
    return "";
}

// One prepared statement with its values bound in order.
class Statement {
public:
    // A failed prepare leaves the pointer null, which Step and Run turn into false; finalizing
    // null does nothing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLite numbers parameters from 1, so the counter is raised before use: the first call fills
    // the first question mark. Calls must follow the order of the question marks in the SQL.
    Statement& Bind(int64_t value) {
        sqlite3_bind_int64(statement_, ++bound_, value);
        return *this;
    }
    Statement& Bind(const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as the result of
        // Today() may be gone before the statement runs.
        sqlite3_bind_text(statement_, ++bound_, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True while a row is there to read.
    bool Step() { return statement_ != nullptr && sqlite3_step(statement_) == SQLITE_ROW; }
    // True when the statement ran to its end.
    bool Run() { return statement_ != nullptr && sqlite3_step(statement_) == SQLITE_DONE; }
    // Columns count from 0, unlike the bound parameters.
    int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string Text(int column) const {
        // SQLite owns this text and drops it when the statement steps on or is finalized, hence
        // the copy returned.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return text != nullptr ? text : "";
    }

private:
    sqlite3_stmt* statement_ = nullptr;
    int bound_ = 0;
};

// Why the open database cannot be the accounts' one; empty when it can
// (a new, empty database gets the schema).
std::string Unusable(sqlite3* db) {
    Statement version(db, "PRAGMA user_version");
    if (!version.Step()) return sqlite3_errmsg(db);
    const int64_t found = version.Int(0);
    Statement tables(db, "SELECT count(*) FROM sqlite_master");
    if (!tables.Step()) return sqlite3_errmsg(db);
    // Version 0 alone does not mean new: a file with version 0 that already has tables falls
    // through and is refused as a foreign schema.
    if (found == 0 && tables.Int(0) == 0) {
        return sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK ? "" : sqlite3_errmsg(db);
    }
    if (found != ACCOUNT_SCHEMA_VERSION) return "schema version " + std::to_string(found) + ", not ours";
    Statement ours(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('account', 'daily', 'ledger')");
    if (!ours.Step() || ours.Int(0) != 3) return "tables missing";
    // A sound database answers with the single row "ok"; otherwise the first problem reported
    // becomes the reason.
    Statement check(db, "PRAGMA quick_check");
    if (!check.Step()) return sqlite3_errmsg(db);
    return check.Text(0) == "ok" ? "" : check.Text(0);
}

// Returns an open handle the caller must close, with why empty, or null with why filled in.
sqlite3* OpenDatabase(const std::string& path, std::string& why) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the error text and has to be
        // closed. The text is copied into why before the close.
        why = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    // The hall reads while the server writes; every change reaches the disk.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    why = Unusable(db);
    if (why.empty()) return db;
    sqlite3_close(db);
    return nullptr;
}

// Names the file by local time to the second. If that name is taken, a number from 2 up is added,
// so a second file in the same second ends in "-2" and the earlier one is not overwritten.
std::string AsideName(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string aside = path + ".unreadable-" + stamp;
    for (int n = 2; std::filesystem::exists(aside); ++n) aside = path + ".unreadable-" + stamp + "-" + std::to_string(n);
    return aside;
}

// Days turn at local midnight, whereas the ledger's default time stamp is in UTC.
std::string LocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    return day;
}

}  // namespace

// Message stays untouched when the first attempt succeeds. It can be filled along with a valid
// store, when the old file was set aside, so callers must test the pointer to learn of failure.
std::unique_ptr<AccountStore> AccountStore::Open(const std::string& path, std::string& message) {
    std::string why;
    if (sqlite3* db = OpenDatabase(path, why)) return std::unique_ptr<AccountStore>(new AccountStore(db));
    if (path == ":memory:") {
        message = "no account database: " + why;
        return nullptr;
    }
    // The file is kept as it is, beside the fresh one.
    const std::string aside = AsideName(path);
    std::error_code error;
    std::filesystem::rename(path, aside, error);
    if (error) {
        message = "account file " + path + " cannot be used (" + why + ") nor moved aside: " + error.message();
        return nullptr;
    }
    // SQLite finds these companions by the database's name: an old journal left behind could be
    // applied to the new file. Those that don't exist fail to rename, and that error is ignored.
    for (const char* journal : {"-journal", "-wal", "-shm"}) std::filesystem::rename(path + journal, aside + journal, error);
    message = "account file " + path + " cannot be used (" + why + "); it is kept as " + aside +
              " and a new account is started";
    if (sqlite3* db = OpenDatabase(path, why)) return std::unique_ptr<AccountStore>(new AccountStore(db));
    message += ", but no new database can be made: " + why;
    return nullptr;
}

AccountStore::~AccountStore() { sqlite3_close(db_); }

bool AccountStore::Execute(const std::string& sql) const {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// IMMEDIATE takes the write lock at the start, so waiting for another writer happens before the
// body reads or changes anything. A false body or a failed commit rolls back. Calls can't be
// nested, as SQLite refuses a BEGIN inside a transaction.
bool AccountStore::Transaction(const std::function<bool()>& body) {
    if (!Execute("BEGIN IMMEDIATE")) return false;
    if (body() && Execute("COMMIT")) return true;
    Execute("ROLLBACK");
    return false;
}

std::string AccountStore::Today() const { return today_ ? today_() : LocalDate(); }

// Opens no transaction itself; it is called from within the caller's, so the line stands or falls
// with the change it records.
bool AccountStore::AddLedger(uint32_t user, const std::string& what, int64_t silver, int64_t box, int64_t points) {
    return Statement(db_, "INSERT INTO ledger (user, what, silver, box, points) VALUES (?, ?, ?, ?, ?)")
        .Bind(user).Bind(what).Bind(silver).Bind(box).Bind(points).Run();
}

// Can be called again for a known user: the insert is then ignored, the change count is 0, and
// neither the balances nor the ledger are touched.
bool AccountStore::EnsureAccount(uint32_t user, const PlayerAccount& fresh) {
    return Transaction([&] {
        Statement insert(db_,
                         "INSERT OR IGNORE INTO account (user, silver, box, box_password, box_factor, points, level, "
                         "wins, losses, draws, dropped) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.Bind(user).Bind(fresh.silver).Bind(fresh.box).Bind(fresh.boxPassword).Bind(fresh.boxFactor);
        insert.Bind(fresh.points).Bind(fresh.level).Bind(fresh.wins).Bind(fresh.losses).Bind(fresh.draws);
        if (!insert.Bind(fresh.dropped).Run()) return false;
        return sqlite3_changes(db_) == 0 || AddLedger(user, "account opened", fresh.silver, fresh.box, fresh.points);
    });
}

PlayerAccount AccountStore::Account(uint32_t user) const {
    Statement select(db_,
                     "SELECT silver, box, box_password, box_factor, points, level, wins, losses, draws, dropped "
                     "FROM account WHERE user = ?");
    PlayerAccount account;
    // An unknown user gets a default PlayerAccount, not an error.
    if (!select.Bind(user).Step()) return account;
    const auto word = [&select](int column) { return int32_t(select.Int(column)); };
    return {word(0), word(1), select.Text(2), word(3), word(4), word(5), word(6), word(7), word(8), word(9)};
}

// All players of a hand are settled together: if one update or ledger line fails, the earlier ones
// are undone. With 300 silver, a change of -500 leaves 0. A dropped player is counted in addition
// to the hand's outcome.
bool AccountStore::SettleHand(const std::vector<HandChange>& changes, const std::string& what) {
    return Transaction([&] {
        for (const HandChange& change : changes) {
            // Silver never goes below zero nor past what a word holds.
            Statement update(db_,
                             "UPDATE account SET silver = max(0, min(2147483647, silver + ?)), "
                             "points = max(-2147483648, min(2147483647, points + ?)), "
                             "wins = wins + ?, losses = losses + ?, draws = draws + ?, dropped = dropped + ? "
                             "WHERE user = ?");
            update.Bind(change.silver).Bind(change.points).Bind(change.outcome == HandOutcome::Won ? 1 : 0);
            update.Bind(change.outcome == HandOutcome::Lost ? 1 : 0).Bind(change.outcome == HandOutcome::Drawn ? 1 : 0);
            if (!update.Bind(change.dropped ? 1 : 0).Bind(change.user).Run()) return false;
            if (!AddLedger(change.user, what, change.silver, 0, change.points)) return false;
        }
        return true;
    });
}

// The sign gives the direction: with 1000 silver and 200 in the box, 300 leaves 700 and 500, and
// -300 leaves 1300 and -100 + 0 is not clamped here.
bool AccountStore::MoveToBox(uint32_t user, int32_t amount) {
    return Transaction([&] {
        return Statement(db_, "UPDATE account SET silver = silver - ?, box = box + ? WHERE user = ?")
                   .Bind(amount).Bind(amount).Bind(user).Run() &&
               AddLedger(user, amount >= 0 ? "saved into the box" : "taken from the box", -int64_t{amount}, amount, 0);
    });
}

bool AccountStore::PayPrize(uint32_t user, int32_t silver, const std::string& what) {
    return Transaction([&] {
        return Statement(db_, "UPDATE account SET silver = min(2147483647, silver + ?) WHERE user = ?")
                   .Bind(silver).Bind(user).Run() &&
               AddLedger(user, what, silver, 0, 0);
    });
}

int32_t AccountStore::Daily(uint32_t user, DailyCounter counter) const {
    Statement select(db_, "SELECT value FROM daily WHERE user = ? AND counter = ? AND day = ?");
    return select.Bind(user).Bind(CounterName(counter)).Bind(Today()).Step() ? int32_t(select.Int(0)) : 0;
}

bool AccountStore::CountDaily(uint32_t user, DailyCounter counter) {
    // A counter last counted on another day starts again at one.
    return Transaction([&] {
        return Statement(db_,
                         "INSERT INTO daily (user, counter, day, value) VALUES (?, ?, ?, 1) "
                         "ON CONFLICT (user, counter) DO UPDATE SET "
                         "value = CASE WHEN day = excluded.day THEN value + 1 ELSE 1 END, day = excluded.day")
            .Bind(user).Bind(CounterName(counter)).Bind(Today()).Run();
    });
}

}  // namespace localgame
