/*
 * Turns activity requests into replies: Answer sorts a message by its id, keeps a copy for Take,
 * then builds the answer from the scripted state with the static record writers. One mutex guards
 * that state and the kept requests. Public methods that touch either take it themselves, while
 * AnswerExchange and AnswerChest run with it already held. It is not recursive, and the payout and
 * the daily sink are called under it, so neither may call back into a method that locks. Counts
 * change in memory here, and the sink is told of each one.
 */
#include "localgame/ActivityServerModel.h"

#include <algorithm>
#include <chrono>

namespace localgame {

namespace {

constexpr size_t kCounterWords = 7;
// The positions are word indexes, which the writers multiply by 4. The counters start at word 14
// and their seven words end the record exactly: 14 + 7 = 21.
constexpr size_t kResultWords = 21, kResultWinnerWord = 3, kResultKindWord = 12, kResultCountersWord = 14;
constexpr size_t kStateBytes = 16;
// One word and ten rows of 48 bytes reach 4 + 480 = 484, where the own row starts. Only 44 bytes
// remain there up to 528, just what RankingRow writes, so the row has no room for another field.
constexpr size_t kRankingBytes = 528, kRankingRowBytes = 48, kRankingOwnOffset = 484, kRankingRows = 10;
constexpr size_t kLevelBytes = 68;
// The count's word and 32 records make 4 + 32 * 268 = 8580; a record is 12 bytes of words and then
// 256 of text.
constexpr size_t kPrizeListBytes = 8580, kPrizeRecordBytes = 268, kPrizes = 32, kPrizeTextBytes = 256;
// After the head come the count (4 bytes) and five names of 32, which end at 164, where the prize
// texts start. Five texts of 255 end at 1439, inside the 1440.
constexpr size_t kRecentHeadBytes = 28, kRecentBytes = 1440, kRecentEntries = 5;
constexpr size_t kRecentNameBytes = 32, kRecentPrizeOffset = 164, kRecentPrizeBytes = 255;
constexpr size_t kNameBytes = 32;
// A leading word and 20 entries of 8 bytes end at 164; the own record's 20 bytes bring the list to
// 184.
constexpr size_t kBigWinnerOwnBytes = 20, kBigWinnerListBytes = 184, kBigWinners = 20, kBigWinnerOwnOffset = 164;
// The chest's result: the chair at 12, rounds played at 16, the board's next
// draw count at 20, the prize at 24; the request's head has the chair at 12.
constexpr size_t kChestBytes = 28, kChestChairOffset = 12;
// Both the limit AnswerChest enforces and the number ChestResult subtracts from, so the refusal
// and the count on the board stay in step.
constexpr int32_t kChestDraws = 5;
// The exchange request: the prize index at 24, the tickets the client knows at 144.
constexpr size_t kExchangePrizeOffset = 24, kExchangeTicketsOffset = 144;

// A text in a fixed field, cut to leave room for its terminating zero.
void FieldText(PayloadBuilder& record, size_t offset, size_t width, const std::string& text) {
    // In a field of 32 a text of 40 bytes keeps its first 31; one of 31 or fewer is written whole.
    record.Text(offset, text.substr(0, width - 1));
}

void CounterWords(PayloadBuilder& record, size_t offset, const LotteryWords& w) {
    // The array's order is the record's layout, shared by LotteryCounters and LotteryResult;
    // moving an entry changes both records.
    const int32_t words[kCounterWords] = {w.minDelay,      w.delay,  w.dailyMaxDraws, w.roundsPerDraw,
                                          w.unread, w.roundsPlayed, w.drawsUsed};
    for (size_t i = 0; i < kCounterWords; ++i) record.Word(offset + 4 * i, uint32_t(words[i]));
}

// The words start 4 bytes after the given offset; the first word is not written here. In the big
// winners' list, with offset 164, the rank index lands at 168 and the draws used at 180.
void BigWinnerOwnWords(PayloadBuilder& record, size_t offset, const BigWinnerOwn& own) {
    record.Word(offset + 4, uint32_t(own.rankIndex)).Word(offset + 8, uint32_t(own.amount));
    record.Word(offset + 12, uint32_t(own.rounds)).Word(offset + 16, uint32_t(own.drawsUsed));
}

void RankingRow(PayloadBuilder& record, size_t offset, const RankingEntry& row) {
    FieldText(record, offset, kNameBytes, row.name);
    record.Word(offset + 32, uint32_t(row.silver)).Word(offset + 36, uint32_t(row.rank));
    record.Word(offset + 40, uint32_t(row.yesterday));
}

// An empty list makes a plain success with nothing pushed after it, which is how a kept phone
// number and a refused chest are answered.
ScriptedReply Pushes(std::vector<std::pair<uint32_t, std::vector<uint8_t>>> followUps) {
    ScriptedReply reply;
    reply.code = REPLY_SUCCESS;
    reply.followUps = std::move(followUps);
    return reply;
}

} // namespace

std::vector<uint8_t> ActivityServerModel::LotteryCounters(const LotteryWords& words) {
    PayloadBuilder record(4 * kCounterWords);
    CounterWords(record, 0, words);
    return record.Bytes();
}

// The counters must already include this draw, so the caller raises drawsUsed before it calls.
std::vector<uint8_t> ActivityServerModel::LotteryResult(uint32_t winner, const LotteryPrize& prize,
                                                        const LotteryWords& after) {
    PayloadBuilder record(4 * kResultWords);
    record.Word(4 * kResultWinnerWord, winner);
    record.Word(4 * kResultKindWord, uint32_t(prize.kind)).Word(4 * kResultKindWord + 4, uint32_t(prize.amount));
    CounterWords(record, 4 * kResultCountersWord, after);
    return record.Bytes();
}

std::vector<uint8_t> ActivityServerModel::LotteryState(int32_t state) {
    return PayloadBuilder(kStateBytes).Word(12, uint32_t(state)).Bytes();
}

std::vector<uint8_t> ActivityServerModel::RankingList(const std::vector<RankingEntry>& rows, const RankingEntry& own) {
    PayloadBuilder record(kRankingBytes);
    // Rows past the tenth are dropped, since an eleventh would start at 484, on top of the own
    // row.
    for (size_t i = 0; i < std::min(rows.size(), kRankingRows); ++i) RankingRow(record, 4 + kRankingRowBytes * i, rows[i]);
    RankingRow(record, kRankingOwnOffset, own);
    return record.Bytes();
}

std::vector<uint8_t> ActivityServerModel::LevelRecord(uint32_t user, const LevelEntry& level) {
    return PayloadBuilder(kLevelBytes)
        .Word(0, user)
        .Word(12, uint32_t(level.chair))
        .Word(28, uint32_t(level.level))
        .Word(32, uint32_t(level.experience))
        .Bytes();
}

std::vector<uint8_t> ActivityServerModel::PrizeList(const std::vector<PrizeEntry>& prizes) {
    PayloadBuilder record(kPrizeListBytes);
    const size_t count = std::min(prizes.size(), kPrizes);
    record.Word(0, uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        // The second record (i = 1) starts at 4 + 268 = 272, with its price at 276, its remaining
        // count at 280 and its text at 284.
        const size_t at = 4 + kPrizeRecordBytes * i;
        record.Word(at + 4, uint32_t(prizes[i].price)).Word(at + 8, uint32_t(prizes[i].remaining));
        FieldText(record, at + 12, kPrizeTextBytes, prizes[i].text);
    }
    return record.Bytes();
}

std::vector<uint8_t> ActivityServerModel::RecentExchanges(const std::vector<RecentEntry>& entries) {
    PayloadBuilder record(kRecentHeadBytes + kRecentBytes);
    const size_t count = std::min(entries.size(), kRecentEntries);
    record.Word(kRecentHeadBytes, uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        FieldText(record, kRecentHeadBytes + 4 + kRecentNameBytes * i, kRecentNameBytes, entries[i].name);
        // The texts follow each other every 255 bytes, not 256 as in the prize list: the second
        // starts at 28 + 164 + 255 = 447.
        FieldText(record, kRecentHeadBytes + kRecentPrizeOffset + kRecentPrizeBytes * i, kRecentPrizeBytes,
                  entries[i].prize);
    }
    return record.Bytes();
}

std::vector<uint8_t> ActivityServerModel::Word(int32_t value) { return PayloadBuilder(4).Word(0, uint32_t(value)).Bytes(); }

std::vector<uint8_t> ActivityServerModel::TicketsConverted(int32_t chair, int32_t tickets, int32_t silver) {
    return PayloadBuilder(28).Word(16, uint32_t(chair)).Word(20, uint32_t(tickets)).Word(24, uint32_t(silver)).Bytes();
}

std::vector<uint8_t> ActivityServerModel::BigWinnerRows(const BigWinnerOwn& own) {
    PayloadBuilder record(kBigWinnerOwnBytes);
    BigWinnerOwnWords(record, 0, own);
    return record.Bytes();
}

std::vector<uint8_t> ActivityServerModel::BigWinnerList(const std::vector<int32_t>& amounts, const BigWinnerOwn& own) {
    PayloadBuilder record(kBigWinnerListBytes);
    record.Word(0, 1);
    // Entry i is two words from word 1 + 2i; the second is rank i + 1's amount.
    for (size_t i = 0; i < std::min(amounts.size(), kBigWinners); ++i) record.Word(8 + 8 * i, uint32_t(amounts[i]));
    BigWinnerOwnWords(record, kBigWinnerOwnOffset, own);
    return record.Bytes();
}

// Takes the record after the opening was counted: with one chest used the board is told 5 - 1 = 4.
std::vector<uint8_t> ActivityServerModel::ChestResult(int32_t chair, const BigWinnerOwn& after, int32_t prize) {
    return PayloadBuilder(kChestBytes)
        .Word(12, uint32_t(chair))
        .Word(16, uint32_t(after.rounds))
        .Word(20, uint32_t(kChestDraws - after.drawsUsed))
        .Word(24, uint32_t(prize))
        .Bytes();
}

void ActivityServerModel::SetLottery(const LotteryWords& words) {
    std::lock_guard<std::mutex> guard(lock_);
    lottery_ = words;
}

LotteryWords ActivityServerModel::Lottery() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lottery_;
}

