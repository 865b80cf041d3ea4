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

}  // namespace localgame
