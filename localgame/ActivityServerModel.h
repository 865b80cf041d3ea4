#pragma once
// The table activities as the local game server runs them: the lottery
// (a query answers the counters, a draw answers the scripted prize and counts
// the draw, a phone number is kept), the ten-round chest (an opening counts a
// draw of the big-winner record and answers the scripted prize), the daily
// ranking, the players' levels,
// the exchange tickets (the prize list, the recent exchanges and the result
// of an exchange, or no answer at all) and the subsidy's configuration and
// claim. Every record is written here field by field at the offset the
// client reads it from; a test pushes the records the server sends unasked with the same
// writers. Requests it answers are kept (table messages under their inner
// id, with the message's own data).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "localgame/AccountStore.h"
#include "localgame/GameServer.h"

namespace localgame {

constexpr uint32_t TABLE_MESSAGE_REQUEST = 229510;
constexpr size_t TABLE_MESSAGE_HEAD_BYTES = 20;
// Table messages of the lottery (sent by the client) and its notifications.
constexpr uint32_t LOTTERY_PHONE = 19840339, LOTTERY_DRAW = 19840340, LOTTERY_QUERY = 19840341;
constexpr uint32_t LOTTERY_CHANCES = 19840342, LOTTERY_RESULT = 19840343, LOTTERY_STATE = 19840344,
                   LOTTERY_PROGRESS = 19840345;
// Requests and notifications of the ranking, the levels and the tickets (the
// same ids both ways).
constexpr uint32_t RANKING_LIST = 401011, LEVEL_INFO = 401020;
constexpr uint32_t TICKET_COUNT = 401030, TICKETS_GAINED = 401031, TICKET_EXCHANGE = 401032, PRIZE_LIST = 401033,
                   TICKETS_CONVERTED = 401034, RECENT_EXCHANGES = 401035;
constexpr uint32_t SUBSIDY_CLAIM = 214000, SUBSIDY_CONFIG = 214010;
// The big winners' own rank and whole list, pushed by tests.
constexpr uint32_t BIG_WINNER_ROWS = 229624, BIG_WINNER_LIST = 229625;
// The recharge page's address, a text.
constexpr uint32_t RECHARGE_ADDRESS = 225805;
// The ten-round chest: the request and its result, the same id both ways.
constexpr uint32_t CHEST_OPEN = 229623;

// The lottery's seven counter words, in their order.
struct LotteryWords {
    int32_t minDelay = 0;
    int32_t delay = 0;
    int32_t dailyMaxDraws = 10;
    int32_t roundsPerDraw = 5;
    int32_t unread = 0;
    int32_t roundsPlayed = 12;
    int32_t drawsUsed = 1;
};
struct LotteryPrize {
    int32_t kind = 1;  // 1 silver, else phone credit
    int32_t amount = 5000;
};
struct RankingEntry {
    std::string name;
    int32_t silver = 0;
    int32_t rank = 0;
    int32_t yesterday = 0;
};
struct LevelEntry {
    int32_t chair = 0;
    int32_t level = 0;
    int32_t experience = 0;
};
struct PrizeEntry {
    int32_t price = 0;
    int32_t remaining = 0;
    std::string text;
};
struct RecentEntry {
    std::string name;
    std::string prize;
};

// The player's own place among the big winners, with the activity's rounds
// played and draws used, which the table's ten-round board reads.
struct BigWinnerOwn {
    int32_t rankIndex = 0;  // 0-based
    int32_t amount = 0;
    int32_t rounds = 0;
    int32_t drawsUsed = 0;
};

// A request the activities sent: for a table message its inner id and data.
struct ActivityRequest {
    uint32_t id = 0;
    std::vector<uint8_t> data;
};

class ActivityServerModel {
public:
    // --- records, as the server writes them
    static std::vector<uint8_t> LotteryCounters(const LotteryWords& words);
    // The draw's result for the winner: 21 words.
    static std::vector<uint8_t> LotteryResult(uint32_t winner, const LotteryPrize& prize, const LotteryWords& after);
    // The lottery's state word (negative: closed) at word 3.
    static std::vector<uint8_t> LotteryState(int32_t state);
    static std::vector<uint8_t> RankingList(const std::vector<RankingEntry>& rows, const RankingEntry& own);
    static std::vector<uint8_t> LevelRecord(uint32_t user, const LevelEntry& level);
    static std::vector<uint8_t> PrizeList(const std::vector<PrizeEntry>& prizes);
    static std::vector<uint8_t> RecentExchanges(const std::vector<RecentEntry>& entries);
    static std::vector<uint8_t> Word(int32_t value);
    // The tickets of a past exchange activity paid out as silver to a chair.
    static std::vector<uint8_t> TicketsConverted(int32_t chair, int32_t tickets, int32_t silver);
    // The own big-winner record, and the day's list: the panel on, the
    // amounts of ranks 1 to 20 and the own record after them.
    static std::vector<uint8_t> BigWinnerRows(const BigWinnerOwn& own);
    static std::vector<uint8_t> BigWinnerList(const std::vector<int32_t>& amounts, const BigWinnerOwn& own);
    // The chest opened by a chair: the rounds played, what the board's draw
    // counter shows next (the draws left) and the prize.
    static std::vector<uint8_t> ChestResult(int32_t chair, const BigWinnerOwn& after, int32_t prize);
    // The draws the lottery's counters leave.
    static int32_t DrawsLeft(const LotteryWords& words);

