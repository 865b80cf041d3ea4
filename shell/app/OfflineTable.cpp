#include <array>
#include <string>

#include "shell/app/GameApp.h"

namespace shell {

// Offline (a replay played without hall or server) the table and the advert bar's score history
// have no server to fill them: generated players and rounds stand in. The rounds come from a fixed
// rule, so every offline start shows the same table.

namespace {

constexpr int OFFLINE_CHAIRS = 2;
constexpr int32_t OFFLINE_FIRST_USER_ID = 10001;
constexpr int32_t OFFLINE_SILVER = 100000;
constexpr int32_t OFFLINE_SCORE_STEP = 100;
// Round r's score for chair 0 is ((r * 7) mod 11 - 5) steps; the other chair loses what it wins.
constexpr int32_t OFFLINE_SCORE_SPREAD = 11;
constexpr int32_t OFFLINE_SCORE_STRIDE = 7;

}  // namespace

void CGameApp::FillOfflineTable() {
  Table().playerCount = OFFLINE_CHAIRS;
  for (int chair = 0; chair < OFFLINE_CHAIRS; ++chair) {
    PlayerRecord& seat = Seat(chair);
    seat = PlayerRecord{};
    seat.userId = OFFLINE_FIRST_USER_ID + chair;
    seat.chair = chair;
    seat.tableNo = CmdLine().tableNo;
    seat.silver = OFFLINE_SILVER;
    SetFieldText(seat.name, "测试玩家" + std::to_string(chair + 1));
  }
  for (int32_t round = 0; round < OFFLINE_ROUNDS; ++round) {
    const int32_t won = ((round * OFFLINE_SCORE_STRIDE) % OFFLINE_SCORE_SPREAD - OFFLINE_SCORE_SPREAD / 2) *
                        OFFLINE_SCORE_STEP;
    const std::array<int32_t, OFFLINE_CHAIRS> scores{won, -won};
    AddRoundScores(scores);
  }
  NotifyAdvertBar();
}

}  // namespace shell
