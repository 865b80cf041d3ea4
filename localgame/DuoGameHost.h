#pragma once
// The two-player game behind the local game server: it runs whole rounds on
// the rules model (start, doubling, the tile exchange, play, the round end and
// the next round), answers each chair's table requests and addresses the
// notifications to the chairs. Nothing from a chair is trusted: a request too
// short for its record, for a chair that is not the sender's, out of turn or
// with a tile the chair does not hold is refused with its code and a log line,
// and the game goes on. Time-outs run on the table's own clock (Tick).

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rules/TableServices.h"
#include "localgame/ServerDuoTable.h"

namespace localgame {

// A value of the server's settings (the rules' "QoMiSvr.ini" keys), kept in memory.
struct ServerSetting {
    std::string section;
    std::string key;
    int value = 0;
};

struct GameOptions {
    uint32_t seed = 1;             // the table's random source
    int firstBanker = -1;          // -1: drawn by the rules
    std::array<int, 2> dice{};     // {0, 0}: rolled
    std::string wall;              // a whole wall ("Card"/"Total" text); empty: shuffled
    std::array<int32_t, 2> userIds{1001, 1002};
    int32_t botUser = 0;           // the user the server's bot plays, never a client's (0: none)
    std::array<int32_t, 2> money{1000000, 1000000};  // each chair's silver at the start
    std::array<int32_t, 2> points{};  // each chair's points at the start
    int32_t roomId = 33;
    int32_t roomType = 0x4;        // a silver room
    int32_t tableNumber = 12;
    std::vector<ServerSetting> settings;
    bool exchangeDiscount = false;  // the discount bands of the settings apply
};

struct Answer {
    uint32_t code = 0;
    std::vector<uint8_t> data;
};

// A notification for one chair.
struct Notice {
    int chair = 0;
    uint32_t id = 0;
    std::vector<uint8_t> data;
};

// What a player who leaves during a hand pays.
constexpr int32_t FORCED_QUIT_BASE_UNITS = 8;
constexpr int32_t FORCED_QUIT_SCORE = 8;

enum class Phase { Waiting, Doubling, Exchange, Turn, Claims, Ended };

// What a chair may win with now and what it would pay.
struct WinOffer {
    int32_t bits = 0;   // rules::CLAIM_WIN when offered
    int32_t fans = 0;
    int32_t amount = 0;
};

class DuoGameHost {
public:
    static constexpr size_t kLogLines = 256;

    DuoGameHost(const GameOptions& options, rules::TableClock& clock);

    // One request of a chair's client; the sender is the chair the
    // connection sits in. Every answer and refusal is a line of the log.
    Answer Handle(int sender, uint32_t id, std::span<const uint8_t> payload);
    // Whether the game answers this request id (others are the framework's).
    static bool Handles(uint32_t id);
    // Acts for the chairs whose time ran out on the table clock.
    void Tick();
    // Milliseconds on the table clock until Tick has a time-out to act on
    // (0: now); none while the phase waits for no one's time.
    std::optional<uint32_t> NextTimeOutMs() const;
    // The notifications since the last call, in order.
    std::vector<Notice> TakeNotices();
    // The chair's player leaves the table: a hand in play ends with it,
    // drawn, and he quits by force: he pays the other chair
    // FORCED_QUIT_BASE_UNITS times the hand's base silver (at most what he
    // carries) and FORCED_QUIT_SCORE points, and the other chair is told
    // (NTF_QUIT_GAME).
    void Leave(int chair);
    // Between hands a new match begins: the table counts its hands from the
    // first again. At another table number the players are moved there
    // (each chair is told of the table entered, with its players), else
    // each is told that the match started. Refused (false) in a hand.
    bool BeginMatch(int32_t tableNumber);
    // The chair's client asked for quick drawing (its enter request).
    void SetQuickDraw(int chair, bool on);
    // A line of the log written for whoever serves beside the game.
    void Note(const std::string& line);