    // --- the script
    void SetLottery(const LotteryWords& words);
    LotteryWords Lottery() const;
    // What the next draws win.
    void SetPrize(const LotteryPrize& prize);
    void SetRanking(const std::vector<RankingEntry>& rows, const RankingEntry& own);
    void SetLevel(uint32_t user, const LevelEntry& level);
    void SetPrizes(const std::vector<PrizeEntry>& prizes);
    void SetRecentExchanges(const std::vector<RecentEntry>& entries);
    // The result code of the next exchanges; none: they are never answered.
    void SetExchangeResult(std::optional<int32_t> code);
    // The subsidy's configuration words (31) and what a claim answers.
    void SetSubsidy(const std::vector<int32_t>& configWords, uint32_t claimCode, int32_t claimAmount);
    // The player's ticket count the server tells on arrival.
    void SetTickets(int32_t count);
    // The day's big winners the server tells on arrival; unset, none. The
    // own record's rounds and draws are the chest's too.
    void SetBigWinners(const std::vector<int32_t>& amounts, const BigWinnerOwn& own);
    // What the next chests give.
    void SetChestPrize(int32_t prize);
    // A round the player played: the ten-round board and the lottery count
    // it. Answers what tells the client the new counts: the own big-winner
    // record and the lottery's draws to be had.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> CountRound();
    // The day's counts the player's account holds: rounds played, lottery
    // draws and chests opened.
    void SetDailyCounts(int32_t rounds, int32_t lotteryDraws, int32_t chestDraws);
    // Told of every round, draw and chest counted, to keep them.
    using DailySink = std::function<void(DailyCounter counter)>;
    void SetDailySink(DailySink sink);
    // Where the silver a draw or a chest wins is paid: the winner's user id
    // (as the request names it) and the amount; false when that user may not
    // be paid, and the draw or chest is refused. Without it a prize is only
    // announced.
    using Payout = std::function<bool(uint32_t user, int32_t silver)>;
    void SetPayout(Payout payout);
    // The recharge page's address the server tells on arrival; unset, none.
    void SetRechargeAddress(const std::string& address);
    // What the local player finds at the table: tickets enough for the
    // cheaper prizes, a short ranking, the lottery with one draw to be had,
    // the day's big winners with the player seventh and a chest to open.
    void ScriptLocalSession();

    // What the server sends a client unasked when it comes to the table, in
    // order: its ticket count, the prize list, the latest exchanges, the
    // lottery open and the draws the counters give, then the big winners
    // and the recharge page's address when there are any.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> ArrivalNotices() const;

    // Answers the activities' requests; nothing for others.
    std::optional<ScriptedReply> Answer(const WireMessage& request);
    // The model answers the server's activity requests from now on.
    void ServeOn(GameServer& server);

    // The next request with this id (a table message's inner id) not yet
    // taken, waiting up to timeoutMs.
    bool Take(uint32_t id, ActivityRequest& request, int timeoutMs = 5000);
    std::vector<ActivityRequest> Received() const;

private:
    std::optional<ScriptedReply> AnswerTableMessage(uint32_t user, const std::vector<uint8_t>& request);
    ScriptedReply AnswerExchange(const std::vector<uint8_t>& request);
    // The request's head names the opener (user id at 0).
    ScriptedReply AnswerChest(const std::vector<uint8_t>& request);
    void Keep(uint32_t id, std::vector<uint8_t> data);

    mutable std::mutex lock_;
    std::condition_variable kept_;
    LotteryWords lottery_;
    LotteryPrize prize_;
    std::vector<RankingEntry> rankingRows_;
    RankingEntry rankingOwn_;
    std::map<uint32_t, LevelEntry> levels_;
    std::vector<PrizeEntry> prizes_;
    std::vector<RecentEntry> recent_;
    std::optional<int32_t> exchangeResult_ = 0;
    std::vector<int32_t> subsidyConfig_;
    uint32_t claimCode_ = 10;
    int32_t claimAmount_ = 0;
    int32_t tickets_ = 0;
    std::optional<std::vector<int32_t>> bigWinnerAmounts_;
    BigWinnerOwn bigWinnerOwn_;
    int32_t chestPrize_ = 0;
    Payout payout_;
    DailySink dailySink_;
    std::string rechargeAddress_;
    std::vector<ActivityRequest> received_;
    std::vector<bool> taken_;
};

} // namespace localgame