void ActivityServerModel::SetPrize(const LotteryPrize& prize) {
    std::lock_guard<std::mutex> guard(lock_);
    prize_ = prize;
}

void ActivityServerModel::SetRanking(const std::vector<RankingEntry>& rows, const RankingEntry& own) {
    std::lock_guard<std::mutex> guard(lock_);
    rankingRows_ = rows;
    rankingOwn_ = own;
}

void ActivityServerModel::SetLevel(uint32_t user, const LevelEntry& level) {
    std::lock_guard<std::mutex> guard(lock_);
    levels_[user] = level;
}

void ActivityServerModel::SetPrizes(const std::vector<PrizeEntry>& prizes) {
    std::lock_guard<std::mutex> guard(lock_);
    prizes_ = prizes;
}

void ActivityServerModel::SetRecentExchanges(const std::vector<RecentEntry>& entries) {
    std::lock_guard<std::mutex> guard(lock_);
    recent_ = entries;
}

void ActivityServerModel::SetExchangeResult(std::optional<int32_t> code) {
    std::lock_guard<std::mutex> guard(lock_);
    exchangeResult_ = code;
}

void ActivityServerModel::SetSubsidy(const std::vector<int32_t>& configWords, uint32_t claimCode, int32_t claimAmount) {
    std::lock_guard<std::mutex> guard(lock_);
    subsidyConfig_ = configWords;
    claimCode_ = claimCode;
    claimAmount_ = claimAmount;
}

