#pragma once
// The object a table keeps for each user at it (player or looker-on).

#include <cstdint>

namespace rules {

class TablePlayer {
public:
    virtual ~TablePlayer() = default;
    // Whether the user is currently present (connected).
    virtual int IsPresent() const { return present; }

    int32_t userId = 0;       // word 1
    int32_t playerFlags = 0;  // word 2; bit 0x1 may receive loss relief
    int32_t chair = -1;       // word 3
    int32_t lookerOn = 0;     // word 4
    int32_t away = 0;         // word 5: left out of money checks and several results
    int32_t score = 0;        // word 6
    int32_t money = 0;        // word 7
    int32_t level = 0;        // word 8
    int32_t reward = 0;       // word 9
    int32_t handsPlayed = 0;  // word 10
    int32_t seedA = 0;        // word 12
    int32_t seedB = 0;        // word 13
    int32_t present = 1;
};

}  // namespace rules
