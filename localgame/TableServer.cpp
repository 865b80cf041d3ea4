#include "localgame/TableServer.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include "rules/RecordCodec.h"
#include "rules/TableRecords.h"
#include "localgame/TableProtocol.h"

namespace localgame {

namespace {
// Where the enter block names the client's user, its chair and its quick-draw setting.
constexpr size_t kEnterUserOffset = 0;
constexpr size_t kEnterChairOffset = 20;
constexpr size_t kEnterQuickDrawOffset = 72;
// The silver change's kind of a reward taken into the game.
constexpr uint32_t kRewardTakenKind = 4;

// The id a table message carries in its third word; 0 when it is too short.
uint32_t InnerId(const std::vector<uint8_t>& message) {
    WordRecord<3> head{};
    return rules::DecodeRecord(message, head) ? uint32_t(head.words[2]) : 0;
}
}  // namespace

TableServer::TableServer(GameServer& wire, const GameOptions& options, rules::TableClock& clock)
    : wire_(wire), options_(options), game_(options, clock), bots_{DuoBot(1 - clientChair_, options.seed)} {
    wire_.SetRequestHandler([this](const WireMessage& request) {
        std::optional<ScriptedReply> reply = Answer(request);
        // A request may start a phase with a time-out, or seat the client the bots wait for.
        tableChanged_.notify_one();
        return reply;
    });
    ticker_ = std::thread([this] { Tick(); });
}

TableServer::~TableServer() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        stop_ = true;
    }
    tableChanged_.notify_one();
    ticker_.join();
    wire_.SetRequestHandler(nullptr);
    // The model may outlive the table: its payout must not reach a table that is gone.
    if (activities_ != nullptr) {
        activities_->SetPayout(nullptr);
        activities_->SetDailySink(nullptr);
    }
}

int TableServer::ClientChair() const {
    std::lock_guard<std::mutex> lock(lock_);
    return clientChair_;
}

std::deque<std::string> TableServer::Log() const {
    std::lock_guard<std::mutex> lock(lock_);
    return game_.Log();
}

void TableServer::SetLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(lock_);
    game_.SetLogSink(std::move(sink));
}

void TableServer::SetOtherRequests(GameServer::RequestHandler handler) {
    std::lock_guard<std::mutex> lock(lock_);
    otherRequests_ = std::move(handler);
}

void TableServer::SetActivities(ActivityServerModel* activities) {
    std::lock_guard<std::mutex> lock(lock_);
    activities_ = activities;
    if (activities_ == nullptr) return;
    // A prize is paid into the one account the server keeps for its client:
    // the silver it carries at the table (only the client draws and opens
    // chests). The model answers inside Answer, under the table's lock.
    activities_->SetPayout([this](uint32_t user, int32_t silver) {
        const int chair = ClientChairOf(user);
        if (chair < 0) {
            game_.Note("no prize for user " + std::to_string(user) + ": not the client's");
            return false;
        }
        const int32_t before = game_.Money(chair);
        game_.SetMoney(chair, int32_t(std::clamp<int64_t>(int64_t{before} + silver, 0, INT32_MAX)));
        game_.Note("chair " + std::to_string(chair) + " paid a prize of " + std::to_string(silver));
        if (accounts_ != nullptr && accounts_->PayPrize(user, game_.Money(chair) - before, "prize")) {
            committedSilver_[size_t(chair)] += game_.Money(chair) - before;
        }
        // The client learns its new silver as from any reward taken into the game, for the user
        // its request named.
        const SafeBoxAccount account{.carried = game_.Money(chair), .chair = chair, .baseSilver = game_.BaseSilver()};
        prizeSilver_.push_back(SafeBoxModel::SilverRecord(user, account, kRewardTakenKind, silver));
        return true;
    });
}

void TableServer::SetSafeBox(SafeBoxModel* safeBox) {
    std::lock_guard<std::mutex> lock(lock_);
    safeBox_ = safeBox;
}

void TableServer::SetAccounts(AccountStore* accounts) {
    std::lock_guard<std::mutex> lock(lock_);
    accounts_ = accounts;
    for (int chair = 0; chair < 2; ++chair) {
        committedSilver_[size_t(chair)] = game_.Money(chair);
        committedPoints_[size_t(chair)] = game_.Points(chair);
    }
    if (activities_ == nullptr) return;
    // The model's counts are the client's (the table answers it under its lock).
    activities_->SetDailySink([this](DailyCounter counter) {
        if (accounts_ != nullptr && clientArrived_) accounts_->CountDaily(clientUser_, counter);
    });
}

uint32_t TableServer::AccountUser(int chair) const {
    if (chair == clientChair_) return clientArrived_ ? clientUser_ : 0;
    return uint32_t(options_.botUser != 0 ? options_.botUser : game_.UserId(chair));
}

