#pragma once
// A wall written for a deal whose break is known (the first banker and the
// dice fixed), so a test can hand out the tiles it wants: the banker's 14,
// the other chair's 13, then the front draws and the tail draws in the order
// they are taken. The rest of the game's 72 tiles fill the other places.
// The text is what the rules' test-wall hook reads ("Card"/"Total").

#include <string>
#include <vector>

#include "rules/TileModel.h"

namespace localgame {

struct ScriptedDeal {
    int wallStart = 0;
    std::vector<rules::TileId> banker;  // up to 14
    std::vector<rules::TileId> other;   // up to 13
    std::vector<rules::TileId> front;
    std::vector<rules::TileId> tail;
};

// Empty when the script names a tile twice or one that is not the game's.
std::string ScriptedWallText(const ScriptedDeal& deal);

// The wall file ("<banker> <die> <die>" then the wall) of a game with claims
// offered: the bot (chair 1) deals and holds 1 x3, 2 x3, 3 x3, east x2, south
// and north x2; it declares a ready hand at once with the south, which offers
// the player (pairs of south and west) a pung, and waits on east or north.
// Banker 1 and dice 3 and 4 break the wall at 14. The player draws a 4 that
// nobody wants, the bot a west, which it throws, the player a 5, and the bot
// the east it wins with.
std::string ClaimsOfferedWallFile();

}  // namespace localgame