void ActivityServerModel::SetTickets(int32_t count) {
    std::lock_guard<std::mutex> guard(lock_);
    tickets_ = count;
}

// Replaces the whole own record, so the rounds and chests counted so far give way to those in it.
void ActivityServerModel::SetBigWinners(const std::vector<int32_t>& amounts, const BigWinnerOwn& own) {
    std::lock_guard<std::mutex> guard(lock_);
    bigWinnerAmounts_ = amounts;
    bigWinnerOwn_ = own;
}

void ActivityServerModel::SetPayout(Payout payout) {
    std::lock_guard<std::mutex> guard(lock_);
    payout_ = std::move(payout);
}

void ActivityServerModel::SetChestPrize(int32_t prize) {
    std::lock_guard<std::mutex> guard(lock_);
    chestPrize_ = prize;
}

// The same round goes into both records, which keep separate counts. The messages are returned,
// not sent. With a draw every five rounds and none used, the fifth round turns the draws told from
// 0 to 1.
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> ActivityServerModel::CountRound() {
    std::lock_guard<std::mutex> guard(lock_);
    ++bigWinnerOwn_.rounds;
    ++lottery_.roundsPlayed;
    if (dailySink_) dailySink_(DailyCounter::Rounds);
    return {{BIG_WINNER_ROWS, BigWinnerRows(bigWinnerOwn_)}, {LOTTERY_CHANCES, Word(DrawsLeft(lottery_))}};
}