void TableServer::CommitHand(const std::string& what, int leaver, bool dropped) {
    if (accounts_ == nullptr) return;
    const int winner = leaver >= 0 ? 1 - leaver : game_.LastWinner();
    std::vector<HandChange> changes;
    for (int chair = 0; chair < 2; ++chair) {
        const auto at = size_t(chair);
        const HandOutcome outcome = winner < 0 ? HandOutcome::Drawn : chair == winner ? HandOutcome::Won : HandOutcome::Lost;
        changes.push_back({AccountUser(chair), game_.Money(chair) - committedSilver_[at],
                           game_.Points(chair) - committedPoints_[at], outcome, dropped && chair == leaver});
    }
    roundsCommitted_ = game_.RoundsEnded();
    if (!accounts_->SettleHand(changes, what)) {
        game_.Note("the accounts did not take the hand's changes");
        return;
    }
    for (int chair = 0; chair < 2; ++chair) {
        committedSilver_[size_t(chair)] = game_.Money(chair);
        committedPoints_[size_t(chair)] = game_.Points(chair);
    }
}

void TableServer::Leave(int chair, bool dropped) {
    const bool inHand = game_.GetPhase() != Phase::Waiting && game_.GetPhase() != Phase::Ended;
    game_.Leave(chair);
    // The leaving client is told nothing more of the hand it left.
    game_.TakeNotices();
    if (!inHand) return;
    CommitHand(dropped ? "connection lost during the hand" : "forced quit", chair, dropped);
}

void TableServer::ClientGone() {
    std::lock_guard<std::mutex> lock(lock_);
    game_.Note("chair " + std::to_string(clientChair_) + " connection lost");
    Leave(clientChair_, true);
}

int TableServer::ClientChairOf(uint32_t user) const {
    return clientArrived_ && user == clientUser_ ? clientChair_ : -1;
}

void TableServer::SeatUser(uint32_t user) { Seat(-1, user); }

std::optional<ScriptedReply> TableServer::AnswerSafeBox(const WireMessage& request) {
    const uint32_t id = request.MessageId();
    if (safeBox_ == nullptr || id < SAFE_BOX_QUERY || id > SAFE_BOX_PASSWORD_QUERY) return std::nullopt;
    // The box moves the silver of the user the request names, at his chair;
    // a user who is not the client moves nothing at the table.
    const auto user = uint32_t(PayloadInt(request.data, 0));
    SeatUser(user);
    const int chair = ClientChairOf(user);
    const bool kept = chair >= 0 && safeBox_->SetCarried(user, chair, game_.Money(chair), game_.BaseSilver());
    std::optional<ScriptedReply> reply = safeBox_->Answer(request);
    if (!reply || !kept) return reply;
    const int32_t before = game_.Money(chair);
    game_.SetMoney(chair, safeBox_->Account(user).carried);
    const int32_t saved = before - game_.Money(chair);
    if (saved != 0 && accounts_ != nullptr && accounts_->MoveToBox(user, saved)) committedSilver_[size_t(chair)] -= saved;
    return reply;
}

std::optional<ScriptedReply> TableServer::Answer(const WireMessage& request) {
    std::lock_guard<std::mutex> lock(lock_);
    const uint32_t id = request.MessageId();
    // A client without a seat yet takes the one of the player its lottery
    // message or chest names.
    if (id == REQ_TABLE_MESSAGE) SeatUser(uint32_t(PayloadInt(request.data, 4)));
    if (id == CHEST_OPEN) SeatUser(uint32_t(PayloadInt(request.data, 0)));
    // The lottery's messages travel as table messages but are the server's
    // to answer, never echoed to the table.
    if (id == REQ_TABLE_MESSAGE && activities_ != nullptr) {
        if (auto reply = activities_->Answer(request)) {
            game_.Note("chair " + std::to_string(clientChair_) + " activity " + std::to_string(InnerId(request.data)));
            return WithPrizeSilver(std::move(reply));
        }
    }
    if (id == REQ_LEAVE_CHECK) return LeaveCheck();
    if (id == REQ_LEAVE_GAME) {
        game_.Note("chair " + std::to_string(clientChair_) + " leaves the table");
        Leave(clientChair_, false);
        return std::nullopt;  // the framework's answer: he may go
    }
    if (id == REQ_ENTER_GAME) {
        TakeSeat(request.data);
        return std::nullopt;  // the framework's answer
    }
    if (auto reply = AnswerSafeBox(request)) return reply;
    if (!DuoGameHost::Handles(id)) return WithPrizeSilver(otherRequests_ ? otherRequests_(request) : std::nullopt);
    // A client the hall seated sends no enter request: its first start names its chair.
    rules::RequestHead head{};
    if ((id == REQ_START_CHECK || id == REQ_START_GAME) && rules::DecodeRecord(request.data, head)) {
        Seat(head.chair, uint32_t(head.userId));
    }
    const localgame::Answer answer = game_.Handle(clientChair_, id, request.data);
    PlayBotsAndSend();
    return ScriptedReply{answer.code, answer.data};
}

std::optional<ScriptedReply> TableServer::WithPrizeSilver(std::optional<ScriptedReply> reply) {
    if (reply) {
        for (std::vector<uint8_t>& record : prizeSilver_) reply->followUps.emplace_back(SILVER_CHANGED, std::move(record));
    }
    prizeSilver_.clear();
    return reply;
}

