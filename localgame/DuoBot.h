#pragma once
// The bot that plays a chair of the local game server. It sends the same
// requests a client sends, through the same door, and plays by the rules
// model: it wins when it may, claims an offered pung or kong, declares a
// ready hand when it has one, lays out its flowers, and otherwise discards a
// tile of the kind it holds fewest of. Its doubling and its exchange come
// from its own seed.

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "localgame/DuoGameHost.h"

namespace localgame {

struct BotRequest {
    uint32_t id = 0;
    std::vector<uint8_t> payload;
};

class DuoBot {
public:
    DuoBot(int chair, uint32_t seed) : chair_(chair), random_(seed) {}
    int Chair() const { return chair_; }
    // The bot's next request in the game's present state, if it has one.
    std::optional<BotRequest> NextRequest(DuoGameHost& game);

private:
    std::vector<uint8_t> Head(const DuoGameHost& game) const;
    BotRequest Claim(DuoGameHost& game);
    BotRequest Move(DuoGameHost& game);
    BotRequest Exchange(DuoGameHost& game);
    BotRequest DiscardOf(DuoGameHost& game, uint32_t id, rules::TileId tile) const;
    BotRequest ClaimWith(DuoGameHost& game, uint32_t id, int source, rules::TileId tile,
                         const std::vector<rules::TileId>& own, int32_t kind) const;
    // The held tiles of the tile's kind, the tile itself left out.
    std::vector<rules::TileId> SameKind(const DuoGameHost& game, rules::TileId tile) const;
    std::vector<rules::TileId> HeldTiles(const DuoGameHost& game) const;

    int chair_;
    std::mt19937 random_;
};

// One request a bot made and the answer it got.
struct BotStep {
    int chair = 0;
    uint32_t id = 0;
    uint32_t code = 0;
};

// Lets the bots act until none has anything to do, or until afterEach, which
// sees every step, answers false. Stops at the first refused request too (a
// bot would only repeat it). Answers the number of steps.
int RunBots(DuoGameHost& game, std::vector<DuoBot>& bots, const std::function<bool(const BotStep&)>& afterEach = {});

}  // namespace localgame
