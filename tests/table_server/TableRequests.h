#pragma once
// The requests of the two chairs as the tests of the game server write them
// (user 1001 + chair, room 33, table 12), the deals they play, and the
// notices they look for.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "rules/TableRecords.h"
#include "localgame/DuoGameHost.h"
#include "localgame/ScriptedWall.h"
#include "localgame/TableProtocol.h"

namespace localgame {

using rules::TileId;

inline std::vector<uint8_t> Head(int chair, size_t size) {
    std::vector<uint8_t> payload = rules::EncodeRecord(rules::RequestHead{1001 + chair, 33, 12, chair});
    payload.resize(size, 0);
    return payload;
}

inline std::vector<uint8_t> OneWord(int chair, int32_t value) {
    return rules::EncodeRecord(rules::OneWordRequest{{1001 + chair, 33, 12, chair}, value});
}

inline std::vector<uint8_t> Discard(int chair, TileId tile) {
    rules::ReadyHandPayload r{};
    r.head = {1001 + chair, 33, 12, chair};
    r.one = 1;
    r.tileCount = 1;
    std::vector<uint8_t> payload = rules::EncodeRecord(r);
    const std::vector<uint8_t> list = rules::EncodeRecord(WordRecord<1>{{tile}});
    payload.insert(payload.end(), list.begin(), list.end());
    return payload;
}

inline std::vector<uint8_t> ExchangeOf(int chair, const std::vector<TileId>& tiles) {
    rules::TileExchangePayload r{};
    r.head = {1001 + chair, 33, 12, chair};
    r.count = int32_t(tiles.size());
    std::fill(std::begin(r.tiles), std::end(r.tiles), rules::TILE_NONE);
    std::copy(tiles.begin(), tiles.end(), r.tiles);
    return rules::EncodeRecord(r);
}

inline std::vector<uint8_t> NoExchange(int chair) { return ExchangeOf(chair, {}); }

inline std::vector<uint8_t> Flower(int chair, TileId flower) {
    rules::FlowerReplaceRequest r{};
    r.head = {1001 + chair, 33, 12, chair};
    r.flower = flower;
    return rules::EncodeRecord(r);
}

inline std::vector<uint8_t> Claim(int chair, int source, TileId tile, std::vector<TileId> own) {
    rules::ClaimContextRequest r{};
    r.head = {1001 + chair, 33, 12, chair};
    r.context[0] = source;
    r.context[1] = tile;
    std::fill(r.context + 2, r.context + 5, -1);
    std::copy(own.begin(), own.end(), r.context + 2);
    return rules::EncodeRecord(r);
}

inline std::vector<uint8_t> WinOn(int chair, int source, TileId tile, int32_t context) {
    WordRecord<12> r{};
    r.words[0] = 1001 + chair;
    r.words[3] = chair;
    r.words[4] = source;
    r.words[5] = tile;
    r.words[6] = context;
    return rules::EncodeRecord(r);
}

// The last notice of the id for the chair.
inline const Notice* Find(const std::vector<Notice>& notices, int chair, uint32_t id) {
    const Notice* found = nullptr;
    for (const Notice& n : notices) {
        if (n.chair == chair && n.id == id) found = &n;
    }
    return found;
}

// A deal of the given hands with banker 0 and dice 3 + 4, which break the
// wall at 36 + 14 = 50.
inline GameOptions DealFromChair0(ScriptedDeal deal) {
    GameOptions options;
    options.firstBanker = 0;
    options.dice = {3, 4};
    deal.wallStart = 50;
    options.wall = ScriptedWallText(deal);
    return options;
}

// Chair 0 (banker): 1 1 1 2 3 4 5 6 7 8, east, south, 6, green dragon.
// Chair 1: west x3, south x2, north x3, red dragon x3, 7 8: it waits on 6 or 9.
inline GameOptions ScriptedWinOptions() {
    ScriptedDeal deal;
    deal.banker = {0, 9, 18, 1, 2, 3, 4, 5, 6, 7, 108, 115, 14, 113};
    deal.other = {110, 117, 124, 109, 116, 111, 118, 125, 112, 119, 126, 15, 16};
    return DealFromChair0(deal);
}

// Both start, nobody doubles: the exchange.
inline void StartToTheExchange(DuoGameHost& game) {
    game.Handle(0, REQ_START_GAME, Head(0, 32));
    game.Handle(1, REQ_START_GAME, Head(1, 32));
    game.Handle(0, REQ_DOUBLE_CHOICE, OneWord(0, 0));
    game.Handle(1, REQ_DOUBLE_CHOICE, OneWord(1, 0));
}

// Both start, nobody doubles, nobody exchanges: the banker's turn. The notices of the banker's
// exchange (its ready options among them) go to `bankerExchanged` when given.
inline void StartWithoutChoices(DuoGameHost& game, std::vector<Notice>* bankerExchanged = nullptr) {
    StartToTheExchange(game);
    game.Handle(0, REQ_EXCHANGE, NoExchange(0));
    if (bankerExchanged != nullptr) *bankerExchanged = game.TakeNotices();
    ASSERT_EQ(game.Handle(1, REQ_EXCHANGE, NoExchange(1)).code, RSP_OK);
    ASSERT_EQ(game.GetPhase(), Phase::Turn);
    game.TakeNotices();
}

}  // namespace localgame