// Sets the counts without telling the sink, so loading them from the account does not count them
// again.
void ActivityServerModel::SetDailyCounts(int32_t rounds, int32_t lotteryDraws, int32_t chestDraws) {
    std::lock_guard<std::mutex> guard(lock_);
    lottery_.roundsPlayed = rounds;
    lottery_.drawsUsed = lotteryDraws;
    bigWinnerOwn_.rounds = rounds;
    bigWinnerOwn_.drawsUsed = chestDraws;
}

void ActivityServerModel::SetDailySink(DailySink sink) {
    std::lock_guard<std::mutex> guard(lock_);
    dailySink_ = std::move(sink);
}

void ActivityServerModel::SetRechargeAddress(const std::string& address) {
    std::lock_guard<std::mutex> guard(lock_);
    rechargeAddress_ = address;
}

// Each setter locks for itself, so the caller must not hold the lock. The rounds and draws go back
// to 0 here, so SetDailyCounts has to come afterwards for the account's counts to stand.
void ActivityServerModel::ScriptLocalSession() {
    SetTickets(30);
    SetPrizes({{20, 8, "话费充值卡10元"}, {50, 3, "话费充值卡30元"}, {120, 1, "话费充值卡100元"}});
    SetRecentExchanges({{"东风", "话费充值卡10元"}});
    // The player, named as the hall names the session's player, ranks after the three listed.
    SetRanking({{"东风", 82000, 1, 2}, {"南风", 64000, 2, 1}, {"西风", 51000, 3, 5}}, {"player", 1000, 4, 6});
    // A draw for every five rounds, ten a day; the day's rounds and draws
    // are the player's account's.
    SetLottery({0, 0, 10, 5, 0, 0, 0});
    SetPrize({1, 5000});
    std::vector<int32_t> bigWinners;
    // Rank 1 gets 200000 and rank 20 gets 10000. Rank 7 gets 140000, matching the own record
    // below, whose 0-based rank index is 6.
    for (int32_t rank = 1; rank <= 20; ++rank) bigWinners.push_back(210000 - 10000 * rank);
    SetBigWinners(bigWinners, {6, 140000, 0, 0});
    SetChestPrize(2000);
}

// With 12 rounds played, 5 per draw, at most 10 and 1 used: 12 / 5 = 2, less 1 leaves 1. After 60
// rounds the 12 earned are cut to 10. A roundsPerDraw of 0 or less earns nothing, which also
// avoids dividing by zero.
int32_t ActivityServerModel::DrawsLeft(const LotteryWords& w) {
    // A draw for every roundsPerDraw rounds, at most the day's draws, less
    // those used.
    const int64_t earned = w.roundsPerDraw > 0 ? std::min<int64_t>(w.roundsPlayed / w.roundsPerDraw, w.dailyMaxDraws) : 0;
    // More draws used than earned, as after the script is changed, gives 0 and not a negative
    // count.
    return int32_t(std::max<int64_t>(earned - w.drawsUsed, 0));
}

