#pragma once
// The rules-driven game server of local sessions and the tests: the wire server
// (framing, ciphers, the framework's answers) with a two-player game behind
// it. The client sits in one chair (its own user's, else the one its enter
// request or first start names; chair 1 until then; never as the bot's
// user), the bot in the other; the game's notifications for the
// client's chair are pushed to it, and a thread of its own runs the table's
// time-outs, asleep until one is due or a request is answered. An activity
// model, when given, answers the table messages it
// knows before the game sees them and tells the arriving client what the
// server sends unasked.

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "localgame/AccountStore.h"
#include "localgame/ActivityServerModel.h"
#include "localgame/SafeBoxModel.h"
#include "localgame/GameServer.h"
#include "localgame/DuoBot.h"
#include "localgame/DuoGameHost.h"

namespace localgame {

class TableServer {
public:
    // The wire server and the clock must outlive this object, and the wire
    // server stops serving before it ends. A request's notifications go out
    // before its answer (the client takes them from its queue after it).
    TableServer(GameServer& wire, const GameOptions& options, rules::TableClock& clock);
    ~TableServer();
    TableServer(const TableServer&) = delete;
    TableServer& operator=(const TableServer&) = delete;

    int ClientChair() const;
    // The game's log lines (requests answered and refused, rounds ended),
    // oldest first.
    std::deque<std::string> Log() const;
    // Sees every log line as it is written.
    void SetLogSink(std::function<void(const std::string&)> sink);
    // Answers the requests the game does not take (a local session's safe
    // box); unset, they get the framework's answers.
    void SetOtherRequests(GameServer::RequestHandler handler);
    // The table's activities (the model outlives this object); set before
    // the wire server serves.
    void SetActivities(ActivityServerModel* activities);
    // The client's safe box (the model outlives this object): the box sees
    // the silver the client plays with, and its moves change it. Set before
    // the wire server serves.
    void SetSafeBox(SafeBoxModel* safeBox);
    // The players' accounts (the store outlives this object): every hand's
    // changes are committed at its settlement (a forced quit's at the quit),
    // the safe box's moves and the prizes as they are made, the activities'
    // daily counts as they count (the client's own from its arrival). Set
    // before the wire server serves, after the activities and the safe box.
    void SetAccounts(AccountStore* accounts);
    // The client's connection is gone: a hand in play ends with a forced
    // quit, as if it had left, and its account records the lost connection.
    void ClientGone();
    // A record a hostile server sends unasked: pushed to the client once,
    // after the first notifications of the game in the phase.
    struct CraftedRecord {
        Phase phase = Phase::Waiting;
        uint32_t id = 0;
        std::vector<uint8_t> data;
    };
    // Set before the wire server serves.
    void AddCraftedRecord(CraftedRecord record);
    // Matches of `hands` hands (0: one match without end): once a match's
    // last hand has ended the next begins, counting from hand 1 again; every
    // second one at the next table, where the players are moved. Set before
    // the wire server serves.
    void SetMatchHands(int hands);
    // The table's clock moved, or its game changed, other than with the
    // time and through requests (a test's hand does both): the ticking
    // thread looks at the time-outs again and lets the bots act, now.
    void ClockMoved();
    // Runs f on the game with the table held (tests read the state this way).
    template <class F>
    auto WithGame(F f) {
        std::lock_guard<std::mutex> lock(lock_);
        return f(game_);
    }

private:
    std::optional<ScriptedReply> Answer(const WireMessage& request);
    std::optional<ScriptedReply> AnswerSafeBox(const WireMessage& request);
    // The reply with the silver changes of the prizes its request paid.
    std::optional<ScriptedReply> WithPrizeSilver(std::optional<ScriptedReply> reply);
    ScriptedReply LeaveCheck();
    // The client's chair when the user is the client's; -1 for anyone else.
    int ClientChairOf(uint32_t user) const;
    // A client without a seat takes the chair of the user its request names.
    void SeatUser(uint32_t user);
    void TakeSeat(const std::vector<uint8_t>& enterBlock);
    // The client's user is the one its first request names (never the
    // bot's); it sits in that user's chair at the table, else in the chair
    // its request names (-1: none), from its enter request, its first start,
    // or its first safe-box move or prize.
    void Seat(int chair, uint32_t user);
    // The bots act, then the client's notifications go out (table held).
    void PlayBotsAndSend();
    void SendCraftedRecords();
    void BeginMatchIfDue();
    void CountRoundsPlayed();
    // The chair leaves the table: a hand in play ends with its forced quit.
    void Leave(int chair, bool dropped);
    // What the table changed since the last commit goes to the accounts:
    // the leaver (-1: none) lost, else the hand's winner won.
    void CommitHand(const std::string& what, int leaver, bool dropped);
    // The account a chair's silver belongs to: the client's user's, or the
    // bot's (0: none).
    uint32_t AccountUser(int chair) const;
    void Tick();

    GameServer& wire_;
    GameOptions options_;
    mutable std::mutex lock_;
    DuoGameHost game_;
    int clientChair_ = 1;
    uint32_t clientUser_ = 0;
    // The bots wait for the client: a bot that started first would keep the
    // client from the chair it names.
    bool clientArrived_ = false;
    // The table's rounds the activities have counted, and the accounts.
    int roundsCounted_ = 0;
    int roundsCommitted_ = 0;
    std::vector<DuoBot> bots_;
    GameServer::RequestHandler otherRequests_;
    ActivityServerModel* activities_ = nullptr;
    SafeBoxModel* safeBox_ = nullptr;
    AccountStore* accounts_ = nullptr;
    // Each chair's silver and points as the accounts hold them.
    std::array<int32_t, 2> committedSilver_{};
    std::array<int32_t, 2> committedPoints_{};
    // The silver changes of prizes paid while answering, pushed after the answer.
    std::vector<std::vector<uint8_t>> prizeSilver_;
    std::vector<CraftedRecord> crafted_;  // those still to send
    int matchHands_ = 0;
    int matchesBegun_ = 0;
    bool stop_ = false;  // under lock_
    // Wakes the ticking thread: a request was answered, the clock moved, or the table ends.
    std::condition_variable tableChanged_;
    std::thread ticker_;
};

}  // namespace localgame
