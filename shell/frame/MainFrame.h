#pragma once
// The two-player game's main window: closing it is turned into the game's
// leave flows (the match quit board, a no-leaving room, the confirmation
// with the penalty, the leave request) instead of closing at once.

#include "shell/frame/GameFrameWnd.h"

namespace shell {

class CMainFrame : public CGameFrameWnd {
 public:
  static constexpr uint32_t EVENT_LEAVE_GAME = 80000090;
  static constexpr int MATCH_RUNNING_FIRST = 500;
  static constexpr int MATCH_ENDED_FIRST = 600;

  using CGameFrameWnd::CGameFrameWnd;

  // Creates the window, starts the engine with the scene root (may be null)
  // and shows the window in front.
  bool CreateAndShow(const std::string& title, CEngineArea* sceneRoot);

 protected:
  void OnClose() override;

 private:
  // The leave request (or the quit-table notice) and the end of the window;
  // false when the server refused and the window stays.
  bool Leave();
};

}  // namespace shell