// All notices are built under one lock, so the counts in them belong to the same moment.
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> ActivityServerModel::ArrivalNotices() const {
    std::lock_guard<std::mutex> guard(lock_);
    const int32_t draws = DrawsLeft(lottery_);
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> notices = {{TICKET_COUNT, Word(tickets_)},
                                                                      {PRIZE_LIST, PrizeList(prizes_)},
                                                                      {RECENT_EXCHANGES, RecentExchanges(recent_)},
                                                                      {LOTTERY_STATE, LotteryState(0)},
                                                                      {LOTTERY_CHANCES, Word(draws)}};
    // Being set is what matters, not being filled: an empty list of amounts is still sent, with
    // the own record.
    if (bigWinnerAmounts_) notices.emplace_back(BIG_WINNER_LIST, BigWinnerList(*bigWinnerAmounts_, bigWinnerOwn_));
    if (!rechargeAddress_.empty()) {
        std::vector<uint8_t> text(rechargeAddress_.begin(), rechargeAddress_.end());
        text.push_back(0);
        notices.emplace_back(RECHARGE_ADDRESS, std::move(text));
    }
    return notices;
}

void ActivityServerModel::ServeOn(GameServer& server) {
    // The handler holds a plain pointer to this model, which must therefore outlive its use by the
    // server.
    server.SetRequestHandler([this](const WireMessage& request) { return Answer(request); });
}

std::optional<ScriptedReply> ActivityServerModel::Answer(const WireMessage& request) {
    const uint32_t id = request.MessageId();
    const std::vector<uint8_t>& data = request.data;
    if (id == TABLE_MESSAGE_REQUEST) return AnswerTableMessage(uint32_t(PayloadInt(data, 4)), data);
    switch (id) {
        case RANKING_LIST:
        case LEVEL_INFO:
        case TICKET_EXCHANGE:
        case PRIZE_LIST:
        case RECENT_EXCHANGES:
        case SUBSIDY_CONFIG:
        case SUBSIDY_CLAIM:
        case CHEST_OPEN: break;
        default: return std::nullopt;
    }
    // Keep locks for itself, so it has to run before the guard below. A waiting Take may thus
    // return the request before its answer has changed any count.
    Keep(id, data);
    std::lock_guard<std::mutex> guard(lock_);
    switch (id) {
        case RANKING_LIST: return Pushes({{RANKING_LIST, RankingList(rankingRows_, rankingOwn_)}});
        case LEVEL_INFO: {
            // The user asked for at 0; without a scripted level, the asker's
            // chair (12) at level 1.
            const auto user = uint32_t(PayloadInt(data, 0));
            auto found = levels_.find(user);
            const LevelEntry level = found != levels_.end() ? found->second : LevelEntry{PayloadInt(data, 12), 1, 0};
            return Pushes({{LEVEL_INFO, LevelRecord(user, level)}});
        }
        case TICKET_EXCHANGE: return AnswerExchange(data);
        case CHEST_OPEN: return AnswerChest(data);
        case PRIZE_LIST: return Pushes({{PRIZE_LIST, PrizeList(prizes_)}});
        case RECENT_EXCHANGES: return Pushes({{RECENT_EXCHANGES, RecentExchanges(recent_)}});
        // Up to 31 configured words are copied and further ones ignored. The record travels in the
        // reply itself, not as a message pushed after it.
        case SUBSIDY_CONFIG: {
            PayloadBuilder config(4 * 31);
            for (size_t i = 0; i < std::min<size_t>(subsidyConfig_.size(), 31); ++i)
                config.Word(4 * i, uint32_t(subsidyConfig_[i]));
            return ScriptedReply{REPLY_SUCCESS, config.Bytes()};
        }
        // Only SUBSIDY_CLAIM can get here, as the first switch has turned away every id without a
        // case.
        default: return ScriptedReply{claimCode_, Word(claimAmount_)};
    }
}