    // --- state for the bot and for tests ---
    Phase GetPhase() const { return phase_; }
    ServerDuoTable& Table() { return table_; }
    const ServerDuoTable& Table() const { return table_; }
    bool IsStarted(int chair) const { return started_[Index(chair)]; }
    bool HasChosenDoubling(int chair) const { return doublingChosen_[Index(chair)]; }
    bool HasExchanged(int chair) const { return exchanged_[Index(chair)]; }
    // The chair to act: in Turn the mover, in Claims the chair that may claim.
    int ActingChair() const { return table_.GetActingChair(); }
    bool MustDraw() const { return mustDraw_; }
    int Discarder() const { return discarder_; }
    rules::TileId LastDiscard() const { return lastDiscard_; }
    // The tile the chair took last (draw or replacement), TILE_NONE after a claim.
    rules::TileId DrawnTile(int chair) const { return drawn_[Index(chair)]; }
    WinOffer SelfDrawnOffer(int chair);
    int RoundsEnded() const { return roundsEnded_; }
    // Hand-end flags and first winner of the last round (kept past the reset).
    int32_t LastHandEndFlags() const { return lastHandEnd_; }
    int32_t LastWinner() const { return lastWinner_; }
    int32_t UserId(int chair) const { return options_.userIds[Index(chair)]; }
    // The silver the chair plays with: the round's settlement and the
    // exchange fee change it, the safe box moves it.
    int32_t Money(int chair) const;
    void SetMoney(int chair, int32_t money);
    // The chair's points: the settlements and forced quits change them.
    int32_t Points(int chair) const;
    // The base silver of the round (0 before the first round).
    int32_t BaseSilver() const { return table_.GetMoneyRate(); }
    const std::deque<std::string>& Log() const { return log_; }
    // Sees every log line as it is written (a program prints them).
    void SetLogSink(std::function<void(const std::string&)> sink) { logSink_ = std::move(sink); }
    // The in-memory test file the rules' test-wall hook reads and writes.
    const rules::IniStore& TestFile() const { return testFile_; }

private:
    void QuitByForce(int chair, int32_t baseSilver);
    using Request = std::array<int32_t, 100>;  // the rules' request words

    static size_t Index(int chair) { return chair == 1 ? 1 : 0; }
    Answer Dispatch(int sender, uint32_t id, std::span<const uint8_t> payload);
    Answer Refuse(int sender, uint32_t id, uint32_t code, const std::string& why);
    void Notify(int chair, uint32_t id, std::vector<uint8_t> data);
    void NotifyBoth(uint32_t id, const std::vector<uint8_t>& data);
    bool Holds(int chair, rules::TileId tile) const;
    bool Expired(int seconds) const;
    // The time the phase gives the chairs to act; none when it gives none.
    std::optional<int> PhaseSeconds() const;
    void RestartClock();

    Answer Start(int chair);
    void StartRound();
    void DealWall();
    Answer ChooseDoubling(int chair, int32_t choice);
    void DealExchange();
    Answer Exchange(int chair, std::span<const rules::TileId> tiles);
    void FinishExchange();
    Answer Draw(int chair, bool byServer);
    Answer DiscardRequest(int sender, uint32_t id, std::span<const uint8_t> payload);
    Answer Discard(int chair, rules::TileId tile);
    void CloseClaims();
    Answer Pass(int chair);
    // The chair gives up its claim on the discard; the next draw is due.
    void PassOnDiscard(int chair);
    Answer MeldClaim(int sender, uint32_t id, const Request& request);
    Answer KongClaim(int sender, uint32_t id, const Request& request);
    Answer Flower(int chair, rules::TileId flower);
    Answer Win(int chair, const Request& request);
    Answer DoubleInstead(int chair, bool onDiscard);
    Answer TableMessage(int sender, std::span<const uint8_t> payload);
    Answer LevelInfo(int sender, std::span<const uint8_t> payload);
    void NotifyLevel(int receiver, int chair);
    std::vector<uint8_t> TableEntered(int chair) const;
    void EndRound();

    // The fans a win of the chair on the tile now pays, as the settlement counts them.
    int32_t SettledFans(int chair, rules::TileId tile, uint32_t context);
    std::vector<uint8_t> TurnReply(int chair, rules::TileId tile, const WinOffer& offer);
    std::vector<uint8_t> ReadyOptions(int chair);
    void NotifyKong(uint32_t id, const Request& request, rules::TileId replacement, const WinOffer& offer);

    GameOptions options_;
    rules::TableClock& clock_;
    rules::SeededRandomSource random_;
    rules::MemoryIniStore serverSettings_;
    rules::MemoryIniStore testFile_;
    ServerDuoTable table_;
    Phase phase_ = Phase::Waiting;
    std::array<bool, 2> started_{};
    std::array<bool, 2> doublingChosen_{};
    std::array<bool, 2> exchanged_{};
    std::array<int32_t, 2> doublings_{};
    std::array<rules::TileId, 2> drawn_{rules::TILE_NONE, rules::TILE_NONE};
    bool mustDraw_ = false;
    int discarder_ = -1;
    rules::TileId lastDiscard_ = rules::TILE_NONE;
    uint32_t phaseStart_ = 0;
    int roundsEnded_ = 0;
    int32_t lastHandEnd_ = 0;
    int32_t lastWinner_ = -1;
    std::vector<Notice> notices_;
    std::deque<std::string> log_;
    std::function<void(const std::string&)> logSink_;
};

}  // namespace localgame
