#pragma once
// The replay panel outside match mode: format A, with the game id in the
// header, the room and table words in the table block and each seat's
// player record.

#include "shell/replay/CReplayPanel.h"

namespace shell {

// The four TableInfo words the table block keeps: {block offset, TableInfo offset}.
constexpr size_t REPLAY_A_TABLE_INFO_WORDS[4][2] = {{28, 32}, {32, 44}, {56, 40}, {60, 36}};

class CGameReplay : public CReplayPanel {
public:
    explicit CGameReplay(net::IReplayHost* host) : CReplayPanel(host, net::kReplayLayoutA) {}

    void WriteTableInfo() override;
    void WritePlayerRecord(int seat) override;
    void PrepareTable() override;
    // Keeps the previous-step button off while stepping back is forbidden.
    void UpdateButtons() override;

protected:
    void WriteOwnHeaderFields() override;
    std::string GetReplayName() const override;
};

}  // namespace shell