ScriptedReply TableServer::LeaveCheck() {
    // Leaving while a hand is played costs the player: the answer says so
    // and carries the room's type word; between hands he leaves at once.
    const Phase phase = game_.GetPhase();
    const bool free = phase == Phase::Waiting || phase == Phase::Ended;
    game_.Note("chair " + std::to_string(clientChair_) + " leave check: " + (free ? "free" : "costs"));
    if (free) return {RSP_OK, {}};
    return {RSP_LEAVE_COSTS, rules::EncodeRecord(WordRecord<1>{{options_.roomType}})};
}

void TableServer::TakeSeat(const std::vector<uint8_t>& enterBlock) {
    WordRecord<(kEnterQuickDrawOffset / 4) + 1> block{};
    if (!rules::DecodeRecord(enterBlock, block)) return;
    Seat(block.words[kEnterChairOffset / 4], uint32_t(block.words[kEnterUserOffset / 4]));
    game_.SetQuickDraw(clientChair_, block.words[kEnterQuickDrawOffset / 4] != 0);
}

void TableServer::Seat(int chair, uint32_t user) {
    if (clientArrived_ || (options_.botUser != 0 && user == uint32_t(options_.botUser))) return;
    const auto own = std::find(options_.userIds.begin(), options_.userIds.end(), int32_t(user));
    if (own != options_.userIds.end()) {
        chair = int(own - options_.userIds.begin());
    } else if (chair < 0) {
        return;  // a request that names no chair seats a user of the table only
    }
    clientArrived_ = true;
    clientUser_ = user;
    if (activities_ != nullptr && accounts_ != nullptr) {
        activities_->SetDailyCounts(accounts_->Daily(user, DailyCounter::Rounds),
                                    accounts_->Daily(user, DailyCounter::LotteryDraws),
                                    accounts_->Daily(user, DailyCounter::ChestDraws));
    }
    if (activities_ != nullptr) {
        for (const auto& [id, data] : activities_->ArrivalNotices()) wire_.Push(id, data);
    }
    // The seat is taken before the first round only.
    if ((chair == 0 || chair == 1) && game_.GetPhase() == Phase::Waiting && !game_.IsStarted(0) && !game_.IsStarted(1)) {
        clientChair_ = chair;
        bots_ = {DuoBot(1 - chair, options_.seed)};
    }
}

void TableServer::AddCraftedRecord(CraftedRecord record) {
    std::lock_guard<std::mutex> lock(lock_);
    crafted_.push_back(std::move(record));
}

void TableServer::SetMatchHands(int hands) {
    std::lock_guard<std::mutex> lock(lock_);
    matchHands_ = hands;
}

void TableServer::BeginMatchIfDue() {
    if (matchHands_ <= 0 || game_.RoundsEnded() < (matchesBegun_ + 1) * matchHands_) return;
    ++matchesBegun_;
    const int32_t table = options_.tableNumber + matchesBegun_ / 2;
    if (!game_.BeginMatch(table)) --matchesBegun_;
}

void TableServer::PlayBotsAndSend() {
    // A match that ended begins the next before the bots start its first hand.
    BeginMatchIfDue();
    if (clientArrived_) {
        RunBots(game_, bots_, [this](const BotStep&) {
            BeginMatchIfDue();
            return true;
        });
    }
    for (Notice& notice : game_.TakeNotices()) {
        if (notice.chair == clientChair_) wire_.Push(notice.id, notice.data);
    }
    CountRoundsPlayed();
    SendCraftedRecords();
}

// Each round the table ends counts on the ten-round board, whose counters the
// client is sent again.
void TableServer::CountRoundsPlayed() {
    if (roundsCommitted_ < game_.RoundsEnded()) CommitHand("round " + std::to_string(game_.RoundsEnded()), -1, false);
    for (; roundsCounted_ < game_.RoundsEnded(); ++roundsCounted_) {
        if (activities_ == nullptr) continue;
        for (const auto& [id, data] : activities_->CountRound()) wire_.Push(id, data);
    }
}

void TableServer::SendCraftedRecords() {
    if (!clientArrived_) return;
    const auto due = [this](const CraftedRecord& record) { return record.phase == game_.GetPhase(); };
    for (const CraftedRecord& record : crafted_) {
        if (!due(record)) continue;
        wire_.Push(record.id, record.data);
        game_.Note("crafted record " + std::to_string(record.id) + " sent");
    }
    std::erase_if(crafted_, due);
}

void TableServer::ClockMoved() {
    // Taken once, so that the ticking thread is either waiting or has yet to look at the clock.
    { std::lock_guard<std::mutex> lock(lock_); }
    tableChanged_.notify_one();
}

void TableServer::Tick() {
    std::unique_lock<std::mutex> lock(lock_);
    while (!stop_) {
        // Asleep until the phase's time-out is due or the table changes.
        if (const std::optional<uint32_t> due = game_.NextTimeOutMs()) {
            tableChanged_.wait_for(lock, std::chrono::milliseconds(*due));
        } else {
            tableChanged_.wait(lock);
        }
        if (stop_) return;
        game_.Tick();
        PlayBotsAndSend();
    }
}

}  // namespace localgame
