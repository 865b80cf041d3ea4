#pragma once
// The rules-driven game server for tests and local sessions: the wire server
// (framing, ciphers, the framework's answers) with a two-player game behind
// it. The client sits in one chair (the one its enter request names, chair 1
// until then), the bot in the other; the game's notifications for the
// client's chair are pushed to it, and a thread of its own runs the table's
// time-outs. An activity model, when given, answers the table messages it
// knows before the game sees them and tells the arriving client what the
// server sends unasked.

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ActivityServerModel.h"
#include "tests/support/SafeBoxModel.h"
#include "tests/support/TestGameServer.h"
#include "tests/support/table_server/DuoBot.h"
#include "tests/support/table_server/DuoGameHost.h"

namespace tableserver {

class TableServer {
public:
    // The wire server and the clock must outlive this object, and the wire
    // server stops serving before it ends. A request's notifications go out
    // before its answer (the client takes them from its queue after it).
    TableServer(testsupport::TestGameServer& wire, const GameOptions& options, rules::TableClock& clock);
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
    void SetOtherRequests(testsupport::TestGameServer::RequestHandler handler);
    // The table's activities (the model outlives this object); set before
    // the wire server serves.
    void SetActivities(testsupport::ActivityServerModel* activities);
    // The client's safe box (the model outlives this object): the box sees
    // the silver the client plays with, and its moves change it. Set before
    // the wire server serves.
    void SetSafeBox(testsupport::SafeBoxModel* safeBox);
    // A record a hostile server sends unasked: pushed to the client once,
    // after the first notifications of the game in the phase.
    struct CraftedRecord {
        Phase phase = Phase::Waiting;
        uint32_t id = 0;
        std::vector<uint8_t> data;
    };
    // Set before the wire server serves.
    void AddCraftedRecord(CraftedRecord record);
    // Runs f on the game with the table held (tests read the state this way).
    template <class F>
    auto WithGame(F f) {
        std::lock_guard<std::mutex> lock(lock_);
        return f(game_);
    }

private:
    std::optional<testsupport::ScriptedReply> Answer(const testsupport::WireMessage& request);
    std::optional<testsupport::ScriptedReply> AnswerSafeBox(const testsupport::WireMessage& request);
    testsupport::ScriptedReply LeaveCheck();
    void TakeSeat(const std::vector<uint8_t>& enterBlock);
    // The client's chair, from its enter request or its first start.
    void Seat(int chair);
    // The bots act, then the client's notifications go out (table held).
    void PlayBotsAndSend();
    void SendCraftedRecords();
    void Tick();

    testsupport::TestGameServer& wire_;
    GameOptions options_;
    mutable std::mutex lock_;
    DuoGameHost game_;
    int clientChair_ = 1;
    // The bots wait for the client: a bot that started first would keep the
    // client from the chair it names.
    bool clientArrived_ = false;
    std::vector<DuoBot> bots_;
    testsupport::TestGameServer::RequestHandler otherRequests_;
    testsupport::ActivityServerModel* activities_ = nullptr;
    testsupport::SafeBoxModel* safeBox_ = nullptr;
    std::vector<CraftedRecord> crafted_;  // those still to send
    std::atomic<bool> stop_{false};
    std::thread ticker_;
};

}  // namespace tableserver
