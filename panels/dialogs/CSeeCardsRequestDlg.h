#pragma once
// The box shown when a looker-on asks to see the own tiles: the asker's face
// and name and the buttons "同意" and "拒绝"; no reason and no countdown.

#include "panels/dialogs/CExitRequestDlg.h"

namespace panels {

class CSeeCardsRequestDlg : public CExitRequestDlg {
 public:
  using CExitRequestDlg::ShowRequest;
  virtual void ShowRequest(const char* name, const char* face, const EngineEvent* accept, const EngineEvent* refuse);
};

}  // namespace panels
