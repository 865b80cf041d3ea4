// The players' accounts in their SQLite file: a new file gets the schema and
// its version; random walks of hands, box moves and prizes leave every
// account equal to its opening plus its ledger lines and to the sums the
// test keeps; the day's counters start again each day; a damaged, foreign
// or newer file is kept beside a fresh account, and the program says so.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "localgame/AccountStore.h"

namespace localgame {
namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own, so files moved aside can be found by listing it. Sql and
// SqlNumber open a second connection to the same file, so they see what the store has committed
// rather than what it holds in memory.
class AccountFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep concurrent runs apart. A parameterized test's
        // name contains a slash, which makes this a nested path and is why create_directories is
        // used below.
        folder_ = fs::temp_directory_path() / ("accounts." + std::to_string(getpid()) + "." +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Path() const { return (folder_ / "account.db").string(); }
    // The files of the folder other than the accounts' own.
    std::vector<fs::path> KeptAside() const {
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            // Matching the marker in the name, rather than excluding account.db, keeps SQLite's
            // own side files such as a journal out of the count.
            if (entry.path().filename().string().find(".unreadable-") != std::string::npos) kept.push_back(entry.path());
        }
        return kept;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Runs SQL on the file with SQLite itself, as another program would.
    void Sql(const std::string& sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
        // EXPECT rather than ASSERT, so the connection is still closed after failing SQL. The
        // ASSERT above leaves only this helper; the calling test runs on.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // Gives the first column of the first row, or -1 when there is no row or the SQL does not
    // compile. A sum over no rows is NULL, which SQLite reads as 0.
    int64_t SqlNumber(const std::string& sql) const {
        sqlite3* db = nullptr;
        sqlite3_open(Path().c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        const int64_t value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        // The statement must go first: sqlite3_close refuses to close a connection that still has
        // one.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }

    fs::path folder_;
};

TEST_F(AccountFile, ANewFileGetsTheSchemaAndAnAccountIsOpenedOnce) {
    std::string said;
    auto accounts = AccountStore::Open(Path(), said);
    ASSERT_NE(accounts, nullptr) << said;
    EXPECT_EQ(said, "");
    EXPECT_EQ(SqlNumber("PRAGMA user_version"), ACCOUNT_SCHEMA_VERSION);
    EXPECT_TRUE(accounts->EnsureAccount(777, {.silver = 100000, .box = 50000, .boxPassword = "12345678", .level = 2}));
    EXPECT_TRUE(accounts->PayPrize(777, 300, "prize"));
    // A second opening keeps what the account holds.
    EXPECT_TRUE(accounts->EnsureAccount(777, {.silver = 1}));
    const PlayerAccount account = accounts->Account(777);
    EXPECT_EQ(account.silver, 100300);
    EXPECT_EQ(account.box, 50000);
    EXPECT_EQ(account.boxPassword, "12345678");
    EXPECT_EQ(account.level, 2);
    // Opening writes one ledger line; the second EnsureAccount above must add none.
    EXPECT_EQ(SqlNumber("SELECT count(*) FROM ledger WHERE what = 'account opened'"), 1);
    // A user without an account has an empty one, and changes reach no one.
    EXPECT_EQ(accounts->Account(4242).silver, 0);
}

// Any order of hands, box moves and prizes: each account is what the test
// adds up, and equals its ledger's sums.
TEST_F(AccountFile, EveryChangeAddsUpInTheAccountAndItsLedger) {
    // A new walk on each run; the trace prints the seed on failure, and putting it here replays
    // the same steps.
    const uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::string said;
    auto accounts = AccountStore::Open(Path(), said);
    ASSERT_NE(accounts, nullptr) << said;
    struct Kept {
        int64_t silver = 1000000, box = 0, points = 0, wins = 0, losses = 0, draws = 0, dropped = 0;
    };
    // The empty braces take Kept's defaults, so its 1000000 silver must match the opening amount
    // passed to EnsureAccount.
    std::map<uint32_t, Kept> kept{{1, {}}, {2, {}}};
    for (const auto& [user, _] : kept) accounts->EnsureAccount(user, {.silver = 1000000});
    // From -10000 to 10000: a remainder of 5 gives -9995. The cast comes before the subtraction
    // because the generator's numbers are unsigned and would wrap.
    const auto amount = [&random] { return int32_t(random() % 20001) - 10000; };
    for (int step = 0; step < 120; ++step) {
        const uint32_t user = 1 + random() % 2;
        switch (random() % 3) {
            case 0: {
                const int32_t silver = amount(), points = amount() / 100;
                // The outcome is drawn independently of the silver's sign, so the store has to
                // count the outcome it is given and cannot infer it from the amounts.
                const auto outcome = HandOutcome(random() % 3);
                const bool dropped = random() % 4 == 0;
                // Both sides go in one call with opposite amounts. With users 1 and 2, 3 - user is
                // the other one.
                ASSERT_TRUE(accounts->SettleHand({{user, silver, points, outcome, dropped},
                                                  {3 - user, -silver, -points, HandOutcome::Drawn, false}},
                                                 "hand"));
                kept[user].silver += silver;
                kept[3 - user].silver -= silver;
                kept[user].points += points;
                kept[3 - user].points -= points;
                (outcome == HandOutcome::Won ? kept[user].wins : outcome == HandOutcome::Lost ? kept[user].losses : kept[user].draws)++;
                kept[3 - user].draws++;
                kept[user].dropped += dropped;
                break;
            }
            case 1: {
                // A negative amount moves silver out of the box: -500 leaves the silver 500 higher
                // and the box 500 lower.
                const int32_t moved = amount();
                ASSERT_TRUE(accounts->MoveToBox(user, moved));
                kept[user].silver -= moved;
                kept[user].box += moved;
                break;
            }
            default: {
                // From 0 to 4999, so a prize of nothing must be accepted too.
                const int32_t prize = int32_t(random() % 5000);
                ASSERT_TRUE(accounts->PayPrize(user, prize, "prize"));
                kept[user].silver += prize;
            }
        }
    }
    // The first store is closed before the file is opened again, so the checks below read what
    // reached the disk.
    accounts.reset();
    accounts = AccountStore::Open(Path(), said);
    ASSERT_NE(accounts, nullptr);
    for (const auto& [user, sums] : kept) {
        const PlayerAccount account = accounts->Account(user);
        EXPECT_EQ(account.silver, sums.silver) << "user " << user;
        EXPECT_EQ(account.box, sums.box);
        EXPECT_EQ(account.points, sums.points);
        EXPECT_EQ(account.wins, sums.wins);
        EXPECT_EQ(account.losses, sums.losses);
        EXPECT_EQ(account.draws, sums.draws);
        EXPECT_EQ(account.dropped, sums.dropped);
        const std::string where = " FROM ledger WHERE user = " + std::to_string(user);
        // The sum starts from nothing, so it matches only if the opening 1000000 is itself a
        // ledger line.
        EXPECT_EQ(SqlNumber("SELECT sum(silver)" + where), sums.silver);
        EXPECT_EQ(SqlNumber("SELECT sum(box)" + where), sums.box);
        EXPECT_EQ(SqlNumber("SELECT sum(points)" + where), sums.points);
    }
}

TEST_F(AccountFile, TheDaysCountersStartAgainEachDay) {
    std::string said;
    auto accounts = AccountStore::Open(Path(), said);
    ASSERT_NE(accounts, nullptr);
    std::string today = "2026-12-17";
    // The lambda holds a reference, so assigning to today later moves the store to the next day.
    accounts->SetToday([&today] { return today; });
    for (int i = 0; i < 3; ++i) accounts->CountDaily(777, DailyCounter::Rounds);
    accounts->CountDaily(777, DailyCounter::LotteryDraws);
    accounts->CountDaily(999, DailyCounter::Rounds);
    EXPECT_EQ(accounts->Daily(777, DailyCounter::Rounds), 3);
    EXPECT_EQ(accounts->Daily(777, DailyCounter::LotteryDraws), 1);
    EXPECT_EQ(accounts->Daily(777, DailyCounter::ChestDraws), 0);
    EXPECT_EQ(accounts->Daily(999, DailyCounter::Rounds), 1);
    today = "2026-12-18";
    // Reading alone must notice the new day, before anything is counted on it.
    EXPECT_EQ(accounts->Daily(777, DailyCounter::Rounds), 0);
    accounts->CountDaily(777, DailyCounter::Rounds);
    EXPECT_EQ(accounts->Daily(777, DailyCounter::Rounds), 1);
    // Counting a round on the new day must not bring back yesterday's lottery draw.
    EXPECT_EQ(accounts->Daily(777, DailyCounter::LotteryDraws), 0);
}

struct Unusable {
    // Also becomes the test's name suffix, so it must be unique and hold only characters
    // GoogleTest allows there.
    const char* name;
    // Makes the file at the path.
    void (*make)(const AccountFile& test, const std::string& path);
};

// GoogleTest finds this by argument lookup; without it a failure would show the struct's raw
// bytes.
void PrintTo(const Unusable& file, std::ostream* out) { *out << file.name; }

// Sql is made public for the lambdas below, which are outside the class. Their downcast from
// AccountFile is valid because make is only called with a test of this class.
class UnusableAccountFile : public AccountFile, public ::testing::WithParamInterface<Unusable> {
public:
    using AccountFile::Sql;
};

TEST_P(UnusableAccountFile, IsKeptAsideAndAFreshAccountStartsWithAMessage) {
    GetParam().make(*this, Path());
    // Read before Open, which moves the file; the copy kept aside must match it byte for byte.
    const std::string before = Read(Path());
    std::string said;
    auto accounts = AccountStore::Open(Path(), said);
    ASSERT_NE(accounts, nullptr) << said;
    const std::vector<fs::path> kept = KeptAside();
    ASSERT_EQ(kept.size(), 1u) << said;
    EXPECT_EQ(Read(kept[0]), before);
    EXPECT_NE(said.find("cannot be used"), std::string::npos) << said;
    EXPECT_NE(said.find(kept[0].string()), std::string::npos) << said;
    EXPECT_TRUE(accounts->EnsureAccount(777, {.silver = 100000}));
    EXPECT_EQ(accounts->Account(777).silver, 100000);
    EXPECT_EQ(SqlNumber("PRAGMA user_version"), ACCOUNT_SCHEMA_VERSION);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableAccountFile,
    ::testing::Values(
        Unusable{"Damaged",
                 [](const AccountFile&, const std::string& path) {
                     // The file starts with filler where SQLite expects its header string.
                     std::ofstream(path, std::ios::binary) << std::string(3000, '\x5a') << "not a database";
                 }},
        Unusable{"TornPage",
                 [](const AccountFile& test, const std::string& path) {
                     std::string said;
                     // The returned store is dropped at the end of this statement, which closes
                     // the file before it is changed below.
                     AccountStore::Open(path, said);
                     // Adds 300 rows, users 1 to 300. The values go in by position, eleven of
                     // them, so a change to the account table's columns must be followed here.
                     static_cast<const UnusableAccountFile&>(test).Sql(
                         "WITH RECURSIVE n(user) AS (SELECT 1 UNION ALL SELECT user + 1 FROM n WHERE user < 300) "
                         "INSERT INTO account SELECT user, 5, 0, '', 0, 0, 0, 0, 0, 0, 0 FROM n");
                     // The head of the second page, the accounts' table's, is overwritten.
                     std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
                     // With pages of 4096 bytes this is where page two starts. Bytes 4096 to 6095
                     // are replaced while the header on page one stays intact, so the damage lies
                     // beyond what a check of the header sees.
                     file.seekp(4096);
                     file << std::string(2000, '\xff');
                 }},
        Unusable{"AnotherProgramsDatabase",
                 [](const AccountFile& test, const std::string&) {
                     // A sound SQLite file whose user_version is still the default 0, so only its
                     // contents show that it is not an accounts file.
                     static_cast<const UnusableAccountFile&>(test).Sql("CREATE TABLE notes (text TEXT)");
                 }},
        Unusable{"ANewerSchema",
                 [](const AccountFile& test, const std::string& path) {
                     std::string said;
                     AccountStore::Open(path, said);
                     // Only the number differs from a good file. It must stay above
                     // ACCOUNT_SCHEMA_VERSION for this case to mean a newer schema.
                     static_cast<const UnusableAccountFile&>(test).Sql("PRAGMA user_version = 7");
                 }}),
    [](const ::testing::TestParamInfo<Unusable>& info) { return info.param.name; });

}  // namespace
}  // namespace localgame
