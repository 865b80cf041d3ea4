/*
 * Plays a chair by turning the host's present phase into at most one encoded request, which
 * RunBots passes to DuoGameHost::Handle. NextRequest keeps no record of what it has sent: it asks
 * the host whether this chair still owes a choice or is the acting chair, so an accepted request
 * has to move the host on or the same one would come again. The random generator is the only
 * member that changes; it is used for the doubling and the exchange. The builders below fill the
 * word positions that the host's Dispatch reads, so the two sides must change together.
 */
#include "localgame/DuoBot.h"

#include <algorithm>
#include <map>

#include "rules/HandFunctions.h"
#include "rules/TableRecords.h"
#include "localgame/TableProtocol.h"

namespace localgame {

using rules::TileId;
using rules::TILE_NONE;

std::vector<uint8_t> DuoBot::Head(const DuoGameHost& game) const {
    return rules::EncodeRecord(rules::RequestHead{game.UserId(chair_), 0, 0, chair_});
}

std::vector<TileId> DuoBot::HeldTiles(const DuoGameHost& game) const {
    std::vector<TileId> held;
    for (const rules::WallRecord& r : game.Table().Wall()) {
        if (r.owner == chair_ && r.state == rules::TILE_IN_HAND) held.push_back(r.tile);
    }
    return held;
}

std::vector<TileId> DuoBot::SameKind(const DuoGameHost& game, TileId tile) const {
    const uint32_t flags = game.Table().GetTileSetFlags();
    std::vector<TileId> same;
    for (TileId t : HeldTiles(game)) {
        if (t != tile && rules::IsSameShape(t, tile, flags)) same.push_back(t);
    }
    return same;
}

std::optional<BotRequest> DuoBot::NextRequest(DuoGameHost& game) {
    switch (game.GetPhase()) {
        case Phase::Waiting:
        case Phase::Ended: {
            // The host clears the started flags when a round ends, so the bot asks for the next
            // round by itself. With bots on both chairs RunBots therefore goes on from round to
            // round until afterEach answers false or a request is refused.
            if (game.IsStarted(chair_)) return std::nullopt;
            std::vector<uint8_t> payload = Head(game);
            payload.resize(32, 0);
            return BotRequest{REQ_START_GAME, payload};
        }
        case Phase::Doubling: {
            if (game.HasChosenDoubling(chair_)) return std::nullopt;
            rules::OneWordRequest r{{game.UserId(chair_), 0, 0, chair_}, static_cast<int32_t>(random_() % 2)};
            return BotRequest{REQ_DOUBLE_CHOICE, rules::EncodeRecord(r)};
        }
        case Phase::Exchange:
            if (game.HasExchanged(chair_)) return std::nullopt;
            return Exchange(game);
        case Phase::Claims:
            if (game.ActingChair() != chair_) return std::nullopt;
            return Claim(game);
        case Phase::Turn:
            if (game.ActingChair() != chair_) return std::nullopt;
            return Move(game);
    }
    return std::nullopt;
}

// Counts the held tiles of each shape, sorts the tiles by that count and sends the first zero to
// two. With shapes held 3, 1 and 2 times and two tiles wanted, it gives the single tile and one of
// the pair. Zero tiles is a valid request and still completes the chair's exchange.
BotRequest DuoBot::Exchange(DuoGameHost& game) {
    // Up to two tiles, of the kinds held fewest of, as the seed says.
    const size_t wanted = random_() % 3;
    std::map<rules::TileShape, int> counts;
    const uint32_t flags = game.Table().GetTileSetFlags();
    std::vector<TileId> held;
    for (TileId t : HeldTiles(game)) {
        if (game.Table().IsFlowerTileAt(t)) continue;
        held.push_back(t);
        ++counts[rules::GetTileShape(t, flags)];
    }
    // The stable sort keeps equal counts in wall order, so the same seed and deal give the same
    // tiles.
    std::stable_sort(held.begin(), held.end(), [&](TileId a, TileId b) {
        return counts[rules::GetTileShape(a, flags)] < counts[rules::GetTileShape(b, flags)];
    });
    rules::TileExchangePayload r{};
    r.head = {game.UserId(chair_), 0, 0, chair_};
    r.count = static_cast<int32_t>(std::min(wanted, held.size()));
    std::fill(std::begin(r.tiles), std::end(r.tiles), TILE_NONE);
    std::copy_n(held.begin(), r.count, r.tiles);
    return {REQ_EXCHANGE, rules::EncodeRecord(r)};
}

BotRequest DuoBot::ClaimWith(DuoGameHost& game, uint32_t id, int source, TileId tile, const std::vector<TileId>& own,
                             int32_t kind) const {
    rules::ClaimContextRequest r{};
    r.head = {game.UserId(chair_), 0, 0, chair_};
    r.context[0] = source;
    r.context[1] = tile;
    // The host copies these five context words in order behind the chair. A pung with own tiles a
    // and b goes out as source, tile, a, b, TILE_NONE.
    for (int i = 0; i < 3; ++i) r.context[2 + i] = i < static_cast<int>(own.size()) ? own[size_t(i)] : TILE_NONE;
    r.rest[0] = kind;
    return {id, rules::EncodeRecord(r)};
}

BotRequest DuoBot::Claim(DuoGameHost& game) {
    const int32_t mask = game.Table().ClaimMaskOf(chair_);
    const TileId tile = game.LastDiscard();
    if (mask & rules::CLAIM_WIN) {
        WordRecord<12> win{};
        win.words[0] = game.UserId(chair_);
        win.words[3] = chair_;
        win.words[4] = game.Discarder();
        win.words[5] = tile;
        win.words[6] = static_cast<int32_t>(rules::WIN_ON_DISCARD);
        return {REQ_WIN, rules::EncodeRecord(win)};
    }
    const std::vector<TileId> same = SameKind(game, tile);
    // A kong needs a replacement tile from the wall.
    const bool wallLeft = !game.Table().IsTailExhausted();
    // The host refuses a kong once the tail is exhausted, and a refusal ends RunBots. Without a
    // replacement tile the choice falls to the pung, which needs none.
    if ((mask & rules::CLAIM_KONG) && same.size() >= 3 && wallLeft) return ClaimWith(game, REQ_KONG_ON_DISCARD, game.Discarder(), tile, same, 1);
    // Sends the follow-up straight away: the plain pung request only announces and leaves the
    // host's state as it was. With three matching tiles only two are named, since the discard is
    // the third.
    if ((mask & rules::CLAIM_PUNG) && same.size() >= 2)
        return ClaimWith(game, REQ_PUNG_FOLLOWUP, game.Discarder(), tile, {same[0], same[1]}, 0);
    std::vector<uint8_t> pass = Head(game);
    // The host decodes a pass as ten words, so the 16-byte head is padded to 40 bytes.
    pass.resize(40, 0);
    return {REQ_PASS, pass};
}

BotRequest DuoBot::DiscardOf(DuoGameHost& game, uint32_t id, TileId tile) const {
    rules::ReadyHandPayload r{};
    r.head = {game.UserId(chair_), 0, 0, chair_};
    r.chair = chair_;
    r.userId = game.UserId(chair_);
    r.one = 1;
    r.tileCount = 1;
    std::vector<uint8_t> payload = rules::EncodeRecord(r);
    // The tile follows the fixed record, where the host reads it as word 26.
    std::vector<uint8_t> list = rules::EncodeRecord(WordRecord<1>{{tile}});
    payload.insert(payload.end(), list.begin(), list.end());
    return {id, payload};
}

BotRequest DuoBot::Move(DuoGameHost& game) {
    if (game.MustDraw()) {
        rules::DrawTileRequest r{};
        r.head = {game.UserId(chair_), 0, 0, chair_};
        r.chair = chair_;
        r.userId = game.UserId(chair_);
        return {REQ_DRAW, rules::EncodeRecord(r)};
    }
    const TileId drawn = game.DrawnTile(chair_);
    if (game.SelfDrawnOffer(chair_).bits & rules::CLAIM_WIN) {
        WordRecord<12> win{};
        win.words[0] = game.UserId(chair_);
        win.words[3] = chair_;
        win.words[4] = chair_;
        win.words[5] = drawn;
        win.words[6] = static_cast<int32_t>(rules::WIN_SELF_DRAWN);
        return {REQ_WIN, rules::EncodeRecord(win)};
    }
    const std::vector<TileId> held = HeldTiles(game);
    const bool wallLeft = !game.Table().IsTailExhausted();
    for (TileId t : held) {
        // One flower is sent at a time; RunBots comes back for the next. With the wall exhausted
        // the flower stays in the hand, because laying it out without a replacement would end the
        // round.
        if (wallLeft && game.Table().IsFlowerTileAt(t)) {
            rules::FlowerReplaceRequest r{};
            r.head = {game.UserId(chair_), 0, 0, chair_};
            r.flower = t;
            return {REQ_FLOWER, rules::EncodeRecord(r)};
        }
    }
    const bool drawnThrowable = drawn != TILE_NONE && !game.Table().IsFlowerTileAt(drawn) &&
                                std::find(held.begin(), held.end(), drawn) != held.end();
    // After a declaration the host accepts only the tile just taken, as long as it is held and no
    // flower, so this comes before the free choice below.
    if (game.Table().IsReadyHandDeclared(chair_) && drawnThrowable) return DiscardOf(game, REQ_READY_DISCARD, drawn);

    const uint32_t flags = game.Table().GetTileSetFlags();
    int32_t count = 0;
    rules::TingEntry entries[rules::TING_MAX_ENTRIES];
    game.Table().BuildTingTable(chair_, &count, entries);
    if (count > 0) {
        for (TileId t : held) {
            if (rules::GetTileShape(t, flags) == entries[0].discardShape) return DiscardOf(game, REQ_READY_HAND, t);
        }
    }
    std::map<rules::TileShape, int> counts;
    for (TileId t : held) {
        if (!game.Table().IsFlowerTileAt(t)) ++counts[rules::GetTileShape(t, flags)];
    }
    TileId fewest = TILE_NONE;
    int least = 99;
    for (TileId t : held) {
        if (game.Table().IsFlowerTileAt(t)) continue;
        const int n = counts[rules::GetTileShape(t, flags)];
        // The strict comparison keeps the first tile among equals: counts of 2, 1, 1 pick the
        // second tile.
        if (n < least) least = n, fewest = t;
    }
    return DiscardOf(game, REQ_DISCARD, fewest);
}

int RunBots(DuoGameHost& game, std::vector<DuoBot>& bots, const std::function<bool(const BotStep&)>& afterEach) {
    int steps = 0;
    for (bool acted = true; acted;) {
        acted = false;
        for (DuoBot& bot : bots) {
            std::optional<BotRequest> request = bot.NextRequest(game);
            if (!request) continue;
            const Answer answer = game.Handle(bot.Chair(), request->id, request->payload);
            ++steps;
            const bool goOn = !afterEach || afterEach({bot.Chair(), request->id, answer.code});
            // The callback has already seen this answer, refused or not. Any code but RSP_OK stops
            // the run, a held claim included.
            if (!goOn || answer.code != RSP_OK) return steps;
            acted = true;
        }
    }
    return steps;
}

}  // namespace localgame
