#pragma once
// The side panels' boxes offered to the scene root (shell/frame/SkinDialogs.h).

#include "shell/frame/SkinDialogs.h"

namespace panels {

class PanelDialogs : public shell::SkinDialogFactory {
 public:
  CEngineBlock* BuildMessageBox(CEngineActor* creator, const shell::MessageBoxSpec& spec) override;
  CEngineBlock* BuildExitRequest(CEngineActor* creator, const std::string& name, const std::string& reason,
                                 const std::string& face, const EngineEvent& agree, const EngineEvent& refuse,
                                 int32_t seconds) override;
  CEngineBlock* BuildSeeCardsRequest(CEngineActor* creator, const std::string& name, const std::string& face,
                                     const EngineEvent& accept, const EngineEvent& refuse) override;
  CEngineBlock* BuildForcedQuitReason(CEngineActor* creator, const std::string& message, const EngineEvent& ok,
                                      const EngineEvent& cancel, int32_t inputLines, int32_t maxBytes,
                                      const std::string& title) override;
};

// Installs the one factory of the process; run once at program start.
void InstallPanelDialogs();

}  // namespace panels