std::optional<ScriptedReply> ActivityServerModel::AnswerTableMessage(uint32_t user, const std::vector<uint8_t>& request) {
    // The head: room 0, user 4, inner id 8, data length 16; the data from 20.
    const auto inner = uint32_t(PayloadInt(request, 8));
    if (inner != LOTTERY_PHONE && inner != LOTTERY_DRAW && inner != LOTTERY_QUERY) return std::nullopt;
    // The shorter of the bytes present after the head and the length declared counts: a 24-byte
    // request declaring 100 keeps 4.
    const size_t length = std::min(request.size() - std::min(request.size(), TABLE_MESSAGE_HEAD_BYTES),
                                   size_t(uint32_t(PayloadInt(request, 16))));
    Keep(inner, std::vector<uint8_t>(request.begin() + TABLE_MESSAGE_HEAD_BYTES,
                                     request.begin() + std::ptrdiff_t(TABLE_MESSAGE_HEAD_BYTES + length)));
    std::lock_guard<std::mutex> guard(lock_);
    if (inner == LOTTERY_QUERY) return Pushes({{LOTTERY_PROGRESS, LotteryCounters(lottery_)}});
    if (inner == LOTTERY_DRAW) {
        // No draw beyond what the counters give, nor for a user the server may not pay.
        if (DrawsLeft(lottery_) <= 0 || (prize_.kind == 1 && payout_ && !payout_(user, prize_.amount))) {
            return Pushes({{LOTTERY_CHANCES, Word(DrawsLeft(lottery_))}});
        }
        ++lottery_.drawsUsed;
        if (dailySink_) dailySink_(DailyCounter::LotteryDraws);
        return Pushes({{LOTTERY_RESULT, LotteryResult(user, prize_, lottery_)}});
    }
    return Pushes({});
}

ScriptedReply ActivityServerModel::AnswerExchange(const std::vector<uint8_t>& request) {
    if (!exchangeResult_) return Pushes({});
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> pushes = {{TICKET_EXCHANGE, Word(*exchangeResult_)}};
    // A prize exchanged costs its price; the player is told his new count.
    const int32_t index = PayloadInt(request, kExchangePrizeOffset);
    // Only code 0 with a listed index changes the stock; otherwise the code alone is pushed. A
    // request that names 30 tickets and a prize costing 20 is told 10.
    if (*exchangeResult_ == 0 && index >= 0 && size_t(index) < prizes_.size()) {
        PrizeEntry& prize = prizes_[size_t(index)];
        --prize.remaining;
        pushes.emplace_back(TICKET_COUNT, Word(PayloadInt(request, kExchangeTicketsOffset) - prize.price));
    }
    return Pushes(std::move(pushes));
}

ScriptedReply ActivityServerModel::AnswerChest(const std::vector<uint8_t>& request) {
    // The day's chests are counted; one for a user the server may not pay is refused.
    if (bigWinnerOwn_.drawsUsed >= kChestDraws || (payout_ && !payout_(uint32_t(PayloadInt(request, 0)), chestPrize_))) {
        return Pushes({});
    }
    // Counted only once the payout has agreed, and before the result is built, which shows the
    // draws left after this one.
    ++bigWinnerOwn_.drawsUsed;
    if (dailySink_) dailySink_(DailyCounter::ChestDraws);
    return Pushes({{CHEST_OPEN, ChestResult(PayloadInt(request, kChestChairOffset), bigWinnerOwn_, chestPrize_)}});
}

void ActivityServerModel::Keep(uint32_t id, std::vector<uint8_t> data) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The two lists run in parallel: entry i of taken_ belongs to entry i of received_, so
        // both grow under the same lock.
        received_.push_back({id, std::move(data)});
        taken_.push_back(false);
    }
    // Wakes every waiter, because each may wait for a different id and a single wake could reach
    // the wrong one.
    kept_.notify_all();
}

bool ActivityServerModel::Take(uint32_t id, ActivityRequest& request, int timeoutMs) {
    std::unique_lock<std::mutex> guard(lock_);
    // Finds the oldest untaken match and, in the same step under the lock, marks and copies it, so
    // two callers cannot get the same request.
    auto find = [&] {
        for (size_t i = 0; i < received_.size(); ++i) {
            if (!taken_[i] && received_[i].id == id) {
                taken_[i] = true;
                request = received_[i];
                return true;
            }
        }
        return false;
    };
    // The search runs before any waiting, so a request already kept returns at once. On a timeout
    // the result is false and the caller's request is left as it was.
    return kept_.wait_for(guard, std::chrono::milliseconds(timeoutMs), find);
}

// A copy of the whole history in order of arrival; requests already taken stay in it.
std::vector<ActivityRequest> ActivityServerModel::Received() const {
    std::lock_guard<std::mutex> guard(lock_);
    return received_;
}

} // namespace localgame
