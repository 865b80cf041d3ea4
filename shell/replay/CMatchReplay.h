#pragma once
// The replay panel in match mode: format B, with the match name and word in
// the header, parts of the match table block and each seat's match record;
// a saved replay goes to the replay upload server when the match asks for it.

#include "shell/replay/CReplayPanel.h"

namespace shell {

class CMatchReplay : public CReplayPanel {
public:
    explicit CMatchReplay(net::IReplayHost* host) : CReplayPanel(host, net::kReplayLayoutB) {}

    void WriteTableInfo() override;
    void WritePlayerRecord(int seat) override;
    void PrepareTable() override;

protected:
    void WriteOwnHeaderFields() override;
    void AfterSave(const std::string& path) override;
    std::string GetReplayName() const override;
};

}  // namespace shell
