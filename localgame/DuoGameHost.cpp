/*
 * Runs a two-chair tile game as a server in memory: Handle takes a request, checks it against the
 * phase and the acting chair, changes the table model, answers the sender and queues notices until
 * TakeNotices collects them. A round goes from Waiting or Ended through Doubling and Exchange,
 * then between Turn and Claims until EndRound. phase_, mustDraw_, drawn_ and the table's acting
 * chair together decide who may do what, so they must change together. Tick has to be called from
 * outside; when a phase outlasts its clock it plays for the chair through the same methods as a
 * request.
 */
#include "localgame/DuoGameHost.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "rules/FanTables.h"
#include "rules/HandFunctions.h"
#include "rules/TableRecords.h"
#include "rules/WordRecord.h"
#include "localgame/GameServer.h"
#include "localgame/TableProtocol.h"

namespace localgame {

using rules::TileId;
using rules::TILE_NONE;

namespace {

// Round limits no session reaches.
rules::RoundStartParams SessionParams() {
    rules::RoundStartParams p;
    p.minScore = -1000000000;
    p.maxScore = 1000000000;
    p.playerHandLimit = 1000000000;
    p.tableHandLimit = 1000000000;
    p.baseScoreParam = 2;
    return p;
}

// Seconds past the table's own times that the server waits for a client
// before acting for it, as the rules' time-out tests allow.
constexpr int kGraceSeconds = 3;
// A client starts the clock of the doubling and of the exchange only once it
// has shown the round's start and the deal (the dice and the tiles dealt):
// the server's clock allows for that, so that a slow client keeps its choice.
constexpr int kDealShowSeconds = 6;
// The longest data a table message may carry.
constexpr size_t kMaxTableMessageData = 4096;
// Words of the result record: each chair's score and silver before the
// settlement, and their changes.
constexpr size_t kResultScore = 24;
// Each of these offsets is chair 0's word and chair 1's is the next one: chair 1's silver is word
// 33 and its change word 49.
constexpr size_t kResultMoney = 32;
constexpr size_t kResultScoreChange = 40;
constexpr size_t kResultMoneyChange = 48;
// A table message's head: room, user, inner id, 0, data length.
constexpr size_t kTableMessageHead = 20;

// Fails on a payload shorter than the record, which the callers report as too short. A longer one
// is accepted, and the callers rely on that: a table message is read by its head alone, and a
// discard is read twice, as two different records.
template <class R>
bool Read(std::span<const uint8_t> payload, R& record) {
    return rules::DecodeRecord(payload, record);
}

template <class R>
std::vector<uint8_t> Bytes(R record) {
    return rules::EncodeRecord(record);
}

// A ready-hand option as the replies carry it (132 bytes).
WordRecord<33> OptionRecord(const rules::TingEntry& e) {
    // The layout is 1 + 1 + 10 + 10 + 10 + 1 = 33 words. Replies count their options by dividing
    // the byte length by 132, so a change of this record has to reach those divisions too.
    WordRecord<33> r{};
    r.words[0] = e.winningCount;
    r.words[1] = e.discardShape;
    std::copy_n(e.winningShapes, 10, r.words + 2);
    std::copy_n(e.unseen, 10, r.words + 12);
    std::copy_n(e.fans, 10, r.words + 22);
    r.words[32] = e.minimumFans;
    return r;
}

// The chair's concealed tiles (32 places, -1 after the last).
std::array<TileId, 32> HandPlaces(const rules::CDuoTable& table, int chair) {
    std::array<TileId, 32> places;
    places.fill(TILE_NONE);
    table.CollectHandTiles(chair, places.data(), 32);
    return places;
}

rules::DuoTableParams TableParams(const GameOptions& options) {
    rules::DuoTableParams params;
    params.tableNumber = options.tableNumber;
    params.roomId = options.roomId;
    return params;
}

// Takes the list by value because it sorts it, while the caller still needs the deal order. Equal
// length and equal sorted contents mean that a tile given twice is caught as well, since some
// other tile must then be absent.
bool IsDuoTileSet(std::vector<int32_t> list) {
    const auto& set = rules::DuoWinEvaluator::DuoTileSet();
    if (list.size() != set.size()) return false;
    std::sort(list.begin(), list.end());
    return std::equal(list.begin(), list.end(), set.begin());
}

}  // namespace

DuoGameHost::DuoGameHost(const GameOptions& options, rules::TableClock& clock)
    : options_(options),
      clock_(clock),
      random_(options.seed),
      table_(TableParams(options), options.firstBanker, options.dice) {
    // The settings are written before the table is given them, so it can already read them when it
    // takes them over.
    for (const ServerSetting& setting : options_.settings) serverSettings_.WriteInt(setting.section, setting.key, setting.value);
    table_.SetDuoSettings(&serverSettings_);
    table_.SetExchangeDiscountActive(options_.exchangeDiscount ? 1 : 0);
    // The table is given the addresses of the clock and of this host's own generator, settings and
    // test file, so these have to last as long as the table uses them.
    table_.SetEnvironment({&clock_, &random_, &serverSettings_, &testFile_});
    // A wall given in the options goes into the test file held in memory, from where DealWall
    // reads it back at each deal. With an empty option "Made" stays unset and the shuffled wall is
    // dealt.
    if (!options_.wall.empty()) {
        testFile_.WriteInt("Card", "Made", 1);
        testFile_.WriteString("Card", "Total", options_.wall);
    }
    for (int chair = 0; chair < 2; ++chair) {
        auto player = std::make_unique<rules::TablePlayer>();
        player->userId = options_.userIds[Index(chair)];
        player->chair = chair;
        player->money = options_.money[Index(chair)];
        player->score = options_.points[Index(chair)];
        table_.SitDown(std::move(player));
    }
}

// A new request needs a line here and a case in Dispatch, whose default branch reads whatever id
// is left as a pung, chow or kong.
bool DuoGameHost::Handles(uint32_t id) {
    switch (id) {
        case REQ_START_CHECK: case REQ_START_GAME: case REQ_DISCARD: case REQ_DRAW: case REQ_PASS:
        case REQ_PUNG: case REQ_KONG: case REQ_CHOW: case REQ_PUNG_FOLLOWUP: case REQ_CHOW_TILES:
        case REQ_KONG_ON_DISCARD: case REQ_KONG_CONCEALED: case REQ_KONG_ADDED: case REQ_FLOWER:
        case REQ_WIN: case REQ_TABLE_MESSAGE: case REQ_READY_HAND: case REQ_READY_DISCARD:
        case REQ_DOUBLE_CHOICE: case REQ_EXCHANGE: case REQ_DOUBLE_INSTEAD: case REQ_LEVEL_INFO:
            return true;
        default:
            return false;
    }
}

void DuoGameHost::SetQuickDraw(int chair, bool on) {
    if (chair == 0 || chair == 1) table_.SetChairWords(chair, on ? 1 : 0, 0, 0);
}

// Hands over the queued notices in the order they were raised and leaves an empty queue, so each
// is delivered once.
std::vector<Notice> DuoGameHost::TakeNotices() { return std::exchange(notices_, {}); }

// The sink gets every line at once; log_ keeps just the latest kLogLines and drops the oldest
// first.
void DuoGameHost::Note(const std::string& line) {
    if (logSink_) logSink_(line);
    log_.push_back(line);
    if (log_.size() > kLogLines) log_.pop_front();
}

// Logs the reason and builds an answer without data. It undoes nothing, so a caller that must
// leave the game as it was has to make its checks before it changes the table.
Answer DuoGameHost::Refuse(int sender, uint32_t id, uint32_t code, const std::string& why) {
    Note("refused " + std::to_string(id) + " from chair " + std::to_string(sender) + ": " + why);
    return {code, {}};
}

void DuoGameHost::Notify(int chair, uint32_t id, std::vector<uint8_t> data) {
    notices_.push_back({chair, id, std::move(data)});
}

void DuoGameHost::NotifyBoth(uint32_t id, const std::vector<uint8_t>& data) {
    Notify(0, id, data);
    Notify(1, id, data);
}

bool DuoGameHost::Holds(int chair, TileId tile) const {
    return table_.GetTileOwner(tile) == chair && table_.GetTileState(tile) == rules::TILE_IN_HAND;
}

void DuoGameHost::RestartClock() { phaseStart_ = table_.Now(); }

// Strictly past the limit: a phase of 10 seconds allows 10 + 3, so it is still running at 13000 ms
// and over at 13001. NextTimeOutMs has to agree with this test.
bool DuoGameHost::Expired(int seconds) const {
    return static_cast<int64_t>(table_.Now() - phaseStart_) > int64_t{seconds + kGraceSeconds} * 1000;
}

int32_t DuoGameHost::Money(int chair) const {
    const rules::TablePlayer* player = table_.ChairPlayer(chair);
    return player != nullptr ? player->money : 0;
}

int32_t DuoGameHost::Points(int chair) const {
    const rules::TablePlayer* player = table_.ChairPlayer(chair);
    return player != nullptr ? player->score : 0;
}

void DuoGameHost::SetMoney(int chair, int32_t money) {
    if (rules::TablePlayer* player = table_.ChairPlayer(chair)) player->money = money;
}

// --- requests ----------------------------------------------------------------------------

Answer DuoGameHost::Handle(int sender, uint32_t id, std::span<const uint8_t> payload) {
    // Dispatch plays the request out first, so lines it causes itself, such as a round's end,
    // stand in the log before the line of the request that caused them.
    Answer answer = Dispatch(sender, id, payload);
    // Refusals have their own line; the rest are logged in the order played.
    if (answer.code == RSP_OK || answer.code == RSP_CLAIM_HELD) {
        std::string line = "chair " + std::to_string(sender) + " request " + std::to_string(id);
        WordRecord<7> words{};
        if (id == REQ_WIN && Read(payload, words)) line += " context " + std::to_string(words.words[6]);
        WordRecord<3> message{};
        if (id == REQ_TABLE_MESSAGE && Read(payload, message)) line += " message " + std::to_string(message.words[2]);
        Note(line + ": " + std::to_string(answer.code));
    }
    return answer;
}

Answer DuoGameHost::Dispatch(int sender, uint32_t id, std::span<const uint8_t> payload) {
    if (sender != 0 && sender != 1) return Refuse(sender, id, RSP_REFUSED, "no chair");
    // Requests without the head name no chair: the sender's own is meant.
    if (id == REQ_TABLE_MESSAGE) return TableMessage(sender, payload);
    if (id == REQ_LEVEL_INFO) return LevelInfo(sender, payload);

    // Each kind of request has its own refusal code: a draw or a flower answers RSP_NO_TILE, a win
    // RSP_NO_WIN, the rest RSP_REFUSED. It is chosen before the payload is read, so that even a
    // request that is too short gets the right one.
    const uint32_t refusal = id == REQ_DRAW || id == REQ_FLOWER ? RSP_NO_TILE
                             : id == REQ_WIN                   ? RSP_NO_WIN
                                                               : RSP_REFUSED;
    rules::RequestHead head{};
    if (!Read(payload, head)) return Refuse(sender, id, refusal, "request too short");
    // The chair named in the payload must be the one the request came from; otherwise a client
    // could act for the other chair. The handlers below rely on this and take sender as the acting
    // player.
    if (head.chair != sender) return Refuse(sender, id, refusal, "chair " + std::to_string(head.chair) + " is not the sender's");

    switch (id) {
        case REQ_START_CHECK:
            if (phase_ != Phase::Waiting && phase_ != Phase::Ended) return Refuse(sender, id, refusal, "a round is on");
            return {RSP_OK, {}};
        case REQ_START_GAME: return Start(sender);
        case REQ_DOUBLE_CHOICE:
        case REQ_DOUBLE_INSTEAD: {
            rules::OneWordRequest r{};
            if (!Read(payload, r)) return Refuse(sender, id, refusal, "request too short");
            return id == REQ_DOUBLE_CHOICE ? ChooseDoubling(sender, r.value) : DoubleInstead(sender, r.value != 0);
        }
        case REQ_EXCHANGE: {
            rules::TileExchangePayload r{};
            if (!Read(payload, r)) return Refuse(sender, id, refusal, "request too short");
            // The count becomes the length of a span over r.tiles, so it is limited before the
            // span is made. Zero is allowed: it is how a chair exchanges nothing. The span borrows
            // r, which lives until Exchange has returned.
            if (r.count < 0 || r.count > 5) return Refuse(sender, id, refusal, "exchange count " + std::to_string(r.count));
            return Exchange(sender, std::span<const TileId>(r.tiles, static_cast<size_t>(r.count)));
        }
        case REQ_DRAW: {
            rules::DrawTileRequest r{};
            if (!Read(payload, r)) return Refuse(sender, id, refusal, "request too short");
            return Draw(sender, false);
        }
        case REQ_DISCARD:
        case REQ_READY_HAND:
        case REQ_READY_DISCARD: return DiscardRequest(sender, id, payload);
        case REQ_FLOWER: {
            rules::FlowerReplaceRequest r{};
            if (!Read(payload, r)) return Refuse(sender, id, refusal, "request too short");
            return Flower(sender, r.flower);
        }
        case REQ_PASS: {
            WordRecord<10> r{};
            if (!Read(payload, r)) return Refuse(sender, id, refusal, "request too short");
            return Pass(sender);
        }
        case REQ_WIN: {
            WordRecord<12> r{};
            if (!Read(payload, r)) return Refuse(sender, id, refusal, "request too short");
            // Takes the first eight words as they came, among them the winning tile in word 5 and
            // the win context in word 6, which Win uses to tell a self-drawn win from one on a
            // discard.
            Request request{};
            std::copy_n(r.words, 8, request.begin());
            return Win(sender, request);
        }
        default: {
            rules::ClaimContextRequest r{};
            if (!Read(payload, r)) return Refuse(sender, id, refusal, "request too short");
            // Rebuilds the record as the table's request words: the head, the chair, five context
            // words from REQ_SOURCE on, and the kind. The claim notices copy the front of this
            // array to both clients, so its order is part of what they receive.
            Request request{};
            request[0] = r.head.userId;
            request[1] = r.head.roomId;
            request[2] = r.head.tableNumber;
            request[rules::REQ_CHAIR] = r.head.chair;
            std::copy_n(r.context, 5, request.begin() + rules::REQ_SOURCE);
            request[rules::REQ_KIND] = r.rest[0];
            if (id == REQ_KONG || id == REQ_KONG_ON_DISCARD || id == REQ_KONG_CONCEALED || id == REQ_KONG_ADDED)
                return KongClaim(sender, id, request);
            return MeldClaim(sender, id, request);
        }
    }
}

// --- start, doubling and the exchange -------------------------------------------------

Answer DuoGameHost::Start(int chair) {
    if (phase_ != Phase::Waiting && phase_ != Phase::Ended) return Refuse(chair, REQ_START_GAME, RSP_REFUSED, "a round is on");
    // A repeated start is accepted without a second notice or any effect.
    if (started_[Index(chair)]) return {RSP_OK, {}};
    started_[Index(chair)] = true;
    WordRecord<8> started{};
    started.words[0] = UserId(chair);
    started.words[1] = options_.roomId;
    started.words[2] = options_.tableNumber;
    started.words[3] = chair;
    NotifyBoth(NTF_PLAYER_STARTED, Bytes(started));
    // The second start begins the round within the same call, after both chairs have had the
    // started notice. Whether the round really began shows in the phase and the log; the answer is
    // RSP_OK either way.
    if (started_[0] && started_[1]) StartRound();
    return {RSP_OK, {}};
}

void DuoGameHost::StartRound() {
    int32_t errorChair = -1;
    const int result = table_.StartRound(&errorChair, SessionParams());
    // Only 1 means success. Otherwise both started flags are cleared, so both chairs have to ask
    // again before another attempt is made.
    if (result != 1) {
        Note("round not started: " + std::to_string(result) + " chair " + std::to_string(errorChair));
        started_ = {};
        phase_ = Phase::Ended;
        return;
    }
    // The deal comes before the records below, which describe the table as dealt. The resets after
    // it clear what the previous round left in the host's own fields, such as its doublings and
    // the last discard.
    DealWall();
    doublingChosen_ = {};
    exchanged_ = {};
    doublings_ = {};
    drawn_ = {TILE_NONE, TILE_NONE};
    discarder_ = -1;
    lastDiscard_ = TILE_NONE;
    mustDraw_ = false;

    std::vector<int32_t> start(rules::DUO_ROUND_START_BYTES / 4);
    table_.FillShortTableRecord(start);
    NotifyBoth(NTF_ROUND_START, rules::WordsToBytes(start));
    // The round-start record is the same for both chairs, while the table info is filled
    // separately for the chair that receives it.
    for (int chair = 0; chair < 2; ++chair) {
        std::vector<int32_t> info(rules::DUO_TABLE_INFO_BYTES / 4);
        table_.FillTableInfo(info, chair, 0);
        Notify(chair, NTF_TABLE_INFO, rules::WordsToBytes(info));
    }
    phase_ = Phase::Doubling;
    RestartClock();
}

void DuoGameHost::DealWall() {
    std::vector<int32_t> list;
    table_.ShuffleWall(list);
    // With "Made" set the hook hands back the wall of the test file; else it
    // records this deal there. The file is this server's memory: nothing
    // goes to disk.
    std::vector<int32_t> given = list;
    table_.LoadTestWall(given);
    // The shuffled list is replaced only by a complete set. A wall with a wrong count or a
    // repeated tile leaves list untouched, so the round is still dealt.
    if (IsDuoTileSet(given)) {
        list = given;
    } else {
        Note("test wall refused: not the 72 tiles of the game, dealt a shuffled wall");
    }
    // The wall has to be filled first, since the hands are dealt from it.
    table_.FillWall(list);
    table_.DealHands();
}

Answer DuoGameHost::ChooseDoubling(int chair, int32_t choice) {
    if (phase_ != Phase::Doubling) return Refuse(chair, REQ_DOUBLE_CHOICE, RSP_REFUSED, "not the doubling phase");
    // A choice is final: a second one is refused rather than replacing the first.
    if (doublingChosen_[Index(chair)]) return Refuse(chair, REQ_DOUBLE_CHOICE, RSP_REFUSED, "doubling already chosen");
    doublingChosen_[Index(chair)] = true;
    table_.SetBaseMultiplierFlag(chair, choice != 0 ? 1 : 0);
    NotifyBoth(NTF_DOUBLE_CHOSEN, Bytes(WordRecord<2>{{chair, choice != 0 ? 1 : 0}}));
    // The chairs may choose in either order. The later choice deals the exchange within its own
    // call, after its notice has gone out, so clients see both choices before the exchange deal.
    if (doublingChosen_[0] && doublingChosen_[1]) DealExchange();
    return {RSP_OK, {}};
}

void DuoGameHost::DealExchange() {
    // The exchange deal ends the doubling phase and opens the exchange: its
    // records and the exchanges' carry the exchange bit without the doubling
    // one.
    table_.ClearStateBits(0x2000);
    table_.SetStateBits(0x4000);
    // Each chair gets a record of its own: both chairs' hand counts and flowers, but only the
    // receiver's concealed tiles.
    for (int chair = 0; chair < 2; ++chair) {
        rules::ExchangeDealRecord deal{};
        for (int c = 0; c < 2; ++c) {
            deal.handTileCounts[c] = table_.CountHandTiles(c);
            const auto& flowers = table_.Flowers(c);
            std::fill(std::begin(deal.flowers[c]), std::end(deal.flowers[c]), TILE_NONE);
            std::copy(flowers.begin(), flowers.end(), deal.flowers[c]);
            deal.flowerCounts[c] = static_cast<int32_t>(flowers.size());
        }
        const auto hand = HandPlaces(table_, chair);
        std::copy(hand.begin(), hand.end(), deal.ownHand);
        deal.tailDrawCount = table_.GetTailDraws();
        deal.roundTaskKind = table_.GetDealTask().kind;
        deal.taskMultiplier = table_.GetDealTask().multiplier;
        Notify(chair, NTF_EXCHANGE_DEAL, Bytes(deal));
    }
    phase_ = Phase::Exchange;
    RestartClock();
}

Answer DuoGameHost::Exchange(int chair, std::span<const TileId> tiles) {
    if (phase_ != Phase::Exchange) return Refuse(chair, REQ_EXCHANGE, RSP_REFUSED, "not the exchange phase");
    if (exchanged_[Index(chair)]) return Refuse(chair, REQ_EXCHANGE, RSP_REFUSED, "already exchanged");
    // All tiles are checked before the first swap, so a refused request leaves the hand whole. The
    // search finds the first place of the tile; for tiles 7, 9, 7 the third is found at place 0
    // instead of 2, and the request is refused as a duplicate.
    for (size_t i = 0; i < tiles.size(); ++i) {
        const TileId t = tiles[i];
        // A flower dealt stays in the hand until play sets it aside: it may
        // be exchanged like any tile the player holds.
        if (!Holds(chair, t) || std::find(tiles.begin(), tiles.begin() + long(i), t) != tiles.begin() + long(i))
            return Refuse(chair, REQ_EXCHANGE, RSP_REFUSED, "tile " + std::to_string(t) + " not held");
    }
    // Each tile changes places with a tile of the wall, drawn at random among
    // the places still in the wall that hold no flower.
    rules::OwnExchangeRecord own{};
    own.chair = chair;
    own.replacedCount = static_cast<int32_t>(tiles.size());
    std::fill(std::begin(own.replacedTiles), std::end(own.replacedTiles), TILE_NONE);
    std::fill(std::begin(own.newTiles), std::end(own.newTiles), TILE_NONE);
    for (size_t i = 0; i < tiles.size(); ++i) {
        // The places are gathered anew for each tile because every swap changes what lies in the
        // wall. Places that hold a flower are left out, so an exchange does not bring one in.
        std::vector<int> places;
        const auto& wall = table_.Wall();
        for (size_t p = 0; p < wall.size(); ++p) {
            if (wall[p].state == rules::TILE_IN_WALL && !table_.IsFlowerTileAt(wall[p].tile)) places.push_back(int(p));
        }
        if (places.empty()) break;
        const int place = places[static_cast<size_t>(random_.Below(static_cast<int>(places.size())))];
        own.replacedTiles[i] = tiles[i];
        own.newTiles[i] = table_.SwapWithWallPlace(chair, tiles[i], place);
    }
    // The fee: the room's base silver times the exchange factor, less the
    // discount of the band the base silver falls in while discounts are on.
    int64_t fee = int64_t{table_.GetMoneyRate()} * rules::GetExchangeFeeFactor(static_cast<int>(tiles.size()));
    const rules::ExchangeDiscounts& d = table_.Discounts();
    // The first band that holds the rate wins, both ends included. The discount is the percentage
    // still to be paid, not the part taken off: a fee of 250 at 85 becomes 21250 / 100 = 212, the
    // fraction dropped. With discounts off the loop does not run at all.
    for (int band = 0; band < 3 && d.active; ++band) {
        if (table_.GetMoneyRate() >= d.start[band] && table_.GetMoneyRate() <= d.end[band]) {
            fee = fee * d.discount[band] / 100;
            break;
        }
    }
    table_.SetCharge(0, chair, static_cast<int32_t>(fee));
    // The fee is paid at once: the chair's silver in the round's records is what is left.
    SetMoney(chair, static_cast<int32_t>(std::max<int64_t>(Money(chair) - fee, 0)));
    // Marked before the test, so that the later of the two chairs finds both flags set and opens
    // the turn inside its own request.
    exchanged_[Index(chair)] = true;
    // The last exchange opens the banker's turn; its record carries the flags.
    if (exchanged_[0] && exchanged_[1]) FinishExchange();

    const rules::TablePlayer* player = table_.ChairPlayer(chair);
    own.chairWords[0] = static_cast<int32_t>(fee);
    own.chairWords[1] = player ? player->level : 0;
    own.tailDrawCount = table_.GetTailDraws();
    own.flowerCount = static_cast<int32_t>(table_.Flowers(chair).size());
    std::fill(std::begin(own.flowers), std::end(own.flowers), TILE_NONE);
    std::copy_n(table_.Flowers(chair).begin(), std::min<size_t>(8, table_.Flowers(chair).size()), own.flowers);
    // Read after FinishExchange may have run: the first chair's record still carries the exchange
    // bit, the last chair's no longer does.
    own.gameFlags = static_cast<int32_t>(table_.GetState());

    // The other chair learns that the chair exchanged, not which tiles.
    rules::OwnExchangeRecord seen = own;
    // The copy was taken before optionCount is filled in below, so the other chair learns neither
    // the tiles nor how many ready options the exchange brought.
    std::fill(std::begin(seen.replacedTiles), std::end(seen.replacedTiles), TILE_NONE);
    std::fill(std::begin(seen.newTiles), std::end(seen.newTiles), TILE_NONE);
    Notify(1 - chair, NTF_EXCHANGED, Bytes(seen));

    // The options are worked out from the hand after the swaps. They follow the fixed record in
    // the chair's own notice, and optionCount says how many 132-byte records to read.
    std::vector<uint8_t> options = ReadyOptions(chair);
    own.optionCount = static_cast<int32_t>(options.size() / 132);
    std::vector<uint8_t> record = Bytes(own);
    record.insert(record.end(), options.begin(), options.end());
    Notify(chair, NTF_EXCHANGED, std::move(record));
    rules::TileExchangePayload reply{};
    reply.head = {UserId(chair), options_.roomId, options_.tableNumber, chair};
    reply.count = own.replacedCount;
    reply.level = own.chairWords[1];
    std::copy(std::begin(own.newTiles), std::end(own.newTiles), reply.tiles);
    return {RSP_OK, Bytes(reply)};
}

// Opens play with the banker. mustDraw_ is false because the banker's first action is a discard,
// not a draw. The state bits of both earlier phases go before the table enters its discard phase.
void DuoGameHost::FinishExchange() {
    table_.ClearStateBits(0x4000 | 0x2000);
    table_.EnterDiscardPhase();
    table_.SetActingChair(table_.GetBanker());
    table_.RestartTurn();
    mustDraw_ = false;
    phase_ = Phase::Turn;
    RestartClock();
}

// --- the turn ------------------------------------------------------------------------------

WinOffer DuoGameHost::SelfDrawnOffer(int chair) {
    // The offer rests on the tile last taken, so it is empty after a pung or chow, after that tile
    // has left the hand, and while the chair's win is forbidden. The table first tests whether the
    // hand wins at all; only then is it scored. 6 fans at a rate of 100 promise 600 silver.
    const TileId tile = drawn_[Index(chair)];
    if (tile == TILE_NONE || table_.IsWinForbidden(chair) || !Holds(chair, tile)) return {};
    rules::WinDetail detail{};
    if (!(table_.TestAnyWin(chair, tile, detail, rules::WIN_SELF_DRAWN) & rules::CLAIM_WIN)) return {};
    const int32_t fans = SettledFans(chair, tile, rules::WIN_SELF_DRAWN);
    return {rules::CLAIM_WIN, fans, fans * table_.GetMoneyRate()};
}

int32_t DuoGameHost::SettledFans(int chair, TileId tile, uint32_t context) {
    // The win as the settlement scores it: how and when it comes (self-drawn, the first round after
    // a ready declaration) counts, as the declared ready hand does.
    rules::WinDetail detail{};
    return table_.EvaluateWin(chair, tile, detail, context);
}

// Returns the options end to end, 132 bytes each, with no count in front: three options make 396
// bytes, and none gives an empty vector. Each caller puts the count where its own record wants it.
std::vector<uint8_t> DuoGameHost::ReadyOptions(int chair) {
    int32_t count = 0;
    rules::TingEntry entries[rules::TING_MAX_ENTRIES];
    table_.BuildTingTable(chair, &count, entries);
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> one = Bytes(OptionRecord(entries[i]));
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// The action reply: the 8-word turn record, the option count and the options.
std::vector<uint8_t> DuoGameHost::TurnReply(int chair, TileId tile, const WinOffer& offer) {
    rules::TurnReplyRecord record{};
    record.chair = chair;
    record.tile = tile;
    // Without a tile, as after a flower at an empty wall, there is no place to look up and -1 is
    // sent.
    record.wallPlace = tile == TILE_NONE ? -1 : table_.FindWallIndex(tile);
    record.optionBits = offer.bits;
    std::vector<uint8_t> out = Bytes(record);
    std::vector<uint8_t> options = ReadyOptions(chair);
    std::vector<uint8_t> count = Bytes(WordRecord<1>{{static_cast<int32_t>(options.size() / 132)}});
    out.insert(out.end(), count.begin(), count.end());
    out.insert(out.end(), options.begin(), options.end());
    return out;
}

Answer DuoGameHost::Draw(int chair, bool byServer) {
    // With two chairs the claim window is closed as soon as it opens: the
    // chair that may claim draws, and the draw passes on the discard.
    if (phase_ == Phase::Claims && ActingChair() == chair && table_.IsClaimWindowClosed(chair)) {
        // A client may draw without passing first; this passes for it. CloseClaims then either
        // makes the draw due or ends the round, and the phase tells which. When the round has
        // ended there is nothing left to draw.
        PassOnDiscard(chair);
        if (phase_ != Phase::Turn) return Refuse(chair, REQ_DRAW, RSP_NO_TILE, "the wall is empty");
    }
    // mustDraw_ is cleared by a successful draw, so a second draw in the same turn is refused
    // here.
    if (phase_ != Phase::Turn || !mustDraw_ || ActingChair() != chair)
        return Refuse(chair, REQ_DRAW, RSP_NO_TILE, "not the chair's draw");
    const int place = table_.DrawTile(chair);
    if (place < 0) return Refuse(chair, REQ_DRAW, RSP_NO_TILE, "the wall is empty");
    const TileId tile = table_.GetWallTile(place);
    table_.EnterDiscardPhase();
    table_.RestartTurn();
    mustDraw_ = false;
    // Has to be set before SelfDrawnOffer, which looks only at this tile. It also becomes the tile
    // that a declared ready hand must throw.
    drawn_[Index(chair)] = tile;
    RestartClock();
    const WinOffer offer = SelfDrawnOffer(chair);
    for (int c = 0; c < 2; ++c) {
        WordRecord<11> drawn{};
        drawn.words[0] = chair;
        drawn.words[1] = c == chair ? tile : TILE_NONE;  // the other chair does not see the tile
        drawn.words[2] = place;
        drawn.words[3] = offer.bits;
        // Word 8 tells the drawer's client that no reply of its own brought the tile.
        drawn.words[8] = byServer ? 1 : 0;
        drawn.words[9] = offer.fans;
        drawn.words[10] = offer.amount;
        Notify(c, NTF_DRAWN, Bytes(drawn));
    }
    return {RSP_OK, TurnReply(chair, tile, offer)};
}

Answer DuoGameHost::DiscardRequest(int sender, uint32_t id, std::span<const uint8_t> payload) {
    rules::ReadyHandPayload r{};
    WordRecord<27> words{};
    // The payload is read two ways: as the fixed record, and as 27 plain words, of which the last
    // is the tile that follows it. Only a list of exactly one tile is accepted, so word 26 is the
    // whole list.
    if (!Read(payload, r) || !Read(payload, words)) return Refuse(sender, id, RSP_REFUSED, "request too short");
    if (r.tileCount != 1) return Refuse(sender, id, RSP_REFUSED, "tile count " + std::to_string(r.tileCount));
    const TileId tile = words.words[26];
    if (phase_ != Phase::Turn || mustDraw_ || ActingChair() != sender)
        return Refuse(sender, id, RSP_REFUSED, "not the chair's discard");
    if (!Holds(sender, tile) || table_.IsFlowerTileAt(tile))
        return Refuse(sender, id, RSP_REFUSED, "tile " + std::to_string(tile) + " not held or a flower");
    const bool declared = table_.IsReadyHandDeclared(sender) != 0;
    const TileId taken = drawn_[Index(sender)];
    // A declared hand may not be rearranged, so it throws the tile it took. The choice is free
    // only when that tile is no longer in the hand or is a flower, which cannot be discarded.
    if (declared && Holds(sender, taken) && !table_.IsFlowerTileAt(taken) && tile != taken)
        return Refuse(sender, id, RSP_REFUSED, "a ready hand discards the tile it took");
    if (id == REQ_READY_DISCARD && !declared) return Refuse(sender, id, RSP_REFUSED, "no ready hand declared");
    if (id == REQ_READY_HAND) {
        if (declared) return Refuse(sender, id, RSP_REFUSED, "ready hand already declared");
        int32_t count = 0;
        rules::TingEntry entries[rules::TING_MAX_ENTRIES];
        table_.BuildTingTable(sender, &count, entries);
        const rules::TileShape shape = rules::GetTileShape(tile, table_.GetTileSetFlags());
        // The table works the options out again, so a declaration counts only if throwing this
        // tile really leaves a ready hand. Options are matched by shape, so any copy of the tile
        // will do.
        const auto* entry = std::find_if(entries, entries + count, [&](const rules::TingEntry& e) {
            return e.discardShape == shape && e.winningCount > 0;
        });
        if (entry == entries + count) return Refuse(sender, id, RSP_REFUSED, "the discard leaves no ready hand");
        rules::ReadyHandOptionRecord declaration{};
        declaration.chair = sender;
        declaration.count = entry->winningCount;
        std::copy_n(entry->winningShapes, 10, declaration.shapes);
        std::copy_n(entry->unseen, 10, declaration.unseenCounts);
        std::copy_n(entry->fans, 10, declaration.fanTotals);
        declaration.minimumFans = entry->minimumFans;
        // The rules keep the declaration as the table record carries it.
        const std::vector<uint8_t> bytes = Bytes(declaration);
        // The declaration is decoded again as plain words because SetReadyBlock takes a block of
        // words. The same bytes go to both clients below, so the table and the clients hold the
        // same record.
        WordRecord<rules::DUO_READY_BLOCK_WORDS> block{};
        Read(bytes, block);
        table_.SetReadyBlock(sender, block.words);
        // The last argument says that the chair has discarded nothing yet. It must be worked out
        // before the Discard call below, which would add this very tile to the list.
        table_.DeclareReadyHand(sender, table_.Discards(sender).empty() ? 1 : 0);
        NotifyBoth(NTF_READY_DECLARED, bytes);
        NotifyBoth(NTF_READY_VOICE, Bytes(WordRecord<1>{{sender}}));
    }
    return Discard(sender, tile);
}

// Carries out a discard without checking it: DiscardRequest and Tick make sure first that the tile
// may go. It then tells both chairs what each may claim and either leaves the claim window open or
// closes it at once.
Answer DuoGameHost::Discard(int chair, TileId tile) {
    std::array<TileId, rules::DISCARD_LIST_TILES> list;
    list.fill(TILE_NONE);
    list[0] = tile;
    table_.Discard(chair, list.data());
    table_.EnterClaimPhase();
    // From here on ActingChair is the other chair, the one that may claim and, failing that, draws
    // next. The claim masks read below belong to this new state.
    table_.PassTurnToNextChair();
    // Cleared whichever tile was thrown: once the chair has discarded, no tile counts as just
    // taken.
    drawn_[Index(chair)] = TILE_NONE;
    discarder_ = chair;
    lastDiscard_ = tile;
    const int claimer = ActingChair();

    // One record serves both chairs, with a word for each: fans in words 0 and 1, their worth in
    // silver in 2 and 3, the claim masks in 11 and 12. A chair that cannot win has zeros for fans
    // and silver.
    WordRecord<27> record{};
    for (int c = 0; c < 2; ++c) {
        const int32_t mask = table_.ClaimMaskOf(c);
        int32_t fans = 0;
        if (mask & rules::CLAIM_WIN) {
            fans = SettledFans(c, tile, rules::WIN_ON_DISCARD);
        }
        record.words[c] = fans;
        record.words[2 + c] = fans * table_.GetMoneyRate();
        // Passing is offered whenever anything is.
        record.words[11 + c] = mask ? (mask | 0x20) : 0;
    }
    record.words[5] = UserId(chair);
    record.words[6] = chair;
    record.words[26] = tile;
    NotifyBoth(NTF_DISCARDED, Bytes(record));

    phase_ = Phase::Claims;
    RestartClock();
    // With nothing to claim, nobody is asked to pass and the next draw is due at once. The discard
    // notice is already queued, so it precedes a round result that this may bring.
    if (table_.ClaimMaskOf(claimer) == 0) CloseClaims();
    return {RSP_OK, {}};
}

void DuoGameHost::CloseClaims() {
    // Runs once the claims on a discard are settled without a claim. An exhausted wall ends the
    // hand without payment; otherwise the chair that could have claimed, already the acting one,
    // must draw, on a fresh clock.
    if (table_.IsWallExhausted()) {
        table_.SetHandEndNoPay();
        EndRound();
        return;
    }
    phase_ = Phase::Turn;
    mustDraw_ = true;
    table_.RestartTurn();
    RestartClock();
}

// --- claims --------------------------------------------------------------------------------

Answer DuoGameHost::Pass(int chair) {
    // On its own turn the chair passes on what its hand offers (a concealed
    // kong): nothing changes, it goes on to discard.
    if (phase_ == Phase::Turn && !mustDraw_ && ActingChair() == chair) return {RSP_OK, {}};
    // Only the chair that may claim can pass, and it keeps the turn: after passing it owes the
    // draw.
    if (phase_ != Phase::Claims || ActingChair() != chair) return Refuse(chair, REQ_PASS, RSP_REFUSED, "nothing to pass");
    PassOnDiscard(chair);
    return {RSP_OK, {}};
}

void DuoGameHost::PassOnDiscard(int chair) {
    Request request{};
    request[rules::REQ_CHAIR] = chair;
    table_.PassClaim(request);
    CloseClaims();
}

// Takes a discard for a pung or a chow. An announcement gets the same checks as the claim itself
// but changes nothing, and the claim does not ask whether one came before. The claimer goes
// straight on to discard.
Answer DuoGameHost::MeldClaim(int sender, uint32_t id, const Request& request) {
    const bool chow = id == REQ_CHOW || id == REQ_CHOW_TILES;
    if (phase_ != Phase::Claims || ActingChair() != sender) return Refuse(sender, id, RSP_REFUSED, "no discard to claim");
    const int valid = chow ? table_.ValidateChowRequest(request) : table_.ValidatePungRequest(request);
    if (!valid) return Refuse(sender, id, RSP_REFUSED, chow ? "the chow does not hold" : "the pung does not hold");
    // The first request announces the claim; the second makes it.
    if (id == REQ_PUNG || id == REQ_CHOW) return {RSP_OK, {}};
    // The claim is good but has to wait. Nothing has changed yet, so the same request can be sent
    // again.
    if (table_.MustWaitForWinClaims(request)) return {RSP_CLAIM_HELD, {}};
    if (chow) {
        table_.ApplyChow(request);
    } else {
        table_.ApplyPung(request);
    }
    // The claimed tile takes the place of a draw, so none is due. drawn_ holds no tile, so no
    // self-drawn win is offered on a claimed tile.
    phase_ = Phase::Turn;
    mustDraw_ = false;
    drawn_[Index(sender)] = TILE_NONE;
    table_.RestartTurn();
    RestartClock();
    NotifyBoth(chow ? NTF_CHOW : NTF_PUNG, Bytes(WordRecord<4>{{UserId(sender), 0, 0, sender}}));
    WordRecord<8> meld{};
    std::copy_n(request.begin(), 8, meld.words);
    NotifyBoth(chow ? NTF_CHOW_MELD : NTF_PUNG_MELD, Bytes(meld));
    return {RSP_OK, ReadyOptions(sender)};
}

// Tells both chairs of a kong: ten words of the request, the replacement tile with its place in
// the wall, and the win it offers. Word 16 is only a yes or no, unlike the draw notice, which
// sends the offer's bits.
void DuoGameHost::NotifyKong(uint32_t id, const Request& request, TileId replacement, const WinOffer& offer) {
    WordRecord<19> kong{};
    std::copy_n(request.begin(), 10, kong.words);
    kong.words[10] = replacement;
    kong.words[11] = replacement == TILE_NONE ? -1 : table_.FindWallIndex(replacement);
    kong.words[16] = offer.bits ? 1 : 0;
    kong.words[17] = offer.fans;
    kong.words[18] = offer.amount;
    NotifyBoth(id, Bytes(kong));
}

Answer DuoGameHost::KongClaim(int sender, uint32_t id, const Request& request) {
    // The announcement has one id for all kongs and tells them apart by its kind, where 1 means a
    // kong on the discard. The other ids say it themselves.
    const bool onDiscard = id == REQ_KONG_ON_DISCARD || (id == REQ_KONG && request[rules::REQ_KIND] == 1);
    // A kong on the discard belongs to the claim window; one from the chair's own hand belongs to
    // its turn and has to wait until it has drawn.
    if (onDiscard ? (phase_ != Phase::Claims) : (phase_ != Phase::Turn || mustDraw_))
        return Refuse(sender, id, RSP_REFUSED, "no kong now");
    if (ActingChair() != sender) return Refuse(sender, id, RSP_REFUSED, "not the chair's turn");
    int valid = 0;
    if (onDiscard) {
        valid = table_.ValidateKongRequest(request);
    } else if (id == REQ_KONG_CONCEALED) {
        valid = table_.ValidateConcealedKongRequest(request);
    } else {
        valid = table_.ValidateAddedKongRequest(request);
    }
    if (!valid) return Refuse(sender, id, RSP_REFUSED, "the kong does not hold");
    if (id == REQ_KONG) {
        // The announcement: its result record names the kong.
        WordRecord<12> result{};
        std::copy_n(request.begin(), 10, result.words);
        return {RSP_OK, Bytes(result)};
    }
    // A kong needs its replacement from the wall's tail.
    if (table_.IsTailExhausted()) return Refuse(sender, id, RSP_REFUSED, "no tile left to replace the kong");
    if (onDiscard && table_.MustWaitForKongRobbing(request)) return {RSP_CLAIM_HELD, {}};
    uint32_t notice = NTF_KONG_EXPOSED;
    if (onDiscard) {
        table_.ApplyExposedKong(request);
    } else if (id == REQ_KONG_CONCEALED) {
        table_.ApplyConcealedKong(request);
        notice = NTF_KONG_CONCEALED;
    } else {
        table_.ApplyAddedKong(request);
        notice = NTF_KONG_ADDED;
    }
    const TileId replacement = table_.DrawFromTail(sender);
    phase_ = Phase::Turn;
    mustDraw_ = false;
    // The replacement counts as the tile just taken, so it can give a self-drawn win, and a
    // declared ready hand has to throw it if it does not win.
    drawn_[Index(sender)] = replacement;
    table_.RestartTurn();
    RestartClock();
    const WinOffer offer = SelfDrawnOffer(sender);
    NotifyKong(notice, request, replacement, offer);
    return {RSP_OK, TurnReply(sender, replacement, offer)};
}

Answer DuoGameHost::Flower(int chair, TileId flower) {
    Request request{};
    request[rules::REQ_CHAIR] = chair;
    request[rules::REQ_SOURCE] = flower;
    if (phase_ != Phase::Turn || mustDraw_ || !table_.ValidateFlowerRequest(request))
        return Refuse(chair, REQ_FLOWER, RSP_NO_TILE, "flower " + std::to_string(flower) + " cannot be laid out");
    // At an empty wall the flower is set aside with no replacement (word 1
    // of the reply is -1) and, with no tile left to draw, the round is drawn.
    const TileId replacement = table_.SetFlowerAsideWithReplacement(chair, flower);
    // The replacement takes over as the tile just taken. If it is TILE_NONE, SelfDrawnOffer finds
    // no tile and the offer below is empty.
    drawn_[Index(chair)] = replacement;
    RestartClock();
    const WinOffer offer = SelfDrawnOffer(chair);
    WordRecord<14> record{};
    record.words[3] = chair;
    record.words[4] = flower;
    record.words[5] = replacement;
    record.words[6] = replacement == TILE_NONE ? -1 : table_.FindWallIndex(replacement);
    record.words[11] = offer.bits ? 1 : 0;
    record.words[12] = offer.fans;
    record.words[13] = offer.amount;
    NotifyBoth(NTF_FLOWER, Bytes(record));
    // The answer is built before the round may end, because it is worked out from the hand, and
    // EndRound prepares the table for the next one.
    Answer answer{RSP_OK, TurnReply(chair, replacement, offer)};
    if (replacement == TILE_NONE) {
        table_.SetHandEndNoPay();
        EndRound();
    }
    return answer;
}

Answer DuoGameHost::Win(int chair, const Request& request) {
    // The context bit in the request decides which phase the win must fall in: the chair's own
    // turn after its draw, or the claim window. The table then judges the hand itself, so the bit
    // alone wins nothing.
    const bool selfDrawn = request[rules::REQ_WIN_CONTEXT] & rules::WIN_SELF_DRAWN;
    const bool inTurn = selfDrawn ? (phase_ == Phase::Turn && !mustDraw_) : phase_ == Phase::Claims;
    if (!inTurn || ActingChair() != chair) return Refuse(chair, REQ_WIN, RSP_NO_WIN, "no win now");
    // The refusal codes come from the table here, so a client can learn why the win failed instead
    // of getting one general code.
    if (!table_.IsWinAllowed(request)) return Refuse(chair, REQ_WIN, table_.GetWinReplyCode(chair), "the win does not hold");
    if (table_.DeclareWin(request) <= 0) return Refuse(chair, REQ_WIN, table_.GetWinReplyCode(chair), "the win scores too little");
    // The win is summarised before EndRound, which fills the result records from the table.
    table_.SummariseWin();
    EndRound();
    return {RSP_OK, {}};
}

Answer DuoGameHost::DoubleInstead(int chair, bool onDiscard) {
    bool offered = false;
    if (onDiscard) {
        // A doubling needs a win that is really open to the chair now, either on the discard or
        // with its own tile. Without this test the count could be raised at will.
        offered = phase_ == Phase::Claims && ActingChair() == chair && (table_.ClaimMaskOf(chair) & rules::CLAIM_WIN);
    } else {
        offered = phase_ == Phase::Turn && !mustDraw_ && ActingChair() == chair && SelfDrawnOffer(chair).bits;
    }
    if (!offered) return Refuse(chair, REQ_DOUBLE_INSTEAD, RSP_REFUSED, "no win to double on");
    const int32_t count = ++doublings_[Index(chair)];
    table_.SetDoublingCount(chair, count);
    // The chair gives up this win; its next own action lifts the ban.
    table_.SetWinForbidden(chair, 1);
    NotifyBoth(NTF_DOUBLED, Bytes(WordRecord<2>{{chair, count}}));
    // Giving up a win on the discard is also a pass, so the window closes and the chair must draw.
    // On its own turn the chair keeps the hand and still has to discard.
    if (onDiscard) {
        Request request{};
        request[rules::REQ_CHAIR] = chair;
        table_.PassClaim(request);
        CloseClaims();
    }
    return {RSP_OK, Bytes(WordRecord<1>{{count}})};
}

// --- messages of the table ------------------------------------------------------------------

Answer DuoGameHost::TableMessage(int sender, std::span<const uint8_t> payload) {
    WordRecord<5> head{};
    if (!Read(payload, head)) return Refuse(sender, REQ_TABLE_MESSAGE, RSP_REFUSED, "request too short");
    const int32_t length = head.words[4];
    // The order of the tests matters: a negative length is caught before the conversion to size_t
    // would turn it into a huge one. The subtraction cannot wrap, since Read has already found the
    // 20 bytes of the head. A payload of 30 bytes may announce up to 10.
    if (length < 0 || static_cast<size_t>(length) > kMaxTableMessageData ||
        static_cast<size_t>(length) > payload.size() - kTableMessageHead)
        return Refuse(sender, REQ_TABLE_MESSAGE, RSP_REFUSED, "data length " + std::to_string(length));
    // Echoed to both chairs as the sender's (auto-play on and off among them).
    WordRecord<5> echo{{options_.roomId, UserId(sender), head.words[2], 0, length}};
    // Room and user come from the server, not from the payload, so a chair cannot speak under the
    // other's name.
    std::vector<uint8_t> message = Bytes(echo);
    // Copies just the announced length; bytes after it are left out, so the length word always
    // fits the data that follows.
    message.insert(message.end(), payload.begin() + kTableMessageHead, payload.begin() + long(kTableMessageHead) + length);
    NotifyBoth(NTF_TABLE_MESSAGE, message);
    return {RSP_OK, {}};
}

Answer DuoGameHost::LevelInfo(int sender, std::span<const uint8_t> payload) {
    rules::LevelInfoRequest r{};
    if (!Read(payload, r)) return Refuse(sender, REQ_LEVEL_INFO, RSP_REFUSED, "request too short");
    // The experience a client reports is not taken: the server's record answers. A player's ask
    // about its own user is the table's ask (its boards show both chairs): the other seated
    // chair's record follows its own.
    if (r.head.userId == UserId(1 - sender)) {
        NotifyLevel(sender, 1 - sender);
        return {RSP_OK, {}};
    }
    NotifyLevel(sender, sender);
    if (table_.ChairPlayer(1 - sender) != nullptr) NotifyLevel(sender, 1 - sender);
    return {RSP_OK, {}};
}

// The receiver and the chair described are separate, so one client can be told about both seats. A
// chair without a player gets level 0.
void DuoGameHost::NotifyLevel(int receiver, int chair) {
    const rules::TablePlayer* player = table_.ChairPlayer(chair);
    WordRecord<17> level{};
    level.words[0] = UserId(chair);
    level.words[1] = options_.roomId;
    level.words[2] = options_.tableNumber;
    level.words[3] = chair;
    level.words[7] = player ? player->level : 0;
    level.words[8] = 0;  // this server keeps no experience
    Notify(receiver, NTF_LEVEL, Bytes(level));
}

// --- the round end ------------------------------------------------------------------------

void DuoGameHost::EndRound() {
    // Each chair's own result is filled first, while the table still holds the finished hand.
    // After that come the outcome, the carry-over of score and silver, and last the preparation of
    // the next hand.
    for (int chair = 0; chair < 2; ++chair) {
        std::vector<int32_t> result(table_.ResultRecordSize() / 4, 0);
        table_.FillResultRecordFor(result, chair);
        Notify(chair, NTF_ROUND_RESULT, rules::WordsToBytes(result));
    }
    // The flags and the winner are kept in the host because the table moves on to the next hand
    // below. A hand without a winner gives -1.
    lastHandEnd_ = table_.GetHandEndFlags();
    lastWinner_ = table_.GetWinnerCount() > 0 ? table_.GetFirstWinner() : -1;
    std::vector<int32_t> result(table_.ResultRecordSize() / 4, 0);
    table_.FillResultRecord(result);
    // Each chair carries its score and silver plus the settlement into the next round.
    for (int chair = 0; chair < 2; ++chair) {
        // Reads the word of this chair as 64 bits, so that the sums below cannot overflow before
        // they are clamped.
        const auto word = [&](size_t at) { return int64_t{result[at + size_t(chair)]}; };
        if (rules::TablePlayer* player = table_.ChairPlayer(chair)) {
            player->score = static_cast<int32_t>(std::clamp<int64_t>(word(kResultScore) + word(kResultScoreChange),
                                                                     INT32_MIN, INT32_MAX));
        }
        // A score may go below zero, but silver stops there: 2000 with a change of -2500 leaves 0.
        SetMoney(chair, static_cast<int32_t>(std::clamp<int64_t>(word(kResultMoney) + word(kResultMoneyChange), 0,
                                                                 INT32_MAX)));
    }
    // What the settlement paid, for whoever checks what the hints promised.
    const std::string paid = ", score change " + std::to_string(result[kResultScoreChange]) + " " +
                             std::to_string(result[kResultScoreChange + 1]) + ", silver change " +
                             std::to_string(result[kResultMoneyChange]) + " " + std::to_string(result[kResultMoneyChange + 1]);
    // The same record that set the players' score and silver is handed to the table, and only
    // after everything needed from the finished hand has been read.
    table_.PrepareNextHand(result);
    ++roundsEnded_;
    Note("round " + std::to_string(roundsEnded_) + " ended, flags " + std::to_string(lastHandEnd_) + ", winner " +
         std::to_string(lastWinner_) + ", silver " + std::to_string(Money(0)) + " " + std::to_string(Money(1)) + paid);
    // Both chairs have to start again before the next round. With the phase at Ended the time-outs
    // rest, as there is no clock to run out.
    started_ = {};
    phase_ = Phase::Ended;
}

bool DuoGameHost::BeginMatch(int32_t tableNumber) {
    // A match can begin only between rounds; during one the call answers false and changes
    // nothing.
    if (phase_ != Phase::Waiting && phase_ != Phase::Ended) return false;
    table_.ResetMatch();
    started_ = {};
    if (tableNumber == options_.tableNumber) {
        NotifyBoth(NTF_MATCH_STARTED, {});
        Note("a match begins at table " + std::to_string(tableNumber));
        return true;
    }
    // The new number is stored before the records are built, since TableEntered reads it from the
    // options, as do the later notices that name the table.
    options_.tableNumber = tableNumber;
    for (int chair = 0; chair < 2; ++chair) Notify(chair, NTF_TABLE_ENTERED, TableEntered(chair));
    Note("the players moved to table " + std::to_string(tableNumber) + ", a match begins");
    return true;
}

std::vector<uint8_t> DuoGameHost::TableEntered(int chair) const {
    // A head of 68 bytes is followed by one block of 136 for each chair: chair 1's begins at 204
    // and the record is 340 bytes long. Offsets for name and silver count from the start of the
    // block. The name shown is the user id as text.
    constexpr size_t kHead = 68, kPlayer = 136, kName = 36, kSilver = 21 * 4;
    const auto table = uint32_t(options_.tableNumber);
    PayloadBuilder record(kHead + 2 * kPlayer);
    record.Word(8, table).Word(12, uint32_t(chair)).Word(16, 2);
    for (int c = 0; c < 2; ++c) {
        const size_t at = kHead + kPlayer * size_t(c);
        record.Word(at, uint32_t(UserId(c))).Word(at + 12, table).Word(at + 16, uint32_t(c));
        record.Text(at + kName, std::to_string(UserId(c))).Word(at + kSilver, uint32_t(Money(c)));
    }
    return record.Bytes();
}

void DuoGameHost::Leave(int chair) {
    // Leaving between rounds costs nothing, since no hand is broken off.
    if (phase_ == Phase::Waiting || phase_ == Phase::Ended) return;
    // Nobody won the hand: the rules end it as a drawn hand, without payment,
    // and the table waits for the next start.
    Note("chair " + std::to_string(chair) + " left during the hand");
    // Taken before the hand is closed, because the payment is measured by this hand and EndRound
    // prepares the next one.
    const int32_t baseSilver = BaseSilver();
    table_.SetHandEndNoPay();
    EndRound();
    // Comes after EndRound, which writes both players' score and silver from the result record;
    // the payment is made on top of those amounts.
    QuitByForce(chair, baseSilver);
}

void DuoGameHost::QuitByForce(int chair, int32_t baseSilver) {
    // The leaver pays the other chair FORCED_QUIT_BASE_UNITS times the hand's
    // base silver (what he carries at most) and FORCED_QUIT_SCORE points, as
    // the box that let him go warned; the other chair is told so.
    const int other = 1 - chair;
    // The leaver pays what is due or all he carries, whichever is less: with 5000 due and 3000 in
    // hand, 3000 change owner. EndRound has just kept silver from going below zero, so the bounds
    // of the clamp are in order.
    const auto silver = int32_t(std::clamp<int64_t>(int64_t{FORCED_QUIT_BASE_UNITS} * baseSilver, 0, Money(chair)));
    SetMoney(chair, Money(chair) - silver);
    SetMoney(other, int32_t(std::min<int64_t>(int64_t{Money(other)} + silver, INT32_MAX)));
    rules::TablePlayer* leaver = table_.ChairPlayer(chair);
    rules::TablePlayer* stayer = table_.ChairPlayer(other);
    // Points move only when both players are there, so one side is not charged without the other
    // gaining.
    if (leaver != nullptr && stayer != nullptr) {
        leaver->score = int32_t(std::max<int64_t>(int64_t{leaver->score} - FORCED_QUIT_SCORE, INT32_MIN));
        stayer->score = int32_t(std::min<int64_t>(int64_t{stayer->score} + FORCED_QUIT_SCORE, INT32_MAX));
    }
    WordRecord<7> quit{};
    quit.words[0] = UserId(chair);
    quit.words[1] = chair;
    quit.words[2] = 1;
    // Words 5 and 6 are the leaver's changes, so both are sent as negative amounts. The silver is
    // what was really paid, not what was due.
    quit.words[5] = -FORCED_QUIT_SCORE;
    quit.words[6] = -silver;
    Notify(other, NTF_QUIT_GAME, Bytes(quit));
    Note("chair " + std::to_string(chair) + " quit by force: paid " + std::to_string(silver) + " silver and " +
         std::to_string(FORCED_QUIT_SCORE) + " points, silver " + std::to_string(Money(0)) + " " +
         std::to_string(Money(1)));
}

// --- time-outs ----------------------------------------------------------------------------

std::optional<int> DuoGameHost::PhaseSeconds() const {
    // Gives the playing time of the present phase without the grace, which Expired and
    // NextTimeOutMs add themselves. Waiting and Ended give no value: the table waits for a start
    // without limit.
    switch (phase_) {
        case Phase::Doubling:
        case Phase::Exchange:
            return table_.GetDiscardSeconds() + kDealShowSeconds;
        case Phase::Claims:
            return table_.GetClaimSeconds();
        case Phase::Turn:
            return table_.GetDiscardSeconds();
        default:
            return std::nullopt;
    }
}

std::optional<uint32_t> DuoGameHost::NextTimeOutMs() const {
    const std::optional<int> seconds = PhaseSeconds();
    if (!seconds) return std::nullopt;
    // With 10 seconds allowed and 4000 ms gone, 13000 - 4000 = 9000 are left and the answer is
    // 9001. The extra millisecond matters: a timer set to 9000 would wake while Expired still says
    // no. An overdue phase gives 0.
    const int64_t left = int64_t{*seconds + kGraceSeconds} * 1000 - int64_t(table_.Now() - phaseStart_);
    // Expired once strictly past the limit.
    return uint32_t(std::max<int64_t>(left + 1, 0));
}

void DuoGameHost::Tick() {
    const std::optional<int> seconds = PhaseSeconds();
    // Nothing happens before the limit, so this may be called as often as one likes.
    if (!seconds || !Expired(*seconds)) return;
    switch (phase_) {
        case Phase::Doubling:
            for (int c = 0; c < 2; ++c) {
                // A chair that did not answer does not double. The choice goes through the
                // ordinary method, so the other chair is told and the exchange opens as usual.
                if (!doublingChosen_[Index(c)]) ChooseDoubling(c, 0);
            }
            return;
        case Phase::Exchange:
            for (int c = 0; c < 2 && phase_ == Phase::Exchange; ++c) {
                // An empty list gives up no tile but still counts as the chair's exchange, which
                // is what lets the round go on.
                if (!exchanged_[Index(c)]) Exchange(c, {});
            }
            return;
        case Phase::Claims:
            // After the pass the same chair owes a draw on a fresh clock, so an absent player's
            // draw and discard come with a later time-out.
            Pass(ActingChair());
            return;
        case Phase::Turn: {
            const int chair = ActingChair();
            Note("chair " + std::to_string(chair) + " timed out");
            // A due draw is made first, marked as the server's, and the discard follows in the
            // same call. If the draw fails there is no tile to throw.
            if (mustDraw_ && Draw(chair, true).code != RSP_OK) return;
            std::vector<int32_t> request(100, 0);
            // The table puts its choice into the request's discard list, whose first tile is read
            // back below.
            request[rules::REQ_CHAIR] = chair;
            table_.MakeAutoDiscard(request);
            const TileId tile = request[rules::REQ_DISCARD_LIST];
            // A ready hand throws what it took; anything else the rules' choice.
            const TileId taken = drawn_[Index(chair)];
            // Discard makes no checks of its own, so the rule DiscardRequest applies to a ready
            // hand is repeated here: the tile taken goes if it is still held and is no flower.
            const bool keepReady = table_.IsReadyHandDeclared(chair) && Holds(chair, taken) && !table_.IsFlowerTileAt(taken);
            Discard(chair, keepReady ? taken : tile);
            return;
        }
        default:
            return;
    }
}

}  // namespace localgame
